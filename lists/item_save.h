#pragma once

#include "reference/clients.h"

#include <optional>
#include <variant>

class Storage;
struct ItemRecord;
struct ListHeader;
struct Session;

// What the item entry window with the addressee from the client base adds to an item when it saves it.
struct ClientBaseEntry {
    int Pravit = 0;   // the special mark chosen; 0 when the marks are off or none is shown
    bool vip = false; // "VIP" is ticked: the item goes with the VIP notice
    // The client the window last found in the client base: the item takes its country group and settlement
    // type. None when the operator found no client; the item then keeps its own.
    std::optional<ClientRecord> client;
};

// What the item entry window with a typed address adds to an item when it saves it.
struct TypedAddressEntry {
    int Pravit = 0;     // the special mark chosen; 0 when the marks are off or none is shown
    bool vip = false;   // "VIP" is ticked: the item goes with the VIP notice
    QString settlement; // the settlement field's text (Gor_to)
    QString country;    // the country field's text (To_str)
    QString Tip_N;      // the type of the settlement chosen from the postcode index; empty when none
    // The destination abroad, whose code and group the item takes; none within the country, where the
    // item goes with the home country's code and no group.
    std::optional<CountryRow> countryRow;
};

// The entry window's part of the save step. Each item entry window brings its own alternative.
using EnteredItem = std::variant<ClientBaseEntry, TypedAddressEntry>;

// The save step of the item entry windows (NextSpo). Completes the item of the list with what the window
// entered and with what the list decides: its list number and direction, the kind's registry code for the
// direction (I_pb of T_po within the country, I_pz abroad; left as it is when T_po has no row for the kind),
// the list's date, the time of saving, type 2, and the category and sender kind of the pricing context. The
// item keeps the number its record holds: a new item the number proposed for it, an edited item its own.
// Then stores the item, new or changed, and the list's new total together: after any error neither is
// stored, and record is left as it was. Returns the item's I_nom, which record then holds as well.
// The item's identifier (Sjarlik) is checked when typed, or given out from the post's ranges for a
// new item without one; warning, when given, receives what to tell the user about the ranges.
qint64 NextSpo(Storage& storage, const Session& session, const ListHeader& list, ItemRecord& record,
               const EnteredItem& entered, QString* warning = nullptr);
