/*
 * Runs the command-line tool as a separate process against the installation data that TestData
 * copies, and checks its exit status, its output and the files it writes. SetUp writes list 7 with
 * three letters straight into the same databases through Storage, so the tool and the test share
 * one state. The test reads results back through that Storage, or it composes the expected
 * documents in process with the functions the windows use. Status 0 marks success and 1 a refused
 * or failed command; a command line without --user gives 2.
 */
#include "core/storage.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/registry_export.h"
#include "support/test_data.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Holds the exit code of one run, with all of its standard output and standard error decoded as
// UTF-8.
struct CliRun {
    int status;
    QString out, err;
};

// Runs the tool as a process on a fresh copy of the installation data with one
// list of three domestic letters.
struct CliTest : ::testing::Test {
    TestData data;
    Storage storage;
    // The rowid of list 7 in Dept.List. The in-process document functions take this rowid, while
    // the tool takes the list number 7.
    qint64 listRow = -1;

    void SetUp() override {
        storage.openAll(data.dataPath());
        // Borrows the UNN of the first organisation in Spo.FIRM_N, so the list belongs to a firm
        // that exists in the data. Amount starts at 0, which the first lists call shows as 0,00.
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                     "SELECT 7, UNN, '2026-12-01', 0, 2, 1, 0, 0, 0 FROM Spo.FIRM_N LIMIT 1");
        listRow = storage.scalar("SELECT rowid FROM Dept.List WHERE List = 7").toLongLong();
        // Adds three letters numbered 5, 9 and 12, each weighing 45. The gaps let the
        // recalculation test see them renumbered.
        for (auto [nom, name] : {std::pair{5, "ИВАНОВ"}, {9, "ПЕТРОВ"}, {12, "СИДОРОВ"}})
            storage.exec("INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, N_po, Pr, Tip, Data, Mkat, Otpr, "
                         "Strana, Time, Uved, Ind, Gor_to, Ul_to, Dom_to, Mas, Cena, Np, Summa, Vruch, N_tpo) "
                         "VALUES (?, ?, 'ИВАН', 'ИВАНОВИЧ', 7, 1, 2, 2, '2026-12-01', 2, 1, 0, '10:00:00', 0, "
                         "'220030', 'МИНСК', 'ЛЕНИНА', '1', 45, 0, 0, 0, 0, 0)",
                         {nom, QString(name)});
    }

    // The password goes in through TARVELLA_PASSWORD and not on the command line. The default
    // admin is the password the admin user logs in with throughout these tests.
    CliRun run(const QStringList& args, const QString& password = "admin") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVELLA_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(TARVELLA_CLI, QStringList{"--data", data.dataPath()} + args);
        // Waits up to 60 seconds. Both streams are read only after the process has ended.
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QByteArray read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(CliTest, ListsAndRecalculation) {
    CliRun before = run({"--user", "admin", "lists"});
    ASSERT_EQ(before.status, 0) << before.err.toStdString();
    // Fields are separated by tabs, the date is written as dd.MM.yyyy and the amount uses a
    // decimal comma.
    EXPECT_EQ(before.out, "7\t01.12.2026\t2\t1\t3\t0,00\n");

    // Logs in as the operator user with its own password, so recalculation does not need the admin
    // account.
    CliRun recalc = run({"--user", "operator", "recalc", "7"}, "operator");
    ASSERT_EQ(recalc.status, 0) << recalc.err.toStdString();
    // Kind 2 within the country for an organisation, 45 g: 1.92 + two steps of 0.30
    // over 20 g, plus the per-item fee 0.10 = 2.62, and 20 % VAT 0.52.
    EXPECT_EQ(run({"--user", "admin", "lists"}).out, "7\t01.12.2026\t2\t1\t3\t9,42\n");
    // Recalculation also renumbers the letters from 1 in I_nom order, replacing 5, 9 and 12.
    EXPECT_EQ(storage.scalar("SELECT group_concat(Nom) FROM Dept.Spo WHERE List = 7 ORDER BY I_nom").toString(),
              "1,2,3");

    // After a recalculation the tool's consistency check must still pass. Its output is printed if
    // it fails.
    CliRun verify = run({"--user", "admin", "verify"});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
}

TEST_F(CliTest, DocumentsAreTheBytesTheWindowsWrite) {
    QString text = data.root() + "/list.txt";
    CliRun print = run({"--user", "admin", "print", "7", "--text", text});
    ASSERT_EQ(print.status, 0) << print.err.toStdString();
    // The file must equal, byte for byte, the text composed in process for the same list row.
    EXPECT_EQ(read(text), dispatchListText(DispatchList(storage).Lazer(listRow)));

    QString pdf = data.root() + "/list.pdf";
    CliRun printPdf = run({"--user", "admin", "print", "7", "--pdf", pdf});
    ASSERT_EQ(printPdf.status, 0) << printPdf.err.toStdString();
    // Only the %PDF signature is checked, not the content.
    EXPECT_TRUE(read(pdf).startsWith("%PDF"));

    QString zip = data.root() + "/registry.zip";
    CliRun exported = run({"--user", "admin", "export", "7", zip});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // Export also leaves Reestr.csv in the registry export folder, and it must match the registry
    // composed in process. The zip file itself is checked only for the PK signature.
    EXPECT_EQ(read(registry::exportFolder(data.dataPath()) + "/Reestr.csv"), registry::composeRegistry(storage, listRow));
    EXPECT_TRUE(read(zip).startsWith("PK"));

    // The expected archive is composed before archiving, because archiving empties Dept.Spo and
    // the same bytes could not be built afterwards.
    QByteArray expectedArchive = archive::composeArchive(storage);
    // Without --yes the archive command is refused with status 1, and the three letters stay.
    CliRun refused = run({"--user", "admin", "archive"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), 3);
    CliRun archived = run({"--user", "admin", "archive", "--yes"});
    ASSERT_EQ(archived.status, 0) << archived.err.toStdString();
    // The archive file name is built from today's date.
    EXPECT_EQ(read(archive::archiveFolder(data.dataPath()) + '/' + archive::archiveFileName(QDate::currentDate())),
              expectedArchive);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), 0);
}

TEST_F(CliTest, ErrorsEndWithStatusOneAndChangeNothing) {
    // A rights row that may read the work but not change it.
    storage.exec("INSERT INTO main.\"User\" (N_u, \"User\", Password) SELECT 3, 'Наблюдатель', Password "
                 "FROM main.\"User\" WHERE N_u = 2");
    storage.exec("INSERT INTO main.User_rights (N_u, Base, Table_name, Can_read, Can_write) VALUES "
                 "(3, '*', '*', 1, 0)");
    struct Case {
        QStringList args;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {{"--user", "admin", "lists"}, "wrong", "Неверное имя пользователя или пароль."},
        {{"--user", "Наблюдатель", "recalc", "7"}, "oper2026",
         "Недостаточно прав: работа с таблицей Dept.Spo не разрешена."},
        {{"--user", "admin", "recalc", "8"}, "admin", "Списка № 8 нет."},
        {{"--user", "admin", "export", "8", data.root() + "/x.zip"}, "admin", "Списка № 8 нет."},
        {{"--user", "admin", "print", "7", "--html", "x"}, "admin", "Ожидалось --text или --pdf, а не --html."},
        // Targets that are not a regular file or that lie in the data folder.
        {{"--user", "admin", "export", "7", data.dataPath() + "/work/Dept.sqlite"}, "admin",
         "Файл «" + data.dataPath() + "/work/Dept.sqlite» лежит в папке данных: выберите место вне её."},
        {{"--user", "admin", "print", "7", "--text", "/dev/null"}, "admin",
         "Не удалось открыть файл «/dev/null»: это не обычный файл."},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args, c.password);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.trimmed(), c.message) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(storage.scalar("SELECT group_concat(Nom) FROM Dept.Spo ORDER BY I_nom").toString(), "5,9,12");
    EXPECT_FALSE(QFile::exists(data.root() + "/x.zip"));
    EXPECT_EQ(run({"lists"}).status, 2);
    CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("verify")) << help.out.toStdString();
}

} // namespace
