// The tool is killed, starved of disk space and run twice at once; after each such
// run and the next start, every item is exactly once where it belongs and the files
// around the store are whole.
#include "core/core_messages.h"
#include "core/storage.h"
#include "documents/archive.h"
#include "documents/registry_export.h"
#include "documents/startup_recovery.h"
#include "support/test_data.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <zip.h>

namespace {

// Each kill test runs the tool this many times with a kill, plus one run that is left to finish,
// plus the two measuring runs in killMoments.
constexpr int kKills = 20;
// Work inserts kListItems * 4 / 3 = 2000 items and puts every fourth one (k % 4 == 0) into list 8:
// 500 there, 1500 in list 7.
constexpr int kListItems = 1500; // list 7; list 8 has a third as many

// status is the exit code only after a normal exit; it stays -1 when the tool did not start or
// ended by a signal, such as the kill. killed is set only when run() sent the kill itself.
struct ToolRun {
    int status = -1;
    QString err;
    bool killed = false;
};

// A missing or unreadable file reads as empty bytes, so comparing it with expected content fails
// instead of throwing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes sure that older, longer content leaves no tail behind the new bytes.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The bytes of one entry of a ZIP archive; empty when the file is no archive or lacks it.
QByteArray zipEntry(const QString& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0)
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            // stat.size is the entry's uncompressed size, so the buffer holds the whole entry
            // before zip_fread fills it.
            bytes.resize(qsizetype(stat.size));
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
    zip_close(archive);
    return bytes;
}

// A fresh data folder with two lists of unpriced domestic letters, each item with its own name.
struct Work {
    TestData data;

    // Everything is inserted in one transaction. Every item has Summa 0, so a fresh Work reads as
    // Priced::None.
    Work() {
        Storage storage;
        storage.openAll(data.dataPath());
        Storage::Transaction tx(storage);
        // Cross join with a two-row subselect: each firm in Spo.FIRM_N gets one List row for
        // number 7 and one for number 8, all with Amount 0.
        storage.exec(
            "INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
            "SELECT n, UNN, '2026-12-01', 0, 2, 1, 0, 0, 0 FROM Spo.FIRM_N, (SELECT 7 AS n UNION SELECT 8)");
        // The recursive CTE counts k from 1 up to the bound value 2000. For example, k = 4 goes to
        // list 8 with Mas 24, and k = 301 goes to list 7 with Mas 21 (20 + 301 % 300).
        storage.exec(
            "INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, N_po, Pr, Tip, Data, Mkat, Otpr, Strana, "
            "Time, Uved, Ind, Gor_to, Ul_to, Dom_to, Mas, Cena, Np, Summa, Vruch, N_tpo) "
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
            "SELECT k, 'ПОЛУЧАТЕЛЬ' || k, 'ИВАН', 'ИВАНОВИЧ', CASE WHEN k % 4 = 0 THEN 8 ELSE 7 END, 1, 2, "
            "2, "
            "'2026-12-01', 2, 1, 0, '10:00:00', 0, '220030', 'МИНСК', 'ЛЕНИНА', '1', 20 + k % 300, 0, 0, 0, "
            "0, 0 FROM n",
            {kListItems * 4 / 3});
        tx.commit();
    }

    QString dayFile() const {
        return QDir(archive::archiveFolder(data.dataPath()))
            .filePath(archive::archiveFileName(QDate::currentDate()));
    }
    QString registryFile() const {
        return QDir(registry::exportFolder(data.dataPath())).filePath("Reestr.csv");
    }
    // Kept at the data root, outside the data path, so strayFiles never scans it.
    QString zipFile() const { return QDir(data.root()).filePath("registry.zip"); }

    // Runs the tool (an argument "ZIP" stands for zipFile()); kills it after killAfterMs when that is set;
    // fileLimit limits the size of every file it writes, as a full disk would.
    ToolRun run(const QStringList& args, int killAfterMs = -1, rlim_t fileLimit = RLIM_INFINITY) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVELLA_PASSWORD", "admin");
        p.setProcessEnvironment(env);
        // Runs in the child before the tool starts. With SIGXFSZ ignored, a write past the limit
        // fails with an error instead of killing the process, so the tool can report it. Soft and
        // hard limits are both set.
        p.setChildProcessModifier([fileLimit] {
            if (fileLimit != RLIM_INFINITY) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileLimit, fileLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        QStringList arguments = args;
        // The anchored pattern replaces only an argument that is exactly "ZIP".
        arguments.replaceInStrings(QRegularExpression("^ZIP$"), zipFile());
        p.start(TARVELLA_CLI, QStringList{"--data", data.dataPath(), "--user", "admin"} + arguments);
        ToolRun result;
        if (!p.waitForStarted())
            return result;
        // waitForFinished returns false when the tool is still running at the moment. kill() then
        // ends it without any chance to clean up, which leaves whatever half-written state exists.
        if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) {
            p.kill();
            result.killed = true;
        }
        // Waits for the killed or running tool to end, so later checks see its final files.
        p.waitForFinished(120000);
        result.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        result.err = QString::fromUtf8(p.readAllStandardError());
        return result;
    }

    // What the next start does before any work.
    void restart() const { recoverDataFolder(data.dataPath()); }

    // Looks for leftover *.pending and *.journal files, hidden ones included, in the archive and
    // export folders. A missing folder contributes nothing.
    QStringList strayFiles() const {
        QStringList stray;
        for (const QString& folder :
             {archive::archiveFolder(data.dataPath()), registry::exportFolder(data.dataPath())})
            for (const QString& name :
                 QDir(folder).entryList({"*.pending", "*.journal"}, QDir::Files | QDir::Hidden))
                stray << name;
        return stray;
    }
};

// The moments to kill an operation at: spread from shortly before the tool's start-up
// ends to the end of an undisturbed run of the operation, then one run left to finish
// (-1), so that a machine slower than the measuring run still meets the finished side.
std::vector<int> killMoments(const QStringList& operation) {
    // Each measuring run uses its own fresh Work, so neither of them changes the data of a test
    // run.
    QElapsedTimer timer;
    Work startOnly;
    timer.start();
    // The quick "lists" command stands for the cost of start-up alone.
    startOnly.run({"lists"});
    const qint64 startUp = timer.elapsed();
    Work whole;
    timer.restart();
    whole.run(operation);
    // The max keeps the span positive when the operation finishes no later than start-up.
    const qint64 full = std::max(timer.elapsed(), startUp + 1);
    std::vector<int> moments;
    const double from = startUp * 0.8;
    for (int k = 0; k < kKills; ++k)
        moments.push_back(int(from + (full - from) * k / (kKills - 1)));
    moments.push_back(-1);
    return moments;
}

// The state of the recalculated list: priced in full, or not at all.
enum class Priced { None, All, Partly };
// Returns Partly unless list 7 still has 1500 items and its Amount equals the sum of Summa to the
// cent. Otherwise it returns None when every item has Summa 0, All when none has, and Partly for a
// mix.
Priced pricedState(const QString& dataPath) {
    Storage storage;
    storage.openAll(dataPath);
    const int unpriced = storage.scalar("SELECT count(*) FROM Dept.Spo WHERE List = 7 AND Summa = 0").toInt();
    const int items = storage.scalar("SELECT count(*) FROM Dept.Spo WHERE List = 7").toInt();
    const double amount = storage.scalar("SELECT Amount FROM Dept.List WHERE List = 7").toDouble();
    const double sum = storage.scalar("SELECT total(Summa) FROM Dept.Spo WHERE List = 7").toDouble();
    // Comparing whole cents keeps rounding noise, such as 4.2 against 4.1999999, from counting as
    // a mismatch.
    if (items != kListItems || std::llround(amount * 100) != std::llround(sum * 100))
        return Priced::Partly;
    return unpriced == items ? Priced::None : unpriced == 0 ? Priced::All : Priced::Partly;
}

// Each moment gets a fresh store and runs recovery after the tool, and list 7 must then be priced
// either entirely or not at all.
TEST(FaultTest, AKilledRecalculationLeavesTheListAllOldOrAllNew) {
    int before = 0, after = 0;
    for (int moment : killMoments({"recalc", "7"})) {
        Work work;
        const ToolRun r = work.run({"recalc", "7"}, moment);
        work.restart();
        const Priced state = pricedState(work.data.dataPath());
        ASSERT_NE(state, Priced::Partly) << "killed after " << moment << " ms";
        (state == Priced::All ? after : before)++;
        // A run that was not killed, which is the final -1 run among others, must exit with 0.
        EXPECT_TRUE(r.killed || r.status == 0) << r.err.toStdString();
    }
    // The moments are spread enough to meet both sides.
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

TEST(FaultTest, AKilledExportLeavesBothFilesOldOrBothNew) {
    // Both targets are given old content first, so "kept old" can be told apart from "never
    // written".
    const QByteArray oldRegistry = "OLD REGISTRY\r\n", oldZip = "OLD ARCHIVE";
    int before = 0, after = 0;
    for (int moment : killMoments({"export", "7", "ZIP"})) {
        Work work;
        writeAll(work.registryFile(), oldRegistry);
        writeAll(work.zipFile(), oldZip);
        QByteArray fresh;
        {
            Storage storage;
            storage.openAll(work.data.dataPath());
            // The expected registry is composed from the same untouched data before the run. The
            // scope closes this Storage before the tool opens the store.
            fresh = registry::composeRegistry(
                storage, storage.scalar("SELECT rowid FROM Dept.List WHERE List = 7").toLongLong());
        }
        work.run({"export", "7", "ZIP"}, moment);
        work.restart();
        const QByteArray registryNow = readAll(work.registryFile()), zipNow = readAll(work.zipFile());
        const bool old = registryNow == oldRegistry && zipNow == oldZip;
        // Both files must be old or both new; a new CSV beside the old archive, or the reverse,
        // fails.
        const bool current = registryNow == fresh && zipEntry(work.zipFile(), "Reestr.csv") == fresh;
        ASSERT_TRUE(old || current) << "killed after " << moment << " ms";
        (old ? before : after)++;
        EXPECT_EQ(work.strayFiles(), QStringList());
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

TEST(FaultTest, AKilledArchivingKeepsEveryRowExactlyOnce) {
    // One existing line in today's archive file makes a lost or doubled append visible: the
    // archived file must be exactly earlier followed by lines.
    const QByteArray earlier = "1;01.12.2026;0;0;2;1\r\n";
    int before = 0, after = 0;
    for (int moment : killMoments({"archive", "--yes"})) {
        Work work;
        ASSERT_TRUE(QDir().mkpath(archive::archiveFolder(work.data.dataPath())));
        writeAll(work.dayFile(), earlier);
        QByteArray lines;
        {
            Storage storage;
            storage.openAll(work.data.dataPath());
            lines = archive::composeArchive(storage);
        }
        work.run({"archive", "--yes"}, moment);
        work.restart();
        Storage storage;
        storage.openAll(work.data.dataPath());
        const int items = storage.scalar("SELECT count(*) FROM Dept.Spo").toInt();
        const int lists = storage.scalar("SELECT count(*) FROM Dept.List").toInt();
        const QByteArray file = readAll(work.dayFile());
        // Old means all 2000 items and both lists remain; archived means the store is empty and
        // the file grew by exactly the composed lines.
        const bool old = file == earlier && items == kListItems * 4 / 3 && lists == 2;
        const bool archived = file == earlier + lines && items == 0 && lists == 0;
        ASSERT_TRUE(old || archived) << "killed after " << moment << " ms: " << items << " items, " << lists
                                     << " lists, a file of " << file.size() << " bytes";
        (old ? before : after)++;
        EXPECT_EQ(work.strayFiles(), QStringList());
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

TEST(FaultTest, AFullDiskIsReportedAndChangesNothing) {
    const QByteArray earlier = "1;01.12.2026;0;0;2;1\r\n";
    for (const QStringList& operation :
         {QStringList{"recalc", "7"}, QStringList{"archive", "--yes"}, QStringList{"export", "7", "ZIP"}}) {
        Work work;
        ASSERT_TRUE(QDir().mkpath(archive::archiveFolder(work.data.dataPath())));
        writeAll(work.dayFile(), earlier);
        // Every file the tool writes is limited to 65536 bytes, so the write fails the way it
        // would on a full disk.
        const ToolRun r = work.run(operation, -1, 64 * 1024);
        EXPECT_EQ(r.status, 1) << operation.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("на диске нет места")) << r.err.toStdString();
        work.restart();
        EXPECT_EQ(pricedState(work.data.dataPath()), Priced::None) << operation.join(' ').toStdString();
        Storage storage;
        storage.openAll(work.data.dataPath());
        EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), kListItems * 4 / 3);
        EXPECT_EQ(readAll(work.dayFile()), earlier);
        // The export targets are not pre-written in this test, so after a failed export neither
        // may exist.
        EXPECT_FALSE(QFile::exists(work.zipFile()));
        EXPECT_FALSE(QFile::exists(work.registryFile()));
        EXPECT_EQ(work.strayFiles(), QStringList());
    }
}

// The two recalculations of the same list start without waiting for each other. Both must exit 0,
// and the list must end fully priced.
TEST(FaultTest, TwoWritersAtOnceBothFinishAndABusyStoreIsReported) {
    Work work;
    QProcess first, second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVELLA_PASSWORD", "admin");
    for (QProcess* p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->start(TARVELLA_CLI, {"--data", work.data.dataPath(), "--user", "admin", "recalc", "7"});
    }
    for (QProcess* p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_EQ(pricedState(work.data.dataPath()), Priced::All);

    // Another program holds the write lock longer than a writer waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(work.data.dataPath() + "/work/Dept.sqlite").constData(), &other),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and this connection keeps it until the
    // ROLLBACK below, while the tool's archive run has to give up and report the store as busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Spo SET Summa = 0 WHERE List = 7", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const ToolRun busy = work.run({"archive", "--yes"});
    // The ROLLBACK undoes the zeroed sums, so the list must still read as priced after the busy
    // run.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.err.trimmed(), core_messages::kBusyMessage);
    EXPECT_EQ(pricedState(work.data.dataPath()), Priced::All);
    // The busy run must not have created today's archive file either.
    EXPECT_FALSE(QFile::exists(work.dayFile()));
}

} // namespace
