#pragma once

#include "core/codes.h"
#include "core/grid_query.h"

#include <QRect>

// What the grids of the tariffs view show, decided without widgets.
namespace tariff_grids {

inline bool isEcomKind(int kind) {
    return kind >= codes::kFirstEcommerceKind && kind <= codes::kLastEcommerceKind;
}

// The kinds with their domestic prices; the kind's name looked up in T_po. The
// second column after the identity is Npp_vpo (hidden in the grid).
GridQuery kinds();
// The detail tables of one kind. For the express kind the price columns of the CIS
// tables are titled for the population and organisations.
GridQuery cis(int kind);
GridQuery farAbroad(int kind); // Dz, or Ecom for the e-commerce kinds
GridQuery cisCharges(int kind);
GridQuery farAbroadCharges(int kind);
GridQuery notices();

// Where the grids of the tariffs view go in a client area of width w and height h.
struct Layout {
    QRect upper, lowerLeft, lowerRight, secondLeft, secondRight, bottom;
};
Layout TarifGrid(int w, int h, int secondRowHeight, int bottomHeight);

} // namespace tariff_grids
