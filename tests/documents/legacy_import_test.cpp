// Older installations move in: their Paradox tables are copied, brought to the
// current layouts by the upgrade chain, and put in place of the data folder's
// tables all at once or not at all. The chain itself never harms current tables.
#include "core/core_messages.h"
#include "core/errors.h"
#include "core/schema_upgrade.h"
#include "core/settings.h"
#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/legacy_fixture.h"
#include "documents/legacy_import.h"
#include "documents/startup_recovery.h"
#include "support/test_data.h"
#include "users/users.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using schema::Alias;

namespace {

// Gathers the layout problems of every table the schema knows, so an empty list means that each
// store holds each table at its current layout.
QStringList layoutProblems(Storage& storage) {
    QStringList problems;
    for (const schema::Table& table : schema::allTables())
        problems << storage.checkLayout(table, true);
    return problems;
}

// Every table's definition and rows, to compare a store before and after.
QStringList dump(Storage& storage) {
    QStringList lines;
    for (const schema::Table& table : schema::allTables()) {
        // The table's stored CREATE statement comes first, so a change to a field or key shows up
        // in the comparison even when the rows stay the same.
        lines << storage
                     .scalar(QString("SELECT sql FROM %1.sqlite_master WHERE name = ?")
                                 .arg(schema::quoted(schema::schemaName(table.alias))),
                             {table.name})
                     .toString();
        // Rows are read in rowid order, so two dumps of the same store list them in the same
        // order; each row becomes its values as text joined by '|'.
        QSqlQuery q = storage.exec("SELECT * FROM " + table.qualifiedName() + " ORDER BY rowid");
        while (q.next()) {
            QStringList values;
            for (int k = 0; k < q.record().count(); ++k)
                values << q.value(k).toString();
            lines << values.join('|');
        }
    }
    return lines;
}

// Imports an old installation into a fresh data folder with the default administrator hash and
// keeps the report for the checks that follow; a refused import throws out of the constructor.
struct Imported {
    TestData data;
    legacy_import::Report report;

    explicit Imported(const LegacyInstallation& old) {
        report =
            legacy_import::importLegacy(old.folder(), data.dataPath(), Settings::kDefaultAdminPasswordHash);
    }
};

// Level 2 is the oldest layout the fixture writes, so this import passes through every step of the
// chain up to kSchemaLevel.
TEST(LegacyImport, LevelTwoEndsAtTheCurrentLayoutsWithTheSurvivors) {
    LegacyInstallation old(2);
    // The digest taken before and compared after the import shows that the import never writes
    // into the old folder.
    const auto before = folderDigest(old.folder());
    Imported imported(old);
    EXPECT_EQ(folderDigest(old.folder()), before) << "the old installation is only read";

    Storage storage;
    storage.openAll(imported.data.dataPath());
    EXPECT_EQ(layoutProblems(storage), QStringList());
    EXPECT_EQ(schema_upgrade::storedLevel(storage), schema::kSchemaLevel);

    // The lists keep their numbers, dates, amounts, kinds and directions; no payment mark.
    QSqlQuery lists =
        storage.exec("SELECT List, UNN, Date, Amount, Pr, N_po, Oplata FROM Dept.List ORDER BY List");
    QStringList rows;
    while (lists.next())
        rows << QStringList{lists.value(0).toString(),
                            lists.value(1).toString(),
                            lists.value(2).toString(),
                            lists.value(3).toString(),
                            lists.value(4).toString(),
                            lists.value(5).toString(),
                            lists.value(6).isNull() ? "null" : lists.value(6).toString()}
                    .join('|');
    // Both lists belong to one organisation; the last column reads "null" because the payment mark
    // is a field the old layout lacks, so the chain adds it empty.
    EXPECT_EQ(rows,
              (QStringList{"7|190123456|2011-03-14|4.2|2|1|null", "8|190123456|2011-03-15|12.75|3|2|null"}));

    // The items keep every copied field and get row numbers.
    QSqlQuery items = storage.exec("SELECT I_nom, Nom, F_to, List, Data, Time, Mas, Summa, Sluj, Comments "
                                   "FROM Dept.Spo ORDER BY I_nom");
    rows.clear();
    while (items.next()) {
        QStringList values;
        for (int k = 0; k < 10; ++k)
            values << items.value(k).toString();
        rows << values.join('|');
    }
    // I_nom is numbered 1 to 3 in row order across both lists, while Nom keeps each item's old
    // number within its own list.
    EXPECT_EQ(rows, (QStringList{"1|1|ИВАНОВ|7|2011-03-14|09:30:15|20|1.4|3|",
                                 "2|2|СИДОРЕНКО|7|2011-03-14|09:30:15|40|2.8|3|",
                                 "3|1|ПЕТРОВА|8|2011-03-14|09:30:15|250|12.75|3|"}));

    // The organisation keeps its taxpayer number, name, bank, bank code, statistical code and discount.
    QSqlQuery firm =
        storage.exec("SELECT UNN, Firm_N, Bank, Kod, Okpo, P_discount, Ind, A_count FROM Spo.FIRM_N");
    ASSERT_TRUE(firm.next());
    EXPECT_EQ(firm.value(0).toString(), "190123456");
    EXPECT_EQ(firm.value(1).toString(), "ОАО «Беларуськалий-Сервис»");
    EXPECT_EQ(firm.value(2).toString(), "ОАО «Беларусбанк», филиал 612");
    EXPECT_EQ(firm.value(3).toString(), "153001795");
    EXPECT_EQ(firm.value(4).toString(), "123456789");
    EXPECT_DOUBLE_EQ(firm.value(5).toDouble(), 2.5);
    // Ind is not among the copied fields and stays NULL.
    EXPECT_TRUE(firm.value(6).isNull());

    // Clients keep their fields, without a settlement type, and get identifiers.
    EXPECT_EQ(
        storage.scalar("SELECT count(*) FROM Spo.KLIENT WHERE Tip_N IS NULL AND ID_kl IS NOT NULL").toInt(),
        2);
    // One client is read back by name to show that the address field survives the rebuild.
    EXPECT_EQ(storage.scalar("SELECT Ul_to FROM Spo.KLIENT WHERE F_to = 'ИВАНОВ'").toString(), "Ленина");
    // The staging table starts empty.
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Temp").toInt(), 0);

    // The report names what it read, stored and left behind.
    const QString text = imported.report.text();
    // A report line names the file, the table with its store, and the rows read and stored; for
    // Temp, one row is read and none is stored, because the staging table starts empty.
    EXPECT_TRUE(text.contains("work/spo.db — Spo (Dept): прочитано 3, сохранено 3")) << text.toStdString();
    EXPECT_TRUE(text.contains("Temp (Dept): прочитано 1, сохранено 0")) << text.toStdString();
    // Adres is named because its values are left behind; the level-12 test also skips it when
    // comparing organisation values.
    EXPECT_TRUE(text.contains("Adres")) << text.toStdString();
    // The report is also written as a text file in the new data folder.
    EXPECT_TRUE(QFile::exists(imported.data.dataPath() + "/import-report.txt"));
}

// Level 12 is the last layout before the current one, and its accounts hold old passwords; after
// the import, both user tables hold argon2id hashes in place of those passwords.
TEST(LegacyImport, AccountsLogInWithTheirOldPasswordsStoredAsHashes) {
    LegacyInstallation old(12);
    Imported imported(old);
    Storage storage;
    storage.openAll(imported.data.dataPath());
    EXPECT_EQ(
        storage.scalar("SELECT count(*) FROM main.User_soft WHERE Passwird_soft LIKE '$argon2id$%'").toInt(),
        2);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM main.\"User\" WHERE Password LIKE '$argon2id$%'").toInt(),
              2);

    Users users(storage, Settings::kDefaultAdminPasswordHash);
    const struct {
        const char* name;
        const char* password;
        bool loggedIn, administrator;
    } cases[] = {{"Главный", "Секрет 1", true, true},       {"Кассир", "kassa", true, false},
                 {"Администратор", "q853507t", true, true}, {"Оператор", "смена2011", true, false},
                 {"Кассир", "kassa ", false, false},        {"admin", "admin", false, false}};
    // A wrong password, even one that differs only by a trailing space, and an account the old
    // installation never had must both fail; for each login that succeeds, the administrator flag
    // must match the old account's.
    for (const auto& c : cases) {
        const auto who = users.login(c.name, c.password);
        EXPECT_EQ(who.has_value(), c.loggedIn) << c.name;
        if (who) {
            EXPECT_EQ(who->administrator, c.administrator) << c.name;
        }
    }
    // The cashier's rights are the day's work: clients may change, tariffs may not.
    const auto access = users.accessFor(*users.login("Кассир", "kassa"));
    EXPECT_TRUE(access("Spo", "KLIENT", true));
    EXPECT_FALSE(access("Tarify", "Vpo", true));
}

TEST(LegacyImport, LevelTwelveWidensTheBankFieldsKeepingEveryOrganisationValue) {
    LegacyInstallation old(12);
    Imported imported(old);
    Storage storage;
    storage.openAll(imported.data.dataPath());
    EXPECT_EQ(layoutProblems(storage), QStringList());
    QSqlQuery firm = storage.exec("SELECT * FROM Spo.FIRM_N");
    ASSERT_TRUE(firm.next());
    // Every organisation value the fixture wrote is compared with the stored one, except Adres;
    // the old Unn field is now the column UNN, and booleans are stored as 1 or 0.
    for (const auto& [name, value] : LegacyInstallation::organisation()) {
        if (name == "Adres")
            continue;
        const QVariant stored = firm.value(firm.record().indexOf(name == "Unn" ? "UNN" : name));
        EXPECT_EQ(stored.toString(),
                  value.typeId() == QMetaType::Bool ? QString(value.toBool() ? "1" : "0") : value.toString())
            << name.toStdString();
    }
    // Writes a 28-character account and an 11-character code into the widened bank fields.
    storage.exec("UPDATE Spo.FIRM_N SET A_count = ?, Kod = ?", {QString(28, '7'), QString(11, '1')});
}

TEST(LegacyImport, LevelEightWithTheVatFieldAlreadyThereStillGetsTheListFields) {
    LegacyInstallation old(8);
    // FIRM_N is rewritten at its level-9 fields, so the VAT field is already present while the
    // other tables are still at level 8; the chain must not treat the whole store as level 9.
    old.writeTable("Main/FIRM_N.DB", LegacyInstallation::fieldsAt(Alias::Spo, "FIRM_N", 9), {});
    Imported imported(old);
    Storage storage;
    storage.openAll(imported.data.dataPath());
    EXPECT_EQ(layoutProblems(storage), QStringList());
    // Both lists get the new S_op field, empty.
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.List WHERE S_op IS NULL").toInt(), 2);
}

TEST(LegacyImport, TheChainRunTwiceFromLevelElevenChangesNothing) {
    LegacyInstallation old(11);
    Imported imported(old);
    Storage storage;
    storage.openAll(imported.data.dataPath());
    // The import has already brought the tables to level 13; this dump is what a second pass of
    // the chain must leave untouched.
    const QStringList before = dump(storage);
    // The settings file put back to 11, as if the upgrade had not been recorded.
    schema_upgrade::Options options;
    options.recordedLevel = 11;
    // Resetting each store's user_version to 0 removes the level the stores recorded, so only
    // recordedLevel tells the chain where to begin.
    for (Alias alias : schema::allAliases())
        storage.exec(QString("PRAGMA %1.user_version = 0").arg(schema::quoted(schema::schemaName(alias))));
    QList<int> recorded;
    options.recordLevel = [&](int level) { recorded << level; };
    // Starting from 11, the chain reports each level it reaches, 12 and then 13, even though the
    // tables are already current, and the dump shows that no row or definition changed.
    EXPECT_EQ(schema_upgrade::run(storage, options), 13);
    EXPECT_EQ(recorded, (QList<int>{12, 13}));
    EXPECT_EQ(dump(storage), before);
}

TEST(LegacyImport, ADamagedTableRefusesTheImportAndChangesNothing) {
    LegacyInstallation old(12);
    // Damaging one table is enough to refuse the whole import.
    old.damageTable("Main/KLIENT.DB");

    TestData data;
    // The digest covers the whole test root, so any staging folder or partial copy left behind
    // would change it.
    const auto before = folderDigest(data.root());
    try {
        legacy_import::importLegacy(old.folder(), data.dataPath(), Settings::kDefaultAdminPasswordHash);
        FAIL() << "the import went through";
    } catch (const UserError& e) {
        // The refusal names the damaged file and carries the report's read counts with it.
        EXPECT_TRUE(e.message().contains("KLIENT.DB")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("прочитано")) << "the report comes with the refusal";
    }
    EXPECT_EQ(folderDigest(data.root()), before);
    // .Data.import is the staging folder beside the data folder; it must be gone after a refusal.
    EXPECT_FALSE(QFileInfo::exists(data.root() + "/.Data.import"));
}

// The store's own checks are not run while the rows are copied: the import checks
// every text against the field it ends in, whether the chain brings the table on
// (clients) or it is created at once at the current layout (directions).
TEST(LegacyImport, ATextTheCurrentFieldCannotHoldRefusesTheImportAndChangesNothing) {
    struct Case {
        const char* file;
        Alias alias;
        const char* table;
        const char* field;
        const char* label; // as the refusal names the field
        bool tooLong;      // else it holds the one Windows-1251 byte without a character
    };
    // KLIENT reaches its current layout through the chain, while Direction is created at once at
    // the current layout; the first two cases cover a text that is too long for each path, and the
    // third covers an unreadable byte.
    for (const Case& c :
         {Case{"Main/KLIENT.DB", Alias::Spo, "KLIENT", "F_to", "«Фамилия» (F_to)", true},
          Case{"Main/Direction.db", Alias::Spo, "Direction", "Direction", "«Direction»", true},
          Case{"Main/KLIENT.DB", Alias::Spo, "KLIENT", "F_to", "«Фамилия» (F_to)", false}}) {
        SCOPED_TRACE(std::string(c.table) + (c.tooLong ? " too long" : " no character"));
        LegacyInstallation old(12);
        const schema::Table& current = schema::table(c.alias, QString::fromLatin1(c.table));
        // The level-12 fields of the table; a row of nulls is built to match them, and only the
        // field under test gets a value.
        std::vector<schema::Field> fields = LegacyInstallation::fieldsAt(c.alias, current.name, 12);
        QVariantList row(qsizetype(fields.size()));
        for (size_t k = 0; k < fields.size(); ++k)
            if (fields[k].name == c.field) {
                // The old field is made ten characters wider and then filled to its new width, so
                // the text is ten characters longer than the level-12 field.
                if (c.tooLong)
                    fields[k].width += 10;
                row[qsizetype(k)] = c.tooLong ? QString(fields[k].width, QChar(u'Ж')) : QString("ЖЖЖ");
            }
        old.writeTable(c.file, fields, {row});
        if (!c.tooLong) {
            // The row is written with three readable characters; their bytes are then found in the
            // table file and the middle one is overwritten.
            QFile file(old.tablePath(c.file));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            ASSERT_TRUE(bytes.contains("\xC6\xC6\xC6"));
            // The replacement has the same length as what it replaces, so the file keeps its size
            // and layout and only that one byte changes.
            bytes.replace("\xC6\xC6\xC6", "\xC6\x98\xC6");
            file.seek(0);
            file.write(bytes);
        }

        TestData data;
        const auto before = folderDigest(data.root());
        try {
            legacy_import::importLegacy(old.folder(), data.dataPath(), Settings::kDefaultAdminPasswordHash);
            ADD_FAILURE() << "the import went through";
        } catch (const UserError& e) {
            // The expected message uses the current table's description and, for a text that is
            // too long, the current field's width, which is the field the row would end in.
            const QString expected =
                c.tooLong ? core_messages::fieldTooLong(c.label, current.description,
                                                        current.field(QString::fromLatin1(c.field))->width)
                          : core_messages::fieldNotWin1251(c.label, current.description);
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        // Each case must leave the fresh data folder exactly as it was before the attempt.
        EXPECT_EQ(folderDigest(data.root()), before);
    }
}

TEST(SchemaUpgrade, ALostSettingsFileLeavesCurrentTablesAlone) {
    TestData data;
    // Without the settings file, ReadSettings falls back to level 2, as the assertion below
    // checks.
    QFile::remove(data.settingsPath());
    {
        // A store from before the stores recorded their level.
        Storage storage;
        storage.openAll(data.dataPath());
        // After user_version is cleared to 0, neither the stores nor the settings file tell the
        // true level, although every table is already current.
        for (Alias alias : schema::allAliases())
            storage.exec(
                QString("PRAGMA %1.user_version = 0").arg(schema::quoted(schema::schemaName(alias))));
    }
    QStringList before;
    {
        Storage storage;
        storage.openAll(data.dataPath());
        before = dump(storage);
    }
    Settings settings(data.settingsPath());
    settings.ReadSettings();
    ASSERT_EQ(settings.schemaLevel(), 2);
    // Recovery must find the tables current and leave them alone, then record 13 both in the
    // stores and in the settings file.
    recoverDataFolder(data.dataPath(), &settings);

    Storage storage;
    storage.openAll(data.dataPath());
    EXPECT_EQ(dump(storage), before);
    EXPECT_EQ(schema_upgrade::storedLevel(storage), 13);
    Settings again(data.settingsPath());
    again.ReadSettings();
    EXPECT_EQ(again.schemaLevel(), 13);
    // Because no step changed anything, recovery made no backup copy.
    EXPECT_FALSE(QFileInfo::exists(data.dataPath() + "/Backup")) << "nothing to change, nothing to back up";
}

TEST(SchemaUpgrade, AFailingStepLeavesTheTablesAsBeforeAndNamesStepAndTable) {
    TestData data;
    {
        // Clients at an old layout, twice the same client: the rebuilt table's key refuses them.
        Storage storage;
        storage.openAll(data.dataPath());
        Storage::Transaction tx(storage);
        // KLIENT is rebuilt at its level-7 layout, without Tip_N and without indexes, so nothing
        // stops the two identical rows inserted next.
        schema::Table old = schema_upgrade::layoutAt(schema::table(Alias::Spo, u"KLIENT"), 7);
        std::erase_if(old.fields, [](const schema::Field& f) { return f.name == "Tip_N"; });
        old.indexes.clear();
        schema_upgrade::rebuild(storage, old);
        storage.exec("INSERT INTO Spo.KLIENT (L_sh, F_to) VALUES ('1', 'ДУБЛЬ'), ('1', 'ДУБЛЬ')");
        // Clearing user_version inside the same transaction makes the stores look as though they
        // were created before levels were recorded.
        for (Alias alias : schema::allAliases())
            storage.exec(
                QString("PRAGMA %1.user_version = 0").arg(schema::quoted(schema::schemaName(alias))));
        tx.commit();
    }
    QStringList before;
    {
        Storage storage;
        storage.openAll(data.dataPath());
        before = dump(storage);
    }
    QFile::remove(data.settingsPath());
    Settings settings(data.settingsPath());
    settings.ReadSettings();
    try {
        // With the settings file removed, recovery starts from level 2; the step for level 7
        // rebuilds KLIENT with its key, and the duplicate rows make that step fail.
        recoverDataFolder(data.dataPath(), &settings);
        FAIL() << "the step went through";
    } catch (const UserError& e) {
        // The refusal names the level of the failing step and the table together with its store.
        EXPECT_TRUE(e.message().contains("уровня 7")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("KLIENT (Spo)")) << e.message().toStdString();
    }
    Storage storage;
    storage.openAll(data.dataPath());
    EXPECT_EQ(dump(storage), before);
    // The failed run records no new level, so the settings stay at 2.
    EXPECT_EQ(settings.schemaLevel(), 2);
    // The stores were copied before the step began.
    EXPECT_EQ(QDir(data.dataPath() + "/Backup").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

// Each step brings every field it adds, also when it adds several to one table
// (the list's contract and cash-on-delivery fields, the phones and e-mail).
TEST(SchemaUpgrade, EachStepAddsEveryFieldItNames) {
    // The tables that gain fields at some step; several of them gain more than one field at once.
    const std::pair<Alias, const char*> grown[] = {{Alias::Spo, "FIRM_N"}, {Alias::Spo, "KLIENT"},
                                                   {Alias::Dept, "Spo"},   {Alias::Dept, "List"},
                                                   {Alias::Dept, "Temp"},  {Alias::Out, "Spo"}};
    // For each starting level from 7 to 12, a fresh store is rolled back to that level's layouts
    // and then run up to 13.
    for (int level = 7; level <= 12; ++level) {
        SCOPED_TRACE(level);
        TestData data;
        Storage storage;
        storage.openAll(data.dataPath());
        {
            Storage::Transaction tx(storage);
            // The shipped organisation's bank account is wider than the old field.
            storage.exec("DELETE FROM Spo.FIRM_N");
            for (const auto& [alias, name] : grown)
                schema_upgrade::rebuild(storage,
                                        schema_upgrade::layoutAt(schema::table(alias, QString(name)), level));
            for (Alias alias : schema::allAliases())
                storage.exec(
                    QString("PRAGMA %1.user_version = 0").arg(schema::quoted(schema::schemaName(alias))));
            tx.commit();
        }
        schema_upgrade::Options options;
        options.recordedLevel = level;
        // recordedLevel tells the chain where to start, since the cleared user_version gives no
        // level.
        EXPECT_EQ(schema_upgrade::run(storage, options), 13);
        for (const auto& [alias, name] : grown) {
            // checkFields must find every field of the current layout in each grown table,
            // whatever level the chain started from.
            const QStringList problems = storage.checkFields(schema::table(alias, QString(name)), true);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(' ').toStdString();
        }
    }
}

// The tool is killed while it imports: the data folder is then the old one or the
// whole new one, and the old installation is untouched.
TEST(LegacyImport, AKilledImportLeavesTheDataFolderWholeAndTheOldOneUntouched) {
    // The second argument adds 20000 clients to the old installation, so a full import holds 20002
    // clients and takes long enough to be interrupted.
    LegacyInstallation old(2, 20000);
    const auto oldDigest = folderDigest(old.folder());
    // progress: what the tool told on its error stream while it worked.
    auto run = [&](const TestData& data, int killAfterMs, QString* progress = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVELLA_PASSWORD", "admin");
        p.setProcessEnvironment(env);
        p.start(TARVELLA_CLI, {"--data", data.dataPath(), "--user", "admin", "import-legacy", old.folder()});
        EXPECT_TRUE(p.waitForStarted());
        if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs))
            p.kill();
        // The longer wait also collects a killed process; the result is the exit code after a
        // normal exit, or -1 after a crash or a kill.
        p.waitForFinished(120000);
        if (progress)
            *progress = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QElapsedTimer timer;
    timer.start();
    {
        TestData whole;
        QString progress;
        // The first import runs to its end in its own folder; its length, measured by the timer,
        // places the later kills.
        ASSERT_EQ(run(whole, -1, &progress), 0);
        // A long import shows the table it copies and each later stage.
        for (const QString& stage :
             {document_messages::stepTable("main/KLIENT.DB"), document_messages::stepTable("work/spo.db"),
              document_messages::kStepVerify})
            EXPECT_TRUE(progress.contains(stage)) << progress.toStdString();
    }
    const qint64 duration = timer.elapsed();
    // Kills at one to four fifths of the measured time; for a 10000 ms import, that means at 2000,
    // 4000, 6000 and 8000 ms.
    for (int k = 1; k <= 4; ++k) {
        TestData data;
        QStringList before;
        {
            Storage storage;
            storage.openAll(data.dataPath());
            before = dump(storage);
        }
        run(data, int(duration * k / 5));
        Storage storage;
        storage.openAll(data.dataPath());
        const qint64 clients = storage.scalar("SELECT count(*) FROM Spo.KLIENT").toLongLong();
        // A count of 20002 means that the new tables replaced the old ones whole and must be at
        // the current layouts; any other count means that the data folder must still be exactly
        // what it was before.
        if (clients == 20002)
            EXPECT_EQ(layoutProblems(storage), QStringList()) << "kill " << k;
        else
            EXPECT_EQ(dump(storage), before) << "kill " << k;
        // The old installation must stay unchanged after every kill.
        EXPECT_EQ(folderDigest(old.folder()), oldDigest);
    }
}

} // namespace
