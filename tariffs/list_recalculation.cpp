#include "tariffs/list_recalculation.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/storage.h"
#include "lists/list_commands.h"
#include "tariffs/postage.h"
#include "tariffs/tariff_messages.h"

#include <QSqlError>
#include <sqlite3.h>

namespace {

// The payment mode of official mail, whose postage is not charged by the list.
// Progress is reported after this many items.
constexpr int kProgressStep = 1000;

struct StoredItem {
    qint64 id = 0; // I_nom
    int nom = 0;
    int senderKind = 0;
    PostalItem item;
    std::optional<double> summa; // none when empty
};

// A statement run directly on the store's SQLite connection, within the store's
// transaction and under its access rules. The items of a list are read and
// written this way: through the generic SQL interface every value read or bound
// costs more than the store's own work on the row, which on lists of a hundred
// thousand items makes the difference between a second and a few.
class DirectStatement {
public:
    DirectStatement(Storage& storage, const char* sql) : m_storage(storage), m_db(storage.handle()) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~DirectStatement() { sqlite3_finalize(m_statement); }
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    void bind(int index, qint64 value) { sqlite3_bind_int64(m_statement, index, value); }
    void bind(int index, const std::optional<double>& value) {
        if (value)
            sqlite3_bind_double(m_statement, index, *value);
        else
            sqlite3_bind_null(m_statement, index);
    }

    // Runs the statement on to its next row: true when there is one.
    bool step() {
        const int status = sqlite3_step(m_statement);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            fail();
        return false;
    }
    // Runs a statement that returns no rows, ready to run again.
    void run() {
        step();
        sqlite3_reset(m_statement);
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // Stored codes and numbers are read as everywhere else; integers and numbers,
    // which the store holds almost always, the short way.
    int code(int column) const {
        const int type = sqlite3_column_type(m_statement, column);
        return type == SQLITE_INTEGER ? int(integer(column)) : storedCode(value(column, type));
    }
    std::optional<double> number(int column) const {
        const int type = sqlite3_column_type(m_statement, column);
        if (type == SQLITE_NULL)
            return std::nullopt;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(m_statement, column);
        return storedNumber(value(column, type));
    }

private:
    QVariant value(int column, int type) const {
        if (type == SQLITE_FLOAT)
            return sqlite3_column_double(m_statement, column);
        if (type == SQLITE_NULL)
            return QVariant();
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }

    [[noreturn]] void fail() {
        const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                              QString::number(sqlite3_errcode(m_db)));
        sqlite3_reset(m_statement);
        throw UserError(m_storage.errorMessage(error));
    }

    Storage& m_storage;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

std::vector<StoredItem> loadItems(Storage& storage, int list) {
    std::vector<StoredItem> items;
    DirectStatement q(storage, "SELECT I_nom, Nom, Mkat, Mas, Cena, Strana, Uved, Otpr, N_tpo, Vruch, Summa "
                               "FROM Dept.Spo WHERE List = ? ORDER BY I_nom");
    q.bind(1, list);
    while (q.step()) {
        StoredItem& stored = items.emplace_back();
        stored.id = q.integer(0);
        stored.nom = q.code(1);
        stored.senderKind = q.code(2);
        PostalItem& item = stored.item;
        item.Mas = q.number(3).value_or(0);
        item.Cena = q.number(4).value_or(0);
        item.Strana = q.code(5);
        item.Uved = q.code(6);
        item.Otpr = q.code(7);
        item.N_tpo = q.code(8);
        item.Vruch = q.code(9);
        stored.summa = q.number(10);
    }
    return items;
}

QString itemName(Storage& storage, const StoredItem& stored) {
    const QString surname =
        storage.scalar("SELECT F_to FROM Dept.Spo WHERE I_nom = ?", {stored.id}).toString().trimmed();
    return tariff_messages::itemName(stored.nom, surname);
}

// Writes the new numbers and postage of items. The number is written only where
// it changes: it is part of the items' key, and rewriting a key entry costs more
// than rewriting the postage.
class ItemWriter {
public:
    explicit ItemWriter(Storage& storage)
        : m_renumber(storage, "UPDATE Dept.Spo SET Summa = ?, Nom = ? WHERE I_nom = ?"),
          m_reprice(storage, "UPDATE Dept.Spo SET Summa = ? WHERE I_nom = ?") {}

    void write(const StoredItem& stored, int nom, const std::optional<double>& summa) {
        DirectStatement& update = nom != stored.nom ? m_renumber : m_reprice;
        update.bind(1, summa);
        if (nom != stored.nom)
            update.bind(2, nom);
        update.bind(nom != stored.nom ? 3 : 2, stored.id);
        update.run();
    }

private:
    DirectStatement m_renumber;
    DirectStatement m_reprice;
};

} // namespace

RecalculationResult recalculateList(Storage& storage, Session& session, qint64 listRowId,
                                    const RecalculationProgress& progress) {
    const ListHeader header = readListHeader(storage, listRowId);
    std::vector<StoredItem> items = loadItems(storage, header.List);
    if (items.empty())
        return {0, tariff_messages::kNothingToPrice};

    RecalculationResult result;
    const Session before = session;
    try {
        Storage::Transaction transaction(storage);
        session.CurPo = header.Pr;
        session.CurNapr = header.N_po;
        Tdog(session, header.Dog);
        session.CurOplata = header.Oplata;
        const bool officialMail = header.Oplata == codes::kOfficialMail;
        const PricingTables tables = loadPricingTables(storage, header.Pr, header.N_po, header.Dog == 1);

        ItemWriter writer(storage);
        const int total = int(items.size());
        for (int k = 0; k < total; ++k) {
            const StoredItem& stored = items[k];
            const int position = k + 1;
            session.senderKind = stored.senderKind;
            InsEd(session, tables, stored.item);
            std::optional<double> summa = stored.summa;
            if (!officialMail) {
                try {
                    const PricingResult priced =
                        JobRating(session, {Pricing::Current, tables, stored.item,
                                            tables.notice(session.pricing.noticeKind)});
                    if (priced.Summa)
                        summa = priced.Summa;
                    if (result.message.isEmpty())
                        result.message = priced.message;
                } catch (const PricingError& e) {
                    throw UserError(
                        tariff_messages::recalculationCancelled(itemName(storage, stored), e.message()));
                }
            }
            if (position != stored.nom || summa != stored.summa)
                writer.write(stored, position, summa);
            if (progress && (position % kProgressStep == 0 || position == total) &&
                !progress(position, total)) {
                session = before; // the transaction rolls back as it goes
                return {.stopped = true};
            }
        }
        SumList(storage, header.List);
        transaction.commit();
    } catch (...) {
        session = before;
        throw;
    }
    result.items = int(items.size());
    result.amount = storage.scalar("SELECT Amount FROM Dept.List WHERE rowid = ?", {listRowId}).toDouble();
    return result;
}
