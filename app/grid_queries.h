#pragma once

#include "core/grid_query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The grids of the main window's views.
namespace grids {

GridQuery postOffices();
GridQuery banks();
// The personal-account column is shown only when showAccount is set.
GridQuery clients(bool showAccount);
GridQuery organisation();
GridQuery lists();
// Accounts whose rights row exists; the password column shows a fixed mask.
GridQuery users();
GridQuery items(int list);

} // namespace grids
