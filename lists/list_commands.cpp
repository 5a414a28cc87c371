#include "lists/list_commands.h"

#include "core/common.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/list_messages.h"

#include <QSqlQuery>

namespace {

QList<LookupEntry> lookup(Storage& storage, const QString& sql) {
    QList<LookupEntry> entries;
    QSqlQuery q = storage.exec(sql);
    while (q.next())
        entries.append({storedCode(q.value(0)), q.value(1).toString().trimmed()});
    return entries;
}

// The text of the number after the largest one; none at all reads as 0.
QString nextAfter(const QVariant& largest) {
    return NextNumber(QString::number(storedCode(largest)));
}

} // namespace

QList<LookupEntry> itemKinds(Storage& storage) {
    return lookup(storage, "SELECT I_po, Tpo FROM Tarify.T_po ORDER BY I_po, rowid");
}

QList<LookupEntry> directions(Storage& storage) {
    return lookup(storage, "SELECT N_direction, Direction FROM Spo.Direction ORDER BY N_direction, rowid");
}

void Nom_spis(Storage& storage, Session& session) {
    session.NextNom = nextAfter(storage.scalar("SELECT MAX(List) FROM Dept.List"));
}

void Nom_PO(Storage& storage, Session& session, int list, ItemTable table) {
    // The table is one of two fixed names, never text from outside.
    const QString name = table == ItemTable::Spo ? "Dept.Spo" : "Dept.Temp";
    session.NextNom = nextAfter(storage.scalar("SELECT MAX(Nom) FROM " + name + " WHERE List = ?", {list}));
}

void Tdog(Session& session, int dog) {
    session.CurTariff = TariffTables::forContract(dog == 1);
}

int storedCode(const QVariant& value) {
    return SafeStrToInt(value.toString().trimmed());
}

ListHeader readListHeader(Storage& storage, qint64 rowId) {
    QSqlQuery q = storage.exec(
        "SELECT List, Date, Pr, N_po, Oplata, Dog, Npnoc FROM Dept.List WHERE rowid = ?", {rowId});
    if (!q.next())
        throw UserError(list_messages::kListGone);
    ListHeader h;
    h.List = storedCode(q.value(0));
    h.Date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    h.Pr = storedCode(q.value(2));
    h.N_po = storedCode(q.value(3));
    h.Oplata = storedCode(q.value(4));
    h.Dog = storedCode(q.value(5));
    h.Npnoc = storedCode(q.value(6));
    return h;
}

bool listExists(Storage& storage, int list) {
    return storage.scalar("SELECT 1 FROM Dept.List WHERE List = ? LIMIT 1", {list}).isValid();
}

int itemCount(Storage& storage, int list) {
    return storage.scalar("SELECT COUNT(*) FROM Dept.Spo WHERE List = ?", {list}).toInt();
}

bool contractPriceAvailable(Storage& storage, int kind) {
    QVariant price =
        storage.scalar("SELECT P_vponf FROM Tarify.Vpo_d WHERE Npp_vpo = ? ORDER BY rowid LIMIT 1", {kind});
    // A price the store holds as a number is compared as one; a text is read the
    // tolerant way, so that a blank or garbled price counts as none.
    bool numeric = price.typeId() == QMetaType::Double || price.typeId() == QMetaType::LongLong ||
                   price.typeId() == QMetaType::Int;
    return (numeric ? price.toDouble() : SafeStrToFloat(price.toString().trimmed())) != 0;
}

QString organisationUnn(Storage& storage) {
    return storage.scalar("SELECT UNN FROM Spo.FIRM_N ORDER BY rowid LIMIT 1").toString();
}

namespace {

// Items belong to a list by its number alone, so a number is the organisation's only once, whatever
// taxpayer number the lists carry: a second list of a number would share the first one's items.
void requireFreeNumber(Storage& storage, int list) {
    if (listExists(storage, list))
        throw UserError(list_messages::numberTaken(QString::number(list)));
}

} // namespace

qint64 createList(Storage& storage, const ListHeader& h) {
    Storage::Transaction tx(storage);
    requireFreeNumber(storage, h.List);
    QSqlQuery q =
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                     "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)",
                     {h.List, organisationUnn(storage), h.Date.toString(Qt::ISODate), h.Pr, h.N_po, h.Oplata,
                      h.Dog, h.Npnoc});
    const qint64 row = q.lastInsertId().toLongLong();
    tx.commit();
    return row;
}

void changeList(Storage& storage, qint64 rowId, int oldList, const ListHeader& h) {
    Storage::Transaction tx(storage);
    if (h.List != oldList)
        requireFreeNumber(storage, h.List);
    // The items first: should the header be refused (its new number taken), the
    // transaction takes the items back to their old number as well.
    if (h.List != oldList)
        storage.exec("UPDATE Dept.Spo SET List = ? WHERE List = ?", {h.List, oldList});
    storage.exec("UPDATE Dept.List SET List = ?, Date = ?, Oplata = ?, Dog = ?, Npnoc = ? WHERE rowid = ?",
                 {h.List, h.Date.toString(Qt::ISODate), h.Oplata, h.Dog, h.Npnoc, rowId});
    tx.commit();
}

void deleteListItems(Storage& storage, int list) {
    Storage::Transaction tx(storage);
    storage.exec("DELETE FROM Dept.Spo WHERE List = ?", {list});
    SumList(storage, list);
    tx.commit();
}

void deleteList(Storage& storage, qint64 rowId) {
    Storage::Transaction tx(storage);
    if (itemCount(storage, readListHeader(storage, rowId).List) > 0)
        throw UserError(list_messages::kListHasItems);
    storage.exec("DELETE FROM Dept.List WHERE rowid = ?", {rowId});
    tx.commit();
}

void deleteItem(Storage& storage, qint64 itemId) {
    Storage::Transaction tx(storage);
    QVariant list = storage.scalar("SELECT List FROM Dept.Spo WHERE I_nom = ?", {itemId});
    storage.exec("DELETE FROM Dept.Spo WHERE I_nom = ?", {itemId});
    if (!list.isNull())
        SumList(storage, list.toInt());
    tx.commit();
}

void SumList(Storage& storage, int list) {
    // Summed in whole kopecks: a sum of binary fractions would carry their error into the total
    // (46 × 0,92 would come to 42,3200000000001). Whole numbers of kopecks add up exactly.
    storage.exec("UPDATE Dept.List SET Amount = (SELECT total(round(Summa * 100)) / 100 FROM Dept.Spo "
                 "WHERE List = ?) WHERE List = ?",
                 {list, list});
}
