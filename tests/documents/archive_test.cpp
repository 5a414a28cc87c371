#include "core/codec.h"
#include "core/errors.h"
#include "document_fixture.h"
#include "documents/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 3, 5);

struct ArchiveTest : DocumentTest {
    QString archiveFile() const {
        return QDir(archive::archiveFolder(data.dataPath())).filePath("05.03.2026.csv");
    }
    int rows(const char* table) {
        return storage.scalar(QString("SELECT COUNT(*) FROM Dept.%1").arg(table)).toInt();
    }

    // Two lists, the second without items, and an item whose list is gone.
    void addWork() {
        insert("Dept.List", {{"List", 2},
                             {"UNN", "999000001"},
                             {"Date", "2026-03-04"},
                             {"Amount", 0},
                             {"Pr", 4},
                             {"N_po", 3}});
        insert("Dept.List", {{"List", 1},
                             {"UNN", "999000001"},
                             {"Date", "2026-03-01"},
                             {"Amount", 5.67},
                             {"Pr", 2},
                             {"N_po", 1}});
        insert("Dept.Spo", withFields(domesticItem(1), {{"Comments", "not archived"}}));
        insert("Dept.Spo",
               {{"List", 1}, {"Nom", 2}, {"F_to", "ООО «Ромашка»"}, {"Mas", 1500}, {"Summa", 1.92}});
        insert("Dept.Spo", {{"List", 9}, {"Nom", 1}, {"F_to", "Сирота"}});
        insert("Dept.Spo", {{"Nom", 2}, {"F_to", "Безсписка"}});
    }
};

TEST_F(ArchiveTest, WritesListsAndTheirItemsThenDeletesWhatItWrote) {
    addWork();
    EXPECT_EQ(archive::archiveAndClear(storage, data.dataPath(), kDay), archiveFile());
    const QByteArray written = readFile(archiveFile());
    EXPECT_TRUE(matchesGolden(written, "archive_two_lists.csv"));
    // Items of no list are not written, so they are not deleted either.
    EXPECT_FALSE(codec::fromWin1251(written).contains("Сирота"));
    EXPECT_FALSE(codec::fromWin1251(written).contains("Безсписка"));
    EXPECT_EQ(rows("List"), 0);
    EXPECT_EQ(storage.scalar("SELECT group_concat(F_to) FROM (SELECT F_to FROM Dept.Spo ORDER BY I_nom)")
                  .toString(),
              "Сирота,Безсписка");
    // The file holds personal data: not readable by others.
    EXPECT_FALSE(QFile::permissions(archiveFile()) & QFileDevice::ReadOther);
}

// The user stops a long archiving while it is composed: no file is written and every list and item stays.
TEST_F(ArchiveTest, AStoppedArchivingWritesNothingAndDeletesNothing) {
    addWork();
    Storage::Transaction transaction(storage);
    for (int nom = 3; nom <= 2500; ++nom)
        storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to) VALUES (1, ?, 'Иванов')", {nom});
    transaction.commit();
    const int items = rows("Spo");
    qint64 told = 0, total = 0;
    EXPECT_TRUE(archive::archiveAndClear(storage, data.dataPath(), kDay, [&](qint64 done, qint64 all) {
                    told = done;
                    total = all;
                    return done < 2000;
                }).isEmpty());
    EXPECT_EQ(told, 2000);
    EXPECT_EQ(total, 2500); // the items of the two lists
    EXPECT_FALSE(QFileInfo::exists(archiveFile()));
    EXPECT_TRUE(
        QDir(archive::archiveFolder(data.dataPath())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(rows("List"), 2);
    EXPECT_EQ(rows("Spo"), items);
}

// An index that lost rows makes the items it lost invisible to the archiving: they
// stay in the table instead of being deleted unwritten.
TEST_F(ArchiveTest, OnlyTheRowsWrittenAreDeleted) {
    addWork();
    // The index is built without the items numbered 2 but recorded as a full one.
    storage.exec("DROP INDEX Dept.Spo_List");
    storage.exec("CREATE INDEX Dept.Spo_List ON Spo (List) WHERE Nom <> 2");
    storage.exec("PRAGMA writable_schema = ON");
    storage.exec("UPDATE Dept.sqlite_master SET sql = 'CREATE INDEX \"Spo_List\" ON \"Spo\" (\"List\")' "
                 "WHERE name = 'Spo_List'");
    storage.exec("PRAGMA writable_schema = OFF");
    storage.DataBasaOpen(schema::Alias::Dept, QDir(data.dataPath()).filePath("work"));
    archive::archiveAndClear(storage, data.dataPath(), kDay);
    EXPECT_FALSE(codec::fromWin1251(readFile(archiveFile())).contains("Ромашка"));
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo WHERE F_to = 'ООО «Ромашка»'").toInt(), 1);
}

TEST_F(ArchiveTest, ADamagedStoreOrALinkedFileIsRefusedAndNothingChanges) {
    addWork();
    ASSERT_TRUE(QDir().mkpath(archive::archiveFolder(data.dataPath())));
    const QString outside = QDir(data.root()).filePath("elsewhere.csv");
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("foreign\r\n");
    target.close();
    ASSERT_TRUE(QFile::link(outside, archiveFile()));
    try {
        archive::archiveAndClear(storage, data.dataPath(), kDay);
        ADD_FAILURE() << "archived through a link";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("символическая ссылка")) << e.message().toStdString();
    }
    EXPECT_EQ(readFile(outside), "foreign\r\n");
    EXPECT_EQ(rows("List"), 2);
    EXPECT_EQ(rows("Spo"), 4);
}

TEST_F(ArchiveTest, ASecondArchivingOnTheSameDayKeepsTheFirst) {
    addWork();
    archive::archiveAndClear(storage, data.dataPath(), kDay);
    const QByteArray first = readFile(archiveFile());
    insert("Dept.List", {{"List", 1}, {"Date", "2026-03-05"}, {"Amount", 1.5}, {"Pr", 1}, {"N_po", 1}});
    insert("Dept.Spo", {{"List", 1}, {"Nom", 1}, {"F_to", "Петров"}, {"Summa", 1.5}});
    const QByteArray second = archive::composeArchive(storage);

    archive::archiveAndClear(storage, data.dataPath(), kDay);
    EXPECT_EQ(readFile(archiveFile()), first + second);
    EXPECT_EQ(codec::fromWin1251(second),
              "1;05.03.2026;1,5;1;1;1\r\n1;Петров" + QString(22, u';') + "1,5\r\n");
    EXPECT_EQ(rows("Spo"), 2); // the two items of no list
}

TEST_F(ArchiveTest, AMissingArchiveFolderIsCreated) {
    addWork();
    ASSERT_TRUE(QDir(archive::archiveFolder(data.dataPath())).removeRecursively());
    archive::archiveAndClear(storage, data.dataPath(), kDay);
    EXPECT_TRUE(matchesGolden(readFile(archiveFile()), "archive_two_lists.csv"));
}

// Nothing is deleted unless the archive stands complete on the disk.
TEST_F(ArchiveTest, AnArchiveThatCannotBeWrittenLeavesBothTablesFull) {
    addWork();
    const QString folder = archive::archiveFolder(data.dataPath());
    // The day's file name is taken by a folder: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(archiveFile()));
    EXPECT_THROW(archive::archiveAndClear(storage, data.dataPath(), kDay), UserError);
    EXPECT_EQ(rows("List"), 2);
    EXPECT_EQ(rows("Spo"), 4);

    // The archive folder's place is taken by a file: the folder cannot be made.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(archive::archiveAndClear(storage, data.dataPath(), kDay), UserError);
    EXPECT_EQ(rows("List"), 2);
    EXPECT_EQ(rows("Spo"), 4);
}

TEST_F(ArchiveTest, TheRowsAreDeletedTogetherOrNotAtAll) {
    addWork();
    // The items may not be deleted, so the lists, deleted first, must come back.
    storage.setAccessRule([](const QString& base, const QString& table, bool write) {
        return !(write && base == "Dept" && table == "Spo");
    });
    EXPECT_THROW(archive::archiveAndClear(storage, data.dataPath(), kDay), UserError);
    storage.setAccessRule({});
    EXPECT_EQ(rows("List"), 2);
    EXPECT_EQ(rows("Spo"), 4);
}

} // namespace
