#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The layouts of every table the system keeps: one description that serves to
// create the tables and to check stored tables against.
namespace schema {

// The level of the layouts below: the last step of the upgrade chain.
inline constexpr int kSchemaLevel = 13;

// The databases, each a file in its own folder under the data folder.
enum class Alias { User, Spo, Dept, Tarify, Out };

// SQL schema name of an alias on the store's connection ("main" for User).
QString schemaName(Alias alias);
// Folder under the data folder.
QString folderName(Alias alias);
// File name of the alias's database inside its folder.
QString fileName(Alias alias);
const std::vector<Alias>& allAliases();

enum class FieldType {
    Alpha,   // A(n): text of at most n characters, Windows-1251
    Long,    // I: 32-bit integer
    Short,   // S: 16-bit integer
    Number,  // N: floating-point number
    Date,    // D: text yyyy-mm-dd
    Time,    // T: text hh:mm:ss
    Logical, // L: 0 / 1
    AutoInc, // +: integer assigned by the store on insert, never reused
    Decimal, // numeric of a fixed width and decimals (the registry table's N 12,0)
};

struct Field {
    QString name;
    FieldType type;
    int width = 0;       // Alpha, Decimal
    int decimals = 0;    // Decimal
    QString caption;     // grid caption
    bool hidden = false; // not shown in grids (some hidden fields still have a caption)
};

struct Index {
    QString name;
    QStringList fields;
    bool unique = false;
};

struct Table {
    Alias alias;
    QString name;
    std::vector<Field> fields;
    std::vector<Index> indexes; // the first unique index is the table's key
    QString description;        // what a row holds, for messages

    const Field* field(QStringView fieldName) const; // case-insensitive; nullptr if absent
    QString qualifiedName() const;                   // schema-qualified, quoted, for SQL
};

const std::vector<Table>& allTables();
// The table of that alias and name (case-insensitive); throws std::out_of_range if unknown.
const Table& table(Alias alias, QStringView name);

// The width of a text field; throws std::out_of_range for an unknown table or field.
int width(Alias alias, const QString& table, const QString& field);

// The declared SQL type the store gives a field.
QString sqlType(const Field& field);
// The name the store gives an index of a table.
QString indexName(const Table& table, const Index& index);
// CREATE TABLE and CREATE INDEX statements for a table, the indexes in their order.
QStringList createStatements(const Table& table);

QString quoted(QStringView identifier);

// A GLOB pattern matching every text that holds a character without a
// Windows-1251 code.
QString nonWin1251Pattern();

} // namespace schema
