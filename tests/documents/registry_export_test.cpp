/*
 * Exports one list's registry as Reestr.csv into the export folder, derived from the data path,
 * then packs that folder into a ZIP archive at the given target. The fixture adds lists to
 * Dept.List and items to Dept.Spo, zipEntries reads the archive back, and matchesGolden compares
 * the registry with stored expected files. The other tests check that a refused, stopped or
 * failing export leaves any earlier registry and archive as they were, and that a link, device or
 * store in the way is refused.
 */
#include "core/codec.h"
#include "core/errors.h"
#include "document_fixture.h"
#include "documents/registry_export.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The entries of a ZIP archive by name.
QMap<QString, QByteArray> zipEntries(const QString& path) {
    // When the archive cannot be opened, the map stays empty, so a comparison of its keys fails
    // instead of the test crashing.
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t k = 0; k < zip_get_num_entries(archive, 0); ++k) {
        zip_stat_t stat;
        zip_stat_index(archive, k, 0, &stat);
        // Each entry is read whole into a buffer sized by its uncompressed size and filed under
        // its name; QMap then keeps the names in sorted order.
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, k, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(archive);
    return entries;
}

struct RegistryExportTest : DocumentTest {
    // The export folder is computed from the data path; the registry file inside it is always
    // named Reestr.csv.
    QString outFolder() const { return registry::exportFolder(data.dataPath()); }
    QString registryPath() const { return QDir(outFolder()).filePath("Reestr.csv"); }
    // The archive lies in the test root, beside the data folder and outside it.
    QString archivePath(const QString& name = "Reestr.zip") const { return QDir(data.root()).filePath(name); }

    // A list of registered letters (kind 2, codes 2 and 22) with the amount and direction given.
    qint64 addList(int list, double amount, int direction) {
        // Returns the new row's id, which exportRegistry and composeRegistry take to pick the
        // list; items are matched to a list by its List number.
        return insert("Dept.List", {{"List", list},
                                    {"UNN", "999000001"},
                                    {"Date", "2026-03-05"},
                                    {"Amount", amount},
                                    {"Pr", 2},
                                    {"N_po", direction},
                                    {"Dog", 1},
                                    {"TEL_OTPR", "375170000001"}});
    }

    // One item with every exported field, one with only a few.
    void addItems(int list) {
        // Jarlik is filled in with text that the registry must leave out, so a golden file that
        // contained it would show that it leaked into the export.
        insert("Dept.Spo", withFields(domesticItem(list), {{"Strana", 1},
                                                           {"Np", 50.5},
                                                           {"Pravit", 1},
                                                           {"Sjarlik", "RR123456789BY"},
                                                           {"Comments", "Срочно, лично"},
                                                           {"TEL_POL", "375291112233"},
                                                           {"Jarlik", "not exported"}}));
        // The second item sets only the list, number, name, weight and amount.
        insert("Dept.Spo",
               {{"List", list}, {"Nom", 2}, {"F_to", "ООО «Ромашка»"}, {"Mas", 20}, {"Summa", 1.92}});
    }
};

TEST_F(RegistryExportTest, WritesTheRegistryAndPacksTheFolderIntoTheArchive) {
    const qint64 list = addList(5, 12.5, 1);
    addItems(5);
    // Items of list 6 share the table with list 5's items but must not appear in list 5's
    // registry.
    addItems(6); // another list's items stay out
    // A file left earlier in the export folder is packed into the archive together with the new
    // registry.
    QFile other(QDir(outFolder()).filePath("earlier.csv"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("1;2\r\n");
    other.close();

    registry::exportRegistry(storage, list, data.dataPath(), archivePath());

    const QByteArray written = readFile(registryPath());
    EXPECT_TRUE(matchesGolden(written, "registry_list.csv"));
    // The registry is written in Windows-1251 with CRLF line ends; splitting after the last line
    // end leaves an empty fourth element.
    const QStringList lines = codec::fromWin1251(written).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // header, two items, and nothing after the last line end
    EXPECT_EQ(lines[0].split(';').size(), 10);
    EXPECT_EQ(lines[0].split(';')[2], "12.5"); // the amount with a point
    EXPECT_EQ(lines[0].split(';')[4], "2");    // the kind's code within the country
    EXPECT_EQ(lines[1].split(';').size(), 34);
    EXPECT_EQ(lines[1].split(';')[21], "20,5");   // the weight as stored
    EXPECT_EQ(lines[1].split(';')[22], "100.25"); // amounts with a point

    const QMap<QString, QByteArray> entries = zipEntries(archivePath());
    EXPECT_EQ(entries.keys(), QStringList({"Reestr.csv", "earlier.csv"}));
    // The archived registry is byte for byte the file written to the export folder.
    EXPECT_EQ(entries.value("Reestr.csv"), written);
    EXPECT_EQ(entries.value("earlier.csv"), QByteArray("1;2\r\n"));
}

TEST_F(RegistryExportTest, AListWithoutItemsGivesTheHeaderAlone) {
    // An amount of 0 and direction 3; only list 6 gets items, so list 5's registry is the header
    // alone.
    const qint64 list = addList(5, 0, 3);
    addItems(6);
    registry::exportRegistry(storage, list, data.dataPath(), archivePath());
    EXPECT_TRUE(matchesGolden(readFile(registryPath()), "registry_empty_list.csv"));
}

TEST_F(RegistryExportTest, WithoutAnOrganisationOnlyItemLinesAreWritten) {
    // Without an organisation row, the header line is dropped and only the item lines are written.
    storage.exec("DELETE FROM Spo.FIRM_N");
    const qint64 list = addList(5, 12.5, 1);
    addItems(5);
    registry::exportRegistry(storage, list, data.dataPath(), archivePath());
    EXPECT_TRUE(matchesGolden(readFile(registryPath()), "registry_no_organisation.csv"));
}

// The tracking system splits lines at ";" and line breaks and takes no quoting:
// such a text would shift the fields, so the list is refused and nothing written.
TEST_F(RegistryExportTest, ATextThatWouldSplitItsFieldIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* statement;
        const char* expected; // part of the message naming the record and the field
    };
    // The three cases cover a ';' in an item's comment, a CR LF pair in an item's name, and a ';'
    // in the organisation's e-mail; each message names the record and the field.
    const Case cases[] = {
        {"UPDATE Dept.Spo SET Comments = 'до 10:00; звонить' WHERE Nom = 1",
         "поле «Comments» отправления № 1 содержит знак «;»"},
        {"UPDATE Dept.Spo SET F_to = 'ООО' || char(13) || char(10) || 'Ромашка' WHERE Nom = 2",
         "поле «Фамилия» (F_to) отправления № 2 содержит перевод строки"},
        {"UPDATE Spo.FIRM_N SET EL_ADR = 'a@b.by;c@d.by'", "поле «EL_ADR» организации содержит знак «;»"},
    };
    const QByteArray earlierRegistry = "earlier registry\r\n";
    const QByteArray earlierArchive = "earlier archive";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Each case gets its own fresh data folder, so the refusal of one case cannot leave traces
        // that the next one sees.
        TestData fresh;
        Storage store;
        store.openAll(fresh.dataPath());
        const qint64 list =
            store.exec("INSERT INTO Dept.List (List, Pr, N_po) VALUES (5, 2, 1)").lastInsertId().toLongLong();
        store.exec("INSERT INTO Dept.Spo (List, Nom, F_to) VALUES (5, 1, 'Иванов'), (5, 2, 'Петров')");
        store.exec(c.statement);
        const QString registryFile = QDir(registry::exportFolder(fresh.dataPath())).filePath("Reestr.csv");
        const QString archiveFile = QDir(fresh.root()).filePath("Reestr.zip");
        // An earlier registry and archive are put in place first, so the test can show that the
        // refusal leaves both untouched.
        for (auto [path, bytes] : {std::pair{registryFile, earlierRegistry}, {archiveFile, earlierArchive}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        try {
            registry::exportRegistry(store, list, fresh.dataPath(), archiveFile);
            ADD_FAILURE() << "the list was exported";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().contains(QString(c.expected))) << e.message().toStdString();
        }
        EXPECT_EQ(readFile(registryFile), earlierRegistry);
        EXPECT_EQ(readFile(archiveFile), earlierArchive);
        // The file lists show that no temporary Reestr* file is left beside the registry or the
        // archive.
        EXPECT_EQ(QDir(registry::exportFolder(fresh.dataPath())).entryList({"Reestr*"}, QDir::Files),
                  QStringList({"Reestr.csv"}));
        EXPECT_EQ(QDir(fresh.root()).entryList({"Reestr*"}, QDir::Files), QStringList({"Reestr.zip"}));
    }
}

// Long lists are written a batch of rows at a time: a text far down the list is
// refused all the same.
TEST_F(RegistryExportTest, ATextFarDownALongListIsRefused) {
    const qint64 list = addList(5, 0, 1);
    Storage::Transaction transaction(storage);
    // With 3000 items and the bad text at item 2500, the text lies beyond the first batch of rows
    // written.
    for (int nom = 1; nom <= 3000; ++nom)
        storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to, Comments) VALUES (5, ?, 'Иванов', ?)",
                     {nom, nom == 2500 ? "до 10:00; звонить" : ""});
    transaction.commit();
    try {
        registry::exportRegistry(storage, list, data.dataPath(), archivePath());
        ADD_FAILURE() << "the list was exported";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("отправления № 2500")) << e.message().toStdString();
    }
    // No registry or archive existed before, and the refusal creates neither.
    EXPECT_FALSE(QFileInfo::exists(registryPath()));
    EXPECT_FALSE(QFileInfo::exists(archivePath()));
}

// The user stops a long export: the earlier registry and archive stay as they were. Without a stop the
// progress is told how far it is, up to every item.
TEST_F(RegistryExportTest, AStoppedExportLeavesTheEarlierFiles) {
    const qint64 list = addList(5, 0, 1);
    Storage::Transaction transaction(storage);
    for (int nom = 1; nom <= 3000; ++nom)
        storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to) VALUES (5, ?, 'Иванов')", {nom});
    transaction.commit();
    qint64 lastDone = 0, lastTotal = 0;
    // The callback gets the number of items done and the total, and returning true lets the export
    // go on; exportRegistry then returns true.
    EXPECT_TRUE(registry::exportRegistry(storage, list, data.dataPath(), archivePath(),
                                         [&](qint64 done, qint64 total) {
                                             lastDone = done;
                                             lastTotal = total;
                                             return true;
                                         }));
    EXPECT_EQ(lastTotal, 3000);
    EXPECT_GT(lastDone, 0);
    const QByteArray earlier = readFile(registryPath()), earlierArchive = readFile(archivePath());

    // After the change, a finished export would write different bytes, so unchanged files show
    // that the stopped export wrote nothing.
    storage.exec("UPDATE Dept.Spo SET Summa = 99");
    // A callback that returns false stops the export, which then returns false.
    EXPECT_FALSE(registry::exportRegistry(storage, list, data.dataPath(), archivePath(),
                                          [](qint64, qint64) { return false; }));
    EXPECT_EQ(readFile(registryPath()), earlier);
    EXPECT_EQ(readFile(archivePath()), earlierArchive);
}

TEST_F(RegistryExportTest, AFolderThatCannotBeWrittenLeavesTheEarlierFiles) {
    const qint64 list = addList(5, 12.5, 1);
    addItems(5);
    registry::exportRegistry(storage, list, data.dataPath(), archivePath());
    const QByteArray earlier = readFile(registryPath());
    storage.exec("UPDATE Dept.Spo SET Summa = 99 WHERE Nom = 1");

    // A folder that does not exist, and one whose place is taken by a file.
    for (const QString& target : {archivePath("missing/Reestr.zip"), archivePath("Reestr.zip/inside.zip")}) {
        EXPECT_THROW(registry::exportRegistry(storage, list, data.dataPath(), target), UserError);
        // The registry keeps its earlier bytes, so a failure at the archive does not leave a newly
        // written registry behind.
        EXPECT_EQ(readFile(registryPath()), earlier);
    }
    // The export does not create a missing folder for the archive.
    EXPECT_FALSE(QFileInfo::exists(archivePath("missing")));
    const QByteArray earlierArchive = readFile(archivePath());

    // The export folder's place taken by a file: neither the registry nor the archive changes.
    ASSERT_TRUE(QDir().rename(outFolder(), outFolder() + ".moved"));
    QFile blocker(outFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(registry::exportRegistry(storage, list, data.dataPath(), archivePath()), UserError);
    EXPECT_EQ(readFile(archivePath()), earlierArchive);
    // The moved registry still holds the earlier export's bytes.
    EXPECT_EQ(readFile(outFolder() + ".moved/Reestr.csv"), earlier);
}

// Links in the export folder are never followed: neither the registry's place nor
// another file packed for the post may lead out of the folder.
TEST_F(RegistryExportTest, LinksAndTargetsInsideTheDataFolderAreRefused) {
    const qint64 list = addList(5, 12.5, 1);
    addItems(2);
    // A file outside the data folder with known contents; no case may change or pack it.
    const QString foreign = QDir(data.root()).filePath("foreign.csv");
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    const QString store = data.dataPath() + "/work/Dept.sqlite";
    const QByteArray storeBytes = readFile(store);
    struct Case {
        const char* what;
        QString link; // a link to the foreign file placed here, if any
        QString target;
    };
    // Three cases place a link to that file where the export would write or pack; the other two
    // aim the archive at one of the stores and at a device.
    const Case cases[] = {
        {"the registry's place is a link", registryPath(), archivePath()},
        {"another registry file is a link", outFolder() + "/other.csv", archivePath()},
        {"the archive's place is a link", archivePath("linked.zip"), archivePath("linked.zip")},
        {"the archive would replace a store", {}, store},
        {"the archive's place is a device", {}, "/dev/null"},
    };
    for (const Case& c : cases) {
        if (!c.link.isEmpty()) {
            ASSERT_TRUE(QFile::link(foreign, c.link));
        }
        // Each case must throw UserError and leave the linked file as it was; the link is then
        // removed, so the next case starts clean.
        EXPECT_THROW(registry::exportRegistry(storage, list, data.dataPath(), c.target), UserError) << c.what;
        EXPECT_EQ(readFile(foreign), "secret") << c.what;
        if (!c.link.isEmpty())
            QFile::remove(c.link);
    }
    // The store named as a target keeps its bytes, and the refused cases never created the
    // archive.
    EXPECT_EQ(readFile(store), storeBytes);
    EXPECT_FALSE(QFileInfo::exists(archivePath()));

    // A normal export then succeeds, and neither the registry nor the archive is readable by other
    // users.
    registry::exportRegistry(storage, list, data.dataPath(), archivePath());
    for (const QString& written : {registryPath(), archivePath()})
        EXPECT_FALSE(QFile::permissions(written) & QFileDevice::ReadOther) << written.toStdString();
}

TEST_F(RegistryExportTest, AnExistingArchiveIsReplaced) {
    const qint64 list = addList(5, 12.5, 1);
    addItems(5);
    // A file that is not a ZIP archive stands in the archive's place; the export replaces it
    // instead of trying to add to it.
    QFile old(archivePath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a zip");
    old.close();
    registry::exportRegistry(storage, list, data.dataPath(), archivePath());
    EXPECT_EQ(zipEntries(archivePath()).keys(), QStringList({"Reestr.csv"}));
}

// Sending another kind's code would misfile the whole list at the post.
TEST_F(RegistryExportTest, AKindMissingFromTheTableOfKindsIsRefused) {
    // The list's kind 77 is not in the table of kinds; composeRegistry alone is enough to see the
    // refusal, which names that code.
    const qint64 list = insert("Dept.List", {{"List", 5}, {"Pr", 77}, {"N_po", 1}});
    try {
        registry::composeRegistry(storage, list);
        ADD_FAILURE() << "the list was exported";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("кодом 77")) << e.message().toStdString();
    }
}

} // namespace
