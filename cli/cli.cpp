/*
 * Parses and runs the command-line tool. runCli answers --help at once; otherwise parse reads the
 * leading --data and --user options, finds the command in the table from cliCommands, and passes
 * the remaining words to parseCommandWords, which checks them against that command's arguments,
 * options, choice and confirmation. Any mismatch is thrown as a UsageError and ends with exit
 * status 2 plus a usage text. A parsed line goes to runCommand, which opens the storage, logs in,
 * checks rights, recovers the data folder and calls the command's handler; a UserError from there
 * ends with status 1.
 */
#include "cli/cli.h"

#include "app/data_location.h"
#include "cli/cli_commands.h"
#include "cli/cli_messages.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/storage.h"
#include "documents/startup_recovery.h"
#include "users/users.h"

#include <QDir>
#include <QTextStream>
#include <algorithm>

namespace {

// How the tool ends: scripts tell a failed operation from a wrong command line.
enum ExitStatus {
    Success = 0,
    OperationFailed = 1, // the message on standard error, nothing changed
    WrongCommandLine = 2 // the usage of the command, or the general one, on standard error
};

// Printed after "Usage" when no command is known. kCommandPrefix repeats its start before a single
// command's synopsis.
const QString kGeneralSynopsis = QStringLiteral("tarvella-cli [--data DIR] --user NAME COMMAND [ARGS]");
const QString kCommandPrefix = QStringLiteral("tarvella-cli [--data DIR] --user NAME ");

// A command line that does not fit the tool or the command; command is null when
// the command itself is unknown or missing.
struct UsageError {
    QString message;
    // When set, the usage text shows only this command's synopsis; when null, it lists every
    // command.
    const CliCommand* command = nullptr;
};

// A command line checked against the table.
struct CommandLine {
    DataLocation location;
    QString user;
    const CliCommand* command = nullptr;
    QStringList arguments;
    // option is the one word taken from the command's choice and optionValue its value. options
    // maps each further option to its value, or to an empty string for an option without a value.
    QString option, optionValue;
    QMap<QString, QString> options;
    // Set only by --yes, and only for a command that has a confirmation text.
    bool confirmed = false;
};

// Linear search in which the first command with the name wins. Returns null when none matches.
const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& c : cliCommands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// For choice --a, --b and a confirmation text, gives "--a", kOr, "--b", kOr, "--yes" joined into
// one string.
QString optionNames(const CliCommand& c) {
    QStringList names;
    for (const CliOption& o : c.choice)
        names << o.name;
    if (!c.confirmation.isEmpty())
        names << "--yes";
    return names.join(cli_messages::kOr);
}

// The command's own words after its name: arguments, one option of its choice, --yes.
void parseCommandWords(QStringList words, CommandLine& line) {
    const CliCommand& c = *line.command;
    while (!words.isEmpty()) {
        QString word = words.takeFirst();
        // Any word not starting with "--" counts as an argument wherever it stands, so "-x" is an
        // argument too.
        if (!word.startsWith("--")) {
            line.arguments << word;
            continue;
        }
        // For a command without a confirmation, --yes falls through to the option lookups and is
        // rejected there unless the command declares it.
        if (word == "--yes" && !c.confirmation.isEmpty()) {
            line.confirmed = true;
            continue;
        }
        auto further = std::find_if(c.options.begin(), c.options.end(),
                                    [&](const CliOption& o) { return o.name == word; });
        if (further != c.options.end()) {
            if (line.options.contains(word))
                throw UsageError{cli_messages::optionTwice(word), &c};
            // The value is simply the next word, even if it starts with "--": "--out --yes" takes
            // "--yes" as the value.
            if (!further->value.isEmpty() && words.isEmpty())
                throw UsageError{cli_messages::valueNeeded(word), &c};
            line.options.insert(word, further->value.isEmpty() ? QString() : words.takeFirst());
            continue;
        }
        auto option = std::find_if(c.choice.begin(), c.choice.end(),
                                   [&](const CliOption& o) { return o.name == word; });
        // The plain "unknown option" message is used only when the command has neither a choice
        // nor a confirmation; otherwise the message names the options expected.
        if (option == c.choice.end())
            throw UsageError{c.choice.isEmpty() && c.confirmation.isEmpty()
                                 ? cli_messages::unknownOption(word)
                                 : cli_messages::expectedOption(optionNames(c), word),
                             &c};
        if (!line.option.isEmpty())
            throw UsageError{cli_messages::optionsExclusive(line.option, word), &c};
        line.option = word;
        if (!option->value.isEmpty()) {
            if (words.isEmpty())
                throw UsageError{cli_messages::valueNeeded(word), &c};
            line.optionValue = words.takeFirst();
        }
    }
    // The argument count is checked only after every word is consumed, so options may sit before,
    // between or after the arguments.
    if (line.arguments.size() != c.arguments.size())
        throw UsageError{cli_messages::argumentCount(c.name, c.arguments.size(), line.arguments.size()), &c};
    for (const CliOption& o : c.options)
        if (o.required && !line.options.contains(o.name))
            throw UsageError{cli_messages::optionMissing(o.name), &c};
    if (!c.choice.isEmpty() && line.option.isEmpty())
        throw UsageError{cli_messages::optionMissing(optionNames(c)), &c};
    // The confirmation text itself becomes the error, shown together with the command's usage.
    if (!c.confirmation.isEmpty() && !line.confirmed)
        throw UsageError{c.confirmation, &c};
}

CommandLine parse(QStringList args, const CliContext& context) {
    CommandLine line;
    QString dataPath;
    // Only options before the command name are read here; a later --user overrides an earlier one.
    // After the name, every word goes to parseCommandWords.
    while (!args.isEmpty() && args.first().startsWith("--")) {
        QString option = args.takeFirst();
        if ((option == "--data" || option == "--user") && args.isEmpty())
            throw UsageError{cli_messages::valueNeeded(option)};
        if (option == "--data")
            dataPath = args.takeFirst();
        else if (option == "--user")
            line.user = args.takeFirst();
        else
            throw UsageError{cli_messages::unknownOption(option)};
    }
    line.location = data_location::choose(dataPath, context.environmentDataPath, context.executableDir,
                                          context.appDataDir);
    if (args.isEmpty())
        throw UsageError{cli_messages::kNoCommand};
    QString name = args.takeFirst();
    line.command = findCommand(name);
    if (!line.command)
        throw UsageError{cli_messages::unknownCommand(name)};
    parseCommandWords(args, line);
    // The missing user is checked after the command words, so this error carries the command's own
    // usage.
    if (line.user.isEmpty())
        throw UsageError{cli_messages::kNoUser, line.command};
    return line;
}

QString usage(const CliCommand* command) {
    if (command)
        return cli_messages::kUsage + kCommandPrefix + command->synopsis() + '\n';
    QString text = cli_messages::kUsage + kGeneralSynopsis + cli_messages::kCommands;
    for (const CliCommand& c : cliCommands())
        text += "  " + c.synopsis() + '\n';
    return text + cli_messages::kMoreHelp;
}

// Breaks a paragraph into lines of at most width characters.
QStringList wrapped(const QString& text, qsizetype width) {
    // Starts with one empty line, so the result is never empty; cliHelp relies on this when it
    // calls takeFirst.
    QStringList lines{QString()};
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        // Width 10 and "aaa bbb cccc": "aaa bbb" is 7, and 7+1+4=12>10, so "cccc" opens a new
        // line. A word longer than width stays whole on its own line.
        if (!lines.last().isEmpty() && lines.last().size() + 1 + word.size() > width)
            lines << QString();
        lines.last() += (lines.last().isEmpty() ? "" : " ") + word;
    }
    return lines;
}

void runCommand(const CommandLine& line, const CliContext& context, QTextStream& out) {
    // Uses the environment value whenever it is set, even if empty; otherwise the prompt callback,
    // if any; otherwise an empty password.
    QString password = context.passwordSet   ? context.passwordFromEnvironment
                       : context.askPassword ? context.askPassword()
                                             : QString();
    Storage storage;
    data_location::prepare(line.location, context.installedDataDir);
    const QString dataPath = line.location.dataPath;
    storage.openAll(dataPath);
    Settings settings(line.location.settingsPath);
    Users users(storage, settings.adminPasswordHash());
    std::optional<LoginResult> who = users.login(line.user, password);
    // A failed login is an operation failure (status 1), not a command-line error.
    if (!who)
        throw UserError(cli_messages::kWrongLogin);
    if (line.command->rights == CliRights::Administrator && !who->administrator)
        throw UserError(cli_messages::administratorOnly(line.command->name));
    // The access rule comes from the login before settings are read, the data folder is recovered
    // or the handler runs.
    storage.setAccessRule(users.accessFor(*who));
    settings.ReadSettings();
    // Runs only after the login and rights checks have passed.
    recoverDataFolder(dataPath, &settings);

    Session session;
    session.DataPath = dataPath;
    loadOrganisationSettings(storage, session);

    line.command->handler(CliCall{storage, session, *who, context, line.arguments, line.option,
                                  line.optionValue, out, line.options});
}

} // namespace

QString cliHelp() {
    // Descriptions start at column 27 and wrap to the 53 characters left of 80.
    const qsizetype column = 27, width = 80;
    QString text =
        kGeneralSynopsis +
        QStringLiteral("\n"
                       "\n"
                       "Runs the operations of Tarvella without windows, with the same results.\n"
                       "\n"
                       "  --data DIR   the data folder (default: Data beside the executable)\n"
                       "  --user NAME  the login; the password comes from the environment variable\n"
                       "               TARVELLA_PASSWORD or, on a terminal, from a prompt without echo.\n"
                       "               The rights of the login limit the commands as in the windows.\n"
                       "\n"
                       "Commands:\n");
    for (const CliCommand& c : cliCommands()) {
        QString description = c.description;
        if (c.rights == CliRights::Administrator)
            description += " (administrator only)";
        QString head = "  " + c.synopsis();
        QStringList lines = wrapped(description, width - column);
        // A head of up to 25 characters shares its line with the first description line: "
        // verify" is padded to 27. A longer head stands alone, and every description line is
        // indented 27.
        if (head.size() < column - 1)
            text += head.leftJustified(column) + lines.takeFirst() + '\n';
        else
            text += head + '\n';
        for (const QString& l : lines)
            text += QString(column, ' ') + l + '\n';
    }
    return text +
           QStringLiteral("\n"
                          "Exit status:\n"
                          "  0  success\n"
                          "  1  the operation failed: the message goes to standard error and nothing is\n"
                          "     changed (verify also ends so when it finds a problem)\n"
                          "  2  a wrong command line (unknown command, unknown option, missing option\n"
                          "     value, wrong number of arguments, missing --user): the usage of the\n"
                          "     command, or the general usage, goes to standard error\n");
}

int runCli(const QStringList& args, const CliContext& context, QTextStream& out, QTextStream& err) {
    // Checked before parsing, so --help or -h anywhere, even as an argument, prints the full help
    // with status 0.
    if (args.contains("--help") || args.contains("-h")) {
        out << cliHelp();
        return Success;
    }
    CommandLine line;
    try {
        line = parse(args, context);
    } catch (const UsageError& e) {
        err << e.message << '\n' << usage(e.command);
        return WrongCommandLine;
    }
    // Only UserError is turned into status 1. Other exceptions pass out of runCli.
    try {
        runCommand(line, context, out);
    } catch (const UserError& e) {
        err << e.message() << '\n';
        return OperationFailed;
    }
    return Success;
}
