#pragma once

#include "core/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What a grid shows: the statement that reads its rows and
// the caption of each column. The first column is the row's identity (hidden).
struct GridQuery {
    QString sql;
    QVariantList params;
    QStringList captions;       // one per column after the identity column
    QList<schema::FieldType> types; // kind of value of each shown column, for display
    QList<int> moneyColumns;        // shown columns (0 = the first after the identity) holding money: two decimals
};
