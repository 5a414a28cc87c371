/*
 * Turns a stored value into the text a grid shows by appending to a caller's line, so a long
 * export builds one string rather than a text per field; fieldText wraps the same work for a
 * single value.
 */
#include "documents/field_text.h"

#include "core/number_text.h"

#include <QDate>
#include <charconv>

void appendFieldText(QString& line, const QVariant& value, schema::FieldType type) {
    // A null value adds nothing, which makes an empty field an empty text.
    if (value.isNull())
        return;
    switch (type) {
    case schema::FieldType::Long:
    case schema::FieldType::Short:
    case schema::FieldType::AutoInc:
    case schema::FieldType::Logical: {
        // Twenty-four characters hold any long long in decimal, sign included, so to_chars cannot
        // run out of room.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value.toLongLong());
        line += QLatin1StringView(digits, written.ptr);
        return;
    }
    case schema::FieldType::Number:
        line += generalNumberText(value.toDouble());
        return;
    case schema::FieldType::Date: {
        const QString stored = value.toString();
        const QDate date = QDate::fromString(stored, Qt::ISODate);
        // A stored text that does not parse as an ISO date is shown as it stands.
        line += date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored;
        return;
    }
    default:
        if (value.typeId() == QMetaType::QString)
            line += *static_cast<const QString*>(value.constData());
        else
            line += value.toString();
    }
}

QString fieldText(const QVariant& value, schema::FieldType type) {
    QString text;
    appendFieldText(text, value, type);
    return text;
}
