#pragma once

#include "core/schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Paradox tables (.DB files), as the post's tariff archives and the data folders
// of older installations hold them. Reading takes the bytes of a file that may be
// damaged or hostile: every size and count the header states is checked against
// the bytes before anything is read, so a defect ends in a message, never in a
// read outside the file or an unbounded loop.
namespace paradox {

// Field types as the Paradox header codes them.
enum FieldTypeCode : int {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
};

struct FieldDescriptor {
    QString name;
    int type = 0;   // FieldTypeCode
    int length = 0; // bytes in the record
};

struct Table {
    std::vector<FieldDescriptor> fields;
    int codePage = 0; // as the header states it; 0 when the header has none
    // One list per record, one value per field: QString, int, double, bool, QDate
    // or QTime; a null QVariant for an empty field.
    QList<QVariantList> rows;

    // Index of a field by name (case-insensitive), or -1.
    int fieldIndex(QStringView name) const;
};

// Reads a whole table. Texts are converted from the header's code page (a header
// without one is taken as Windows-1251). Throws UserError saying what is wrong.
Table readTable(const QByteArray& bytes);

// The fields, code page and record count a table's header states, checked
// against the bytes; no record is read.
struct Layout {
    std::vector<FieldDescriptor> fields;
    int codePage = 0;
    qint64 records = 0;
};
Layout readLayout(const QByteArray& bytes);
// Reads the records one by one, in the order of the file, without holding them:
// row is called with the values of each, as readTable gives them.
void readRecords(const QByteArray& bytes, const std::function<void(const QVariantList& row)>& row);

// A value of a record as readValues gives it: plain numbers and UTF-8 bytes, so
// that a table of a million records is copied without a QVariant or a QString per
// value.
struct Value {
    enum class Kind { Null, Integer, Boolean, Real, Text, Date, Time };
    Kind kind = Kind::Null;
    qint64 integer = 0;               // Integer; Boolean 0 or 1; Time in milliseconds since midnight
    double real = 0;                  // Real
    int year = 0, month = 0, day = 0; // Date
    QByteArrayView text;              // Text in UTF-8, valid while row runs
};
// As readRecords, with the values of each record as Values, in the order of the fields.
void readValues(const QByteArray& bytes, const std::function<void(const std::vector<Value>& row)>& row);

// Writes a table of the given fields in code page 1251. Values are taken as for
// reading; a null QVariant writes an empty field. Throws UserError when a value
// does not fit its field.
QByteArray writeTable(const std::vector<schema::Field>& fields, const QList<QVariantList>& rows);
// The same into a file, for tables too large to build in memory: next fills the
// values of each record in turn and returns false after the last.
void writeTableFile(const QString& path, const std::vector<schema::Field>& fields,
                    const std::function<bool(QVariantList& row)>& next);

} // namespace paradox
