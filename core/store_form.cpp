#include "core/store_form.h"

#include "core/core_messages.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/storage.h"

#include <QSqlQuery>
#include <algorithm>

namespace store_form {
namespace {

// The functions that earlier versions put into checks and indexes.
const QString kProgramFunctionUse = QStringLiteral("(sql LIKE '%tv\\_win1251(%' ESCAPE '\\' OR "
                                                   "sql LIKE '%tv\\_fold(%' ESCAPE '\\')");

QString master(const schema::Table& table) {
    return schema::quoted(schema::schemaName(table.alias)) + ".sqlite_master";
}

bool callsProgramFunction(Storage& storage, const schema::Table& table) {
    return storage
               .scalar("SELECT count(*) FROM " + master(table) + " WHERE tbl_name = ? AND " +
                           kProgramFunctionUse,
                       {table.name})
               .toInt() > 0;
}

bool hasAutoIncrement(const schema::Table& table) {
    return std::any_of(table.fields.begin(), table.fields.end(),
                       [](const schema::Field& f) { return f.type == schema::FieldType::AutoInc; });
}

void rebuild(Storage& storage, const schema::Table& table) {
    const QString where = table.name + " (" + schema::schemaName(table.alias) + ")";
    QStringList columns;
    for (const schema::Field& f : table.fields)
        columns << schema::quoted(f.name);
    // Rows keep their identity: an auto-increment field is the identity itself,
    // other tables keep their rowid, and the next number is never one used before.
    const bool autoInc = hasAutoIncrement(table);
    const QString sequence = schema::quoted(schema::schemaName(table.alias)) + ".sqlite_sequence";
    const QVariant nextNumber =
        autoInc ? storage.scalar("SELECT seq FROM " + sequence + " WHERE name = ?", {table.name})
                : QVariant();
    const qint64 rows = storage.scalar("SELECT count(*) FROM " + table.qualifiedName()).toLongLong();
    const QString kept = autoInc ? columns.join(", ") : "rowid AS tv_rowid, " + columns.join(", ");
    const QString restored = autoInc ? columns.join(", ") : "rowid, " + columns.join(", ");

    storage.exec("DROP TABLE IF EXISTS temp.tv_rebuilt");
    storage.exec("CREATE TEMP TABLE tv_rebuilt AS SELECT " + kept + " FROM " + table.qualifiedName());
    storage.exec("DROP TABLE " + table.qualifiedName());
    for (const QString& statement : schema::createStatements(table))
        storage.exec(statement);
    storage.exec("INSERT INTO " + table.qualifiedName() + " (" + restored +
                 ") SELECT * FROM temp.tv_rebuilt");
    storage.exec("DROP TABLE temp.tv_rebuilt");
    if (!nextNumber.isNull())
        storage.exec("UPDATE " + sequence + " SET seq = max(seq, ?) WHERE name = ?",
                     {nextNumber, table.name});

    QStringList problems = storage.checkLayout(table, true);
    if (storage.scalar("SELECT count(*) FROM " + table.qualifiedName()).toLongLong() != rows)
        problems << core_messages::rowCountChanged(where);
    if (callsProgramFunction(storage, table))
        problems << core_messages::oldCheckLeft(where);
    if (!problems.isEmpty())
        throw UserError(core_messages::tableNotConverted(where, problems.join(' ')));
}

// A table that later versions added to a store that lacks it.
bool isMissing(Storage& storage, const schema::Table& table) {
    return storage
               .scalar("SELECT count(*) FROM " + master(table) +
                           " WHERE type = 'table' AND name = ? COLLATE NOCASE",
                       {table.name})
               .toInt() == 0;
}

// The statements of the reading-order indexes that later versions added to a table the store has. Keys
// (unique indexes) belong to the table's layout, and a table at an older layout gets everything of the
// new one from the table upgrades: building them here could refuse rows the upgrade has yet to sort out.
QStringList missingIndexes(Storage& storage, const schema::Table& table) {
    if (!storage.checkLayout(table, false).isEmpty())
        return {};
    const QStringList statements = schema::createStatements(table).mid(1);
    QStringList missing;
    for (qsizetype k = 0; k < statements.size(); ++k) {
        const QString& statement = statements[k];
        if (table.indexes[k].unique)
            continue;
        if (storage
                .scalar("SELECT count(*) FROM " + master(table) + " WHERE type = 'index' AND name = ?",
                        {schema::indexName(table, table.indexes[size_t(k)])})
                .toInt() == 0)
            missing << statement;
    }
    return missing;
}

bool needsWork(Storage& storage, const schema::Table& table) {
    return storage.isConnected(table.alias) &&
           (isMissing(storage, table) || callsProgramFunction(storage, table) ||
            !missingIndexes(storage, table).isEmpty());
}

} // namespace

bool needsUpgrade(Storage& storage) {
    for (const schema::Table& table : schema::allTables())
        if (needsWork(storage, table))
            return true;
    return false;
}

void upgrade(Storage& storage) {
    if (!needsUpgrade(storage))
        return;
    Storage::Transaction transaction(storage);
    for (const schema::Table& table : schema::allTables())
        if (storage.isConnected(table.alias) && isMissing(storage, table))
            for (const QString& statement : schema::createStatements(table))
                storage.exec(statement);
        else if (storage.isConnected(table.alias) && callsProgramFunction(storage, table))
            rebuild(storage, table);
        else if (storage.isConnected(table.alias))
            for (const QString& statement : missingIndexes(storage, table))
                storage.exec(statement);
    transaction.commit();
}

} // namespace store_form
