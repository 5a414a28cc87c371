#pragma once

#include "core/schema.h"

#include <QString>
#include <QVariant>

// The texts in which the registry and the archive write stored values: what a grid
// shows for them. An empty field is an empty text, integers are decimal, dates
// dd.mm.yyyy, numbers in their shortest general form with the decimal comma, texts
// as stored.
QString fieldText(const QVariant& value, schema::FieldType type);

// Appends the text of a value to a line being composed: the same text, without a
// text of its own for every field of a long export.
void appendFieldText(QString& line, const QVariant& value, schema::FieldType type);
