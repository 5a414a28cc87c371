/*
 * Stateless helpers for the item entry window with a typed address. They decide whether a kind and
 * direction can be processed, which entry fields are enabled for a list, and how a typed postcode,
 * settlement code or country name resolves against the stored reference data. Each helper reads
 * storage only, through the reference lookups or a direct query.
 */
#include "lists/typed_item_entry.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/storage.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "reference/clients.h"

// Express and parcel kinds are refused for the kCis and kFarAbroad directions. For any other case,
// a direction below kCis means the home country and the rest need a country chosen abroad.
CountryRule CountryV(int kind, int direction) {
    const bool domesticKind = kind == codes::kExpressKind || kind == codes::kParcelKind;
    if (domesticKind && (direction == codes::kCis || direction == codes::kFarAbroad))
        return CountryRule::NotProcessed;
    return direction < codes::kCis ? CountryRule::HomeCountry : CountryRule::ChooseAbroad;
}

TypedEntryEnabling typedEntryEnabling(const EntryFlags& flags, const ListHeader& list) {
    TypedEntryEnabling enabling{
        .phone = flags.phone, .weight = flags.weight, .cashOnDelivery = {}, .declaredValue = {}};
    // A contract list decides its cash on delivery and declared value only when it is paid by stamps.
    if (list.Dog == codes::kOn && list.Oplata != codes::kPaidByStamps)
        return enabling;
    // A list without declared value forces cash on delivery on and declared value off, whatever
    // the flags say.
    const bool withoutValue = list.Npnoc == codes::kOn;
    enabling.cashOnDelivery = withoutValue || flags.cashOnDelivery;
    enabling.declaredValue = !withoutValue && flags.declaredValue;
    return enabling;
}

std::optional<PostcodeAddress> typedPostcode(Storage& storage, const QString& postcode, int direction) {
    constexpr int kPostcodeLength = 6;
    const QString code = postcode.trimmed();
    // Only a trimmed, exactly six-character postcode on a domestic list is looked up.
    if (code.size() != kPostcodeLength || direction != codes::kDomestic)
        return std::nullopt;
    PostcodeAddress address = Clients(storage).postcode(code);
    if (address.settlements.isEmpty())
        return std::nullopt;
    address.postOffice = UpperCaseRus(address.postOffice);
    address.region = UpperCaseRus(address.region);
    address.district = UpperCaseRus(address.district);
    return address;
}

QString settlementType(Storage& storage, const QString& soato) {
    // When several rows share the code, the earliest one by rowid gives the type.
    return storage.scalar("SELECT Tip FROM Spo.CITY WHERE Soato = ? ORDER BY rowid LIMIT 1", {soato})
        .toString()
        .trimmed();
}

std::optional<CountryRow> directionCountry(Storage& storage, const QString& text, int direction) {
    const QString wanted = foldText(text.trimmed());
    if (wanted.isEmpty())
        return std::nullopt;
    // The completion's first hit for the whole name is the country itself when there is one.
    std::optional<CountryRow> hit = ClientLookup(storage).country(wanted, QString::number(direction));
    if (hit && foldText(hit->Country.trimmed()) == wanted)
        return hit;
    return std::nullopt;
}
