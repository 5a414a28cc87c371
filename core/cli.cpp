/*
 * Runs one command line of the tool in one function. parse reads --data and --user ahead of the
 * command. runCli then takes the password, opens the stores, signs in, restricts the store to the
 * login's rights, recovers the data folder and loads the organisation's settings, and only then
 * dispatches on the command name. Each command checks its own argument count and throws UserError
 * on failure. runCli returns 2 for errors from parse and 1 for any later UserError or problems
 * found by verify.
 */
#include "core/cli.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/storage.h"
#include "core/users.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/file_writing.h"
#include "documents/registry_export.h"
#include "documents/startup_recovery.h"
#include "tariffs/list_recalculation.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// A command of the tool: its name, the arguments it takes, and what it does.
struct Invocation {
    // Defaults to Data beside the executable; --data replaces it.
    QString dataPath;
    // Must end up non-empty; parse refuses a missing or empty user.
    QString user;
    QString command;
    // Every word after the command, including options such as --yes or --text, left unparsed.
    QStringList arguments;
};

// Only leading words that start with -- are read as tool options, so options after the command
// word stay among its arguments. For example, "--user ann print 3 --pdf f.pdf" gives user ann,
// command print, and arguments 3, --pdf, f.pdf.
Invocation parse(QStringList args, const CliContext& context) {
    Invocation inv;
    inv.dataPath = QDir(context.executableDir).filePath("Data");
    while (!args.isEmpty() && args.first().startsWith("--")) {
        QString option = args.takeFirst();
        // An option given as the last word has no value. This is checked before takeFirst, which
        // must not run on an empty list.
        if ((option == "--data" || option == "--user") && args.isEmpty())
            throw UserError(QStringLiteral("После %1 нужно значение.").arg(option));
        // Repeating --data or --user is accepted, and the last value wins.
        if (option == "--data")
            inv.dataPath = args.takeFirst();
        else if (option == "--user")
            inv.user = args.takeFirst();
        else
            throw UserError(QStringLiteral("Неизвестный параметр %1.").arg(option));
    }
    if (args.isEmpty())
        throw UserError("Не указана команда (см. --help).");
    inv.command = args.takeFirst();
    inv.arguments = args;
    // Checked after the command is taken, so a missing command is reported before a missing user.
    if (inv.user.isEmpty())
        throw UserError("Не указан пользователь: --user ИМЯ.");
    return inv;
}

// Whole ints only; empty, non-numeric or out-of-range text is refused and echoed back in the
// message.
int listNumber(const QString& text) {
    bool ok = false;
    int n = text.toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("«%1» — не номер списка.").arg(text));
    return n;
}

// The row of a list by its number; the organisation's own list when several
// organisations share the number.
qint64 listRow(Storage& storage, int number) {
    // Takes the list with this number whose UNN sorts first. A null result is taken to mean no
    // such list.
    QVariant rowId = storage.scalar("SELECT rowid FROM Dept.List WHERE List = ? ORDER BY UNN LIMIT 1", {number});
    if (rowId.isNull())
        throw UserError(QStringLiteral("Списка № %1 нет.").arg(number));
    return rowId.toLongLong();
}

// The count must match exactly, not as a minimum. The usage text given is appended to a common
// prefix.
void requireArguments(const Invocation& inv, qsizetype count, const char* usage) {
    if (inv.arguments.size() != count)
        throw UserError(QStringLiteral("Использование: tarvella-cli --user ИМЯ %1").arg(usage));
}

// Prints one tab-separated line per list, ordered by number and then UNN. The ISO date is shown as
// dd.MM.yyyy, and the item count counts the Dept.Spo rows with the same list number.
void listLists(Storage& storage, QTextStream& out) {
    QSqlQuery q = storage.exec(
        "SELECT l.List, l.Date, l.Pr, l.N_po, (SELECT count(*) FROM Dept.Spo s WHERE s.List = l.List), l.Amount "
        "FROM Dept.List l ORDER BY l.List, l.UNN");
    while (q.next())
        out << q.value(0).toString() << '\t'
            << QDate::fromString(q.value(1).toString(), Qt::ISODate).toString("dd.MM.yyyy") << '\t'
            << q.value(2).toString() << '\t' << q.value(3).toString() << '\t' << q.value(4).toString() << '\t'
            << fixedNumberText(q.value(5).toDouble()) << '\n';
}

// Checks the store; returns the problems found.
QStringList verify(Storage& storage) {
    QStringList problems;
    // The layout problems of each table are appended as they are.
    for (const schema::Table& table : schema::allTables())
        problems << storage.checkLayout(table, true);
    // integrity_check gives the single row "ok" for a sound schema; any other row is recorded with
    // the schema's name.
    for (schema::Alias alias : schema::allAliases()) {
        QSqlQuery q = storage.exec(
            QString("PRAGMA %1.integrity_check").arg(schema::quoted(schema::schemaName(alias))));
        while (q.next())
            if (q.value(0).toString() != "ok")
                problems << schema::schemaName(alias) + ": " + q.value(0).toString();
    }
    // Amounts are compared in whole kopecks, as they are printed.
    QSqlQuery lists = storage.exec(
        "SELECT l.List, l.Amount, (SELECT total(s.Summa) FROM Dept.Spo s WHERE s.List = l.List) "
        "FROM Dept.List l ORDER BY l.List");
    // total() sums the raw item amounts, giving 0.0 for a list without items. Both sides are
    // rounded to kopecks only here, so 10.004 against 10.00 passes while 10.006 is reported.
    while (lists.next()) {
        double amount = lists.value(1).toDouble(), sum = lists.value(2).toDouble();
        if (std::llround(amount * 100) != std::llround(sum * 100))
            problems << QStringLiteral("Список № %1: сумма %2, а сумма отправлений %3.")
                            .arg(lists.value(0).toString(), fixedNumberText(amount), fixedNumberText(sum));
    }
    return problems;
}

} // namespace

// Fixed text, printed by runCli when --help or -h appears anywhere on the command line.
QString cliHelp() {
    return QStringLiteral(
        "tarvella-cli [--data DIR] --user NAME COMMAND [ARGS]\n"
        "\n"
        "Runs the operations of Tarvella without windows, with the same results.\n"
        "\n"
        "  --data DIR   the data folder (default: Data beside the executable)\n"
        "  --user NAME  the login; the password comes from the environment variable\n"
        "               TARVELLA_PASSWORD or, on a terminal, from a prompt without echo.\n"
        "               The rights of the login limit the commands as in the windows.\n"
        "\n"
        "Commands:\n"
        "  lists                    one line per list: number, date, kind, direction,\n"
        "                           number of items, amount (tab-separated)\n"
        "  recalc LIST              re-prices every item of the list\n"
        "  print LIST --text FILE   the dispatch list as text: Windows-1251, CR LF,\n"
        "                           a form feed between pages\n"
        "  print LIST --pdf FILE    the dispatch list as PDF\n"
        "  export LIST ZIP          the registry: Reestr.csv in the Out folder and the\n"
        "                           ZIP archive of that folder's .csv files at ZIP\n"
        "  archive --yes            writes all lists and items to the day's archive file\n"
        "                           and empties the lists; refuses without --yes\n"
        "  verify                   checks every table against its layout, the store's\n"
        "                           integrity, and the amounts of the lists\n"
        "\n"
        "Exit status: 0 on success; 1 on any error (the message goes to standard error\n"
        "and nothing is changed) and when verify finds a problem; 2 on a wrong command line.\n");
}

int runCli(const QStringList& args, const CliContext& context, QTextStream& out, QTextStream& err) {
    // Matches the word anywhere, even as a command's argument. Help is printed and 0 returned
    // before any parsing or sign-in.
    if (args.contains("--help") || args.contains("-h")) {
        out << cliHelp();
        return 0;
    }
    Invocation inv;
    try {
        // Errors from parse go to err and give status 2.
        inv = parse(args, context);
    } catch (const UserError& e) {
        err << e.message() << '\n';
        return 2;
    }
    try {
        // TARVELLA_PASSWORD wins whenever it is set, even when empty. Otherwise the prompt is used
        // when there is one, and otherwise the password is empty.
        QString password = context.passwordSet ? context.passwordFromEnvironment
                           : context.askPassword ? context.askPassword()
                                                 : QString();
        Storage storage;
        // The stores open before sign-in because the logins are read from them.
        storage.openAll(inv.dataPath);
        Settings settings(QDir(context.executableDir).filePath("tarvella.ini"));
        Users users(storage, settings.adminPasswordHash());
        std::optional<LoginResult> who = users.login(inv.user, password);
        if (!who)
            throw UserError("Неверное имя пользователя или пароль.");
        // From here on, every query runs under the login's rights.
        storage.setAccessRule(users.accessFor(*who));
        // Reached only after a valid sign-in.
        recoverDataFolder(inv.dataPath);

        Session session;
        // cleanPath normalises the path, so "Data/./" becomes "Data".
        session.DataPath = QDir::cleanPath(inv.dataPath);
        loadOrganisationSettings(storage, session);

        // The command name is checked only after sign-in, so an unknown command still needs a
        // valid login to be reported.
        if (inv.command == "lists") {
            requireArguments(inv, 0, "lists");
            listLists(storage, out);
        } else if (inv.command == "verify") {
            requireArguments(inv, 0, "verify");
            QStringList problems = verify(storage);
            for (const QString& p : problems)
                out << p << '\n';
            if (!problems.isEmpty()) {
                // Problems stay on out while the count goes to err, and status 1 is returned
                // directly without throwing.
                err << QStringLiteral("Найдено нарушений: %1.").arg(problems.size()) << '\n';
                return 1;
            }
            out << QStringLiteral("Нарушений не найдено.") << '\n';
        } else if (inv.command == "recalc") {
            requireArguments(inv, 1, "recalc СПИСОК");
            RecalculationResult result = recalculateList(storage, session, listRow(storage, listNumber(inv.arguments[0])));
            out << (result.message.isEmpty() ? QStringLiteral("Пересчитано отправлений: %1.").arg(result.items)
                                             : result.message)
                << '\n';
        } else if (inv.command == "print") {
            // print needs exactly three words: the list, the format flag and the file.
            requireArguments(inv, 3, "print СПИСОК --text ФАЙЛ | --pdf ФАЙЛ");
            const QString& format = inv.arguments[1];
            if (format != "--text" && format != "--pdf")
                throw UserError(QStringLiteral("Ожидалось --text или --pdf, а не %1.").arg(format));
            // The target is checked before the pages are built.
            requireTargetOutside(inv.arguments[2], inv.dataPath);
            QList<QStringList> pages = DispatchList(storage).Lazer(listRow(storage, listNumber(inv.arguments[0])));
            if (format == "--text")
                writeFileSafely(inv.arguments[2], dispatchListText(pages));
            else if (!context.writePdf)
                throw UserError("Запись PDF недоступна.");
            else
                context.writePdf(pages, inv.arguments[2], QStringLiteral("Список %1").arg(inv.arguments[0]));
        } else if (inv.command == "export") {
            requireArguments(inv, 2, "export СПИСОК АРХИВ.zip");
            registry::exportRegistry(storage, listRow(storage, listNumber(inv.arguments[0])), session.DataPath,
                                     inv.arguments[1]);
        } else if (inv.command == "archive") {
            // Only the single argument --yes is accepted; any other or extra word gets the
            // confirmation text.
            if (inv.arguments != QStringList{"--yes"})
                throw UserError("Архивация удалит все списки и отправления: подтвердите её параметром --yes.");
            out << archive::archiveAndClear(storage, session.DataPath, QDate::currentDate()) << '\n';
        } else {
            throw UserError(QStringLiteral("Неизвестная команда %1 (см. --help).").arg(inv.command));
        }
    } catch (const UserError& e) {
        // Any UserError after parsing gives status 1. Other exception types are not caught here.
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
