/*
 * Moves an ItemRecord to and from a row of Dept.Spo. The column names, the values written and the
 * order in which a row's values are read all come from forEachItemField, so the SELECT list, the
 * read loop's column index and the INSERT or UPDATE placeholders line up by position. Loading
 * fills the record field by field in that order. Writing inserts a record that isNew and otherwise
 * updates the row with its I_nom.
 */
#include "lists/item_record.h"

#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "reference/clients.h"
#include "tariffs/pricing_tables.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// Only the names are wanted here: a default record is visited just to collect them in the table's
// order.
QStringList itemColumns() {
    QStringList columns;
    ItemRecord none;
    forEachItemField(none, [&columns](const char* name, auto&) { columns << name; });
    return columns;
}

// A NULL column becomes none, and any other value is converted by storedCode, storedNumber or
// toString to the field's type.
void read(std::optional<int>& field, const QVariant& value) {
    field = value.isNull() ? std::nullopt : std::optional<int>(storedCode(value));
}
void read(std::optional<double>& field, const QVariant& value) {
    field = value.isNull() ? std::nullopt : std::optional<double>(storedNumber(value));
}
void read(std::optional<QString>& field, const QVariant& value) {
    field = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// None becomes a null QVariant, so an empty field is written as NULL.
template <class T> QVariant valueOf(const std::optional<T>& field) {
    return field ? QVariant(*field) : QVariant();
}

} // namespace

QVariantMap ItemRecord::values() const {
    // I_nom comes first, and is null for a record not stored yet rather than -1.
    QVariantMap all{{"I_nom", isNew() ? QVariant() : QVariant(I_nom)}};
    forEachItemField(*this,
                     [&all](const char* name, const auto& field) { all.insert(name, valueOf(field)); });
    return all;
}

ItemRecord newItemRecord(Storage& storage, Session& session, const ListHeader& list) {
    // Nom_PO sets session.NextNom, so it has to run before NextNom is read into the new record's
    // number.
    Nom_PO(storage, session, list.List);
    ItemRecord record;
    record.Nom = storedCode(session.NextNom);
    record.List = list.List;
    record.N_po = list.N_po;
    record.Unn = organisationUnn(storage);
    return record;
}

ItemRecord loadItemRecord(Storage& storage, qint64 itemId) {
    QSqlQuery q =
        storage.exec("SELECT " + itemColumns().join(", ") + " FROM Dept.Spo WHERE I_nom = ?", {itemId});
    if (!q.next())
        throw UserError(list_messages::kItemGone);
    ItemRecord record;
    record.I_nom = itemId;
    int column = 0;
    // The counter advances once per field in visit order, which is the SELECT's column order,
    // because both come from forEachItemField.
    forEachItemField(record, [&](const char*, auto& field) { read(field, q.value(column++)); });
    return record;
}

qint64 writeItemRecord(Storage& storage, const ItemRecord& item) {
    QStringList columns = itemColumns();
    QVariantList values;
    forEachItemField(item, [&values](const char*, const auto& field) {
        const QVariant value = valueOf(field);
        // Text values pass through storedText before binding; numbers, codes and nulls are bound
        // as they are.
        values << (value.typeId() == QMetaType::QString ? storedText(value.toString()) : value);
    });
    if (item.isNew()) {
        // For three columns this gives "INSERT INTO Dept.Spo (a, b, c) VALUES (?, ?, ?)".
        QSqlQuery q = storage.exec(QString("INSERT INTO Dept.Spo (%1) VALUES (%2)")
                                       .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                                   values);
        return q.lastInsertId().toLongLong();
    }
    for (QString& column : columns)
        column += " = ?";
    // I_nom goes last, after one value per "column = ?", to fill the WHERE placeholder.
    values << item.I_nom;
    QSqlQuery q = storage.exec("UPDATE Dept.Spo SET " + columns.join(", ") + " WHERE I_nom = ?", values);
    // No row updated means the item has been deleted since it was loaded.
    if (q.numRowsAffected() != 1)
        throw UserError(list_messages::kItemGone);
    return item.I_nom;
}
