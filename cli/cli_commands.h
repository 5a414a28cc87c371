#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;
class Storage;
struct CliContext;
struct LoginResult;
struct Session;

// What a command's handler works with: the open store under the login's rights,
// the session of the organisation, and the command line checked against the
// command's row (as many arguments as the row names, the option of its choice).
struct CliCall {
    Storage& storage;
    Session& session;
    const LoginResult& who;
    const CliContext& context;
    QStringList arguments;
    QString option;      // the option of the row's choice that was given; empty when it has none
    QString optionValue; // its value; empty for a flag
    QTextStream& out;
    QMap<QString, QString> options{}; // the row's further options that were given; a flag's value is empty
};

// A handler prints its result to out and throws UserError when the operation
// fails; the tool then exits with status 1.
using CliHandler = void (*)(const CliCall&);

// The rights a command needs beyond a valid login.
enum class CliRights {
    AnyLogin,      // the login's rights on the tables, as the store enforces them
    Administrator, // only a login with the administrator's rights row
};

// An option of a command: "--text FILE", or a flag like "--yes" when value is empty.
struct CliOption {
    QString name;
    QString value;         // the placeholder of its value in the usage
    bool required = false; // for a further option: it must be given
};

// One command of the tool. Its usage line, its part of --help and every check of
// its command line follow from this row alone.
struct CliCommand {
    QString name;
    QStringList arguments{};    // placeholders of the positional arguments, in order; all required
    QList<CliOption> choice{};  // exactly one of these options is required; empty: the command takes none
    QList<CliOption> options{}; // further options, each at most once, beside the choice
    // When set, the command needs --yes, and this is what it tells a caller who left it out.
    QString confirmation{};
    CliRights rights = CliRights::AnyLogin;
    QString description{}; // one paragraph; --help wraps it
    CliHandler handler = nullptr;

    // "print LIST --text FILE | --pdf FILE"
    QString synopsis() const;
};

// The commands of the tool, in the order --help lists them.
const QList<CliCommand>& cliCommands();
