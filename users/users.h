#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Storage;

// A rights row: what an account may do follows from the row it points to.
struct RightsRow {
    int code = 0; // N_u
    QString name; // User
};

// An account as the user list shows it; the password is never shown.
struct Account {
    qint64 rowId = -1;
    QString name;   // User_soft
    int rights = 0; // the N_u of its rights row
    QString rightsName;
};

// Who logged in and with which rights.
struct LoginResult {
    QString name;
    int rights = 0;
    bool administrator = false; // the rights row carries the administrator password
};

// Accounts, rights rows and login. Passwords are stored as hashes only; typed
// texts reach the store as bound values, so quotes in them are just characters.
class Users {
public:
    // adminPasswordHash: the stored hash that marks the administrator's rights row.
    Users(Storage& storage, QString adminPasswordHash);

    // An account whose name and password match exactly (untrimmed), else a rights
    // row whose name and password match; nothing when neither does.
    std::optional<LoginResult> login(const QString& name, const QString& password);

    // The user list: accounts whose rights row exists, by rights code, then name.
    QList<Account> User_Open();
    QList<RightsRow> rightsRows();
    // The rights row that grants least, proposed for a new account: never the administrator's (code 1 or the
    // row with the administrator password) while another exists; of the others the one that may change the
    // fewest tables, then read the fewest; 0 when there is no rights row.
    int leastRights();

    // The refusal message when an account with this name, password and rights
    // exists already (the texts as typed); empty when there is none.
    QString CheckUser(const RightsRow& rights, const QString& name, const QString& password);
    // Stores an account with the trimmed name and password: a new one, or the one
    // with rowId when it is set.
    void UserAdd(std::optional<qint64> rowId, const QString& name, const QString& password, int rights);
    // Deletes an account and returns true; the last account with rights code 1 stays, and false is returned.
    bool deleteAccount(const Account& account);

    // What the logged-in rights may read and change, for the store to enforce.
    std::function<bool(const QString& base, const QString& table, bool write)>
    accessFor(const LoginResult& who);

private:
    bool isAdministratorRow(const QString& storedPassword) const;

    Storage& m_storage;
    QString m_adminPasswordHash;
};
