/*
 * Builds the SQL, captions and column types of each tariffs-view grid from the schema of the
 * Tarify tables, and works out where the six grids lie in the client area. Every query selects
 * rowid first, and the captions and types describe only the columns after it. The detail queries
 * filter on Po, the kind's code, which is bound as the single parameter.
 */
#include "tariffs/tariff_grids.h"

#include <cmath>

namespace tariff_grids {
namespace {

// The kind's name column is 25 characters wide; the lower grids are as high as it
// is wide at 8 pixels a character.
constexpr int kLowerGridHeight = 25 * 8 - 5;

// Captions override the schema caption position by position, and an empty override keeps the
// schema one; for the express CIS scale this gives the third and fourth fields, Sng and Sng_p, the
// population and organisation titles.
GridQuery detail(const char* table, const QStringList& fields, int kind, const QStringList& captions = {}) {
    const schema::Table& t = schema::table(schema::Alias::Tarify, QString::fromLatin1(table));
    GridQuery q;
    QStringList select{"rowid"};
    for (int k = 0; k < fields.size(); ++k) {
        const schema::Field* f = t.field(fields[k]);
        select << schema::quoted(f->name);
        q.captions << (k < captions.size() && !captions[k].isEmpty() ? captions[k] : f->caption);
        q.types << f->type;
    }
    q.sql =
        QString("SELECT %1 FROM %2 WHERE Po = ? ORDER BY rowid").arg(select.join(", "), t.qualifiedName());
    q.params = {kind};
    return q;
}

int half(int v) {
    // lround rounds halves away from zero, so half(101) is 51.
    return int(std::lround(v / 2.0));
}

} // namespace

GridQuery kinds() {
    const schema::Table& vpo = schema::table(schema::Alias::Tarify, u"Vpo");
    GridQuery q;
    // The name comes from the first T_po row by rowid for the kind, and is NULL when T_po has
    // none.
    QStringList select{"v.rowid", "v.Npp_vpo",
                       "(SELECT p.Tpo FROM Tarify.T_po p WHERE p.I_po = v.Npp_vpo ORDER BY p.rowid LIMIT 1)"};
    q.captions << "Npp_vpo"
               << "Наименование ПО";
    q.types << schema::FieldType::Long << schema::FieldType::Alpha;
    for (const schema::Field& f : vpo.fields) {
        if (f.hidden || f.name == "Npp_vpo")
            continue;
        select << "v." + schema::quoted(f.name);
        q.captions << f.caption;
        q.types << f.type;
    }
    q.sql = QString("SELECT %1 FROM %2 v ORDER BY v.Npp_vpo").arg(select.join(", "), vpo.qualifiedName());
    return q;
}

GridQuery cis(int kind) {
    const QStringList express{{}, {}, "Население", "Организация"};
    return detail("Sng", {"Po", "M_diap", "Sng", "Sng_p"}, kind,
                  kind == codes::kExpressKind ? express : QStringList{});
}

GridQuery farAbroad(int kind) {
    if (isEcomKind(kind))
        return detail("Ecom", {"Po", "S_Remit", "Parcer"}, kind);
    return detail("Dz", {"Po", "M_diap", "Dz", "Dz_p", "Dz2", "Dz2_p", "Dz3", "Dz3_p"}, kind);
}

GridQuery cisCharges(int kind) {
    const QStringList express{{}, {}, {}, {}, {}, "Население", "Организация"};
    return detail("D_Sng", {"Po", "Order", "Cena", "P_cena", "Limit", "P_Limit", "P_Limitf"}, kind,
                  kind == codes::kExpressKind ? express : QStringList{});
}

GridQuery farAbroadCharges(int kind) {
    return detail("D_Dz", {"Po", "Order", "Cena", "P_cena", "Limit", "P_limit", "P_limitf"}, kind);
}

GridQuery notices() {
    const schema::Table& t = schema::table(schema::Alias::Tarify, u"Notice");
    GridQuery q;
    QStringList select{"rowid"};
    for (const schema::Field& f : t.fields) {
        select << schema::quoted(f.name);
        q.captions << (f.caption.isEmpty() ? f.name : f.caption);
        q.types << f.type;
    }
    q.sql = QString("SELECT %1 FROM %2 ORDER BY rowid").arg(select.join(", "), t.qualifiedName());
    return q;
}

// Worked for w 1000 and h 700: upper is 1000 by 250; the lower grids start at 270, the left one at
// x 3 and 333 wide, the right one at x 337 and 662 wide; the second row starts at 270 + 195 + 10 =
// 475 with two grids 494 wide; with secondRowHeight 60 the bottom grid starts at 475 + 60 + 20 =
// 555.
Layout TarifGrid(int w, int h, int secondRowHeight, int bottomHeight) {
    Layout l;
    l.upper = QRect(0, 0, w, half(h) - 100);
    const int lowerTop = l.upper.height() + 20;
    l.lowerLeft = QRect(3, lowerTop, half(w) - 167, kLowerGridHeight);
    l.lowerRight = QRect(half(w) - 163, lowerTop, half(w) + 162, kLowerGridHeight);
    const int secondTop = lowerTop + kLowerGridHeight + 10;
    l.secondLeft = QRect(3, secondTop, half(w) - 6, secondRowHeight);
    l.secondRight = QRect(l.secondLeft.width() + 4, secondTop, half(w) - 6, secondRowHeight);
    l.bottom = QRect(3, secondTop + secondRowHeight + 20, l.secondLeft.width(), bottomHeight);
    return l;
}

} // namespace tariff_grids
