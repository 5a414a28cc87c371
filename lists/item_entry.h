#pragma once

#include "lists/list_commands.h"

#include <QList>
#include <QString>
#include <optional>

class Storage;
struct ClientRecord;
struct ItemRecord;
struct PricingTables;
struct TariffTables;

// What the item entry windows read besides the item: which of its fields a kind of item offers, the
// choices of their drop-downs and the unit of weight; and how a client of the client base goes into an item.

// The fields the field-enable table in force offers for a kind of item and a direction. A kind and
// direction the table has no row for offer none of them.
struct EntryFlags {
    bool phone = false;          // 3L
    bool category = false;       // 4L
    bool weight = false;         // 6L
    bool declaredValue = false;  // 7L
    bool cashOnDelivery = false; // 8L
    bool operator==(const EntryFlags&) const = default;
};
EntryFlags entryFlags(Storage& storage, const TariffTables& tables, int kind, int direction);

// The unit the weights of a kind are given in (VM_po of the kind's row in the tariff table in force);
// empty when the table has no row for the kind.
QString weightUnit(Storage& storage, const TariffTables& tables, int kind);

// The choices of the item entry drop-downs, in code order: categories (N_category, Category), notices
// (N_notice, Notice) and special marks (N_mark, Mark).
QList<LookupEntry> categories(Storage& storage);
QList<LookupEntry> notices(Storage& storage);
QList<LookupEntry> specialMarks(Storage& storage);

// A weight or an amount as the operator typed it: nothing for a blank text, its value for a number that is
// not negative, written with the decimal comma. Anything else is a UserError that names the field (what).
std::optional<double> enteredNumber(const QString& text, const QString& what);

// The number fields of an item and how large each may be. Every entry window reads its weight, declared value
// and cash on delivery through enteredNumber(text, field, limits), so the same bounds hold wherever an item
// is typed, when a field is left and again when the item is saved.
enum class ItemNumberField { Weight, DeclaredValue, CashOnDelivery };

// No item weighs more than this, in the unit of its tariff (grams), whatever its tariffs allow.
constexpr double kMaxItemWeight = 100000;
// Money typed into an item stays below this many roubles.
constexpr double kMoneyLimit = 1e9;

// The largest weight an item of a list may have: the upper bound of the last range of the scale that prices
// it where its tariffs price nothing heavier (the CIS scale; the far-abroad scale without a step weight
// above its last range), and never more than kMaxItemWeight.
double weightLimit(const PricingTables& tables);

// The upper bounds of an item's number fields for the list being entered: the weight at most weight
// (included), money below kMoneyLimit (excluded).
struct ItemNumberLimits {
    double weight = kMaxItemWeight;
};

// The caption that messages about the field call it by ("Вес ПО", "Ценность руб.", "Наложеный платеж").
QString fieldCaption(ItemNumberField field);

// enteredNumber for one of the item's number fields, with its bound: a larger value is a UserError that names
// the field and the bound.
std::optional<double> enteredNumber(const QString& text, ItemNumberField field,
                                    const ItemNumberLimits& limits);

// The number fields of an item as an entry window read them when it saves the item.
struct ItemNumbers {
    std::optional<double> weight;
    std::optional<double> cashOnDelivery;
    std::optional<double> declaredValue;
};

// Puts the numbers into the item: the weight and the cash on delivery as read, no declared value as 0.
void takeNumbers(ItemRecord& record, const ItemNumbers& numbers);

// The declared value is never below the cash-on-delivery amount. The text the declared-value field takes
// when the cash-on-delivery field changes: "0" in a list of cash on delivery without declared value
// (withoutValue), the amount when the value is below it, else the value as it is.
QString declaredValueText(const QString& declaredValue, const QString& cashOnDelivery, bool withoutValue);

// The same rule when the item is saved or the declared value is left: a declared value below the
// cash-on-delivery amount is a UserError, except in a list of cash on delivery without declared value.
void checkDeclaredValue(std::optional<double> declaredValue, std::optional<double> cashOnDelivery,
                        bool withoutValue);

// Empties the item's address: destination country, postcode, post office, region, district, building,
// house, flat, street and settlement.
void clearAddress(ItemRecord& record);

// Copies a client of the client base into an item (ZapForm7): the names as the entry window shows them, the
// client's account (into Unn), address, country, country code and group, and its VIP mark; a VIP client's
// item gets the VIP notice (5), any other item none (0).
void ZapForm7(ItemRecord& record, const ClientRecord& client, const QString& surname,
              const QString& firstName, const QString& patronymic);
