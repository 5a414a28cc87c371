// Any SQLite tool can check and change the store: no table, check or index needs a
// function that only the program registers. Data folders of the earlier form are
// brought to the current one at start.
#include "core/schema.h"
#include "core/storage.h"
#include "core/store_form.h"
#include "documents/startup_recovery.h"
#include "reference/client_lookup.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A connection as a stock tool opens it: none of the program's functions.
struct StockConnection {
    sqlite3* db = nullptr;
    explicit StockConnection(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~StockConnection() { sqlite3_close(db); }

    // The first value of each row, or the error's text.
    QStringList run(const QString& sql) {
        QStringList rows;
        char* error = nullptr;
        const int status = sqlite3_exec(
            db, sql.toUtf8().constData(),
            [](void* out, int, char** values, char**) {
                static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0] ? values[0] : ""));
                return 0;
            },
            &rows, &error);
        if (status != SQLITE_OK) {
            rows = {QString::fromUtf8(error)};
            sqlite3_free(error);
        }
        return rows;
    }
};

QStringList storeFiles(const QString& dataPath) {
    QStringList files;
    for (schema::Alias alias : schema::allAliases())
        files << QDir(dataPath).filePath(schema::folderName(alias) + '/' + schema::fileName(alias));
    return files;
}

TEST(StoreForm, StockToolsCheckAndChangeTheStore) {
    TestData data;
    for (const QString& file : storeFiles(data.dataPath())) {
        EXPECT_EQ(StockConnection(file).run("PRAGMA integrity_check"), QStringList{"ok"})
            << file.toStdString();
        // Personal data: not readable by others.
        EXPECT_FALSE(QFile::permissions(file) & QFileDevice::ReadOther) << file.toStdString();
    }

    StockConnection spo(data.dataPath() + "/main/Spo.sqlite");
    EXPECT_EQ(
        spo.run("INSERT INTO KLIENT (F_to, I_to, O_to, I_strana) VALUES ('ЩУКИН', 'ПАВЕЛ', 'ПЕТРОВИЧ', 1)"),
        QStringList());
    // The checks of the program hold for other tools too.
    EXPECT_TRUE(spo.run("INSERT INTO KLIENT (F_to) VALUES ('中')").value(0).contains("KLIENT.F_to:charset"));
    EXPECT_TRUE(spo.run("INSERT INTO KLIENT (Iso) VALUES ('BYN')").value(0).contains("KLIENT.Iso:width"));

    Storage storage;
    storage.openAll(data.dataPath());
    ClientLookup lookup(storage);
    const std::optional<NameCompletion> hit = lookup.surname("щук");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->text, "ЩУКИН");
    EXPECT_EQ(lookup.patronymic("ЩУКИН", "ПАВЕЛ", "п")->text, "ПЕТРОВИЧ");
}

// Rewrites a store's schema text the way earlier versions wrote it: the character
// checks and the names index called the program's own functions.
void makeEarlierForm(const QString& file) {
    StockConnection old(file);
    ASSERT_EQ(old.run("PRAGMA writable_schema = ON"), QStringList());
    QStringList tables = old.run("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%GLOB%'");
    for (const QString& table : tables) {
        QString sql = old.run("SELECT sql FROM sqlite_master WHERE name = '" + table + "'").value(0);
        sql.replace(QRegularExpression(R"re(CHECK \(("[^"]+") NOT GLOB '[^']*(?:''[^']*)*'\))re"),
                    "CHECK (tv_win1251(\\1))");
        ASSERT_FALSE(sql.contains("GLOB")) << sql.toStdString();
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(old.db, "UPDATE sqlite_master SET sql = ? WHERE name = ?", -1, &update, nullptr);
        const QByteArray text = sql.toUtf8(), name = table.toUtf8();
        sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
    }
    old.run("UPDATE sqlite_master SET sql = replace(replace(sql, 'ifnull(\"', 'tv_fold(\"'), ', '''')', ')') "
            "WHERE name = 'KLIENT_names'");
}

TEST(StoreForm, AnEarlierFolderIsBroughtToTheCurrentFormKeepingEveryRow) {
    TestData data;
    qint64 clients = 0, nextClient = 0;
    {
        Storage storage;
        storage.openAll(data.dataPath());
        storage.exec("INSERT INTO Dept.List (List, UNN, Date) VALUES (4, '1', '2026-01-02')");
        storage.exec("INSERT INTO Spo.KLIENT (F_to) VALUES ('ВРЕМЕННЫЙ')");
        storage.exec("DELETE FROM Spo.KLIENT WHERE F_to = 'ВРЕМЕННЫЙ'");
        clients = storage.scalar("SELECT count(*) FROM Spo.KLIENT").toLongLong();
        nextClient = storage.scalar("SELECT seq FROM Spo.sqlite_sequence WHERE name = 'KLIENT'").toLongLong();
    }
    for (const QString& file : storeFiles(data.dataPath()))
        makeEarlierForm(file);
    EXPECT_NE(StockConnection(data.dataPath() + "/main/Spo.sqlite").run("PRAGMA integrity_check"),
              QStringList{"ok"});

    recoverDataFolder(data.dataPath());

    for (const QString& file : storeFiles(data.dataPath())) {
        StockConnection stock(file);
        EXPECT_EQ(stock.run("PRAGMA integrity_check"), QStringList{"ok"}) << file.toStdString();
        EXPECT_EQ(stock.run("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%tv\\_%' ESCAPE '\\'"),
                  QStringList{"0"});
    }
    Storage storage;
    storage.openAll(data.dataPath());
    EXPECT_FALSE(store_form::needsUpgrade(storage));
    for (const schema::Table& table : schema::allTables())
        EXPECT_EQ(storage.checkLayout(table, true), QStringList()) << table.name.toStdString();
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Spo.KLIENT").toLongLong(), clients);
    EXPECT_EQ(storage.scalar("SELECT List FROM Dept.List").toInt(), 4);
    // A new client never gets the number of one deleted before.
    storage.exec("INSERT INTO Spo.KLIENT (F_to) VALUES ('НОВЫЙ')");
    EXPECT_EQ(storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE F_to = 'НОВЫЙ'").toLongLong(),
              nextClient + 1);
}

// A folder from before the sorting indexes gets them at start, and its rows stay as they were.
TEST(StoreForm, IndexesForReadingInOrderAreAddedToAnEarlierFolder) {
    TestData data;
    {
        Storage storage;
        storage.openAll(data.dataPath());
        storage.exec("DROP INDEX Spo.KLIENT_F_to");
        storage.exec("DROP INDEX Dept.Spo_Gor_to");
        EXPECT_TRUE(store_form::needsUpgrade(storage));
    }
    recoverDataFolder(data.dataPath());
    Storage storage;
    storage.openAll(data.dataPath());
    EXPECT_FALSE(store_form::needsUpgrade(storage));
    for (const schema::Table& table : schema::allTables())
        EXPECT_EQ(storage.checkLayout(table, true), QStringList()) << table.name.toStdString();
}

} // namespace
