// Importing an older installation of 1,000,000 clients and 100,000 items against
// the bare work: reading the same Paradox tables with pxlib and inserting their
// rows into SQLite with prepared statements in one transaction.
//
//   bench_legacy_import [CLIENTS [ITEMS [LEVEL]]]
//
// LEVEL (7 to 12, 12 when not given) is the schema level of the old installation:
// below 10 the clients are at a layout the upgrade chain rebuilds.
#include "core/paradox_table.h"
#include "core/schema_upgrade.h"
#include "core/settings.h"
#include "core/storage.h"
#include "documents/legacy_import.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTime>
#include <cstdio>
#include <sqlite3.h>

using schema::Alias;

namespace {

// kLevel is both the default level and the highest one accepted. Main rejects levels outside
// kLowestLevel to kLevel with exit code 2.
constexpr int kLevel = 12, kLowestLevel = 7;

// Gets a table's fields as they were at the given schema level, so the generated Paradox files
// have the layout of an installation at that level.
std::vector<schema::Field> fieldsAt(Alias alias, const char* name, int level) {
    return schema_upgrade::layoutAt(schema::table(alias, QString::fromLatin1(name)), level).fields;
}

// Values for a layout from a generator of named values.
template <typename Fill>
void writeGenerated(const QString& path, const std::vector<schema::Field>& fields, int rows, Fill fill) {
    // k counts the rows written. Each callback call appends one value per field in layout order,
    // and returns false once rows rows have been produced. A field the generator does not name
    // gets a null value, and named fields that a level's layout lacks are never asked for.
    int k = 0;
    paradox::writeTableFile(path, fields, [&](QVariantList& row) {
        if (k == rows)
            return false;
        for (const schema::Field& f : fields)
            row << fill(f.name, k);
        ++k;
        return true;
    });
}

// Builds an old installation under root: the Data folders, an INI whose Update key holds the
// level, and the client, item, list and firm tables.
void makeInstallation(const QString& root, int clients, int items, int level) {
    for (const char* folder : {"main", "work", "tarify", "Out"})
        QDir().mkpath(root + "/Data/" + folder);
    QFile ini(root + "/POCHTA.INI");
    ini.open(QIODevice::WriteOnly);
    // CRLF line ends and Latin-1 bytes, as the INI text is written.
    ini.write(QString("[Update]\r\nUpdate=%1\r\n").arg(level).toLatin1());
    // A fixed seed gives the same postal indexes each time an installation is made.
    QRandomGenerator random(19);
    const QStringList surnames{"ИВАНОВ", "ПЕТРОВ", "СИДОРЕНКО", "КОВАЛЬ", "НОВИКОВА", "МОРОЗ", "ПОЛЯКОВ"};
    writeGenerated(root + "/Data/main/KLIENT.DB", fieldsAt(Alias::Spo, "KLIENT", level), clients,
                   [&](const QString& f, int k) -> QVariant {
                       if (f == "L_sh")
                           return QString::number(k);
                       // Appending k keeps surnames distinct: k = 8 picks surnames[1], giving
                       // ПЕТРОВ8.
                       if (f == "F_to")
                           return surnames[k % surnames.size()] + QString::number(k);
                       if (f == "I_to")
                           return "ИВАН";
                       if (f == "O_to")
                           return "ПЕТРОВИЧ";
                       if (f == "Iso")
                           return "BY";
                       // bounded(9999) is 0 to 9998, so the index is 220000 to 229998.
                       if (f == "Ind")
                           return QString::number(220000 + int(random.bounded(9999)));
                       if (f == "Gor_to")
                           return "Минск";
                       if (f == "Ul_to")
                           return "Независимости";
                       if (f == "Dom_to")
                           return QString::number(k % 200 + 1);
                       if (f == "ID_kl")
                           return k + 1;
                       if (f == "I_strana")
                           return 1;
                       return {};
                   });
    writeGenerated(root + "/Data/work/Spo.db", fieldsAt(Alias::Dept, "Spo", level), items,
                   [&](const QString& f, int k) -> QVariant {
                       if (f == "I_nom")
                           return k + 1;
                       // Every 5000 items make one list, numbered from 1 within it: k = 12345
                       // gives List 3 and Nom 2346.
                       if (f == "Nom")
                           return k % 5000 + 1;
                       if (f == "F_to")
                           return surnames[k % surnames.size()];
                       if (f == "List")
                           return k / 5000 + 1;
                       if (f == "Unn")
                           return "190123456";
                       if (f == "N_po" || f == "Pr" || f == "Tip" || f == "Mkat" || f == "Otpr")
                           return 1;
                       // Days 1 to 28 keep every date valid in May.
                       if (f == "Data")
                           return QDate(2012, 5, 1 + k % 28);
                       if (f == "Time")
                           return QTime(10, k % 60, 0);
                       if (f == "Ind")
                           return "220030";
                       if (f == "Gor_to")
                           return "Минск";
                       if (f == "Mas")
                           return 20.0 + k % 300;
                       if (f == "Summa")
                           return 1.25;
                       return {};
                   });
    // Writes enough list rows for every List number the items carry, one per 5000 items, plus one.
    writeGenerated(root + "/Data/work/List.db", fieldsAt(Alias::Dept, "List", level), items / 5000 + 1,
                   [&](const QString& f, int k) -> QVariant {
                       if (f == "List")
                           return k + 1;
                       if (f == "UNN")
                           return "190123456";
                       if (f == "Date")
                           return QDate(2012, 5, 1);
                       if (f == "Pr" || f == "N_po")
                           return 1;
                       return {};
                   });
    writeGenerated(root + "/Data/main/FIRM_N.DB", fieldsAt(Alias::Spo, "FIRM_N", level), 1,
                   [&](const QString& f, int) -> QVariant {
                       if (f == "Unn")
                           return "190123456";
                       if (f == "Firm_n")
                           return "ОАО «ПРЕДПРИЯТИЕ»";
                       return {};
                   });
}

// Binds a QVariant by its type: null, string, double, date or time as text, and anything else as
// an int.
void bindVariant(sqlite3_stmt* insert, int k, const QVariant& v) {
    if (v.isNull())
        sqlite3_bind_null(insert, k);
    else if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // The byte count is twice the length because a QString holds two-byte UTF-16 units.
        // SQLITE_TRANSIENT makes SQLite copy the text, because s ends with this branch.
        sqlite3_bind_text16(insert, k, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(insert, k, v.toDouble());
    else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime) {
        const QByteArray s = v.toString().toLatin1();
        sqlite3_bind_text(insert, k, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    } else
        sqlite3_bind_int(insert, k, v.toInt());
}

// Binds a lean value by its kind, without building a QVariant.
void bindLean(sqlite3_stmt* insert, int k, const paradox::Value& v) {
    using Kind = paradox::Value::Kind;
    switch (v.kind) {
    case Kind::Null:
        sqlite3_bind_null(insert, k);
        break;
    case Kind::Text:
        // SQLITE_STATIC makes SQLite use these bytes without copying. This holds because the row,
        // and so v.text, stays alive until sqlite3_step runs inside the same callback.
        sqlite3_bind_text(insert, k, v.text.data(), int(v.text.size()), SQLITE_STATIC);
        break;
    case Kind::Real:
        sqlite3_bind_double(insert, k, v.real);
        break;
    case Kind::Date: {
        // ISO text, so 3 May 2012 becomes 2012-05-03.
        const QByteArray s = QDate(v.year, v.month, v.day).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(insert, k, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case Kind::Time: {
        // The integer is milliseconds since midnight: 36900000 becomes 10:15:00.
        const QByteArray s = QTime::fromMSecsSinceStartOfDay(int(v.integer)).toString().toLatin1();
        sqlite3_bind_text(insert, k, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Every other kind is bound as a 64-bit integer.
        sqlite3_bind_int64(insert, k, v.integer);
    }
}

// The bare work: each table's rows read with pxlib and inserted with a prepared
// statement, all in one transaction, into tables of the same fields. Read either
// as QVariants (readRecords) or lean, as plain values and UTF-8 bytes (readValues),
// the way the import reads them.
double baseline(const QString& root, const QString& file, bool lean) {
    // The timer covers opening the database, creating the tables, reading and inserting, and the
    // commit.
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    // WAL journaling and a single BEGIN, so all four tables go in one transaction, committed at
    // the end.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr);
    for (const char* path : {"main/KLIENT.DB", "work/Spo.db", "work/List.db", "main/FIRM_N.DB"}) {
        QFile f(root + "/Data/" + path);
        f.open(QIODevice::ReadOnly);
        // Maps the file and wraps it without copying. The bytes stay valid while f is open, which
        // lasts through this loop pass.
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(f.map(0, f.size())), qsizetype(f.size()));
        // The file's own layout gives the column count. The tables are untyped columns c0, c1 and
        // so on.
        const paradox::Layout layout = paradox::readLayout(bytes);
        QStringList columns, marks;
        for (size_t k = 0; k < layout.fields.size(); ++k) {
            columns << QString("c%1").arg(k);
            marks << "?";
        }
        // Names the table after the file: main/KLIENT.DB gives tKLIENT and work/Spo.db gives tSpo.
        const QString table = QString("t%1").arg(QString(path).section('/', 1).section('.', 0, 0));
        sqlite3_exec(db, QString("CREATE TABLE %1 (%2)").arg(table, columns.join(", ")).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db, QString("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(", ")).toUtf8().constData(), -1,
            &insert, nullptr);
        if (lean)
            paradox::readValues(bytes, [&](const std::vector<paradox::Value>& row) {
                for (size_t k = 0; k < row.size(); ++k)
                    bindLean(insert, int(k) + 1, row[k]);
                sqlite3_step(insert);
                // Resetting after each step lets the statement run again with the next row's
                // bindings.
                sqlite3_reset(insert);
            });
        else
            paradox::readRecords(bytes, [&](const QVariantList& row) {
                for (int k = 0; k < row.size(); ++k)
                    bindVariant(insert, k + 1, row[k]);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            });
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Nanoseconds to milliseconds.
    return timer.nsecsElapsed() / 1e6;
}

// The old installation of a size, made once and kept in the temporary folder: a
// million clients take a while to write, and the import only reads them.
QString cachedInstallation(int clients, int items, int level) {
    // One folder per size and level in the temporary folder. At the default level there is no
    // suffix; level 9 adds -L9.
    const QString root =
        QDir::temp().filePath(QString("tarvella-legacy-bench-%1-%2").arg(clients).arg(items) +
                              (level == kLevel ? QString() : QString("-L%1").arg(level)));
    // The marker file is written only after the installation is complete, so an interrupted build
    // lacks it and is rebuilt.
    const QString made = root + "/made";
    if (QFileInfo::exists(made)) {
        std::printf("old installation: %d clients, %d items at level %d, kept in %s\n", clients, items, level,
                    qPrintable(root));
        return root;
    }
    // Clears any partial installation left without a marker before writing a new one.
    QDir(root).removeRecursively();
    QElapsedTimer timer;
    timer.start();
    makeInstallation(root, clients, items, level);
    QFile(made).open(QIODevice::WriteOnly);
    std::printf("old installation: %d clients, %d items at level %d, written in %.0f ms to %s\n", clients,
                items, level, timer.nsecsElapsed() / 1e6, qPrintable(root));
    return root;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int items = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int level = argc > 3 ? std::atoi(argv[3]) : kLevel;
    if (level < kLowestLevel || level > kLevel) {
        std::fprintf(stderr, "LEVEL is %d to %d\n", kLowestLevel, kLevel);
        return 2;
    }
    const QString root = cachedInstallation(clients, items, level);
    // The temporary folder holds both baseline databases and the import target, and is removed
    // when main ends.
    QTemporaryDir dir;
    const double bare = baseline(root, dir.filePath("baseline.sqlite"), false);
    const double lean = baseline(root, dir.filePath("baseline-lean.sqlite"), true);
    const QString target = dir.filePath("Data");
    // The target store is created before the timer starts, so the figure covers only the import.
    Storage::create(target);
    QElapsedTimer timer;
    timer.start();
    legacy_import::importLegacy(root, target, Settings::kDefaultAdminPasswordHash,
                                [&](const QString& stage, int percent) {
                                    std::fprintf(stderr, "  %6.0f ms %3d%% %s\n", timer.nsecsElapsed() / 1e6,
                                                 percent, qPrintable(stage));
                                });
    const double import = timer.nsecsElapsed() / 1e6;
    // Each ratio is import time over a baseline's time: above 1, the import is slower than the
    // bare reading and inserting.
    std::printf("import-legacy: %.0f ms; baseline (pxlib read + prepared inserts, one transaction): %.0f ms, "
                "ratio %.2f; the same reading lean values: %.0f ms, ratio %.2f\n",
                import, bare, import / bare, lean, import / lean);
    return 0;
}
