/*
 * Holds one SQLite connection per Storage, on which the User database is "main" and every other
 * database is attached under its schema name. exec and scalar run statements on it and turn every
 * SQLite failure into a UserError with a message for the user. A second, query-only connection
 * (reader) attaches the same files, and an optional access rule is enforced on both through
 * SQLite's authorizer. Transaction nests through a depth counter, with BEGIN IMMEDIATE outermost
 * and savepoints inside. checkLayout, checkFields and differingIndexes compare stored tables with
 * the schema, and create makes a new set of databases at the current level.
 */
#include "core/storage.h"

#include "core/core_messages.h"
#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

using schema::Alias;

namespace {

// Qt keeps its connections in a global registry by name, so each Storage and each temporary create
// connection takes a new number from this counter.
std::atomic<int> g_connectionCounter{0};

// A table as the layout checks name it.
QString layoutLabel(const schema::Table& table) {
    return table.name + " (" + schema::schemaName(table.alias) + ")";
}

// tv_fold(text): the text upper-cased with Qt, Cyrillic included (SQLite's upper()
// folds ASCII only); NULL folds to the empty text. Statements use it to search
// small tables ignoring case; no table, index or check may, so that other SQLite
// tools can open the store.
void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // sqlite3_value_bytes16 counts bytes, so it is halved to get UTF-16 code units. A NULL
    // argument gives a null pointer and a length of 0.
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = QStringView(text, text ? bytes / 2 : 0).toString().toUpper();
    if (folded.isEmpty()) // an empty QString may have no buffer, which would make the result NULL
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    else
        sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

sqlite3* handleOf(QSqlDatabase& db) {
    // The Qt driver hands out its native handle as a QVariant tagged "sqlite3*". Any other driver
    // yields null.
    QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

QString databaseUri(const QString& path, bool create) {
    // mode=rw makes opening a missing file fail instead of creating an empty database. Only create
    // asks for rwc.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           (create ? "?mode=rwc" : "?mode=rw");
}

QString databasePath(Alias alias, const QString& folder) {
    return QDir(folder).filePath(schema::fileName(alias));
}

// Checks that the folder and file of an alias exist, with a message the user understands.
void requireExisting(Alias alias, const QString& folder) {
    // A missing folder and a missing file get separate messages, each naming what is absent.
    if (!QFileInfo(folder).isDir())
        throw UserError(
            core_messages::dataFolderMissing(QDir::toNativeSeparators(folder), schema::schemaName(alias)));
    QString path = databasePath(alias, folder);
    if (!QFileInfo(path).isFile())
        throw UserError(core_messages::databaseFileMissing(QDir::toNativeSeparators(path)));
}

// The first table of that name in any alias is returned, so the lookup does not tell tables of
// equal name in different databases apart.
const schema::Table* findTable(QStringView name) {
    for (const schema::Table& t : schema::allTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString fieldLabel(const schema::Table& table, const QString& fieldName) {
    const schema::Field* f = table.field(fieldName);
    // A field with a caption of its own shows as «caption» (name). Otherwise the name alone is
    // used.
    if (f && !f->caption.isEmpty() && f->caption != f->name)
        return QStringLiteral("«%1» (%2)").arg(f->caption, f->name);
    return QStringLiteral("«%1»").arg(fieldName);
}

} // namespace

// The connection name is fixed for the object's lifetime; DataBasaOpen and reader reuse it.
Storage::Storage() : m_connectionName(QString("tarvella-%1").arg(++g_connectionCounter)) {}

Storage::~Storage() {
    // The reader is closed first because it holds its own attachments of the same files. Resetting
    // m_db before removeDatabase drops the last handle to the connection, which Qt needs before
    // removing it.
    closeReader();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

sqlite3* Storage::handle() {
    // Throws rather than returning null, both when nothing is open and when the driver is not
    // SQLite.
    sqlite3* h = m_db.isOpen() ? handleOf(m_db) : nullptr;
    if (!h)
        throw UserError(core_messages::kNoSqliteDriver);
    return h;
}

// Runs on each new open of the main database. It registers tv_fold, installs the authorizer when
// an access rule is set, and sets how long a statement waits for another writer's lock.
void Storage::prepareConnection() {
    sqlite3* handle = this->handle();
    sqlite3_create_function(handle, "tv_fold", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                            nullptr, nullptr);
    sqlite3_set_authorizer(handle, m_accessRule ? &Storage::authorize : nullptr, this);
    exec(QString("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
}

void Storage::DataBasaOpen(Alias alias, const QString& folder) {
    // Any earlier copy of this alias and the reader are closed first, so no connection keeps the
    // old file.
    DataBaseClose(alias);
    closeReader();
    requireExisting(alias, folder);
    QString path = databasePath(alias, folder);
    // Every other database is attached to the User connection, so User must be open first.
    if (alias != Alias::User) {
        if (!isConnected(Alias::User))
            throw UserError(core_messages::kUsersFirst);
        attach(alias, path);
        return;
    }
    // The main database: reopening it drops the attachments, which are restored.
    QMap<Alias, QString> attached = m_paths;
    m_db = QSqlDatabase::addDatabase("QSQLITE", m_connectionName);
    m_db.setConnectOptions("QSQLITE_OPEN_URI");
    m_db.setDatabaseName(databaseUri(path, false));
    if (!m_db.open())
        throw UserError(
            core_messages::databaseNotOpened(QDir::toNativeSeparators(path), m_db.lastError().text()));
    m_paths.clear();
    m_paths.insert(Alias::User, path);
    prepareConnection();
    exec("PRAGMA main.journal_mode = WAL");
    exec("PRAGMA main.synchronous = FULL");
    // User itself is skipped here, since it is the main database rather than an attachment.
    for (auto it = attached.cbegin(); it != attached.cend(); ++it)
        if (it.key() != Alias::User)
            attach(it.key(), it.value());
}

void Storage::attach(Alias alias, const QString& path) {
    QString name = schema::schemaName(alias);
    // The URI is bound as a parameter; only the schema name is spliced into the text, quoted.
    exec("ATTACH DATABASE ? AS " + schema::quoted(name), {databaseUri(path, false)});
    m_paths.insert(alias, path);
    exec(QString("PRAGMA %1.journal_mode = WAL").arg(schema::quoted(name)));
    exec(QString("PRAGMA %1.synchronous = FULL").arg(schema::quoted(name)));
}

void Storage::DataBaseClose(Alias alias) {
    // Closing an alias that is not connected does nothing.
    if (!isConnected(alias))
        return;
    closeReader();
    // Closing User closes the whole connection, so every attachment goes with it. The other
    // aliases stay in m_paths, and the next DataBasaOpen(User) re-attaches them.
    if (alias == Alias::User) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_paths.remove(Alias::User);
        return;
    }
    exec("DETACH DATABASE " + schema::quoted(schema::schemaName(alias)));
    m_paths.remove(alias);
}

bool Storage::isConnected(Alias alias) const {
    return m_paths.contains(alias);
}

// Uses the order of allAliases, which therefore must put User first, since the others attach to
// it.
void Storage::openAll(const QString& dataPath) {
    for (Alias alias : schema::allAliases())
        DataBasaOpen(alias, QDir(dataPath).filePath(schema::folderName(alias)));
}

QSqlQuery Storage::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    bool ok = params.isEmpty() ? query.exec(sql) : query.prepare(sql);
    if (ok && !params.isEmpty()) {
        for (const QVariant& p : params)
            query.addBindValue(p);
        ok = query.exec();
    }
    if (!ok)
        throw UserError(errorMessage(query.lastError()));
    return query;
}

QVariant Storage::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(sql, params);
    // Returns the first column of the first row. When no row comes back, it returns an invalid
    // QVariant.
    return q.next() ? q.value(0) : QVariant();
}

// Turns the raw text of a failed constraint into a message naming the table's description and its
// fields. "CHECK constraint failed: Spo.Comments:width" reports Comments as too long, with the
// layout's width. Any other check kind is reported as a character-set refusal.
QString Storage::describeError(const QString& text) {
    static const QRegularExpression checkRe(R"(CHECK constraint failed: ([^.]+)\.([^:]+):(\w+))");
    static const QRegularExpression uniqueIndexRe(R"(UNIQUE constraint failed: index '([^']+)')");
    static const QRegularExpression uniqueColumnsRe(R"(UNIQUE constraint failed: (\w+)\.)");
    if (auto m = checkRe.match(text); m.hasMatch()) {
        if (const schema::Table* table = findTable(m.captured(1))) {
            const schema::Field* f = table->field(m.captured(2));
            QString label = fieldLabel(*table, m.captured(2));
            if (m.captured(3) == "width" && f)
                return core_messages::fieldTooLong(label, table->description, f->width);
            return core_messages::fieldNotWin1251(label, table->description);
        }
    }
    QString tableName;
    if (auto m = uniqueIndexRe.match(text); m.hasMatch())
        tableName = m.captured(1).section('_', 0, -2);
    else if (auto m2 = uniqueColumnsRe.match(text); m2.hasMatch())
        tableName = m2.captured(1);
    if (!tableName.isEmpty()) {
        if (const schema::Table* table = findTable(tableName)) {
            QStringList labels;
            // The repeated record is described by the fields of the table's first index, which
            // schema.h calls the table's key.
            for (const QString& f : table->indexes.front().fields)
                labels << fieldLabel(*table, f);
            return core_messages::recordRepeated(table->description, labels.join(", "));
        }
    }
    return core_messages::databaseError(text);
}

QString Storage::errorMessage(const QSqlError& error) const {
    // Extended result codes carry the primary code in their low byte. For example, an I/O error's
    // extended code masked with 0xff gives SQLITE_IOERR.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    // An authorizer refusal is reported with the table that authorize recorded, rather than
    // SQLite's generic text.
    if (code == SQLITE_AUTH && !m_refused.isEmpty())
        return core_messages::tableRefused(m_refused);
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return core_messages::kBusyMessage;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return core_messages::databaseDamaged(damagedFiles(), text);
    case SQLITE_READONLY:
        return writeFailure(core_messages::kNoRightsCause);
    case SQLITE_FULL:
        return writeFailure(core_messages::kNoSpaceCause);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        // For I/O and open failures, the operating system's errno from the last call is checked
        // first. Full disks and denied access get their own cause, and any other error falls back
        // to SQLite's text.
        const int system =
            m_db.isOpen() ? sqlite3_system_errno(handleOf(const_cast<QSqlDatabase&>(m_db))) : 0;
        if (const QString cause = fileErrorCause(system); !cause.isEmpty())
            return writeFailure(cause);
        return writeFailure(core_messages::ioError(text));
    }
    default:
        return describeError(text);
    }
}

QString Storage::writeFailure(const QString& cause) const {
    QStringList files;
    // Names every file of the connection, each once, because SQLite does not say which file a
    // failed write was meant for.
    for (const QString& path : m_paths)
        if (!files.contains(path))
            files << QDir::toNativeSeparators(path);
    return core_messages::databaseNotWritten(files.join(", "), cause);
}

QString Storage::damagedFiles() const {
    // Each file is checked on a connection of its own, so that the damaged one is named
    // even when its schema cannot be read at all.
    QStringList damaged;
    QStringList seen;
    for (const QString& path : m_paths) {
        if (seen.contains(path))
            continue;
        seen << path;
        sqlite3* db = nullptr;
        // A file that cannot be opened read-only, or whose quick_check does not report "ok" as its
        // first row, counts as damaged.
        bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
                  SQLITE_OK;
        sqlite3_stmt* statement = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr) == SQLITE_OK &&
             sqlite3_step(statement) == SQLITE_ROW &&
             qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (!ok)
            damaged << "«" + QDir::toNativeSeparators(path) + "»";
    }
    // When every file passes, the message says the damaged file is unknown.
    return damaged.isEmpty() ? core_messages::kFileUnknown : damaged.join(", ");
}

// An errno with no matching cause gives an empty text, and the caller then uses SQLite's own
// message.
QString fileErrorCause(int error) {
    switch (error) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return core_messages::kNoSpaceCause;
    case EACCES:
    case EPERM:
    case EROFS:
        return core_messages::kNoRightsCause;
    default:
        return {};
    }
}

void Storage::setAccessRule(AccessRule rule) {
    m_accessRule = std::move(rule);
    // The rule takes effect at once on both connections when they are open. An empty rule removes
    // the authorizer.
    for (QSqlDatabase* db : {&m_db, &m_reader})
        if (sqlite3* handle = db->isOpen() ? handleOf(*db) : nullptr)
            sqlite3_set_authorizer(handle, m_accessRule ? &Storage::authorize : nullptr, this);
}

// Opened on first use and kept until closeReader. query_only makes any write through it fail. It
// attaches the same files as the main connection, so the same schema-qualified statements run on
// it.
QSqlDatabase& Storage::reader() {
    if (m_reader.isOpen())
        return m_reader;
    if (!isConnected(Alias::User))
        throw UserError(core_messages::kUsersFirst);
    m_reader = QSqlDatabase::addDatabase("QSQLITE", m_connectionName + "-read");
    m_reader.setConnectOptions("QSQLITE_OPEN_URI");
    m_reader.setDatabaseName(databaseUri(m_paths.value(Alias::User), false));
    // The message is made before the half-open reader is closed, so the next call to reader starts
    // afresh.
    auto fail = [this](const QSqlError& error) {
        const QString message = errorMessage(error);
        closeReader();
        throw UserError(message);
    };
    if (!m_reader.open())
        fail(m_reader.lastError());
    sqlite3* handle = handleOf(m_reader);
    sqlite3_create_function(handle, "tv_fold", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                            nullptr, nullptr);
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    QSqlQuery q(m_reader);
    if (!q.exec("PRAGMA query_only = ON"))
        fail(q.lastError());
    // The comma operator binds the file's URI before exec runs. A prepare, bind or exec failure
    // closes the reader and throws.
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        if (it.key() != Alias::User &&
            (!q.prepare("ATTACH DATABASE ? AS " + schema::quoted(schema::schemaName(it.key()))) ||
             (q.addBindValue(databaseUri(it.value(), false)), !q.exec())))
            fail(q.lastError());
    sqlite3_set_authorizer(handle, m_accessRule ? &Storage::authorize : nullptr, this);
    return m_reader;
}

void Storage::closeReader() {
    if (!m_reader.isValid())
        return;
    m_reader.close();
    m_reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName + "-read");
}

int Storage::authorize(void* self, int action, const char* a1, const char*, const char* db, const char*) {
    bool write = false;
    switch (action) {
    case SQLITE_READ:
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        write = true;
        break;
    default:
        return SQLITE_OK;
    }
    QString table = QString::fromUtf8(a1);
    QString base = QString::fromUtf8(db ? db : "");
    // SQLite's own tables and the temp schema are always allowed, so that catalogue reads and
    // temporary tables do not go through the rule.
    if (table.startsWith("sqlite_") || base == "temp")
        return SQLITE_OK;
    // The rule sees the alias name User rather than SQLite's "main", matching the other aliases'
    // schema names.
    if (base == "main")
        base = "User";
    auto* storage = static_cast<Storage*>(self);
    if (storage->m_accessRule(base, table, write))
        return SQLITE_OK;
    // Recorded for errorMessage, which reports the refused table once SQLite returns SQLITE_AUTH
    // for the statement.
    storage->m_refused = base + '.' + table;
    return SQLITE_DENY;
}

QStringList Storage::checkLayout(const schema::Table& table, bool strict) {
    QStringList problems = checkFields(table, strict);
    // A missing table reports just that, without index differences on top of it.
    if (!strict || problems == QStringList{core_messages::tableNotFound(layoutLabel(table))})
        return problems;
    for (size_t k : differingIndexes(table))
        problems << core_messages::indexDiffers(layoutLabel(table),
                                                schema::indexName(table, table.indexes[k]));
    return problems;
}

QStringList Storage::checkFields(const schema::Table& table, bool strict) {
    QStringList problems;
    const QString where = layoutLabel(table);
    QSqlQuery q = exec(QString("PRAGMA %1.table_info(%2)")
                           .arg(schema::quoted(schema::schemaName(table.alias)), schema::quoted(table.name)));
    struct Column {
        QString name, type;
        bool pk;
    };
    std::vector<Column> columns;
    while (q.next())
        columns.push_back({q.value(1).toString(), q.value(2).toString().toUpper(), q.value(5).toInt() > 0});
    if (columns.empty())
        return {core_messages::tableNotFound(where)};

    // Sorts a declared type into a coarse kind: "VARCHAR(40)" is 't', "INTEGER" is 'i',
    // "NUMERIC(12,0)" is 'n'. INT is tested first, so any type containing it counts as integer.
    auto kindOf = [](const QString& type) {
        if (type.contains("INT"))
            return 'i';
        if (type.contains("CHAR") || type.contains("TEXT"))
            return 't';
        if (type.contains("REAL") || type.contains("NUMERIC"))
            return 'n';
        return '?';
    };
    // The strict check compares by position: the name with case, the exact declared type, and the
    // key flag, which must be set for exactly the AutoInc field. A count mismatch is reported, and
    // the common prefix is still compared.
    if (strict) {
        if (columns.size() != table.fields.size())
            problems << core_messages::fieldCount(where, qint64(columns.size()), qint64(table.fields.size()));
        for (size_t k = 0; k < std::min(columns.size(), table.fields.size()); ++k) {
            const schema::Field& f = table.fields[k];
            const Column& c = columns[k];
            bool autoInc = f.type == schema::FieldType::AutoInc;
            if (c.name != f.name || c.type != schema::sqlType(f) || c.pk != autoInc)
                problems << core_messages::fieldDiffers(where, qint64(k + 1), c.name,
                                                        c.type + (c.pk ? " KEY" : ""), f.name,
                                                        schema::sqlType(f) + (autoInc ? " KEY" : ""));
        }
        return problems;
    }
    // The lenient check only wants each layout field present under any case and of the same coarse
    // kind. Extra stored columns are accepted.
    for (const schema::Field& f : table.fields) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const Column& c) {
            return c.name.compare(f.name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            problems << core_messages::fieldMissing(where, f.name);
        else if (kindOf(it->type) != kindOf(schema::sqlType(f)))
            problems << core_messages::fieldKindDiffers(where, f.name, it->type);
    }
    return problems;
}

std::vector<size_t> Storage::differingIndexes(const schema::Table& table) {
    const QStringList statements = schema::createStatements(table).mid(1);
    std::vector<size_t> differing;
    for (size_t k = 0; k < table.indexes.size(); ++k) {
        // An index the store lacks reads as an empty text and so always differs.
        const QString stored =
            scalar(QString("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND name = ?")
                       .arg(schema::quoted(schema::schemaName(table.alias))),
                   {schema::indexName(table, table.indexes[k])})
                .toString();
        // The store keeps the statement as it was given, without the database's name.
        QString wanted = statements[qsizetype(k)];
        // Removes a quoted name directly followed by a dot and a quote, so "Spo"."X" becomes "X".
        // simplified then ignores any difference in whitespace.
        wanted.remove(QRegularExpression(R"re("[^"]+"\.(?="))re"));
        if (stored.simplified() != wanted.simplified())
            differing.push_back(k);
    }
    return differing;
}

void Storage::create(const QString& dataPath) {
    QDir root(dataPath);
    // Every folder is made even if it exists already. The database files themselves must not
    // exist, so create never overwrites a store.
    for (const char* folder : {"main", "work", "tarify", "Out", "Archive", "Reports"})
        if (!root.mkpath(folder))
            throw UserError(core_messages::folderNotCreated(root.filePath(folder)));
    for (Alias alias : schema::allAliases()) {
        QString path = databasePath(alias, root.filePath(schema::folderName(alias)));
        if (QFileInfo::exists(path))
            throw UserError(core_messages::databaseExists(QDir::toNativeSeparators(path)));
        QString name = QString("tarvella-create-%1").arg(++g_connectionCounter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setConnectOptions("QSQLITE_OPEN_URI");
            db.setDatabaseName(databaseUri(path, true));
            if (!db.open())
                throw UserError(core_messages::databaseNotCreated(path, db.lastError().text()));
            QSqlQuery q(db);
            // WAL mode is stored in the file itself, so the new file keeps it when it is reopened
            // below.
            q.exec("PRAGMA journal_mode = WAL");
            db.close();
        }
        // Runs after db goes out of scope, because Qt removes a connection only once no
        // QSqlDatabase refers to it.
        QSqlDatabase::removeDatabase(name);
        // The stores hold personal data: the owner and the group only. SQLite gives
        // its journal files the permissions of the store.
        if (::chmod(QFile::encodeName(path).constData(), kPersonalFileMode) != 0)
            throw UserError(core_messages::databaseNotClosed(QDir::toNativeSeparators(path)));
    }
    Storage storage;
    storage.openAll(dataPath);
    // All tables and levels are written in one transaction, so a failure leaves the new files
    // empty of tables rather than half made.
    Transaction tx(storage);
    for (const schema::Table& table : schema::allTables())
        for (const QString& statement : schema::createStatements(table))
            storage.exec(statement);
    // A new store is at the current level: the upgrade chain has nothing to do.
    for (Alias alias : schema::allAliases())
        storage.exec(QString("PRAGMA %1.user_version = %2")
                         .arg(schema::quoted(schema::schemaName(alias)))
                         .arg(schema::kSchemaLevel));
    tx.commit();
}

// The outermost transaction takes the write lock at once (waiting while another
// program or window holds it), so that what it reads is what it changes; inner
// ones are savepoints within it.
Storage::Transaction::Transaction(Storage& storage) : m_storage(storage) {
    // Depth 0 gives the outermost transaction. A nested one at depth 1 gets the savepoint "tv_2",
    // and so on, so names never clash within one stack.
    m_name = QString("tv_%1").arg(m_storage.m_savepointDepth + 1);
    m_storage.exec(m_storage.m_savepointDepth == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                                   : "SAVEPOINT " + m_name);
    ++m_storage.m_savepointDepth;
}

Storage::Transaction::~Transaction() {
    // The rollback runs through a raw query rather than exec, so the destructor never throws.
    // ROLLBACK TO keeps the savepoint open, and RELEASE then removes it from the stack.
    if (!m_done) {
        QSqlQuery q(m_storage.m_db);
        if (m_storage.m_savepointDepth == 1) {
            q.exec("ROLLBACK");
        } else {
            q.exec("ROLLBACK TO " + m_name);
            q.exec("RELEASE " + m_name);
        }
        --m_storage.m_savepointDepth;
    }
}

void Storage::Transaction::commit() {
    // If COMMIT or RELEASE throws, m_done stays false and the destructor rolls back instead.
    m_storage.exec(m_storage.m_savepointDepth == 1 ? QStringLiteral("COMMIT") : "RELEASE " + m_name);
    m_done = true;
    --m_storage.m_savepointDepth;
}
