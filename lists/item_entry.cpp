#include "lists/item_entry.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_record.h"
#include "reference/clients.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The VIP client's notice.

// The tariff tables are named by the session: one of the tables the store declares, never outside text.
QString tariffTable(const QString& name) {
    return schema::table(schema::Alias::Tarify, name).qualifiedName();
}

QList<LookupEntry> choices(Storage& storage, const QString& sql) {
    QList<LookupEntry> entries;
    QSqlQuery q = storage.exec(sql);
    while (q.next())
        entries.append({storedCode(q.value(0)), q.value(1).toString().trimmed()});
    return entries;
}

} // namespace

EntryFlags entryFlags(Storage& storage, const TariffTables& tables, int kind, int direction) {
    QSqlQuery q = storage.exec(R"(SELECT "3L", "4L", "6L", "7L", "8L" FROM )" + tariffTable(tables.keys) +
                                   " WHERE Po = ? AND Npo = ? ORDER BY rowid LIMIT 1",
                               {kind, direction});
    if (!q.next())
        return {};
    auto flag = [&q](int column) { return storedCode(q.value(column)) != 0; };
    return {.phone = flag(0),
            .category = flag(1),
            .weight = flag(2),
            .declaredValue = flag(3),
            .cashOnDelivery = flag(4)};
}

QString weightUnit(Storage& storage, const TariffTables& tables, int kind) {
    return storage
        .scalar("SELECT VM_po FROM " + tariffTable(tables.vpo) + " WHERE Npp_vpo = ? ORDER BY rowid LIMIT 1",
                {kind})
        .toString()
        .trimmed();
}

QList<LookupEntry> categories(Storage& storage) {
    return choices(storage, "SELECT N_category, Category FROM Spo.Category ORDER BY N_category, rowid");
}

QList<LookupEntry> notices(Storage& storage) {
    return choices(storage, "SELECT N_notice, Notice FROM Tarify.Notice ORDER BY N_notice, rowid");
}

QList<LookupEntry> specialMarks(Storage& storage) {
    return choices(storage, "SELECT N_mark, Mark FROM Tarify.MARK ORDER BY N_mark, rowid");
}

std::optional<double> enteredNumber(const QString& text, const QString& what) {
    static const QRegularExpression number(R"(^([0-9]+(,[0-9]*)?|,[0-9]+)$)");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!number.match(trimmed).hasMatch())
        throw UserError(QStringLiteral("В поле «%1» должно быть неотрицательное число, например 12,5. "
                                       "Введено: %2")
                            .arg(what, trimmed));
    return SafeStrToFloat(trimmed);
}

void clearAddress(ItemRecord& record) {
    for (const char* field :
         {"To_str", "Ind", "Ind_name", "Obl_to", "Raion_to", "K_to", "Dom_to", "Kv_to", "Ul_to", "Gor_to"})
        record.fields.insert(field, QString());
}

void ZapForm7(ItemRecord& record, const ClientRecord& client, const QString& surname,
              const QString& firstName, const QString& patronymic) {
    QVariantMap& f = record.fields;
    f.insert("Unn", client.L_sh);
    f.insert("F_to", surname);
    f.insert("I_to", firstName);
    f.insert("O_to", patronymic);
    const std::pair<const char*, QString> address[] = {
        {"Ind", client.Ind},       {"Ind_name", client.Ind_name},
        {"Obl_to", client.Obl_to}, {"Raion_to", client.Raion_to},
        {"Ul_to", client.Ul_to},   {"K_to", client.K_to},
        {"Dom_to", client.Dom_to}, {"Kv_to", client.Kv_to},
        {"Gor_to", client.Gor_to}, {"To_str", client.Strana},
        {"Iso", client.Iso}};
    for (const auto& [field, value] : address)
        f.insert(field, value);
    f.insert("N_tpo", client.G_strana);
    f.insert("Vruch", client.Vip);
    f.insert("Uved", client.Vip == codes::kOn ? codes::kVipNotice : codes::kNoNotice);
}
