#pragma once

#include "lists/list_commands.h"

#include <QList>
#include <QString>
#include <optional>

class Storage;
struct ClientRecord;
struct ItemRecord;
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

// Empties the item's address: destination country, postcode, post office, region, district, building,
// house, flat, street and settlement.
void clearAddress(ItemRecord& record);

// Copies a client of the client base into an item (ZapForm7): the names as the entry window shows them, the
// client's account (into Unn), address, country, country code and group, and its VIP mark; a VIP client's
// item gets the VIP notice (5), any other item none (0).
void ZapForm7(ItemRecord& record, const ClientRecord& client, const QString& surname,
              const QString& firstName, const QString& patronymic);
