#pragma once

#include "core/schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// What a grid of the main window shows: the statement that reads its rows and
// the caption of each column. The first column is the row's identity (hidden).
struct GridQuery {
    QString sql;
    QVariantList params;
    QStringList captions;       // one per column after the identity column
    QList<schema::FieldType> types; // kind of value of each shown column, for display
};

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
