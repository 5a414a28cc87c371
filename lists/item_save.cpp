/*
 * Completes and stores an item for the entry windows. NextSpo works on a copy of the record: it
 * adds what the window entered, through a handler for whichever alternative of EnteredItem it was
 * given, and then what the list decides. It then checks or gives out the identifier, writes the
 * item and recomputes the list's total inside one storage transaction. Only after the commit are
 * the caller's record and warning written.
 */
#include "lists/item_save.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "documents/item_identifiers.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/typed_item_entry.h"

#include <QSqlQuery>
#include <QTime>

namespace {

// The VIP item's notice.
// The type of every item an entry window saves.

void completeFromClientBase(ItemRecord& item, const ClientBaseEntry& entry) {
    // Pravit is always taken from the entry. The country group and settlement type are taken only
    // when a client was found; otherwise the item keeps the ones it has.
    item.Pravit = entry.Pravit;
    if (entry.client) {
        item.N_tpo = entry.client->G_strana;
        item.Tip_N = entry.client->Tip_N;
    }
    // A ticked VIP box replaces the notice chosen with the VIP notice; an unticked one leaves Uved
    // as it is.
    if (entry.vip)
        item.Uved = codes::kVipNotice;
}

// Merges the lambdas given to it into one visitor for std::visit, one operator() per alternative.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

void completeFromTypedAddress(ItemRecord& item, const TypedAddressEntry& entry) {
    // With no country row the item is treated as domestic: group 0 and the home country's ISO
    // code.
    item.N_tpo = entry.countryRow ? entry.countryRow->Group : 0;
    item.Pravit = entry.Pravit;
    item.Gor_to = entry.settlement;
    item.Iso = entry.countryRow ? entry.countryRow->ISO.trimmed() : kHomeIso;
    item.To_str = entry.country.trimmed();
    item.Tip_N = entry.Tip_N;
    if (entry.vip)
        item.Uved = codes::kVipNotice;
}

// The registry code of the list's kind for its direction; none when the kinds table does not know the kind.
std::optional<int> registryCode(Storage& storage, const ListHeader& list) {
    // Only the first row by rowid counts when the kinds table holds several for one kind.
    QSqlQuery q =
        storage.exec("SELECT I_pb, I_pz FROM Tarify.T_po WHERE I_po = ? ORDER BY rowid LIMIT 1", {list.Pr});
    if (!q.next())
        return std::nullopt;
    // Column 0 (I_pb) for a domestic list, column 1 (I_pz) for any other direction.
    return storedCode(q.value(list.N_po == codes::kDomestic ? 0 : 1));
}

} // namespace

qint64 NextSpo(Storage& storage, const Session& session, const ListHeader& list, ItemRecord& record,
               const EnteredItem& entered, QString* warning) {
    // Every change is made on this copy, so an exception leaves the caller's record as it was.
    ItemRecord item = record;
    std::visit(Overloaded{[&item](const ClientBaseEntry& entry) { completeFromClientBase(item, entry); },
                          [&item](const TypedAddressEntry& entry) { completeFromTypedAddress(item, entry); }},
               entered);
    item.List = list.List;
    item.N_po = list.N_po;
    // With no row for the kind, Pr keeps the value the record already had.
    if (const std::optional<int> code = registryCode(storage, list))
        item.Pr = *code;
    item.Time = QTime::currentTime().toString("hh:mm:ss");
    item.Data = list.Date.toString(Qt::ISODate);
    item.Tip = codes::kEnteredItem;
    item.Otpr = session.pricing.category;
    item.Mkat = session.senderKind;

    // The identifier, the item and the list total are written in this transaction and committed
    // together after SumList.
    Storage::Transaction transaction(storage);
    QString identifier = item.Sjarlik.value_or(QString());
    // identifyItem may replace the identifier, for example one given out from the post's ranges.
    // An empty result leaves Sjarlik as it was.
    const QString rangeWarning = identifyItem(storage, identifier, item.I_nom);
    if (!identifier.isEmpty())
        item.Sjarlik = identifier;
    // For a new item this turns I_nom from -1 into the inserted row's id, so the record then reads
    // as stored.
    item.I_nom = writeItemRecord(storage, item);
    SumList(storage, list.List);
    transaction.commit();
    // The range warning is passed on only once the commit has succeeded.
    if (warning)
        *warning = rangeWarning;
    record = item;
    return item.I_nom;
}
