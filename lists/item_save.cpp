#include "lists/item_save.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "documents/item_identifiers.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"

#include <QSqlQuery>
#include <QTime>

namespace {

// The VIP item's notice.
// The type of every item an entry window saves.

void completeFromClientBase(QVariantMap& fields, const ClientBaseEntry& entry) {
    fields.insert("Pravit", entry.Pravit);
    if (entry.client) {
        fields.insert("N_tpo", entry.client->G_strana);
        fields.insert("Tip_N", entry.client->Tip_N);
    }
    if (entry.vip)
        fields.insert("Uved", codes::kVipNotice);
}

// The registry code of the list's kind for its direction; none when the kinds table does not know the kind.
std::optional<int> registryCode(Storage& storage, const ListHeader& list) {
    QSqlQuery q =
        storage.exec("SELECT I_pb, I_pz FROM Tarify.T_po WHERE I_po = ? ORDER BY rowid LIMIT 1", {list.Pr});
    if (!q.next())
        return std::nullopt;
    return storedCode(q.value(list.N_po == codes::kDomestic ? 0 : 1));
}

// Writes the item's fields (those of the items table it holds) as a new item or over the stored one.
qint64 write(Storage& storage, const ItemRecord& item) {
    const schema::Table& spo = schema::table(schema::Alias::Dept, u"Spo");
    QStringList columns;
    QVariantList values;
    for (const schema::Field& field : spo.fields) {
        if (field.type == schema::FieldType::AutoInc || !item.fields.contains(field.name))
            continue;
        const QVariant value = item.fields.value(field.name);
        columns << schema::quoted(field.name);
        values << (value.typeId() == QMetaType::QString ? storedText(value.toString()) : value);
    }
    if (item.isNew()) {
        QSqlQuery q = storage.exec(QString("INSERT INTO Dept.Spo (%1) VALUES (%2)")
                                       .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                                   values);
        return q.lastInsertId().toLongLong();
    }
    for (QString& column : columns)
        column += " = ?";
    values << item.I_nom;
    QSqlQuery q = storage.exec("UPDATE Dept.Spo SET " + columns.join(", ") + " WHERE I_nom = ?", values);
    if (q.numRowsAffected() != 1)
        throw UserError("Отправление не найдено: возможно, оно уже удалено.");
    return item.I_nom;
}

} // namespace

qint64 NextSpo(Storage& storage, const Session& session, const ListHeader& list, ItemRecord& record,
               const EnteredItem& entered, QString* warning) {
    ItemRecord item = record;
    QVariantMap& fields = item.fields;
    std::visit([&fields](const ClientBaseEntry& entry) { completeFromClientBase(fields, entry); }, entered);
    fields.insert("List", list.List);
    fields.insert("N_po", list.N_po);
    if (const std::optional<int> code = registryCode(storage, list))
        fields.insert("Pr", *code);
    fields.insert("Time", QTime::currentTime().toString("hh:mm:ss"));
    fields.insert("Data", list.Date.toString(Qt::ISODate));
    fields.insert("Tip", codes::kEnteredItem);
    fields.insert("Otpr", session.pricing.category);
    fields.insert("Mkat", session.senderKind);

    Storage::Transaction transaction(storage);
    QString identifier = fields.value("Sjarlik").toString();
    const QString rangeWarning = identifyItem(storage, identifier, item.I_nom);
    if (!identifier.isEmpty())
        fields.insert("Sjarlik", identifier);
    item.I_nom = write(storage, item);
    SumList(storage, list.List);
    transaction.commit();
    if (warning)
        *warning = rangeWarning;
    record = item;
    return item.I_nom;
}
