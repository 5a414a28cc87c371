/*
 * Builds the SQL for the two client grids and carries out a ClientList's steps against the work
 * database. start takes the staging lock file and creates the list header, the moves insert or
 * delete Dept.Temp rows, save copies them into Dept.Spo, and cancel removes the header. Which
 * clients are on offer is decided by kOffered alone, so staging a client removes it from
 * KlientQuery, offeredClients and anyOffered together, and deleting its staged row puts it back.
 * Item numbers travel as a running counter: each staging call takes the first number and returns
 * the next free one. Bulk steps run in batches inside one transaction so that a progress callback
 * can stop them.
 */
#include "lists/client_list.h"

#include "core/common.h"
#include "core/errors.h"
#include "core/file_lock.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_entry.h"
#include "lists/list_messages.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <cstring>

namespace {

// Clients staged by one statement: small enough to keep the window responsive
// between statements, large enough that the statements cost little.
constexpr int kStageBatch = 1000;
// Staging rows copied into the list by one statement.
constexpr int kSaveBatch = 2000;

const schema::Table& temp() {
    return schema::table(schema::Alias::Dept, u"Temp");
}
const schema::Table& klient() {
    return schema::table(schema::Alias::Spo, u"KLIENT");
}

// A client counts as chosen while a staged item carries its number and its surname.
// An empty surname matches an empty one, or such a client would be offered again.
const QString kOffered = "k.ID_kl NOT IN (SELECT d.ID_kl FROM Spo.KLIENT d, Dept.Temp d1 "
                         "WHERE d.ID_kl = d1.ID_kl AND d.F_to IS d1.F_to) AND k.I_strana = ?";

// ByAccount sorts by client number alone; the other order sorts by full name, with the number
// last.
QString orderBy(ClientOrder order) {
    // The client number is unique, so nothing after it could change the order.
    return order == ClientOrder::ByAccount ? "k.ID_kl" : "k.F_to, k.I_to, k.O_to, k.ID_kl";
}

// A client's text field as the item's field of the same meaning takes it: the
// item's field may be narrower, and keeps what fits, as the post's item layout does.
QString clientText(const QString& clientField, const QString& itemField) {
    // Example: a client column 40 wide staged into an item column 30 wide gives substr of the
    // quoted column from 1 for 30; an equal or wider item column takes the column as it is.
    const int clientWidth = klient().field(clientField)->width;
    const int itemWidth = temp().field(itemField)->width;
    const QString column = "c." + schema::quoted(clientField);
    return clientWidth > itemWidth ? QString("substr(%1, 1, %2)").arg(column).arg(itemWidth) : column;
}

// The statement staging clients: rows (Nom, ID_kl) of its CTE, then the item values.
QString stageStatement(int clients) {
    // One "(?, ?)" row per client: 3 clients give three rows and take 6 parameters, ahead of the
    // 18 shared ones that ZapSpis appends.
    QStringList rows;
    rows.reserve(clients);
    for (int k = 0; k < clients; ++k)
        rows << "(?, ?)";
    QStringList copied;
    for (const char* field : {"Iso", "Ind", "Ind_name", "Gor_to", "Obl_to", "Raion_to", "Ul_to", "Dom_to",
                              "K_to", "Kv_to", "F_to", "I_to", "O_to"})
        copied << clientText(field, field);
    // ORDER BY p.Nom makes the insertion, and so the staging rowids, follow the item numbers,
    // which is the order chosenClientsQuery shows. The inner JOIN adds no row for a client number
    // missing from Spo.KLIENT. A VIP client gets the VIP notice through the CASE. The client's
    // Strana goes into To_str, while the item's Strana takes the fragile flag. N_tpo is 0 for a
    // domestic list and the client's G_strana otherwise.
    return "WITH p(Nom, ID_kl) AS (VALUES " + rows.join(", ") +
           ") INSERT INTO Dept.Temp (List, Nom, ID_kl, N_po, Pr, Tip, Data, Mkat, Otpr, \"Time\", Uved, Iso, "
           "Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to, F_to, I_to, O_to, Cena, Np, "
           "Mas, To_str, Tip_N, Pravit, Strana, N_tpo, Vruch, TEL_POL, EL_ADR) "
           "SELECT ?, p.Nom, c.ID_kl, ?, ?, ?, ?, ?, ?, ?, CASE WHEN c.Vip = ? THEN ? ELSE ? END, " +
           copied.join(", ") + ", ?, ?, ?, " + clientText("Strana", "To_str") + ", " +
           clientText("Tip_N", "Tip_N") + ", ?, ?, CASE WHEN ? = ? THEN 0 ELSE c.G_strana END, c.Vip, " +
           clientText("TEL_POL", "TEL_POL") + ", " + clientText("EL_ADR", "EL_ADR") +
           " FROM p JOIN Spo.KLIENT c ON c.ID_kl = p.ID_kl ORDER BY p.Nom";
}

// The holder a lock file names ("pid computer program") in the user's words.
QString describeHolder(const QString& holder) {
    // Example: "1234 host prog name" gives "процесс 1234 на компьютере host, программа prog name".
    // Fewer than two words give the unknown-owner text.
    const QStringList parts = holder.split(' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return "владелец неизвестен";
    QString text = QString("процесс %1 на компьютере %2").arg(parts[0], parts[1]);
    if (parts.size() > 2)
        text += ", программа " + parts.mid(2).join(' ');
    return text;
}

// The identity column comes first and has no caption or type, so captions[i] and types[i] belong
// to fields[i]; showAgainAt hides that first column. A field without a caption is headed by its
// name. Every name in fields must be a field of table.
GridQuery gridOf(const schema::Table& table, const QString& identity, const QStringList& fields,
                 const QString& from, const QString& tail, QVariantList params) {
    GridQuery q;
    QStringList select{identity};
    for (const QString& name : fields) {
        const schema::Field* field = table.field(name);
        select << "k." + schema::quoted(field->name);
        q.captions << (field->caption.isEmpty() ? field->name : field->caption);
        q.types << field->type;
    }
    q.sql = "SELECT " + select.join(", ") + " FROM " + from + " k " + tail;
    q.params = std::move(params);
    return q;
}

} // namespace

GridQuery KlientQuery(int direction, ClientOrder order, bool showAccount) {
    QStringList fields{"ID_kl", "F_to", "I_to", "O_to", "TEL_POL", "EL_ADR"};
    if (showAccount)
        fields.prepend("L_sh");
    // The single parameter, direction, fills kOffered's k.I_strana.
    GridQuery q = gridOf(klient(), "k.ID_kl", fields, "Spo.KLIENT",
                         "WHERE " + kOffered + " ORDER BY " + orderBy(order), {direction});
    // With showAccount, L_sh is prepended, so ID_kl sits at index 1 and the account caption at 0;
    // without it, ID_kl is at index 0.
    q.captions.replace(fields.indexOf("ID_kl"), "ID_kl");
    if (showAccount)
        q.captions.replace(0, "Л. счет");
    return q;
}

GridQuery chosenClientsQuery() {
    const QStringList fields{"Nom",      "F_to",   "I_to",   "O_to",     "To_str",  "Ind",
                             "Ind_name", "Gor_to", "Obl_to", "Raion_to", "Ul_to",   "Dom_to",
                             "K_to",     "Kv_to",  "Mas",    "Summa",    "Data",    "Time",
                             "Uved",     "Iso",    "Cena",   "ID_kl",    "TEL_POL", "EL_ADR"};
    // Ordered by rowid, which the staging statement makes follow item numbers, so the grid shows
    // items in the order they were staged.
    GridQuery q = gridOf(temp(), "k.rowid", fields, "Dept.Temp", "ORDER BY k.rowid", {});
    q.captions.replace(fields.indexOf("EL_ADR"), "Эл. адрес");
    return q;
}

// ---- one list creation

ClientList::ClientList(Storage& storage, std::unique_ptr<FileLock> lock)
    : m_storage(storage), m_lock(std::move(lock)) {}

ClientList::~ClientList() = default;

std::unique_ptr<ClientList> ClientList::start(Storage& storage, const QString& dataPath,
                                              const ListHeader& header) {
    // The lock file sits in the Dept alias folder under the data path, so every program using the
    // same data folder contends for the same file.
    const QString lockPath = QDir(dataPath).filePath(schema::folderName(schema::Alias::Dept) + "/Temp.lock");
    FileLock::Attempt attempt = FileLock::tryTake(lockPath);
    if (!attempt.lock) {
        // No lock with a non-zero error means the lock file could not be used at all; with a zero
        // error another creation holds it, and attempt.holder names it.
        if (attempt.error != 0) {
            const QString cause = fileErrorCause(attempt.error);
            throw UserError(list_messages::stagingUnavailable(
                cause.isEmpty() ? QString::fromLocal8Bit(std::strerror(attempt.error)) : cause));
        }
        throw UserError(list_messages::stagingBusy(describeHolder(attempt.holder)));
    }
    // The object owns the lock before any check that can throw, so a throw below destroys it and
    // releases the lock with it.
    std::unique_ptr<ClientList> list(new ClientList(storage, std::move(attempt.lock)));
    if (listExists(storage, header.List))
        throw UserError(list_messages::numberTaken(QString::number(header.List)));
    // The staging table holds the items of this list only, from its first moment.
    Storage::Transaction tx(storage);
    // Emptying the table and creating the header share one transaction: a throw from createList
    // comes before commit, so neither step stays.
    storage.exec("DELETE FROM Dept.Temp");
    list->m_listRow = createList(storage, header);
    tx.commit();
    // The header is kept only after the commit. m_listRow is what save and cancel use to find the
    // list again.
    list->m_header = header;
    return list;
}

bool ClientList::anyOffered() {
    // LIMIT 1 stops at the first client on offer; an invalid QVariant means the query returned no
    // row. The list's N_po is its direction.
    return m_storage.scalar("SELECT 1 FROM Spo.KLIENT k WHERE " + kOffered + " LIMIT 1", {m_header.N_po})
        .isValid();
}

int ClientList::Nom_PO(Session& session) {
    ::Nom_PO(m_storage, session, m_header.List, ItemTable::Temp);
    // The free Nom_PO writes the number into session.NextNom from the list's staged items; it is
    // converted to int here.
    return SafeStrToInt(session.NextNom);
}

int ClientList::stagedCount() {
    return m_storage.scalar("SELECT COUNT(*) FROM Dept.Temp").toInt();
}

QList<qint64> ClientList::offeredClients(ClientOrder order) {
    QList<qint64> clients;
    // Same filter and ordering as KlientQuery, so moving all down numbers the clients in the order
    // the grid shows.
    QSqlQuery q =
        m_storage.exec("SELECT k.ID_kl FROM Spo.KLIENT k WHERE " + kOffered + " ORDER BY " + orderBy(order),
                       {m_header.N_po});
    while (q.next())
        clients << q.value(0).toLongLong();
    return clients;
}

int ClientList::ZapSpis(const QList<qint64>& clients, int firstNumber, const ClientItemParameters& p) {
    // An empty list stages nothing and leaves the counter as it was.
    if (clients.isEmpty())
        return firstNumber;
    QVariantList params;
    params.reserve(clients.size() * 2 + 20);
    int number = firstNumber;
    for (qint64 client : clients) {
        // Each client takes the next number: clients a, b, c from 7 give (7, a), (8, b), (9, c),
        // and the call returns 10.
        params << number++ << client;
    }
    // These follow the pairs in exactly the order of stageStatement's placeholders after the
    // VALUES rows, so a new column means changing both together. One hh:mm:ss time is stamped on
    // every item of the call.
    params << m_header.List << m_header.N_po << m_header.Pr << codes::kEnteredItem
           << m_header.Date.toString(Qt::ISODate) << p.senderKind << p.category
           << QTime::currentTime().toString("hh:mm:ss") << codes::kOn << codes::kVipNotice << p.notice
           << p.declaredValue << p.cashOnDelivery << p.weight << p.mark
           << (p.fragile ? codes::kOn : codes::kOff) << m_header.N_po << codes::kDomestic;
    Storage::Transaction tx(m_storage);
    m_storage.exec(stageStatement(int(clients.size())), params);
    tx.commit();
    return number;
}

std::optional<int> ClientList::moveAllDown(ClientOrder order, int firstNumber, const ClientItemParameters& p,
                                           const StepProgress& progress) {
    // One transaction around every batch. The offered clients are read once, then go through
    // ZapSpis in batches of kStageBatch: 2500 clients make batches of 1000, 1000 and 500.
    Storage::Transaction tx(m_storage);
    const QList<qint64> clients = offeredClients(order);
    const int total = int(clients.size());
    int number = firstNumber;
    for (int done = 0; done < total;) {
        const int count = std::min(kStageBatch, total - done);
        number = ZapSpis(clients.mid(done, count), number, p);
        done += count;
        // Returning here skips tx.commit(), which is how a stop leaves nothing staged.
        if (progress && !progress(done, total))
            return std::nullopt;
    }
    tx.commit();
    return number;
}

void ClientList::moveBack(const QList<qint64>& stagedRows) {
    Storage::Transaction tx(m_storage);
    // Deletes by rowid in chunks of kStageBatch placeholders, so each statement stays bounded
    // however many rows are chosen.
    for (qsizetype done = 0; done < stagedRows.size(); done += kStageBatch) {
        const QList<qint64> part = stagedRows.mid(done, kStageBatch);
        QVariantList params(part.begin(), part.end());
        m_storage.exec("DELETE FROM Dept.Temp WHERE rowid IN (" + QStringList(part.size(), "?").join(", ") +
                           ")",
                       params);
    }
    tx.commit();
}

void ClientList::moveAllBack() {
    // A single statement, without a transaction. The clients are offered again because kOffered
    // looks at Dept.Temp.
    m_storage.exec("DELETE FROM Dept.Temp");
}

bool ClientList::save(const StepProgress& progress) {
    Storage::Transaction tx(m_storage);
    // The list is read afresh: it must still exist, and its items take its number
    // as it is now.
    const ListHeader list = readListHeader(m_storage, m_listRow);
    // The rowid span and the row count drive the batches: rowids 5 to 4004 holding 4000 rows give
    // the ranges 5–2004 and 2005–4004. On an empty table MIN and MAX are NULL and read as 0, and a
    // total of 0 skips the loop.
    QSqlQuery range = m_storage.exec("SELECT MIN(rowid), MAX(rowid), COUNT(*) FROM Dept.Temp");
    range.next();
    const qint64 first = range.value(0).toLongLong();
    const qint64 last = range.value(1).toLongLong();
    const int total = range.value(2).toInt();
    int done = 0;
    for (qint64 from = first; total > 0 && from <= last; from += kSaveBatch) {
        // Each item takes the list's number as just read, list.List, not a number kept in the
        // staging row.
        QSqlQuery q = m_storage.exec(
            "INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, Unn, N_po, Pr, Tip, Data, Mkat, Otpr, "
            "Strana, "
            "\"Time\", Uved, Iso, Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to, Mas, "
            "Cena, "
            "Np, Pravit, Summa, To_str, Soato, K_sum, Vruch, N_tpo, Tip_N, TEL_POL, EL_ADR) "
            "SELECT D1.Nom, D1.F_to, D1.I_to, D1.O_to, ?, D1.Unn, D1.N_po, D1.Pr, D1.Tip, D1.Data, D1.Mkat, "
            "D1.Otpr, D1.Strana, D1.\"Time\", D1.Uved, D1.Iso, D1.Ind, D1.Ind_name, D1.Gor_to, D1.Obl_to, "
            "D1.Raion_to, D1.Ul_to, D1.Dom_to, D1.K_to, D1.Kv_to, D1.Mas, D1.Cena, D1.Np, D1.Pravit, "
            "D1.Summa, "
            "D1.To_str, D1.Soato, D1.K_sum, D1.Vruch, D1.N_tpo, D1.Tip_N, D1.TEL_POL, D1.EL_ADR "
            "FROM Dept.Temp D1 WHERE D1.rowid BETWEEN ? AND ? ORDER BY D1.rowid",
            {list.List, from, from + kSaveBatch - 1});
        // done counts the rows actually inserted, since gaps left by moveBack can make a range
        // hold fewer than kSaveBatch rows.
        done += q.numRowsAffected();
        // Returning before commit is how a stopped save leaves the list without any of the items.
        if (progress && !progress(done, total))
            return false;
    }
    tx.commit();
    return true;
}

void ClientList::cancel() {
    Storage::Transaction tx(m_storage);
    m_storage.exec("DELETE FROM Dept.Temp");
    // The list is found by its row. If that row is gone, number is invalid and nothing more is
    // deleted; a list that has gained items is kept.
    const QVariant number = m_storage.scalar("SELECT List FROM Dept.List WHERE rowid = ?", {m_listRow});
    if (number.isValid() && itemCount(m_storage, number.toInt()) == 0)
        m_storage.exec("DELETE FROM Dept.List WHERE rowid = ?", {m_listRow});
    tx.commit();
}
