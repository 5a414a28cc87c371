/*
 * Implements each command of the command-line tool and the table that binds a command name to its
 * handler, positional arguments, options, confirmation and needed rights. A handler receives a
 * CliCall already checked against its row. Most handlers turn the first argument into a row of
 * Dept.List through listNumber and listRow, call the storage, document or tariff code, and print
 * to call.out. Failures are thrown as UserError with a text from cli_messages.
 * CliCommand::synopsis builds the usage line from the same row, so the row drives both the checks
 * and the help.
 */
#include "cli/cli_commands.h"

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/storage.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/envelopes.h"
#include "documents/file_writing.h"
#include "documents/legacy_import.h"
#include "documents/registry_export.h"
#include "lists/list_commands.h"
#include "tariffs/list_recalculation.h"
#include "tariffs/tariff_archive.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QTextStream>
#include <cmath>

namespace {

// Any text that is not a whole int is refused with a UserError that names the text, including an
// empty argument and a value beyond int range. For example, "12" gives 12 and "12a" fails. Zero
// and negative numbers pass and are left to the lookup.
int listNumber(const QString& text) {
    bool ok = false;
    int n = text.toInt(&ok);
    if (!ok)
        throw UserError(cli_messages::notListNumber(text));
    return n;
}

// The row of a list by its number. Lists of several organisations may share a
// number: the organisation's own list is meant, else the only list of that number.
qint64 listRow(Storage& storage, int number) {
    // Read once, so that each row found can be compared with the organisation's own UNN.
    QString own = organisationUnn(storage);
    // Fetches every list with this number, whatever organisation it belongs to.
    QSqlQuery q = storage.exec("SELECT rowid, UNN FROM Dept.List WHERE List = ?", {number});
    QList<qint64> rows;
    while (q.next()) {
        // The organisation's own list wins at once, even when rows of other organisations came
        // earlier.
        if (q.value(1).toString() == own)
            return q.value(0).toLongLong();
        rows << q.value(0).toLongLong();
    }
    // No row at all means the number is unknown.
    if (rows.isEmpty())
        throw UserError(cli_messages::noList(number));
    // With two or more foreign rows and none of the organisation's own, the choice is ambiguous
    // and the call refuses. For example, list 5 held by two other UNNs fails, while a single
    // foreign list 5 is used.
    if (rows.size() > 1)
        throw UserError(cli_messages::severalLists(number));
    return rows.first();
}

// Commands whose row names LIST take it as argument 0, and the row check guarantees that argument
// is present.
qint64 listRow(const CliCall& call) {
    return listRow(call.storage, listNumber(call.arguments[0]));
}

// Prints one tab-separated line per list. Lists are ordered by number and then UNN, so lists
// sharing a number sit together. The ISO date is reformatted as dd.MM.yyyy, and a date that does
// not parse gives an empty field. The item count counts the Dept.Spo rows whose List equals the
// list's number.
void listLists(const CliCall& call) {
    QSqlQuery q = call.storage.exec("SELECT l.List, l.Date, l.Pr, l.N_po, (SELECT count(*) FROM Dept.Spo s "
                                    "WHERE s.List = l.List), l.Amount "
                                    "FROM Dept.List l ORDER BY l.List, l.UNN");
    while (q.next())
        call.out << q.value(0).toString() << '\t'
                 << QDate::fromString(q.value(1).toString(), Qt::ISODate).toString("dd.MM.yyyy") << '\t'
                 << q.value(2).toString() << '\t' << q.value(3).toString() << '\t' << q.value(4).toString()
                 << '\t' << fixedNumberText(q.value(5).toDouble()) << '\n';
}

// A non-empty message from the recalculation is printed instead of the count of re-priced items.
void recalc(const CliCall& call) {
    RecalculationResult result = recalculateList(call.storage, call.session, listRow(call));
    call.out << (result.message.isEmpty() ? cli_messages::recalculated(result.items) : result.message)
             << '\n';
}

// The row's choice decides the format: --text writes the pages through writeFileSafely, and --pdf
// goes to the context's writer. When that writer is empty, the call fails with kNoPdf after the
// pages are already built.
void print(const CliCall& call) {
    // The target path is checked against the data folder before the list is read.
    requireTargetOutside(call.optionValue, call.session.DataPath);
    QList<QStringList> pages = DispatchList(call.storage).Lazer(listRow(call));
    if (call.option == "--text")
        writeFileSafely(call.optionValue, dispatchListText(pages));
    else if (!call.context.writePdf)
        throw UserError(cli_messages::kNoPdf);
    else
        call.context.writePdf(pages, call.optionValue, QStringLiteral("Список %1").arg(call.arguments[0]));
}

// Envelopes of a list, or of its item of the number given, as text or as PDF.
void envelopes(const CliCall& call) {
    requireTargetOutside(call.optionValue, call.session.DataPath);
    const LoadedEnvelopeLayout loaded = loadEnvelopeLayout(call.session.DataPath);
    // A problem loading the layout is only reported on the output; the loaded layout is still
    // used.
    if (!loaded.problem.isEmpty())
        call.out << loaded.problem << '\n';
    // The row marks --format as required, so a value is present. Which format that value selects
    // is up to the layout.
    const EnvelopeFormat& format = loaded.layout.format(call.options.value("--format"));
    // --sender is a flag: its presence alone adds the sender's details.
    EnvelopeRequest request{.listRowId = listRow(call), .sender = call.options.contains("--sender")};
    // --item narrows the envelopes to one item. A value that is not an int, such as "--item x", is
    // refused rather than read as 0.
    if (call.options.contains("--item")) {
        bool ok = false;
        request.Nom = call.options.value("--item").toInt(&ok);
        if (!ok)
            throw UserError(cli_messages::notItemNumber(call.options.value("--item")));
    }
    const QList<Envelope> envelopes = composeEnvelopes(call.storage, request);
    if (call.option == "--text")
        writeFileSafely(call.optionValue, envelopesText(format, loaded.layout.fontFamily, envelopes));
    else if (!call.context.writeEnvelopesPdf)
        throw UserError(cli_messages::kNoPdf);
    else
        call.context.writeEnvelopesPdf(format, loaded.layout.fontFamily, envelopes, call.optionValue,
                                       QStringLiteral("Конверты, список %1").arg(call.arguments[0]));
    // The count is printed after the file is written, for either format.
    call.out << cli_messages::envelopeCount(envelopes.size()) << '\n';
}

// LIST and ZIP arrive as arguments 0 and 1, and the data folder is passed along for the Out
// folder.
void exportRegistry(const CliCall& call) {
    registry::exportRegistry(call.storage, listRow(call), call.session.DataPath, call.arguments[1]);
}

// This handler is reached only with --yes, which the row's confirmation demands. Today's date
// selects the day's archive file, and the returned text is printed.
void archiveLists(const CliCall& call) {
    call.out << archive::archiveAndClear(call.storage, call.session.DataPath, QDate::currentDate()) << '\n';
}

// Checks the store; prints the problems found and fails when there are any.
void verify(const CliCall& call) {
    Storage& storage = call.storage;
    QStringList problems;
    // The problems from checkLayout for each table are appended as they are.
    for (const schema::Table& table : schema::allTables())
        problems << storage.checkLayout(table, true);
    // SQLite's integrity_check runs on each schema and yields the single row "ok" when the schema
    // is sound. Any other row is a problem and is prefixed with the schema's name.
    for (schema::Alias alias : schema::allAliases()) {
        QSqlQuery q =
            storage.exec(QString("PRAGMA %1.integrity_check").arg(schema::quoted(schema::schemaName(alias))));
        while (q.next())
            if (q.value(0).toString() != "ok")
                problems << schema::schemaName(alias) + ": " + q.value(0).toString();
    }
    // Amounts are compared in whole kopecks, as they are printed; a stored total is itself a whole number of
    // kopecks, never a binary fraction that only prints as one.
    QSqlQuery lists = storage.exec("SELECT l.List, l.Amount, (SELECT total(round(s.Summa * 100)) / 100 FROM "
                                   "Dept.Spo s WHERE s.List = l.List) "
                                   "FROM Dept.List l ORDER BY l.List");
    // Each item is rounded to whole kopecks before summing. SQLite's total() gives 0.0 for a list
    // without items, so an empty list must have the amount 0.
    while (lists.next()) {
        double amount = lists.value(1).toDouble(), sum = lists.value(2).toDouble();
        // An amount that is not a whole number of kopecks is reported with all its digits. For
        // example, 12.3456 rounds to 1235 kopecks, and 12.35 differs from 12.3456. Only a
        // whole-kopeck amount is then compared with the items' sum in kopecks, so 100.1 against
        // 100.10 passes.
        if (double(std::llround(amount * 100)) / 100 != amount)
            problems << cli_messages::sumNotInKopecks(lists.value(0).toString(), generalNumberText(amount));
        else if (std::llround(amount * 100) != std::llround(sum * 100))
            problems << cli_messages::sumDiffers(lists.value(0).toString(), fixedNumberText(amount),
                                                 fixedNumberText(sum));
    }
    // Every problem is printed before the command fails, so the output holds them all while the
    // error carries only their count.
    for (const QString& p : problems)
        call.out << p << '\n';
    // Any problem makes the command fail through UserError, and so with a non-zero exit status.
    if (!problems.isEmpty())
        throw UserError(cli_messages::violationsFound(problems.size()));
    call.out << cli_messages::kNoViolations << '\n';
}

// The archive path is argument 0. The load's message is printed whatever its outcome.
void loadTariffs(const CliCall& call) {
    call.out
        << tariff_archive::loadTariffArchive(call.storage, call.session.DataPath, call.arguments[0]).message()
        << '\n';
}

// The confirmation is printed only when exportTariffs returns without throwing.
void exportTariffs(const CliCall& call) {
    tariff_archive::exportTariffs(call.storage, call.arguments[0]);
    call.out << cli_messages::tariffsExported(call.arguments[0]) << '\n';
}

void importLegacy(const CliCall& call) {
    // The administrator's password hash comes from tarvella.ini beside the executable, not from
    // the data folder.
    const Settings settings(QDir(call.context.executableDir).filePath("tarvella.ini"));
    // The stores of the data folder are replaced as files: no connection stays on them.
    for (schema::Alias alias : {schema::Alias::Out, schema::Alias::Tarify, schema::Alias::Dept,
                                schema::Alias::Spo, schema::Alias::User})
        call.storage.DataBaseClose(alias);
    // A long import shows on the terminal that it goes on; the report alone goes to the output.
    QTextStream err(stderr);
    // Progress goes to a stream of its own on standard error, not to the err stream runCli was
    // given. Qt::endl flushes each line, so it shows at once.
    const auto progress = [&](const QString& stage, int percent) {
        err << cli_messages::progressLine(percent, stage) << Qt::endl;
    };
    // The report's text is printed as it is, with no newline added.
    call.out << legacy_import::importLegacy(call.arguments[0], call.session.DataPath,
                                            settings.adminPasswordHash(), progress)
                    .text();
}

} // namespace

// Builds the usage line in this order: the name, the positional placeholders, and each further
// option, bare when required and in brackets otherwise. Then come the choice's alternatives joined
// by " | ", and --yes when a confirmation is set. For example, envelopes gives "envelopes LIST
// --format 114x162|110x220|158x228 [--item NOM] [--sender] --text FILE | --pdf FILE".
QString CliCommand::synopsis() const {
    QStringList words{name};
    words << arguments;
    for (const CliOption& o : options) {
        const QString option = o.value.isEmpty() ? o.name : o.name + ' ' + o.value;
        words << (o.required ? option : '[' + option + ']');
    }
    QStringList choices;
    for (const CliOption& o : choice)
        choices << (o.value.isEmpty() ? o.name : o.name + ' ' + o.value);
    // A command without a choice adds nothing here.
    if (!choices.isEmpty())
        words << choices.join(" | ");
    if (!confirmation.isEmpty())
        words << "--yes";
    return words.join(' ');
}

// The commands of the tool. To add one, write its handler above and add its row
// here: the usage, --help, the checks of the command line (arguments, options,
// --yes) and of the rights all follow from the row, and nothing else needs to know
// about the command.
const QList<CliCommand>& cliCommands() {
    // A function-local static is built on the first call, and every later call returns the same
    // list. Its order is the order of --help.
    static const QList<CliCommand> commands{
        {.name = "lists",
         .description = "one line per list: number, date, kind, direction, number of items, amount "
                        "(tab-separated)",
         .handler = listLists},
        {.name = "recalc",
         .arguments = {"LIST"},
         .description = "re-prices every item of the list",
         .handler = recalc},
        {.name = "print",
         .arguments = {"LIST"},
         .choice = {{"--text", "FILE"}, {"--pdf", "FILE"}},
         .description =
             "the dispatch list as text (Windows-1251, CR LF, a form feed between pages) or as PDF",
         .handler = print},
        {.name = "envelopes",
         .arguments = {"LIST"},
         .choice = {{"--text", "FILE"}, {"--pdf", "FILE"}},
         .options = {{"--format", "114x162|110x220|158x228", true}, {"--item", "NOM"}, {"--sender", ""}},
         .description =
             "envelopes of the list, or of its item NOM, in one format, with the sender's details "
             "when --sender is given: as PDF, or as the composed texts with their places and fonts "
             "(Windows-1251)",
         .handler = envelopes},
        {.name = "export",
         .arguments = {"LIST", "ZIP"},
         .description = "the registry: Reestr.csv in the Out folder and the ZIP archive of that folder's "
                        ".csv files at ZIP",
         .handler = exportRegistry},
        {.name = "archive",
         .confirmation = cli_messages::kArchiveConfirmation,
         .description = "writes all lists and items to the day's archive file and empties the lists; "
                        "refuses without --yes",
         .handler = archiveLists},
        {.name = "verify",
         .description = "checks every table against its layout, the store's integrity, and the amounts of "
                        "the lists; fails when it finds a problem",
         .handler = verify},
        {.name = "load-tariffs",
         .arguments = {"ZIP"},
         .rights = CliRights::Administrator,
         .description = "replaces the tariff tables by the Paradox tables of the post's tariff archive ZIP, "
                        "all or none; the set replaced is kept as the previous one",
         .handler = loadTariffs},
        {.name = "export-tariffs",
         .arguments = {"ZIP"},
         .rights = CliRights::Administrator,
         .description = "the current tariffs as such an archive of Paradox tables",
         .handler = exportTariffs},
        {.name = "import-legacy",
         .arguments = {"FOLDER"},
         .rights = CliRights::Administrator,
         .description =
             "replaces the tables of the data folder by those of an older installation in FOLDER (its "
             "Data folder of Paradox tables and its settings file), brought to the current layouts; "
             "all or nothing, the replaced tables kept beside the data folder; prints the report",
         .handler = importLegacy},
    };
    return commands;
}
