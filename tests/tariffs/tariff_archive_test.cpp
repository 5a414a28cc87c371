/*
 * Tests the Paradox table reader and writer, and the loading of tariff archives into the store.
 * The ParadoxTable tests send rows through writeTable and readTable and check field kinds, code
 * pages, dates and tables that span many blocks. The fixture opens a store with the shipped
 * tariffs in SetUp and keeps their exported archive both as bytes and as entries. Its load writes
 * an archive to a file and passes it to loadTariffArchive. priceLetter prices one item through
 * recalculateList, so a changed tariff shows up as a changed price. Every refused archive must
 * leave tariffDump unchanged and leave no previous set behind.
 */
#include "core/core_messages.h"
#include "core/errors.h"
#include "core/paradox_table.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "tariffs/archive_helpers.h"
#include "tariffs/list_recalculation.h"
#include "tariffs/tariff_archive.h"

#include <QDate>
#include <QTime>
#include <functional>
#include <gtest/gtest.h>

namespace {

using tariff_archive::Limits;

// Gives the schema field layout of a Tarify table, so that a rebuilt table has the fields the
// loader checks against.
const schema::Table& layout(const char* name) {
    return schema::table(schema::Alias::Tarify, QString::fromLatin1(name));
}

// The rows of a table file, for comparing field by field.
QList<QVariantList> rowsOf(const QByteArray& table) {
    return paradox::readTable(table).rows;
}

// Returns the bytes of the first entry whose name matches exactly, case included. An absent name
// gives an empty array rather than an error.
QByteArray entryNamed(const QList<ArchiveEntry>& entries, const QString& name) {
    for (const ArchiveEntry& e : entries)
        if (e.name == name)
            return e.bytes;
    return {};
}

// Replaces the bytes of every entry with exactly this name. With no match the list is left as it
// was, so a misspelt name quietly keeps the original table.
void replaceEntry(QList<ArchiveEntry>& entries, const QString& name, const QByteArray& bytes) {
    for (ArchiveEntry& e : entries)
        if (e.name == name)
            e.bytes = bytes;
}

// A fresh store with the shipped tariffs, and their archive as export-tariffs writes it.
struct TariffArchiveTest : ::testing::Test {
    TestData data;
    Storage storage;
    QByteArray shipped;
    QList<ArchiveEntry> entries;

    // The export is taken once per test from the freshly opened store, so each case starts from
    // the same shipped set.
    void SetUp() override {
        storage.openAll(data.dataPath());
        shipped = tariff_archive::tariffArchiveBytes(storage);
        entries = unzipEntries(shipped);
    }

    // Every load reuses one file under the test root and overwrites it each time. Default limits
    // apply unless a case passes its own.
    tariff_archive::LoadResult load(const QByteArray& archive, const Limits& limits = {}) {
        const QString path = data.root() + "/Tarify.zip";
        writeBytes(path, archive);
        return tariff_archive::loadTariffArchive(storage, data.dataPath(), path, limits);
    }

    // One organisation letter of 45 g in list 7, priced by the tariffs in force.
    double priceLetter() {
        // List 7 and its item are inserted only on the first call. Later calls reprice the same
        // item under whatever tariffs are then in the store.
        if (storage.scalar("SELECT count(*) FROM Dept.List WHERE List = 7").toInt() == 0) {
            storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog) "
                         "SELECT 7, UNN, '2026-12-01', 0, 2, 1, 0, 0 FROM Spo.FIRM_N LIMIT 1");
            storage.exec(
                "INSERT INTO Dept.Spo (Nom, F_to, List, N_po, Pr, Mkat, Otpr, Strana, Uved, Mas, Cena, "
                "Np, Summa, Vruch, N_tpo) VALUES (1, 'ИВАНОВ', 7, 1, 2, 2, 1, 0, 0, 45, 0, 0, 0, 0, 0)");
        }
        // A fresh session reloads the organisation settings on each call, so the result depends
        // only on the tariffs now stored.
        Session session;
        loadOrganisationSettings(storage, session);
        recalculateList(storage, session,
                        storage.scalar("SELECT rowid FROM Dept.List WHERE List = 7").toLongLong());
        // The price is the Summa that recalculateList wrote for the item.
        return storage.scalar("SELECT Summa FROM Dept.Spo WHERE List = 7").toDouble();
    }
};

// Row two is null in every field except the logical one. Row three holds extremes: the largest
// short, a long one above its minimum, 1e15, and a date in year 1. Each value must come back
// equal.
TEST(ParadoxTable, WritesAndReadsEveryKindOfFieldInCodePage1251) {
    using schema::FieldType;
    const std::vector<schema::Field> fields{{"Name", FieldType::Alpha, 12}, {"Small", FieldType::Short},
                                            {"Big", FieldType::Long},       {"Price", FieldType::Number},
                                            {"Flag", FieldType::Logical},   {"Day", FieldType::Date},
                                            {"At", FieldType::Time}};
    const QList<QVariantList> rows{
        {"Ёлка №5 «ъ»", -12, 2000000000, -0.015, true, QDate(2026, 12, 31), QTime(23, 59, 58)},
        {QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()},
        {"Z", 32767, -2147483647, 1e15, QVariant(), QDate(1, 1, 1), QTime(0, 0, 1)}};

    const paradox::Table table = paradox::readTable(paradox::writeTable(fields, rows));

    // Tables written here are expected to state code page 1251 in their header.
    EXPECT_EQ(table.codePage, 1251);
    ASSERT_EQ(table.fields.size(), fields.size());
    EXPECT_EQ(table.fields[0].name, "Name");
    EXPECT_EQ(table.fields[0].length, 12);
    // Field lookup ignores case: "PRICE" finds the field written as "Price".
    EXPECT_EQ(table.fieldIndex(u"PRICE"), 3);
    ASSERT_EQ(table.rows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(table.rows[r][c], rows[r][c]) << "row " << r << " field " << c;
}

TEST(ParadoxTable, ReadsTextsInTheCodePageItsHeaderStates) {
    const std::vector<schema::Field> fields{{"Name", schema::FieldType::Alpha, 8}};
    QByteArray bytes = paradox::writeTable(fields, {{"ЪЖ"}}); // 0xDA 0xC6 in Windows-1251
    bytes.replace(0x6A, 2, QByteArray::fromHex("6203"));      // code page 866
    // Only the header's code page changed, yet the same two bytes now read as other characters.
    // This shows that the reader decodes by the header and does not assume 1251.
    const paradox::Table table = paradox::readTable(bytes);
    EXPECT_EQ(table.codePage, 866);
    EXPECT_EQ(table.rows, (QList<QVariantList>{{QString("┌╞")}}));
}

TEST(ParadoxTable, ADateWithAFiveDigitYearIsRefusedAsDamage) {
    const std::vector<schema::Field> fields{{"Day", schema::FieldType::Date}};
    // Year 9999 is the last year that must read back. Year 10000 is written anyway, and reading it
    // must fail with the message that names the field.
    for (const QDate& day : {QDate(9999, 12, 31), QDate(10000, 1, 1)}) {
        const QByteArray bytes = paradox::writeTable(fields, {{day}});
        if (day.year() <= 9999) {
            EXPECT_EQ(paradox::readTable(bytes).rows, (QList<QVariantList>{{day}}));
            continue;
        }
        try {
            paradox::readTable(bytes);
            ADD_FAILURE() << "a date of the year 10000 was read";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), core_messages::paradoxBadDate("Day"));
        }
    }
}

// Five thousand rows fill many data blocks, so the reader must follow every block and keep each
// row in order.
TEST(ParadoxTable, ReadsTablesOfManyBlocks) {
    const std::vector<schema::Field> fields{{"N", schema::FieldType::Long}};
    QList<QVariantList> rows;
    for (int k = 1; k <= 5000; ++k)
        rows << QVariantList{k};
    EXPECT_EQ(rowsOf(paradox::writeTable(fields, rows)), rows);
}

// Export, change one price, load: the store holds exactly the changed tables, an
// item priced after the load costs more, and the previous set puts everything back.
TEST_F(TariffArchiveTest, LoadsAChangedExportFieldByFieldAndRestoresThePreviousSet) {
    const QString before = tariffDump(storage);
    const double oldPrice = priceLetter();

    // Only the P_vponf prices of kind 2 rows rise by 1.00. priceLetter's list has Pr 2, so its
    // item takes one of those prices.
    paradox::Table vpo = paradox::readTable(entryNamed(entries, "Vpo.DB"));
    const int kind = vpo.fieldIndex(u"Npp_vpo"), price = vpo.fieldIndex(u"P_vponf");
    for (QVariantList& row : vpo.rows)
        if (row[kind].toInt() == 2)
            row[price] = row[price].toDouble() + 1.00;
    QList<ArchiveEntry> changed = entries;
    // The changed rows are written with the schema layout of Vpo, so only the price differs from
    // the export.
    replaceEntry(changed, "Vpo.DB", paradox::writeTable(layout("Vpo").fields, vpo.rows));

    const tariff_archive::LoadResult result = load(zipEntries(changed));

    // Twelve tables are reported as loaded and none as passed over.
    EXPECT_EQ(result.tables.size(), 12);
    EXPECT_TRUE(result.ignored.isEmpty());
    const QList<ArchiveEntry> stored = unzipEntries(tariff_archive::tariffArchiveBytes(storage));
    // Every entry, changed or not, must read back row for row from a new export of the store.
    for (const ArchiveEntry& e : changed)
        EXPECT_EQ(rowsOf(entryNamed(stored, e.name)), rowsOf(e.bytes)) << e.name.toStdString();
    const double newPrice = priceLetter();
    // The item must cost more than 0.99 above its old price, which shows the 1.00 rise reached the
    // pricing.
    EXPECT_GT(newPrice, oldPrice + 0.99);

    // A successful load keeps the replaced tariffs as the previous set. Restoring that set must
    // bring back both the dump and the price exactly.
    ASSERT_TRUE(tariff_archive::hasPreviousTariffs(data.dataPath()));
    tariff_archive::restorePreviousTariffs(storage, data.dataPath());
    EXPECT_EQ(tariffDump(storage), before);
    EXPECT_DOUBLE_EQ(priceLetter(), oldPrice);
    // The set the restore replaced is now the previous one.
    tariff_archive::restorePreviousTariffs(storage, data.dataPath());
    EXPECT_DOUBLE_EQ(priceLetter(), newPrice);
}

TEST_F(TariffArchiveTest, TakesEntriesFlatAndListsTheFilesItPassesOver) {
    // Entries are taken by file name alone, so the folder of "2026/Sng.db" is dropped and only Sng
    // loads. VPO.PX is neither loaded nor listed, while run.exe and the text file are reported as
    // ignored.
    QList<ArchiveEntry> some{{"2026/Sng.db", entryNamed(entries, "Sng.db")},
                             {"VPO.PX", "index"},
                             {"run.exe", "MZ"},
                             {"x", "cp866"}};
    const tariff_archive::LoadResult result =
        load(zipEntries(some, {"2026/Sng.db", "VPO.PX", "run.exe", "\x92\xa0\xe0\xa8\xe4\xeb.txt"}));
    EXPECT_EQ(result.tables, QStringList{"Sng"});
    EXPECT_EQ(result.ignored, (QStringList{"run.exe", "Тарифы.txt"}));
    EXPECT_TRUE(result.message().contains("run.exe"));
}

// Bytes of a table with one byte of its header changed.
QByteArray patched(QByteArray table, int offset, QByteArray bytes) {
    // Overwrites as many bytes as are given, at offset, in a copy. The cases use it to make one
    // header field state something false.
    table.replace(offset, bytes.size(), bytes);
    return table;
}

// Each case builds its archive only when run and loads it with its own limits. The load must be
// refused with a message that starts with the common prefix and contains the case's fragment.
TEST_F(TariffArchiveTest, RefusesDefectiveArchivesAndKeepsTheTariffs) {
    using schema::FieldType;
    const QByteArray vpo = entryNamed(entries, "Vpo.DB");
    auto withVpo = [&](const QByteArray& bytes) {
        QList<ArchiveEntry> e = entries;
        replaceEntry(e, "Vpo.DB", bytes);
        return zipEntries(e);
    };
    auto table = [](std::vector<schema::Field> fields, QList<QVariantList> rows) {
        return paradox::writeTable(fields, rows);
    };
    // Removing the third field drops P_vponf, and the refusal must name that field.
    std::vector<schema::Field> noPrice = layout("Vpo").fields;
    noPrice.erase(noPrice.begin() + 2);
    std::vector<schema::Field> textKey = layout("Vpo").fields;
    // The key Npp_vpo becomes a five-character text, so its type differs from the schema.
    textKey[0] = {"Npp_vpo", FieldType::Alpha, 5};
    // The text is written as 1251 but the header then claims another code page. The text that
    // reads back has no 1251 form, and the load must refuse it.
    const QByteArray lostText = patched(table(layout("T_po").fields, {{1, 1, 1, "Ъ", "a", "b"}}), 0x6A,
                                        QByteArray::fromHex("6203")); // code page 866
    // Twenty megabytes of zeros pack into a small entry but are expected to exceed the default
    // size allowed for one unpacked file.
    const QByteArray zeros(20 << 20, '\0');

    // archive is a function, so bytes are built per case and a failing builder affects only its
    // own case.
    struct Case {
        const char* what;
        std::function<QByteArray()> archive;
        Limits limits;
        QString expected;
    };
    const Case cases[] = {
        {"not a ZIP", [] { return QByteArray("not an archive"); }, {}, "не архив ZIP"},
        {"truncated ZIP", [&] { return shipped.left(shipped.size() / 2); }, {}, "не архив ZIP"},
        {"climbs out",
         [&] {
             return zipEntries({{"../Vpo.DB", vpo}});
         },
         {},
         "выводит из папки"},
        {"absolute",
         [&] {
             return zipEntries({{"/tmp/Vpo.DB", vpo}});
         },
         {},
         "полный путь"},
        {"drive",
         [&] {
             return zipEntries({{"C:\\Vpo.DB", vpo}});
         },
         {},
         "полный путь"},
        {"link",
         [&] {
             // The entry is flagged as a link, with a path as its content. Any link is refused,
             // whatever it points to.
             return zipEntries({{"Vpo.DB", "/etc/passwd", true}});
         },
         {},
         "ссылки"},
        {"twice",
         [&] {
             // The second entry differs only by folder and letter case. Names are taken flat and
             // without case, so it gives the same table twice.
             return zipEntries({{"Vpo.DB", vpo}, {"old/VPO.db", vpo}});
         },
         {},
         "дважды"},
        {"no tables",
         [] {
             return zipEntries({{"readme.txt", "hello"}});
         },
         {},
         "нет таблиц тарифов"},
        {"too many files", [&] { return shipped; }, {.entries = 3}, "больше 3 файлов"},
        {"missing field", [&] { return withVpo(table(noPrice, {})); }, {}, "нет поля P_vponf"},
        {"field of another type", [&] { return withVpo(table(textKey, {})); }, {}, "Npp_vpo другого типа"},
        {"duplicate key",
         [&] {
             // Two rows with key 4 and every other field empty. The refusal must quote the
             // repeated key.
             return withVpo(table(layout("Vpo").fields, {{4}, {4}}));
         },
         {},
         "повторяет ключ 4"},
        {"text not in 1251",
         [&] {
             QList<ArchiveEntry> e = entries;
             replaceEntry(e, "T_po.db", lostText);
             return zipEntries(e);
         },
         {},
         "Windows-1251"},
        {"text too long",
         [&] {
             return zipEntries(
                 {{"MARK.DB", table({{"N_mark", FieldType::Long}, {"Mark", FieldType::Alpha, 60}},
                                    {{1, QString(55, 'x')}})}});
         },
         {},
         "длиннее 50"},
        {"truncated table", [&] { return withVpo(vpo.left(vpo.size() - 100)); }, {}, "обрезана"},
        {"more records claimed",
         [&] { return withVpo(patched(vpo, 6, QByteArray::fromHex("e8030000"))); },
         {},
         "больше записей"},
        {"fewer records claimed",
         [&] { return withVpo(patched(vpo, 6, QByteArray::fromHex("01000000"))); },
         {},
         "записей больше"},
        {"field size lie", [&] { return withVpo(patched(vpo, 0x79, "\x09")); }, {}, "размер"},
        {"record size lie", [&] { return withVpo(patched(vpo, 0, "\x10")); }, {}, "размер записи"},
        {"not a table",
         [&] {
             // Plain text padded past the length of a header, so it is refused as not being a
             // Paradox table rather than as too short.
             return withVpo("plain text, not a table at all, but long enough to have a header " +
                            QByteArray(100, 'x'));
         },
         {},
         "не таблица Paradox"},
        {"decompression bomb",
         [&] {
             return zipEntries({{"Vpo.DB", zeros}});
         },
         {},
         "файл больше"},
        {"tables too large together", [&] { return shipped; }, {.totalBytes = 20000}, "вместе больше"},
    };
    // The dump is taken once before all cases. A partial load by any case would also break the
    // comparison for every later case.
    const QString before = tariffDump(storage);
    for (const Case& c : cases) {
        try {
            load(c.archive(), c.limits);
            // Reaching this line means a defective archive was accepted.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().startsWith("Тарифы не загружены") && e.message().contains(c.expected))
                << c.what << ": " << e.message().toStdString();
        }
        // The comparison runs after each case, whether it was refused or loaded.
        EXPECT_EQ(tariffDump(storage), before) << c.what;
        // A refused load must not create a previous set that a restore could bring in.
        EXPECT_FALSE(tariff_archive::hasPreviousTariffs(data.dataPath())) << c.what;
    }
}

} // namespace
