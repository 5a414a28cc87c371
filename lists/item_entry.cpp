/*
 * Serves the item entry windows: it reads from the tariff and reference tables which fields a kind
 * of item offers, the unit of weight and the drop-down choices, and it turns typed text into
 * bounded numbers. It also copies a client into an item. A number field is read in two steps:
 * enteredNumber(text, field, limits) first parses the text with enteredNumber(text, what), then
 * checks the result against weightLimit or kMoneyLimit. declaredValueText and checkDeclaredValue
 * keep the declared value from falling below the cash-on-delivery amount, one while typing and one
 * when checking.
 */
#include "lists/item_entry.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_record.h"
#include "lists/list_messages.h"
#include "reference/clients.h"
#include "tariffs/pricing_tables.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The VIP client's notice.

// The tariff tables are named by the session: one of the tables the store declares, never outside text.
QString tariffTable(const QString& name) {
    return schema::table(schema::Alias::Tarify, name).qualifiedName();
}

// The first column of each row becomes the code through storedCode and the second the trimmed
// caption; rows come in the order the SQL gives.
QList<LookupEntry> choices(Storage& storage, const QString& sql) {
    QList<LookupEntry> entries;
    QSqlQuery q = storage.exec(sql);
    while (q.next())
        entries.append({storedCode(q.value(0)), q.value(1).toString().trimmed()});
    return entries;
}

} // namespace

EntryFlags entryFlags(Storage& storage, const TariffTables& tables, int kind, int direction) {
    // Only the first row by rowid for the kind and direction counts. Its five columns map in order
    // onto the EntryFlags fields, so a change to one list must be made to the other.
    QSqlQuery q = storage.exec(R"(SELECT "3L", "4L", "6L", "7L", "8L" FROM )" + tariffTable(tables.keys) +
                                   " WHERE Po = ? AND Npo = ? ORDER BY rowid LIMIT 1",
                               {kind, direction});
    if (!q.next())
        return {};
    // Any nonzero stored code turns the field on.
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
    // The text must be digits with an optional decimal comma and fraction, or a comma followed by
    // digits. "12," and ",5" pass; "1.5", "-3" and "," are refused.
    static const QRegularExpression number(R"(^([0-9]+(,[0-9]*)?|,[0-9]+)$)");
    const QString trimmed = text.trimmed();
    // Blank text is checked before the pattern, so an empty field is never refused.
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!number.match(trimmed).hasMatch())
        throw UserError(list_messages::notANumber(what, trimmed));
    return SafeStrToFloat(trimmed);
}

double weightLimit(const PricingTables& tables) {
    const WeightScale* bounded = nullptr;
    // The CIS scale always bounds the weight. The far-abroad scale bounds it only when its charges
    // have no positive step Limit. Any other direction gets kMaxItemWeight.
    if (tables.direction == codes::kCis)
        bounded = &tables.sng;
    else if (tables.direction == codes::kFarAbroad && !(tables.dz.charges.Limit > 0))
        bounded = &tables.dz;
    // Example: a last range ending at 2000 gives 2000, and one ending at 250000 gives 100000. A
    // scale with no ranges, or whose last bound is not positive, falls back to kMaxItemWeight.
    if (bounded && !bounded->ranges.empty() && bounded->ranges.back().M_diap > 0)
        return std::min(bounded->ranges.back().M_diap, kMaxItemWeight);
    return kMaxItemWeight;
}

QString fieldCaption(ItemNumberField field) {
    switch (field) {
    case ItemNumberField::Weight:
        return list_messages::kWeightCaption;
    case ItemNumberField::DeclaredValue:
        return list_messages::kDeclaredValueCaption;
    case ItemNumberField::CashOnDelivery:
        return list_messages::kCashOnDeliveryCaption;
    }
    // Reached only by a value outside the enumeration, which gets an empty caption.
    return {};
}

std::optional<double> enteredNumber(const QString& text, ItemNumberField field,
                                    const ItemNumberLimits& limits) {
    const QString caption = fieldCaption(field);
    const std::optional<double> value = enteredNumber(text, caption);
    if (!value)
        return value;
    // The weight bound includes the limit, so 2000 passes a limit of 2000. The money bound
    // excludes it, so exactly 1e9 is refused.
    if (field == ItemNumberField::Weight) {
        if (*value > limits.weight)
            throw UserError(list_messages::weightTooLarge(caption, generalNumberText(limits.weight)));
    } else if (*value >= kMoneyLimit) {
        throw UserError(list_messages::amountTooLarge(caption, generalNumberText(kMoneyLimit)));
    }
    return value;
}

QString declaredValueText(const QString& declaredValue, const QString& cashOnDelivery, bool withoutValue) {
    // Example: value "100" with cash "150" gives "150"; value "200" with cash "150" stays "200"; a
    // blank cash amount leaves the value as typed.
    if (withoutValue)
        return "0";
    const QString amount = cashOnDelivery.trimmed();
    if (!amount.isEmpty() && SafeStrToFloat(declaredValue.trimmed()) < SafeStrToFloat(amount))
        return amount;
    return declaredValue;
}

void takeNumbers(ItemRecord& record, const ItemNumbers& numbers) {
    record.Mas = numbers.weight;
    record.Np = numbers.cashOnDelivery;
    record.Cena = numbers.declaredValue.value_or(0);
}

void checkDeclaredValue(std::optional<double> declaredValue, std::optional<double> cashOnDelivery,
                        bool withoutValue) {
    // With no cash-on-delivery amount there is nothing to cover. A blank declared value counts as
    // 0, so cash of 50 with no value typed is refused.
    if (withoutValue || !cashOnDelivery)
        return;
    if (declaredValue.value_or(0) < *cashOnDelivery)
        throw UserError(list_messages::valueBelowCashOnDelivery(generalNumberText(declaredValue.value_or(0)),
                                                                generalNumberText(*cashOnDelivery)));
}

void clearAddress(ItemRecord& record) {
    // Only these ten address members are emptied through member pointers; the names, account and
    // notice keep their values.
    for (ItemRecord::Text field :
         {&ItemRecord::To_str, &ItemRecord::Ind, &ItemRecord::Ind_name, &ItemRecord::Obl_to,
          &ItemRecord::Raion_to, &ItemRecord::K_to, &ItemRecord::Dom_to, &ItemRecord::Kv_to,
          &ItemRecord::Ul_to, &ItemRecord::Gor_to})
        record.*field = QString();
}

void ZapForm7(ItemRecord& record, const ClientRecord& client, const QString& surname,
              const QString& firstName, const QString& patronymic) {
    record.Unn = client.L_sh;
    record.F_to = surname;
    record.I_to = firstName;
    record.O_to = patronymic;
    record.Ind = client.Ind;
    record.Ind_name = client.Ind_name;
    record.Obl_to = client.Obl_to;
    record.Raion_to = client.Raion_to;
    record.Ul_to = client.Ul_to;
    record.K_to = client.K_to;
    record.Dom_to = client.Dom_to;
    record.Kv_to = client.Kv_to;
    record.Gor_to = client.Gor_to;
    record.To_str = client.Strana;
    record.Iso = client.Iso;
    record.N_tpo = client.G_strana;
    record.Vruch = client.Vip;
    // This assignment overwrites any notice chosen before the client was taken. Only Vip equal to
    // kOn gives the VIP notice; any other value, unset included, gives none.
    record.Uved = client.Vip == codes::kOn ? codes::kVipNotice : codes::kNoNotice;
}
