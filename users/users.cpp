/*
 * Answers login, list and rights questions for accounts (main.User_soft) and rights rows
 * (main."User", with rules in main.User_rights), giving every typed text to Storage as a bound
 * value. Stored passwords are salted hashes, so a match is found by running passwords::verify over
 * each candidate row rather than by comparing in SQL. The administrator row is the one whose
 * stored password equals the hash given at construction; leastRights also treats code 1 as the
 * administrator.
 */
#include "users/users.h"

#include "core/errors.h"
#include "core/storage.h"
#include "users/passwords.h"
#include "users/user_messages.h"

#include <QSqlQuery>
#include <tuple>

Users::Users(Storage& storage, QString adminPasswordHash)
    : m_storage(storage), m_adminPasswordHash(std::move(adminPasswordHash)) {}

bool Users::isAdministratorRow(const QString& storedPassword) const {
    // The administrator's rights row stores the very hash the settings hold.
    return !storedPassword.isEmpty() && storedPassword == m_adminPasswordHash;
}

std::optional<LoginResult> Users::login(const QString& name, const QString& password) {
    QSqlQuery accounts = m_storage.exec(
        "SELECT s.Passwird_soft, s.\"User\", u.Password FROM main.User_soft s "
        "LEFT JOIN main.\"User\" u ON u.N_u = s.\"User\" WHERE s.User_soft = ? ORDER BY s.rowid",
        {name});
    // Accounts of that name are tried in insertion order and the first whose hash verifies wins;
    // the LEFT JOIN keeps an account whose rights row is gone, and it then reads as not
    // administrator.
    while (accounts.next())
        if (passwords::verify(accounts.value(0).toString(), password))
            return LoginResult{name, accounts.value(1).toInt(),
                               isAdministratorRow(accounts.value(2).toString())};

    // Only when no account matches is a rights row of that name and password tried, and it logs in
    // with its own code as rights.
    QSqlQuery rights =
        m_storage.exec("SELECT N_u, Password FROM main.\"User\" WHERE \"User\" = ? ORDER BY rowid", {name});
    while (rights.next())
        if (passwords::verify(rights.value(1).toString(), password))
            return LoginResult{name, rights.value(0).toInt(), isAdministratorRow(rights.value(1).toString())};
    return std::nullopt;
}

QList<Account> Users::User_Open() {
    QList<Account> list;
    QSqlQuery q = m_storage.exec(
        "SELECT s.rowid, s.User_soft, s.\"User\", u.\"User\" FROM main.User_soft s "
        "JOIN main.\"User\" u ON u.N_u = s.\"User\" ORDER BY s.\"User\", s.User_soft, u.\"User\", s.rowid");
    while (q.next())
        list << Account{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                        q.value(3).toString()};
    return list;
}

QList<RightsRow> Users::rightsRows() {
    QList<RightsRow> rows;
    QSqlQuery q = m_storage.exec("SELECT N_u, \"User\" FROM main.\"User\" ORDER BY N_u");
    while (q.next())
        rows << RightsRow{q.value(0).toInt(), q.value(1).toString()};
    return rows;
}

QString Users::CheckUser(const RightsRow& rights, const QString& name, const QString& password) {
    QSqlQuery q = m_storage.exec(
        "SELECT Passwird_soft FROM main.User_soft WHERE \"User\" = ? AND User_soft = ?", {rights.code, name});
    while (q.next())
        if (passwords::verify(q.value(0).toString(), password))
            return user_messages::accountExists(name, rights.name);
    return {};
}

void Users::UserAdd(std::optional<qint64> rowId, const QString& name, const QString& password, int rights) {
    // Name and password are trimmed before storing, so " ab " is stored as a hash of "ab".
    QString hash = passwords::hash(password.trimmed());
    if (rowId)
        m_storage.exec(
            "UPDATE main.User_soft SET User_soft = ?, Passwird_soft = ?, \"User\" = ? WHERE rowid = ?",
            {name.trimmed(), hash, rights, *rowId});
    else
        m_storage.exec("INSERT INTO main.User_soft (User_soft, Passwird_soft, \"User\") VALUES (?, ?, ?)",
                       {name.trimmed(), hash, rights});
}

bool Users::deleteAccount(const Account& account) {
    Storage::Transaction tx(m_storage);
    // Counting and deleting share one transaction; with two code-1 accounts the count is 2 and
    // either may go, with one it stays and nothing is committed.
    if (account.rights == 1 &&
        m_storage.scalar("SELECT count(*) FROM main.User_soft WHERE \"User\" = 1").toInt() == 1)
        return false;
    m_storage.exec("DELETE FROM main.User_soft WHERE rowid = ?", {account.rowId});
    tx.commit();
    return true;
}

int Users::leastRights() {
    struct Candidate {
        int code = 0;
        bool administrator = false;
        int writable = 0;
        int readable = 0;
        // Tuples compare member by member: non-administrators first, then fewer writable, then
        // fewer readable; on a full tie -code prefers the higher code, e.g. codes 2 and 3 with
        // equal counts give 3.
        auto rank() const { return std::tuple(administrator, writable, readable, -code); }
    };
    std::optional<Candidate> least;
    QSqlQuery q = m_storage.exec(
        // A rule for every table ("*") counts as very many.
        "SELECT u.N_u, u.Password, "
        "(SELECT total(CASE WHEN r.Base = '*' OR r.Table_name = '*' THEN 1000 ELSE 1 END) "
        " FROM main.User_rights r WHERE r.N_u = u.N_u AND r.Can_write <> 0), "
        "(SELECT total(CASE WHEN r.Base = '*' OR r.Table_name = '*' THEN 1000 ELSE 1 END) "
        " FROM main.User_rights r WHERE r.N_u = u.N_u AND r.Can_read <> 0) "
        "FROM main.\"User\" u ORDER BY u.N_u");
    while (q.next()) {
        const Candidate c{q.value(0).toInt(),
                          q.value(0).toInt() == 1 || isAdministratorRow(q.value(1).toString()),
                          q.value(2).toInt(), q.value(3).toInt()};
        if (!least || c.rank() < least->rank())
            least = c;
    }
    return least ? least->code : 0;
}

std::function<bool(const QString&, const QString&, bool)> Users::accessFor(const LoginResult& who) {
    if (who.administrator)
        return [](const QString&, const QString&, bool) { return true; };
    struct Rule {
        QString base, table;
        bool read, write;
    };
    QList<Rule> rules;
    QSqlQuery q = m_storage.exec(
        "SELECT Base, Table_name, Can_read, Can_write FROM main.User_rights WHERE N_u = ?", {who.rights});
    while (q.next())
        rules << Rule{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0,
                      q.value(3).toInt() != 0};
    // The rules are read once here and copied into the returned function, so later rule changes do
    // not reach this session. A rule grants when base and table each match by "*" or by
    // case-insensitive name and it allows the operation; with no such rule the answer is false.
    return [rules](const QString& base, const QString& table, bool write) {
        auto matches = [](const QString& pattern, const QString& value) {
            return pattern == "*" || pattern.compare(value, Qt::CaseInsensitive) == 0;
        };
        for (const Rule& r : rules)
            if (matches(r.base, base) && matches(r.table, table) && (write ? r.write : r.read))
                return true;
        return false;
    };
}
