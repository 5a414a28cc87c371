#include "documents/legacy_import.h"

#include "core/codec.h"
#include "core/core_messages.h"
#include "core/errors.h"
#include "core/paradox_table.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/storage.h"
#include "documents/document_messages.h"
#include "users/passwords.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

using schema::Alias;

namespace legacy_import {
namespace {

// Marks a folder as one this import builds, so that a leftover of a killed run is
// recognised and removed, and nothing else ever is.
const QString kStagingMark = QStringLiteral(".tarvella-import");
const QString kReportFile = QStringLiteral("import-report.txt");

// The rights the old program's other passwords gave: the day's work. The store
// enforces them for every imported rights row but the administrator's.
struct Rule {
    const char* base;
    const char* table;
    bool read, write;
};
const Rule kDailyWorkRules[] = {
    {"Spo", "*", true, false},    {"Spo", "KLIENT", true, true}, {"Dept", "*", true, true},
    {"Tarify", "*", true, false}, {"Out", "*", true, true},
};

// The page cache of each store while the rows are copied, and SQLite's default after.
constexpr int kCopyCacheKiB = 256 * 1024, kDefaultCachePages = -2000;

// The tables the upgrade chain brings from older layouts: they are created at the
// layout found in the file and left to the chain.
bool upgradedByChain(const schema::Table& t) {
    static const QStringList spo{"FIRM_N", "KLIENT"}, dept{"Spo", "List", "Temp"};
    return (t.alias == Alias::Spo && spo.contains(t.name)) ||
           (t.alias == Alias::Dept && dept.contains(t.name)) || (t.alias == Alias::Tarify && t.name == "Vpo");
}

// The legacy folder of an alias.
QString legacyFolderName(Alias alias) {
    return alias == Alias::User ? QStringLiteral("main") : schema::folderName(alias);
}

// An entry of a folder by name, whatever the case of its letters; empty when none.
QString entryIgnoringCase(const QString& folder, const QString& name, QDir::Filters filters) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(filters | QDir::NoDotAndDotDot | QDir::Hidden))
        if (f.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    return {};
}

int legacyLevel(const QString& folder, Report& report) {
    const QStringList inis = QDir(folder).entryList({"*.ini", "*.INI", "*.Ini"}, QDir::Files);
    if (inis.size() > 1)
        throw UserError(
            document_messages::severalSettingsFiles(QDir::toNativeSeparators(folder), inis.join(", ")));
    if (inis.isEmpty()) {
        report.notes << document_messages::kNoSettingsFile;
        return 2;
    }
    QSettings ini(QDir(folder).filePath(inis.first()), QSettings::IniFormat);
    const QString update = ini.value("Update/Update").toString().trimmed();
    if (update.isEmpty())
        return 0;
    bool ok = false;
    const int level = update.toInt(&ok);
    if (!ok)
        throw UserError(core_messages::levelNotNumber(inis.first(), update));
    return level;
}

schema::FieldType fieldTypeOf(const paradox::FieldDescriptor& f) {
    switch (f.type) {
    case paradox::Alpha:
        return schema::FieldType::Alpha;
    case paradox::Short:
        return schema::FieldType::Short;
    case paradox::Long:
        return schema::FieldType::Long;
    case paradox::AutoInc:
        return schema::FieldType::AutoInc;
    case paradox::Logical:
        return schema::FieldType::Logical;
    case paradox::Date:
        return schema::FieldType::Date;
    case paradox::Time:
        return schema::FieldType::Time;
    default:
        return schema::FieldType::Number;
    }
}

// The layout a file holds, under the table's name.
schema::Table foundLayout(const schema::Table& current, const paradox::Layout& layout) {
    schema::Table t{current.alias, current.name, {}, {}, current.description};
    for (const paradox::FieldDescriptor& f : layout.fields) {
        schema::Field field{f.name, fieldTypeOf(f), 0, 0, {}, true};
        if (field.type == schema::FieldType::Alpha)
            field.width = f.length;
        t.fields.push_back(field);
    }
    return t;
}

bool sameFields(const schema::Table& a, const schema::Table& b) {
    if (a.fields.size() != b.fields.size())
        return false;
    for (size_t k = 0; k < a.fields.size(); ++k)
        if (a.fields[k].name != b.fields[k].name || a.fields[k].type != b.fields[k].type ||
            a.fields[k].width != b.fields[k].width)
            return false;
    return true;
}

bool isPasswordField(const schema::Table& table, const QString& field) {
    return table.alias == Alias::User && (field == "Password" || field == "Passwird_soft");
}

// A prepared statement of the store's connection, finalised when it goes.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const QString& sql) {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw UserError(Storage::describeError(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Statement() { sqlite3_finalize(statement); }
};

// Dates and times are stored as the store's other writers write them: yyyy-MM-dd
// and hh:mm:ss.
void putDigits(char* at, int value, int digits) {
    for (int k = digits - 1; k >= 0; --k, value /= 10)
        at[k] = char('0' + value % 10);
}

// The written form of a date or a time; returns its length.
int writeDate(char* out, const paradox::Value& value) {
    putDigits(out, value.year, 4);
    out[4] = out[7] = '-';
    putDigits(out + 5, value.month, 2);
    putDigits(out + 8, value.day, 2);
    return 10;
}

int writeTime(char* out, const paradox::Value& value) {
    const int seconds = int(value.integer / 1000);
    putDigits(out, seconds / 3600, 2);
    out[2] = out[5] = ':';
    putDigits(out + 3, seconds / 60 % 60, 2);
    putDigits(out + 6, seconds % 60, 2);
    return 8;
}

// A value of a password field as text, whatever its type in the old table, so
// that it is hashed and never stored as it was.
QString passwordText(const paradox::Value& value) {
    using Kind = paradox::Value::Kind;
    char text[10];
    switch (value.kind) {
    case Kind::Null:
        break;
    case Kind::Text:
        return QString::fromUtf8(value.text);
    case Kind::Integer:
    case Kind::Boolean:
        return QString::number(value.integer);
    case Kind::Real:
        return QString::number(value.real, 'g', QLocale::FloatingPointShortest);
    case Kind::Date:
        return QString::fromLatin1(text, writeDate(text, value));
    case Kind::Time:
        return QString::fromLatin1(text, writeTime(text, value));
    }
    return {};
}

// A text's length as the store counts it (in UTF-16 units, as QString does) and
// whether every character has a Windows-1251 code, read from its UTF-8 bytes.
struct TextMeasure {
    qsizetype length = 0;
    bool win1251 = true;
};
TextMeasure measure(QByteArrayView utf8) {
    TextMeasure m;
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const uchar b = *p;
        // ASCII and the Cyrillic letters, most of what the tables hold, all have codes.
        if (b < 0x80) {
            ++p;
            ++m.length;
            continue;
        }
        if (b < 0xE0 && end - p >= 2) { // two bytes, as every Cyrillic letter
            const char32_t c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
            p += 2;
            ++m.length;
            m.win1251 = m.win1251 && (c - 0x410 < 0x40 || codec::isWin1251(c));
            continue;
        }
        char32_t c = 0;
        int size = b >= 0xF0 ? 4 : 3;
        if (end - p < size)
            size = int(end - p);
        c = b & (0x7F >> size);
        for (int k = 1; k < size; ++k)
            c = c << 6 | (p[k] & 0x3F);
        p += size;
        m.length += c >= 0x10000 ? 2 : 1;
        m.win1251 = m.win1251 && codec::isWin1251(c);
    }
    return m;
}

// Everything the import has to know about one table while it runs.
struct Job {
    const schema::Table* current = nullptr;
    QString path;                // the file; empty when there is none
    qsizetype line = -1;         // its line of the report
    schema::Table created;       // the layout the table is created with in the new store
    QStringList indexes;         // created once the rows are in
    std::vector<int> columns;    // the file's field of each field filled
    std::vector<bool> passwords; // which of them hold a password
    // The text field each of them becomes in the current layout, whose width and
    // code page its values are checked against; null when it is not a text there.
    std::vector<const schema::Field*> texts;
    bool recreatedEmpty = false; // the chain recreates it without its rows
};

class Importer {
public:
    Importer(QString legacyFolder, QString target, QString adminHash, Progress progress)
        : m_folder(std::move(legacyFolder)), m_target(QDir::cleanPath(std::move(target))),
          m_adminHash(std::move(adminHash)), m_progress(std::move(progress)) {}

    Report run() {
        m_report.folder = QDir::toNativeSeparators(m_folder);
        locate();
        QFileInfo target(m_target);
        if (target.isSymLink())
            throw UserError(document_messages::dataFolderIsLink(m_target));
        m_staging = target.absolutePath() + "/." + target.fileName() + ".import";
        removeLeftover();
        try {
            build();
            place();
        } catch (...) {
            QDir(m_staging).removeRecursively();
            throw;
        }
        return m_report;
    }

    Report& report() { return m_report; }
    TableReport& report(const Job& job) { return m_report.tables[job.line]; }

private:
    void step(const QString& stage, int percent) {
        if (m_progress)
            m_progress(stage, percent);
        m_sinceStep.start();
    }

    // Within a long table the rows copied are told now and then, so that the work
    // is seen to go on without slowing it.
    void rowsStep(const Job& job, qint64 total) {
        constexpr qint64 kRowsBetweenLooks = 1024, kMsBetweenSteps = 500;
        const qint64 done = report(job).read;
        if (done % kRowsBetweenLooks != 0 || m_sinceStep.elapsed() < kMsBetweenSteps)
            return;
        const qint64 bytes = QFileInfo(job.path).size() * done / qMax<qint64>(1, total);
        step(document_messages::stepTableRows(report(job).file, done, total), loadPercent(bytes));
    }

    int loadPercent(qint64 bytesOfTable) const {
        return int(70 * (m_doneBytes + bytesOfTable) / qMax<qint64>(1, m_totalBytes));
    }

    void locate() {
        if (!QFileInfo(m_folder).isDir())
            throw UserError(document_messages::folderNotFound(QDir::toNativeSeparators(m_folder)));
        m_data = entryIgnoringCase(m_folder, "Data", QDir::Dirs);
        if (m_data.isEmpty())
            throw UserError(document_messages::noDataFolder(QDir::toNativeSeparators(m_folder)));
        for (const char* name : {"main", "work"})
            if (entryIgnoringCase(m_data, name, QDir::Dirs).isEmpty())
                throw UserError(document_messages::noSubfolder(QDir::toNativeSeparators(m_data), name));
        m_report.level = legacyLevel(m_folder, m_report);
    }

    void removeLeftover() {
        if (!QFileInfo::exists(m_staging))
            return;
        if (!QFileInfo::exists(QDir(m_staging).filePath(kStagingMark)))
            throw UserError(document_messages::stagingInTheWay(m_staging));
        QDir(m_staging).removeRecursively();
    }

    void build() {
        step(document_messages::kStepPrepare, 0);
        Storage::create(m_staging);
        QFile mark(QDir(m_staging).filePath(kStagingMark));
        if (!mark.open(QIODevice::WriteOnly))
            throw UserError(document_messages::notCreated(mark.fileName()));
        mark.close();
        {
            Storage storage;
            storage.openAll(m_staging);
            // The new store is thrown away on any failure, so it is filled without
            // waiting for the disk and without a write-ahead log (which would write
            // every page twice); it is made durable before it takes its place.
            for (Alias alias : schema::allAliases()) {
                const QString name = schema::quoted(schema::schemaName(alias));
                storage.exec(QString("PRAGMA %1.journal_mode = MEMORY").arg(name));
                storage.exec(QString("PRAGMA %1.synchronous = OFF").arg(name));
                // Room for the indexes to be sorted and the integrity check to read
                // the tables without going to the file for every page.
                storage.exec(QString("PRAGMA %1.cache_size = -%2").arg(name).arg(kCopyCacheKiB));
            }
            // Every text is checked as it is copied (checkText), and the copies the
            // upgrade makes keep the texts as they are: the store's own checks
            // would only repeat that, row by row, in the copy and in the integrity
            // check. They stay in the tables for every later write.
            storage.exec("PRAGMA ignore_check_constraints = ON");
            planJobs();
            load(storage);
            upgrade(storage);
            verify(storage);
            storage.exec("PRAGMA ignore_check_constraints = OFF");
            for (Alias alias : schema::allAliases()) {
                const QString name = schema::quoted(schema::schemaName(alias));
                storage.exec(QString("PRAGMA %1.cache_size = %2").arg(name).arg(kDefaultCachePages));
                storage.exec(QString("PRAGMA %1.journal_mode = WAL").arg(name));
                storage.exec(QString("PRAGMA %1.synchronous = FULL").arg(name));
            }
        }
        for (Alias alias : schema::allAliases())
            syncPath(QDir(m_staging).filePath(schema::folderName(alias) + '/' + schema::fileName(alias)),
                     O_RDONLY);
        writeReportFile();
    }

    void planJobs() {
        QSet<QString> known;
        for (const schema::Table& table : schema::allTables()) {
            if (table.alias == Alias::User && table.name == "User_rights")
                continue;
            const QString folderName = legacyFolderName(table.alias);
            const QString folder = entryIgnoringCase(m_data, folderName, QDir::Dirs);
            TableReport line;
            line.table = table.name + " (" + schema::schemaName(table.alias) + ")";
            if (table.alias == Alias::Out) {
                line.notes << document_messages::kOutCreatedEmpty;
                m_report.tables << line;
                continue;
            }
            Job job;
            job.current = &table;
            job.path =
                folder.isEmpty() ? QString() : entryIgnoringCase(folder, table.name + ".db", QDir::Files);
            if (job.path.isEmpty()) {
                line.notes << document_messages::kTableFileMissing;
                m_report.tables << line;
                continue;
            }
            known << QFileInfo(job.path).absoluteFilePath();
            line.file = folderName + '/' + QFileInfo(job.path).fileName();
            job.line = m_report.tables.size();
            m_report.tables << line;
            m_jobs.push_back(job);
        }
        for (const char* name : {"main", "work", "tarify"}) {
            const QString folder = entryIgnoringCase(m_data, name, QDir::Dirs);
            if (folder.isEmpty()) {
                m_report.notes << document_messages::noLegacyFolder(name);
                continue;
            }
            for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
                if (f.suffix().compare("db", Qt::CaseInsensitive) == 0 &&
                    !known.contains(f.absoluteFilePath()))
                    m_report.notes << document_messages::foreignTable(name, f.fileName());
        }
    }

    // The file's bytes, mapped rather than read: the old installation is never opened for writing.
    QByteArray mapped(QFile& file) {
        if (!file.open(QIODevice::ReadOnly))
            throw UserError(document_messages::kFileNotRead);
        if (file.size() == 0)
            return {};
        uchar* bytes = file.map(0, file.size());
        if (!bytes)
            throw UserError(document_messages::kFileNotRead);
        return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(file.size()));
    }

    void load(Storage& storage) {
        for (const Job& job : m_jobs)
            m_totalBytes += QFileInfo(job.path).size();
        Storage::Transaction transaction(storage);
        for (Job& job : m_jobs) {
            step(document_messages::stepTable(report(job).file), loadPercent(0));
            try {
                loadTable(storage, job);
            } catch (const UserError& e) {
                report(job).notes << document_messages::tableNoteError(e.message());
                throw UserError(document_messages::tableFailed(report(job).file, e.message()));
            }
            m_doneBytes += QFileInfo(job.path).size();
        }
        addRightsRules(storage);
        // The chain starts from the level of the old installation.
        for (Alias alias : schema::allAliases())
            storage.exec(
                QString("PRAGMA %1.user_version = 0").arg(schema::quoted(schema::schemaName(alias))));
        transaction.commit();
    }

    void loadTable(Storage& storage, Job& job) {
        QFile file(job.path);
        const QByteArray bytes = mapped(file);
        const paradox::Layout layout = paradox::readLayout(bytes);
        const schema::Table& current = *job.current;
        const schema::Table found = foundLayout(current, layout);
        // A table of the chain at an older layout keeps that layout until the chain
        // brings it on; every other table gets the current one and the fields it shares
        // with the file.
        job.created = upgradedByChain(current) && !sameFields(found, current) ? found : current;
        QStringList statements = schema::createStatements(job.created);
        storage.exec("DROP TABLE " + current.qualifiedName());
        storage.exec(statements.takeFirst());
        job.indexes = statements;
        if (current.name == "Temp" && current.alias == Alias::Dept)
            job.recreatedEmpty = m_report.level < 7 &&
                                 schema_upgrade::olderThan(storage, schema_upgrade::layoutAt(current, 7));

        QStringList names, marks, skipped;
        for (const schema::Field& f : job.created.fields) {
            int column = -1;
            for (size_t k = 0; k < layout.fields.size() && column < 0; ++k)
                if (layout.fields[k].name.compare(f.name, Qt::CaseInsensitive) == 0)
                    column = int(k);
            if (column < 0)
                continue;
            job.columns.push_back(column);
            job.passwords.push_back(isPasswordField(current, f.name));
            const schema::Field* text = current.field(f.name);
            job.texts.push_back(text && text->type == schema::FieldType::Alpha ? text : nullptr);
            names << schema::quoted(f.name);
            marks << "?";
        }
        for (const paradox::FieldDescriptor& f : layout.fields)
            if (!current.field(f.name))
                skipped << f.name;
        if (!skipped.isEmpty())
            report(job).notes << document_messages::fieldsSkipped(skipped.join(", "));
        if (names.isEmpty()) {
            paradox::readValues(bytes, [&](const std::vector<paradox::Value>&) {
                ++report(job).read;
                rowsStep(job, layout.records);
            });
        } else {
            sqlite3* db = storage.handle();
            Statement insert(db, QString("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(current.qualifiedName(), names.join(", "), marks.join(", ")));
            paradox::readValues(bytes, [&](const std::vector<paradox::Value>& row) {
                const qint64 record = ++report(job).read;
                rowsStep(job, layout.records);
                for (size_t k = 0; k < job.columns.size(); ++k)
                    bindValue(insert.statement, int(k) + 1, row[size_t(job.columns[k])], job, k, record);
                const int status = sqlite3_step(insert.statement);
                sqlite3_reset(insert.statement);
                if (status != SQLITE_DONE)
                    throw UserError(document_messages::recordFailed(
                        record, Storage::describeError(QString::fromUtf8(sqlite3_errmsg(db)))));
            });
        }
        // Sorting the rows into the indexes of a large table takes as long as copying
        // them: it is a stage of its own, so that the progress does not seem to stall.
        if (!job.indexes.isEmpty() && report(job).read > 0)
            step(document_messages::stepTableIndexes(report(job).file),
                 loadPercent(QFileInfo(job.path).size()));
        for (const QString& statement : job.indexes)
            storage.exec(statement);
    }

    // Binds the value of the k-th field the job fills. A text is bound as its UTF-8
    // bytes, which stay in place until the row is stored; a password as its hash.
    void bindValue(sqlite3_stmt* statement, int index, const paradox::Value& value, const Job& job, size_t k,
                   qint64 record) {
        using Kind = paradox::Value::Kind;
        if (job.passwords[k] && value.kind != Kind::Null) {
            const QByteArray hashed = passwords::storedForm(passwordText(value), m_adminHash).toUtf8();
            if (job.texts[k])
                checkText(*job.current, *job.texts[k], hashed, record);
            sqlite3_bind_text(statement, index, hashed.constData(), int(hashed.size()), SQLITE_TRANSIENT);
            return;
        }
        char text[10];
        switch (value.kind) {
        case Kind::Null:
            sqlite3_bind_null(statement, index);
            return;
        case Kind::Integer:
        case Kind::Boolean:
            sqlite3_bind_int64(statement, index, value.integer);
            return;
        case Kind::Real:
            sqlite3_bind_double(statement, index, value.real);
            return;
        case Kind::Date:
            sqlite3_bind_text(statement, index, text, writeDate(text, value), SQLITE_TRANSIENT);
            return;
        case Kind::Time:
            sqlite3_bind_text(statement, index, text, writeTime(text, value), SQLITE_TRANSIENT);
            return;
        case Kind::Text:
            if (job.texts[k])
                checkText(*job.current, *job.texts[k], value.text, record);
            // The bytes stay in place until the row is stored.
            sqlite3_bind_text(statement, index, value.text.data(), int(value.text.size()), SQLITE_STATIC);
            return;
        }
    }

    // The store's own checks of width and code page are not run while the rows are
    // copied (a pattern match per text made the copy several times slower): every
    // text is checked here instead, against the field it ends in once upgraded.
    static void checkText(const schema::Table& table, const schema::Field& field, QByteArrayView utf8,
                          qint64 record) {
        const TextMeasure text = measure(utf8);
        const bool tooLong = text.length > field.width;
        if (tooLong || !text.win1251)
            // In the words of the store's own refusal of such a text.
            throw UserError(document_messages::recordFailed(
                record,
                Storage::describeError(QString("CHECK constraint failed: %1.%2:%3")
                                           .arg(table.name, field.name, tooLong ? "width" : "charset"))));
    }

    void addRightsRules(Storage& storage) {
        QSqlQuery rows = storage.exec("SELECT N_u, Password FROM main.\"User\" ORDER BY N_u");
        QList<int> codes;
        while (rows.next())
            if (rows.value(1).toString() != m_adminHash)
                codes << rows.value(0).toInt();
        for (int code : codes)
            for (const Rule& rule : kDailyWorkRules)
                storage.exec("INSERT INTO main.User_rights (N_u, Base, Table_name, Can_read, Can_write) "
                             "VALUES (?, ?, ?, ?, ?)",
                             {code, rule.base, rule.table, rule.read ? 1 : 0, rule.write ? 1 : 0});
        if (!codes.isEmpty())
            m_report.notes << document_messages::kDailyWorkRights;
    }

    void upgrade(Storage& storage) {
        step(document_messages::stepUpgrade(schema::kSchemaLevel), 75);
        schema_upgrade::Options options;
        options.recordedLevel = m_report.level;
        schema_upgrade::run(storage, options);
        // What the chain leaves but the current layouts differ in (keys, the case of
        // a name, indexes a table created at an older layout was made without) is
        // brought to them: the indexes alone where the fields already stand, nothing
        // where the table matches.
        Storage::Transaction transaction(storage);
        for (const schema::Table& table : schema::allTables())
            schema_upgrade::conform(storage, table);
        transaction.commit();
    }

    void verify(Storage& storage) {
        step(document_messages::kStepVerify, 90);
        QStringList problems;
        for (const schema::Table& table : schema::allTables())
            problems << storage.checkLayout(table, true);
        for (Job& job : m_jobs) {
            report(job).stored =
                storage.scalar("SELECT count(*) FROM " + job.current->qualifiedName()).toLongLong();
            const qint64 expected = job.recreatedEmpty ? 0 : report(job).read;
            if (job.recreatedEmpty && report(job).read > 0)
                report(job).notes << document_messages::kTempRecreatedEmpty;
            if (report(job).stored != expected)
                problems << document_messages::rowsLost(report(job).table, report(job).read,
                                                        report(job).stored);
        }
        for (Alias alias : schema::allAliases()) {
            QSqlQuery q = storage.exec(
                QString("PRAGMA %1.integrity_check").arg(schema::quoted(schema::schemaName(alias))));
            while (q.next())
                if (q.value(0).toString() != "ok")
                    problems << schema::schemaName(alias) + ": " + q.value(0).toString();
        }
        if (!problems.isEmpty())
            throw UserError(document_messages::newDatabaseFailedCheck(problems.join(' ')));
    }

    void writeReportFile() {
        QFile file(QDir(m_staging).filePath(kReportFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(m_report.text().toUtf8()) < 0 || !file.flush())
            throw UserError(document_messages::reportNotWritten(file.fileName()));
    }

    // The files of the target that are not its stores go with the new store: hard
    // links where the file system allows, copies otherwise.
    void carryOtherFiles() {
        QDirIterator it(m_target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString relative = QDir(m_target).relativeFilePath(info.filePath());
            const QString to = QDir(m_staging).filePath(relative);
            if (info.isSymLink()) {
                m_report.notes << document_messages::linkNotCarried(relative);
                continue;
            }
            if (info.isDir()) {
                QDir().mkpath(to);
                continue;
            }
            if (info.fileName().contains(".sqlite") || QFileInfo::exists(to))
                continue;
            if (::link(QFile::encodeName(info.filePath()).constData(), QFile::encodeName(to).constData()) !=
                    0 &&
                !QFile::copy(info.filePath(), to))
                throw UserError(document_messages::fileNotCarried(info.filePath()));
        }
    }

    static void syncFolder(const QString& path) { syncPath(path, O_RDONLY | O_DIRECTORY); }

    static void syncPath(const QString& path, int flags) {
        const int fd = ::open(QFile::encodeName(path).constData(), flags);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    // One step puts the new store in place: the two folders are exchanged at once,
    // so that a kill leaves either the old data folder or the new one, never a mix.
    void place() {
        step(document_messages::kStepReplace, 97);
        QFile::remove(QDir(m_staging).filePath(kStagingMark));
        const QString parent = QFileInfo(m_target).absolutePath();
        if (!QFileInfo::exists(m_target)) {
            if (!QDir().rename(m_staging, m_target))
                throw UserError(document_messages::notRenamed(m_staging, m_target));
            syncFolder(parent);
            return;
        }
        carryOtherFiles();
        syncFolder(m_staging);
        const QString kept =
            m_target + ".before-import-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
        const QByteArray staging = QFile::encodeName(m_staging), target = QFile::encodeName(m_target);
        if (::renameat2(AT_FDCWD, staging.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
            syncFolder(parent);
            QDir().rename(m_staging, kept);
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the exchange: two renames, the old folder first.
            if (!QDir().rename(m_target, kept) || !QDir().rename(m_staging, m_target))
                throw UserError(document_messages::newDatabaseNotPlaced(m_target));
        } else {
            throw UserError(document_messages::newDatabaseNotPlaced(m_target));
        }
        syncFolder(parent);
        m_report.notes << document_messages::oldTablesKept(QDir::toNativeSeparators(kept));
        step(document_messages::kStepDone, 100);
    }

    QString m_folder, m_target, m_adminHash;
    Progress m_progress;
    QElapsedTimer m_sinceStep;
    qint64 m_totalBytes = 0, m_doneBytes = 0; // of the tables to copy, and of those copied
    QString m_data, m_staging;
    Report m_report;
    std::vector<Job> m_jobs;
};

} // namespace

QString Report::text() const {
    QString text = document_messages::reportHeading(folder, level);
    for (const TableReport& t : tables) {
        text += document_messages::reportTableLine(t.file.isEmpty() ? document_messages::kNoFile : t.file,
                                                   t.table, t.read, t.stored);
        if (!t.notes.isEmpty())
            text += "; " + t.notes.join("; ");
        text += ".\n";
    }
    for (const QString& note : notes)
        text += note + '\n';
    return text;
}

Report importLegacy(const QString& legacyFolder, const QString& targetDataPath,
                    const QString& adminPasswordHash, const Progress& progress) {
    Importer importer(legacyFolder, targetDataPath, adminPasswordHash, progress);
    try {
        return importer.run();
    } catch (const UserError& e) {
        throw UserError(document_messages::importFailed(e.message(), importer.report().text()));
    }
}

} // namespace legacy_import
