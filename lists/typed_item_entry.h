#pragma once

#include "lists/item_entry.h"
#include "reference/clients.h"

#include <QString>
#include <optional>

class Storage;
struct ListHeader;

// What the item entry window with a typed address decides besides the widgets: whether a list's kind and
// direction are entered at all and how the country field behaves, which number fields the list offers,
// what a postcode fills in, and the settlement type the item stores.

// The country rule (CountryV): express items and parcels go within the country only; within the country
// there is no country to choose; abroad the country is chosen among the direction's countries.
enum class CountryRule { NotProcessed, HomeCountry, ChooseAbroad };
CountryRule CountryV(int kind, int direction);

// The code the registry knows the home country by.
inline const QString kHomeIso = "BY";

// Which of the phone, weight, cash-on-delivery and declared-value fields the list offers (VesibleBox of the
// typed-address window). A field left empty keeps the state it had: a contract list that is not paid by
// stamps does not decide its cash on delivery and declared value.
struct TypedEntryEnabling {
    bool phone = false;
    bool weight = false;
    std::optional<bool> cashOnDelivery;
    std::optional<bool> declaredValue;
};
TypedEntryEnabling typedEntryEnabling(const EntryFlags& flags, const ListHeader& list);

// What a postcode of the home country fills in on the typed-address window: the post office, region and
// district upper-cased, the region cut after its first word, and the postcode's settlements. Nothing when
// the postcode has not exactly six characters, the direction is not the home country's, or the postcode
// index does not know it.
std::optional<PostcodeAddress> typedPostcode(Storage& storage, const QString& postcode, int direction);

// The settlement type (Tip of the settlement directory) the item stores for a settlement of the postcode
// index; empty when the directory does not know the settlement.
QString settlementType(Storage& storage, const QString& soato);

// The country of a direction whose name is exactly text, ignoring case; none when the direction has no
// such country.
std::optional<CountryRow> directionCountry(Storage& storage, const QString& text, int direction);
