/*
 * Checks Storage against installation data that TestData copies. It covers table layouts against
 * the schema, the Russian UserError messages for duplicate keys and bad text, transactions, and
 * opening, attaching and closing databases by alias. StorageTest opens every database with openAll
 * before each test. StorageOpen builds its own data and Storage so it can first remove the work
 * folder and a database file. errorOf turns a thrown UserError into its message and returns an
 * empty string when nothing is thrown.
 */
#include "core/errors.h"
#include "core/schema.h"
#include "core/storage.h"
#include "support/test_data.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using schema::Alias;

namespace {

struct StorageTest : ::testing::Test {
    TestData data;
    Storage storage;
    void SetUp() override { storage.openAll(data.dataPath()); }

    // Exceptions other than UserError are not caught here, so gtest reports them as failures.
    QString errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const UserError& e) {
            return e.message();
        }
        return {};
    }
};

// The layouts every table must have, written out as the field list "name type"
// so that a change to a layout shows up here as well as in the schema.
TEST_F(StorageTest, EveryTableMatchesItsLayout) {
    // checkLayout returns the differences it finds, so an empty list means the table has exactly
    // its schema layout. The second argument true asks for the strict comparison.
    for (const schema::Table& table : schema::allTables())
        EXPECT_EQ(storage.checkLayout(table, true), QStringList()) << table.name.toStdString();
}

TEST_F(StorageTest, RebuiltTablesHaveTheDocumentedFieldsInOrder) {
    // Builds the list of field names and types from the schema, so these strings pin both the
    // field order and each type.
    auto describe = [](Alias alias, const char* name) {
        QStringList out;
        for (const schema::Field& f : schema::table(alias, QString(name)).fields)
            out << f.name + ' ' + schema::sqlType(f);
        return out.join(", ");
    };
    EXPECT_EQ(
        describe(Alias::Dept, "List"),
        "List INTEGER, UNN VARCHAR(9), Date DATE_TEXT, Amount REAL, Pr INTEGER, N_po INTEGER, N_tpo INTEGER, "
        "Oplata INTEGER, S_op SMALLINT, Dog SMALLINT, Npnoc SMALLINT, TEL_OTPR VARCHAR(12)");
    EXPECT_EQ(
        describe(Alias::Dept, "Spo"),
        "I_nom INTEGER, Nom INTEGER, F_to VARCHAR(25), I_to VARCHAR(20), O_to VARCHAR(20), List INTEGER, "
        "Unn VARCHAR(9), N_po INTEGER, Pr INTEGER, Tip INTEGER, Data DATE_TEXT, Mkat INTEGER, Otpr INTEGER, "
        "Strana INTEGER, Time TIME_TEXT, Uved INTEGER, Iso VARCHAR(2), Ind VARCHAR(9), Ind_name VARCHAR(25), "
        "Gor_to VARCHAR(25), Obl_to VARCHAR(22), Raion_to VARCHAR(18), Ul_to VARCHAR(50), Dom_to VARCHAR(8), "
        "K_to VARCHAR(2), Kv_to VARCHAR(5), Mas REAL, Cena REAL, Np REAL, Pravit INTEGER, Summa REAL, "
        "To_str VARCHAR(30), Soato VARCHAR(10), K_sum REAL, Vruch SMALLINT, N_tpo INTEGER, Sluj INTEGER, "
        "Sjarlik VARCHAR(15), Tip_N VARCHAR(5), Jarlik VARCHAR(13), Zjarlik VARCHAR(13), "
        "Comments VARCHAR(100), TEL_OTPR VARCHAR(12), TEL_POL VARCHAR(12), EL_ADR VARCHAR(100)");
    EXPECT_EQ(
        describe(Alias::Dept, "Temp"),
        "List INTEGER, Nom INTEGER, N_tpo INTEGER, Unn VARCHAR(9), N_po INTEGER, Pr INTEGER, Tip INTEGER, "
        "Data DATE_TEXT, Mkat INTEGER, Otpr INTEGER, Strana INTEGER, Time TIME_TEXT, Uved INTEGER, "
        "Iso VARCHAR(2), Ind VARCHAR(9), Ind_name VARCHAR(25), Gor_to VARCHAR(25), Obl_to VARCHAR(22), "
        "Raion_to VARCHAR(18), Ul_to VARCHAR(50), Dom_to VARCHAR(8), K_to VARCHAR(2), Kv_to VARCHAR(5), "
        "F_to VARCHAR(25), I_to VARCHAR(20), O_to VARCHAR(20), Mas REAL, Cena REAL, Np REAL, "
        "Pravit INTEGER, Summa REAL, To_str VARCHAR(30), Soato VARCHAR(10), K_sum REAL, Vruch SMALLINT, "
        "SJarlik VARCHAR(15), Tip_N VARCHAR(5), ID_kl INTEGER, TEL_OTPR VARCHAR(12), TEL_POL VARCHAR(12), "
        "EL_ADR VARCHAR(100)");
    EXPECT_EQ(
        describe(Alias::Spo, "FIRM_N"),
        "UNN VARCHAR(9), Firm_N VARCHAR(100), Ind VARCHAR(9), Gor_to VARCHAR(25), Obl_to VARCHAR(22), "
        "Raion_to VARCHAR(18), Ul_to VARCHAR(50), Dom_to VARCHAR(8), K_to VARCHAR(2), Kv_to VARCHAR(5), "
        "A_count VARCHAR(28), Bank VARCHAR(100), Kod VARCHAR(11), Okpo VARCHAR(9), P_discount REAL, "
        "L_sh INTEGER, Prn_name INTEGER, B_Firm INTEGER, S_Dogovor BOOLEAN, NdsTar SMALLINT, "
        "OCC_TEL SMALLINT, TEL_OTPR VARCHAR(12), TEL_POL VARCHAR(12), EL_ADR VARCHAR(100)");
    EXPECT_EQ(
        describe(Alias::Spo, "KLIENT"),
        "L_sh VARCHAR(9), F_to VARCHAR(25), I_to VARCHAR(25), O_to VARCHAR(25), Iso VARCHAR(2), "
        "Strana VARCHAR(30), Ind VARCHAR(9), Ind_name VARCHAR(30), Gor_to VARCHAR(30), Obl_to VARCHAR(30), "
        "Raion_to VARCHAR(30), Ul_to VARCHAR(30), Dom_to VARCHAR(5), K_to VARCHAR(5), Kv_to VARCHAR(5), "
        "Vip INTEGER, I_strana INTEGER, G_strana INTEGER, Tip_N VARCHAR(5), ID_kl INTEGER, "
        "TEL_POL VARCHAR(12), EL_ADR VARCHAR(100)");
    EXPECT_EQ(
        describe(Alias::Tarify, "Vpo"),
        "Npp_vpo INTEGER, P_vpon REAL, P_vponf REAL, P_vponfb REAL, P_order REAL, Pz_vpo REAL, "
        "Insurance REAL, Delivery REAL, Glass REAL, P_step REAL, M_po REAL, VM_po VARCHAR(3), Nds REAL, "
        "P_par REAL, P_parF REAL");
}

TEST_F(StorageTest, ALayoutDifferenceIsReported) {
    storage.exec("CREATE TABLE Dept.Broken (List INTEGER, UNN INTEGER)");
    // Takes the full List layout under the name Broken, which has only List and an INTEGER UNN.
    // Against that layout Date is missing and UNN has the wrong type.
    schema::Table broken = schema::table(Alias::Dept, QString("List"));
    broken.name = "Broken";
    QStringList strict = storage.checkLayout(broken, true);
    EXPECT_FALSE(strict.isEmpty());
    // The lenient check still names the missing Date and the changed UNN. The strict check only
    // has to report something.
    QStringList lenient = storage.checkLayout(broken, false);
    EXPECT_TRUE(lenient.join('\n').contains("нет поля Date")) << lenient.join('\n').toStdString();
    EXPECT_TRUE(lenient.join('\n').contains("UNN")) << lenient.join('\n').toStdString();
}

TEST_F(StorageTest, KeysRefuseDuplicatesWithAClearMessage) {
    storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (1, '100')");
    // The message names the table by its label, список, and the field by its label and column
    // name.
    QString listError = errorOf([&] { storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (1, '100')"); });
    EXPECT_TRUE(listError.startsWith("Такая запись уже есть (список)")) << listError.toStdString();
    EXPECT_TRUE(listError.contains("«№ списка» (List)")) << listError.toStdString();
    storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (1, '101')"); // another organisation: allowed

    // Empty key fields collide as well: a second client with the same empty values is refused.
    storage.exec("INSERT INTO Spo.KLIENT (F_to) VALUES ('ИВАНОВ')");
    // The refused insert leaves only the first client, as the count of 1 confirms.
    QString clientError = errorOf([&] { storage.exec("INSERT INTO Spo.KLIENT (F_to) VALUES ('ИВАНОВ')"); });
    EXPECT_TRUE(clientError.startsWith("Такая запись уже есть (клиент)")) << clientError.toStdString();
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Spo.KLIENT WHERE F_to = 'ИВАНОВ'").toInt(), 1);
}

TEST_F(StorageTest, TextFieldsRefuseOverlongAndNonWin1251Values) {
    struct Case {
        QString value;
        QString expected; // empty = accepted
    };
    // The limit of 25 Я is counted in characters, not in UTF-8 bytes. ё, № and « » exist in
    // Windows-1251, while the CJK characters and Ŝ do not.
    const Case cases[] = {
        {QString(25, QChar(u'Я')), {}},
        {QString(26, QChar(u'Я')), "Поле «Фамилия» (F_to) (клиент): допускается не более 25 символов."},
        {"ПЁТР №1 «ё»", {}},
        {"日本", "Поле «Фамилия» (F_to) (клиент) содержит символы, которых нет в кодировке Windows-1251."},
        {"Ŝ", "Поле «Фамилия» (F_to) (клиент) содержит символы, которых нет в кодировке Windows-1251."},
    };
    // Each row gets a new L_sh, so only the text check can refuse it, never a duplicate key.
    int n = 0;
    for (const Case& c : cases) {
        QString got = errorOf([&] {
            storage.exec("INSERT INTO Spo.KLIENT (L_sh, F_to) VALUES (?, ?)",
                         {QString::number(++n), c.value});
        });
        EXPECT_EQ(got, c.expected) << c.value.toStdString();
    }
}

TEST_F(StorageTest, ATransactionLeavesNothingOnError) {
    int before = storage.scalar("SELECT count(*) FROM Dept.List").toInt();
    // The second insert of list 77 breaks the key and throws before commit. Leaving the block then
    // undoes the first insert too, as the unchanged count shows.
    EXPECT_THROW(
        {
            Storage::Transaction tx(storage);
            storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (77, '1')");
            storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (77, '1')");
            tx.commit();
        },
        UserError);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.List").toInt(), before);
    {
        Storage::Transaction outer(storage);
        storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (78, '1')");
        {
            // A nested Transaction left without commit undoes only its own insert, 79. The outer
            // commit still keeps 78.
            Storage::Transaction inner(storage);
            storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (79, '1')");
        } // inner rolled back
        outer.commit();
    }
    EXPECT_EQ(storage.scalar("SELECT group_concat(List) FROM Dept.List WHERE List > 77").toString(), "78");
}

TEST(StorageOpen, AMissingFolderOrFileIsAnErrorAndNothingIsCreated) {
    TestData data;
    // With the work folder gone, openAll must fail and must not create the folder again.
    QDir(data.dataPath() + "/work").removeRecursively();
    Storage storage;
    try {
        storage.openAll(data.dataPath());
        FAIL() << "opened a store without its work folder";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().startsWith("Не найдена папка данных")) << e.message().toStdString();
    }
    EXPECT_FALSE(QDir(data.dataPath() + "/work").exists());

    QFile::remove(data.dataPath() + "/tarify/Tarify.sqlite");
    Storage second;
    // The User alias is opened first, and the Tarify database is then attached to that connection.
    second.DataBasaOpen(Alias::User, data.dataPath() + "/main");
    try {
        second.DataBasaOpen(Alias::Tarify, data.dataPath() + "/tarify");
        FAIL() << "attached a missing database file";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().startsWith("Не найден файл базы данных")) << e.message().toStdString();
    }
    // The failed attach must not leave an empty database file in place of the missing one.
    EXPECT_FALSE(QFile::exists(data.dataPath() + "/tarify/Tarify.sqlite"));
}

TEST_F(StorageTest, AnAliasCanBeClosedAndReopened) {
    // After closing, any query naming Tarify throws UserError until the alias is opened again.
    storage.DataBaseClose(Alias::Tarify);
    EXPECT_FALSE(storage.isConnected(Alias::Tarify));
    EXPECT_THROW(storage.exec("SELECT count(*) FROM Tarify.Vpo"), UserError);
    storage.DataBasaOpen(Alias::Tarify, data.dataPath() + "/tarify");
    EXPECT_NO_THROW(storage.exec("SELECT count(*) FROM Tarify.Vpo"));
    // Reconnecting the main database keeps the others attached.
    storage.DataBasaOpen(Alias::User, data.dataPath() + "/main");
    EXPECT_NO_THROW(storage.exec("SELECT count(*) FROM Dept.List"));
}

} // namespace
