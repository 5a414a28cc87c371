#pragma once

#include "core/schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

class QSqlError;
struct sqlite3;

// How long a writer waits for another program or window to finish its change.
inline constexpr int kBusyTimeoutMs = 5000;
// Files holding personal data are readable by their owner and group only.
inline constexpr unsigned kPersonalFileMode = 0640;
// The cause for a system error number (errno) of a failed write, or an empty text.
QString fileErrorCause(int error);

// The embedded store: one connection whose main database is the users file and
// to which the other databases are attached under their alias names, so that
// statements can join tables of different folders.
class Storage {
public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Points an alias at a folder and connects it. The folder and its database file
    // must exist: a missing one is an error, never replaced by a new empty store.
    // The User alias is the connection's main database and is connected first.
    void DataBasaOpen(schema::Alias alias, const QString& folder);
    // Disconnects an alias.
    void DataBaseClose(schema::Alias alias);
    bool isConnected(schema::Alias alias) const;
    // Connects every alias to its folder under dataPath, User first.
    void openAll(const QString& dataPath);

    QSqlDatabase& db() { return m_db; }
    // A second, read-only connection to the same files for grids. A grid's statement
    // stays open while its rows are fetched as it scrolls; on the writing connection
    // that would pin an old snapshot, so that the window showed stale rows and its
    // own writes failed. Opened on first use, closed whenever an alias changes.
    QSqlDatabase& reader();
    // The SQLite connection itself, for the few hot paths that bind and read values
    // directly (within the same transactions and access rules); throws when closed.
    sqlite3* handle();

    // Runs a statement with bound parameters; a failure becomes a UserError in plain words.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // The plain-words message for an error of the store, naming the table and field.
    static QString describeError(const QString& databaseText);
    // The same for an error of this connection, including refusals of the access rules.
    QString errorMessage(const QSqlError& error) const;

    // Which tables the logged-in rights may read (write = false) and change
    // (write = true); base is the alias name (User, Spo, Dept, Tarify, Out).
    // The store refuses every other statement. Unset: everything is allowed.
    using AccessRule = std::function<bool(const QString& base, const QString& table, bool write)>;
    void setAccessRule(AccessRule rule);

    // Differences between a stored table and its layout; empty when it matches.
    // strict: exact types, field order and keys; otherwise only that every declared
    // field exists with a compatible kind of value.
    QStringList checkLayout(const schema::Table& table, bool strict);
    // The same for the fields alone, leaving keys and indexes aside.
    QStringList checkFields(const schema::Table& table, bool strict);
    // The positions in table.indexes of the keys and indexes the store lacks or
    // holds in another form than the layout describes.
    std::vector<size_t> differingIndexes(const schema::Table& table);

    // Creates a new, empty store in dataPath: the folders and every table.
    static void create(const QString& dataPath);

    // All changes between begin and commit stay or go together. Nests: an inner
    // transaction commits into the outer one. Rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(Storage& storage);
        ~Transaction();
        void commit();

    private:
        Storage& m_storage;
        QString m_name;
        bool m_done = false;
    };

private:
    void attach(schema::Alias alias, const QString& path);
    void prepareConnection();
    void closeReader();
    // A failed write of the store with its cause, naming the store's files.
    QString writeFailure(const QString& cause) const;
    // The files of the store that fail a quick check.
    QString damagedFiles() const;
    static int authorize(void* self, int action, const char* a1, const char* a2, const char* db, const char*);

    QString m_connectionName;
    QSqlDatabase m_db;
    QSqlDatabase m_reader;
    QMap<schema::Alias, QString> m_paths; // connected aliases and their database files
    int m_savepointDepth = 0;
    AccessRule m_accessRule;
    QString m_refused; // the table the access rules last refused, for the message
};
