/*
 * Runs the command-line tool as a separate process on a copy of the test data and checks its exit
 * status, its output and the files it writes. Each document the tool produces is compared byte for
 * byte with what the same library functions compose from the fixture's own Storage. That storage
 * stays open beside the process and is used afterwards to see what the run changed. Status 0 means
 * success, 1 a failure that changes nothing, and 2 a wrong command line answered with a message
 * and a usage line.
 */
#include "cli/cli_commands.h"
#include "cli/cli_messages.h"
#include "core/core_messages.h"
#include "core/storage.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/document_messages.h"
#include "documents/envelopes.h"
#include "documents/registry_export.h"
#include "support/test_data.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The exit code and the two output streams, decoded as UTF-8.
struct CliRun {
    int status;
    QString out, err;
};

// Runs the tool as a process on a fresh copy of the installation data with one
// list of three domestic letters.
struct CliTest : ::testing::Test {
    TestData data;
    Storage storage;
    // The rowid of list 7 is kept because the document functions take a row rather than a list
    // number.
    qint64 listRow = -1;

    void SetUp() override {
        storage.openAll(data.dataPath());
        // The list takes the UNN of the first organisation row, which makes it the organisation's
        // own list. Amount starts at 0 so that a recalculation visibly changes it.
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                     "SELECT 7, UNN, '2026-12-01', 0, 2, 1, 0, 0, 0 FROM Spo.FIRM_N LIMIT 1");
        listRow = storage.scalar("SELECT rowid FROM Dept.List WHERE List = 7").toLongLong();
        // The items are numbered 5, 9 and 12 with gaps, so a renumbering to 1, 2, 3 shows, and an
        // untouched table reads 5,9,12.
        for (auto [nom, name] : {std::pair{5, "ИВАНОВ"}, {9, "ПЕТРОВ"}, {12, "СИДОРОВ"}})
            storage.exec(
                "INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, N_po, Pr, Tip, Data, Mkat, Otpr, "
                "Strana, Time, Uved, Ind, Gor_to, Ul_to, Dom_to, Mas, Cena, Np, Summa, Vruch, N_tpo) "
                "VALUES (?, ?, 'ИВАН', 'ИВАНОВИЧ', 7, 1, 2, 2, '2026-12-01', 2, 1, 0, '10:00:00', 0, "
                "'220030', 'МИНСК', 'ЛЕНИНА', '1', 45, 0, 0, 0, 0, 0)",
                {nom, QString(name)});
    }

    CliRun run(const QStringList& args, const QString& password = "admin") {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes through the environment rather than the command line, and it defaults
        // to admin for the admin user.
        env.insert("TARVELLA_PASSWORD", password);
        p.setProcessEnvironment(env);
        // TARVELLA_CLI names the tool's executable, and every run points --data at the test copy.
        p.start(TARVELLA_CLI, QStringList{"--data", data.dataPath()} + args);
        // Waits up to a minute; the exit code and the streams are read whatever happened.
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QByteArray read(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a missing output fails the comparison.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(CliTest, ListsAndRecalculation) {
    CliRun before = run({"--user", "admin", "lists"});
    ASSERT_EQ(before.status, 0) << before.err.toStdString();
    // The fields are tab-separated: list number, date, the Pr and N_po values inserted in SetUp,
    // the item count, and the amount with a decimal comma.
    EXPECT_EQ(before.out, "7\t01.12.2026\t2\t1\t3\t0,00\n");

    // The operator user runs the recalculation with its own password.
    CliRun recalc = run({"--user", "operator", "recalc", "7"}, "operator");
    ASSERT_EQ(recalc.status, 0) << recalc.err.toStdString();
    // Kind 2 within the country for an organisation, 45 g: 1.92 + two steps of 0.30
    // over 20 g, plus the per-item fee 0.10 = 2.62, and 20 % VAT 0.52.
    EXPECT_EQ(run({"--user", "admin", "lists"}).out, "7\t01.12.2026\t2\t1\t3\t9,42\n");
    // The recalculation renumbers the items from 5, 9, 12 to 1, 2, 3.
    EXPECT_EQ(
        storage.scalar("SELECT group_concat(Nom) FROM Dept.Spo WHERE List = 7 ORDER BY I_nom").toString(),
        "1,2,3");

    // verify must accept the data the recalculation left behind.
    CliRun verify = run({"--user", "admin", "verify"});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
}

TEST_F(CliTest, DocumentsAreTheBytesTheWindowsWrite) {
    QString text = data.root() + "/list.txt";
    CliRun print = run({"--user", "admin", "print", "7", "--text", text});
    ASSERT_EQ(print.status, 0) << print.err.toStdString();
    // The text the tool writes must equal the text the library composes for the same list row.
    EXPECT_EQ(read(text), dispatchListText(DispatchList(storage).Lazer(listRow)));

    QString pdf = data.root() + "/list.pdf";
    CliRun printPdf = run({"--user", "admin", "print", "7", "--pdf", pdf});
    ASSERT_EQ(printPdf.status, 0) << printPdf.err.toStdString();
    // For PDF output only the file signature is checked.
    EXPECT_TRUE(read(pdf).startsWith("%PDF"));

    QString zip = data.root() + "/registry.zip";
    CliRun exported = run({"--user", "admin", "export", "7", zip});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // The export also writes Reestr.csv into the export folder, and it must equal the registry
    // composed from storage; for the zip, only its signature is checked.
    EXPECT_EQ(read(registry::exportFolder(data.dataPath()) + "/Reestr.csv"),
              registry::composeRegistry(storage, listRow));
    EXPECT_TRUE(read(zip).startsWith("PK"));

    // The expected archive is composed before archiving, because archiving empties Dept.Spo and
    // the expected bytes need the items.
    QByteArray expectedArchive = archive::composeArchive(storage);
    CliRun refused = run({"--user", "admin", "archive"});
    // Without --yes the archive command is a command-line error and leaves all three items in
    // place.
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), 3);
    CliRun archived = run({"--user", "admin", "archive", "--yes"});
    ASSERT_EQ(archived.status, 0) << archived.err.toStdString();
    EXPECT_EQ(
        read(archive::archiveFolder(data.dataPath()) + '/' + archive::archiveFileName(QDate::currentDate())),
        expectedArchive);
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), 0);
}

TEST_F(CliTest, EnvelopesAreTheTextsAndPagesTheWindowsPrint) {
    const EnvelopeLayout& layout = builtInEnvelopeLayout();
    QString text = data.root() + "/envelopes.txt";
    // Asks for one envelope, for item 9, in the 110x220 format with the sender, written as text;
    // stdout reports the count.
    CliRun one = run({"--user", "operator", "envelopes", "7", "--format", "110x220", "--item", "9",
                      "--sender", "--text", text},
                     "operator");
    ASSERT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, cli_messages::envelopeCount(1) + "\n");
    EXPECT_EQ(read(text),
              envelopesText(layout.format("110x220"), layout.fontFamily,
                            composeEnvelopes(storage, {.listRowId = listRow, .Nom = 9, .sender = true})));

    QString pdf = data.root() + "/envelopes.pdf";
    CliRun all =
        run({"--user", "operator", "envelopes", "7", "--format", "158x228", "--pdf", pdf}, "operator");
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    const QByteArray bytes = read(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Without --item every item of the list gets an envelope, so the PDF has three pages.
    EXPECT_TRUE(bytes.contains("/Count 3")) << "an envelope per item";

    const QString usage = cli_messages::kUsage +
                          "tarvella-cli [--data DIR] --user NAME envelopes LIST --format "
                          "114x162|110x220|158x228 [--item NOM] [--sender] --text FILE | --pdf FILE";
    CliRun noFormat = run({"--user", "admin", "envelopes", "7", "--text", text});
    EXPECT_EQ(noFormat.status, 2);
    // A missing --format gives status 2 with the envelopes usage line.
    EXPECT_EQ(noFormat.err, cli_messages::optionMissing("--format") + "\n" + usage + "\n");
    CliRun twice = run(
        {"--user", "admin", "envelopes", "7", "--format", "114x162", "--sender", "--sender", "--text", text});
    EXPECT_EQ(twice.status, 2);
    EXPECT_TRUE(twice.err.startsWith("Параметр --sender указан дважды."));
    CliRun badFormat = run({"--user", "admin", "envelopes", "7", "--format", "A4", "--text", text});
    // An unknown format and a missing item pass the command-line checks and fail later with status
    // 1, whereas a missing --format or a repeated --sender gives status 2.
    EXPECT_EQ(badFormat.status, 1);
    EXPECT_TRUE(badFormat.err.contains("Нет формата конверта «A4»")) << badFormat.err.toStdString();
    CliRun noItem =
        run({"--user", "admin", "envelopes", "7", "--format", "114x162", "--item", "6", "--text", text});
    EXPECT_EQ(noItem.status, 1);
    EXPECT_TRUE(noItem.err.contains("нет отправления № 6")) << noItem.err.toStdString();
}

TEST_F(CliTest, ErrorsEndWithStatusOneAndChangeNothing) {
    // A rights row that may read the work but not change it.
    storage.exec("INSERT INTO main.\"User\" (N_u, \"User\", Password) SELECT 3, 'Наблюдатель', Password "
                 "FROM main.\"User\" WHERE N_u = 2");
    // The '*' entries cover every base and table, with read access only.
    storage.exec("INSERT INTO main.User_rights (N_u, Base, Table_name, Can_read, Can_write) VALUES "
                 "(3, '*', '*', 1, 0)");
    struct Case {
        QStringList args;
        QString password;
        QString message;
    };
    // Each case must fail with status 1 and leave only the expected message on stderr.
    const Case cases[] = {
        {{"--user", "admin", "lists"}, "wrong", cli_messages::kWrongLogin},
        {{"--user", "Наблюдатель", "recalc", "7"}, "oper2026", core_messages::tableRefused("Dept.Spo")},
        {{"--user", "admin", "recalc", "8"}, "admin", cli_messages::noList(8)},
        {{"--user", "admin", "export", "8", data.root() + "/x.zip"}, "admin", cli_messages::noList(8)},
        // Targets that are not a regular file or that lie in the data folder.
        {{"--user", "admin", "export", "7", data.dataPath() + "/work/Dept.sqlite"},
         "admin",
         document_messages::fileInDataFolder(data.dataPath() + "/work/Dept.sqlite")},
        {{"--user", "admin", "print", "7", "--text", "/dev/null"},
         "admin",
         document_messages::kNotRegular.arg("/dev/null")},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args, c.password);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.err.trimmed(), c.message) << c.args.join(' ').toStdString();
    }
    // Any case that had changed the data, a recalculation for one, would have renumbered the items
    // away from 5,9,12.
    EXPECT_EQ(storage.scalar("SELECT group_concat(Nom) FROM Dept.Spo ORDER BY I_nom").toString(), "5,9,12");
    EXPECT_FALSE(QFile::exists(data.root() + "/x.zip"));
}

// A wrong command line ends with status 2 before anything is opened: the message,
// then the usage of the command, or the general usage when the command is unknown.
TEST_F(CliTest, WrongCommandLinesEndWithStatusTwoAndTheUsage) {
    // Each usage line is kUsage plus a synopsis, either the general one or the command's own.
    const QString general = cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME COMMAND [ARGS]";
    const QString print =
        cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME print LIST --text FILE | --pdf FILE";
    struct Case {
        QStringList args;
        QString message;
        QString usage;
    };
    const Case cases[] = {
        {{"--user", "admin", "frobnicate"}, cli_messages::unknownCommand("frobnicate"), general},
        {{"--user", "admin"}, cli_messages::kNoCommand, general},
        {{"--user", "admin", "--colour", "lists"}, cli_messages::unknownOption("--colour"), general},
        {{"--user", "admin", "lists", "--yes"},
         cli_messages::unknownOption("--yes"),
         cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME lists"},
        {{"--user", "admin", "recalc"},
         cli_messages::argumentCount("recalc", 1, 0),
         cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME recalc LIST"},
        {{"--user"}, cli_messages::valueNeeded("--user"), general},
        {{"recalc", "7"},
         cli_messages::kNoUser,
         cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME recalc LIST"},
        {{"--user", "admin", "print", "7", "--html", "x"},
         cli_messages::expectedOption("--text" + cli_messages::kOr + "--pdf", "--html"),
         print},
        {{"--user", "admin", "print", "7", "--text"}, cli_messages::valueNeeded("--text"), print},
        {{"--user", "admin", "print", "7"},
         cli_messages::optionMissing("--text" + cli_messages::kOr + "--pdf"),
         print},
        {{"--user", "admin", "print", "7", "--text", "a", "--pdf", "b"},
         cli_messages::optionsExclusive("--text", "--pdf"),
         print},
        {{"--user", "admin", "archive"},
         cli_messages::kArchiveConfirmation,
         cli_messages::kUsage + "tarvella-cli [--data DIR] --user NAME archive --yes"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        QStringList lines = r.err.split('\n');
        // lines.value gives an empty string when stderr has fewer lines, so a missing usage line
        // fails the comparison.
        EXPECT_EQ(lines.value(0), c.message) << c.args.join(' ').toStdString();
        EXPECT_EQ(lines.value(1), c.usage) << c.args.join(' ').toStdString();
    }

    // Every command of the table, given one argument too many.
    for (const CliCommand& command : cliCommands()) {
        // Builds a command line that is right except for one surplus positional argument:
        // arguments.size() + 1 values of 7, the first choice option with a path, and --yes where a
        // confirmation is needed.
        QStringList args{"--user", "admin", command.name};
        for (qsizetype i = 0; i <= command.arguments.size(); ++i)
            args << "7";
        if (!command.choice.isEmpty())
            args << command.choice.first().name << data.root() + "/x";
        if (!command.confirmation.isEmpty())
            args << "--yes";
        CliRun r = run(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("tarvella-cli [--data DIR] --user NAME " + command.synopsis() + '\n'))
            << r.err.toStdString();
    }
    // None of these runs may change the data or create the target file.
    EXPECT_EQ(storage.scalar("SELECT group_concat(Nom) FROM Dept.Spo ORDER BY I_nom").toString(), "5,9,12");
    EXPECT_FALSE(QFile::exists(data.root() + "/x"));

    CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const CliCommand& command : cliCommands())
        EXPECT_TRUE(help.out.contains("  " + command.synopsis())) << help.out.toStdString();
}

// Lists of other organisations may share a number with the organisation's own.
TEST_F(CliTest, ListNumberMeansTheOrganisationsOwnList) {
    // Inserts a list with the given number and UNN and returns its rowid.
    auto addList = [&](int number, const QString& unn) {
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                     "VALUES (?, ?, '2026-11-30', 123.45, 1, 1, 0, 0, 0)",
                     {number, unn});
        return storage.scalar("SELECT rowid FROM Dept.List WHERE List = ? AND UNN = ?", {number, unn})
            .toLongLong();
    };
    // A lower UNN than the organisation's, which must not win for coming first.
    qint64 otherRow = addList(7, "100000001");
    // The two lists must print differently; otherwise the checks below could not tell which one
    // was chosen.
    ASSERT_NE(dispatchListText(DispatchList(storage).Lazer(otherRow)),
              dispatchListText(DispatchList(storage).Lazer(listRow)));
    QString text = data.root() + "/list.txt";
    CliRun own = run({"--user", "admin", "print", "7", "--text", text});
    ASSERT_EQ(own.status, 0) << own.err.toStdString();
    EXPECT_EQ(read(text), dispatchListText(DispatchList(storage).Lazer(listRow)));

    // Without a list of its own, the only list of that number.
    storage.exec("DELETE FROM Dept.List WHERE rowid = ?", {listRow});
    CliRun only = run({"--user", "admin", "print", "7", "--text", text});
    ASSERT_EQ(only.status, 0) << only.err.toStdString();
    EXPECT_EQ(read(text), dispatchListText(DispatchList(storage).Lazer(otherRow)));

    // Several lists of others: no guess.
    addList(7, "100000002");
    CliRun several = run({"--user", "admin", "print", "7", "--text", text});
    // With two lists numbered 7 from other organisations and none of its own, the tool refuses to
    // choose and reports severalLists.
    EXPECT_EQ(several.status, 1);
    EXPECT_EQ(several.err.trimmed(), cli_messages::severalLists(7));
}

} // namespace
