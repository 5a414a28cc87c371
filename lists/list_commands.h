#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Storage;
struct Session;

// The operations on lists and their items that the list commands run: numbering,
// the tariff choice, storing a list header, renumbering and deleting. Lists live in
// Dept.List, their items in Dept.Spo, bound by the list number (List).

// A list header as the operator edits it in the header dialog.
struct ListHeader {
    int List = 0;   // list number
    QDate Date;     // list date
    int Pr = 0;     // kind of item (I_po of T_po)
    int N_po = 0;   // direction (N_direction of Direction)
    int Oplata = 0; // payment mode: 0 none, 1 paid by stamps, 2 service mail
    int Dog = 0;    // 1: priced by the contract tariff
    int Npnoc = 0;  // 1: cash on delivery without declared value
    bool operator==(const ListHeader&) const = default;
};

// A kind of item or a direction as the header dialog offers it.
struct LookupEntry {
    int key = 0;
    QString text;
};

// The tables whose items are numbered per list: the items, and the staging table
// for items composed from the client base.
enum class ItemTable { Spo, Temp };

// Kinds of item (I_po, Tpo) and directions (N_direction, Direction), in code order.
QList<LookupEntry> itemKinds(Storage& storage);
QList<LookupEntry> directions(Storage& storage);

// Sets NextNom to the text of one more than the largest list number, "1" when
// there is no list. A number freed below the largest is not given out again.
void Nom_spis(Storage& storage, Session& session);
// Sets NextNom to one more than the largest item number of the list in the table,
// "1" for a list without items.
void Nom_PO(Storage& storage, Session& session, int list, ItemTable table = ItemTable::Spo);

// Chooses the tariff tables in force for a list from its contract flag: the contract
// tables when dog is 1, the public ones otherwise.
void Tdog(Session& session, int dog);

// A flag or code stored in a field, read through its text: an empty or invalid
// value counts as 0.
int storedCode(const QVariant& value);

// The header of the list stored at rowId; a UserError when it is gone.
ListHeader readListHeader(Storage& storage, qint64 rowId);
// Whether a list with this number exists, whoever's taxpayer number it carries.
bool listExists(Storage& storage, int list);
int itemCount(Storage& storage, int list);

// Whether the contract tariff can apply to a kind: its contract row has a price for
// organisations that is not zero.
bool contractPriceAvailable(Storage& storage, int kind);

// Stores a new list header under the organisation's taxpayer number and returns its
// row. A number that any list holds already, whatever its taxpayer number, is refused
// with a UserError, and nothing is stored.
qint64 createList(Storage& storage, const ListHeader& header);

// Stores an edited header of the list at rowId whose number was oldList: its number,
// date, payment mode and flags; the kind and direction of a list never change.
// When the number changed, the list's items move to the new number with it. Either
// all of it is stored or, after any error, nothing.
void changeList(Storage& storage, qint64 rowId, int oldList, const ListHeader& header);

// Deletes every item of a list; the list itself stays, with a total of 0.
void deleteListItems(Storage& storage, int list);
// Deletes the list header at rowId. A list that still has items is refused with a
// UserError: its items go first, so that none is left without its list.
void deleteList(Storage& storage, qint64 rowId);
// Deletes one item (by I_nom) and recomputes its list's total.
void deleteItem(Storage& storage, qint64 itemId);

// Recomputes the total (Amount) of a list as the sum of its items' postage, in whole
// kopecks (each postage rounded to the kopeck); a list without items totals 0.
void SumList(Storage& storage, int list);

// The taxpayer number of the sending organisation (its first record), or an empty text.
QString organisationUnn(Storage& storage);
