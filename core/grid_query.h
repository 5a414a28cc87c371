#pragma once

#include "core/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// How a column's values are written in a grid beyond their field type.
enum class GridShow {
    Plain,
    Money, // always two decimals
    YesNo, // a switch: «Да» / «Нет»
};

// What a grid shows: the statement that reads its rows and
// the caption of each column. The first column is the row's identity (hidden).
// The statement gives the grid's natural order; a grid sorts and filters around
// it by column position, so it needs no column names.
//
// A grid reads its pages by key when it knows its order: `sql` starts with a plain
// SELECT and `order` holds ascending terms over the statement's tables, read along
// an index. Otherwise pages are read by position in the order the statement gives.
struct GridQuery {
    QString sql;
    QString order; // the natural order (ORDER BY terms), apart so that counting and other orders skip it
    QVariantList params;
    QStringList captions;           // one per column after the identity column
    QList<schema::FieldType> types; // kind of value of each shown column, for display
    QList<GridShow> shows;          // per shown column; missing entries are Plain
    // Per shown column: may the user sort by it? Missing entries are sortable. A large
    // grid offers only the columns an index of its table keeps in order.
    QList<bool> sortable;
    // A large grid searches the start of its sortable text columns, along their
    // indexes; a small one any part of every text column.
    bool prefixSearch = false;
};
