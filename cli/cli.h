#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;
struct Envelope;
struct EnvelopeFormat;

// The command-line tool for unattended work: the same operations as the windows,
// with the same results, for scripts and for support staff.
struct CliContext {
    QString executableDir;           // a "Data" folder here is used when it exists (portable use)
    QString environmentDataPath;     // TARVELLA_DATA, when set
    QString appDataDir;              // the user's data folder of an installed program
    QString installedDataDir;        // the installation data a new per-user data folder is laid out from
    QString passwordFromEnvironment; // TARVELLA_PASSWORD, when set
    bool passwordSet = false;
    std::function<QString()> askPassword; // a prompt without echo; empty when there is no terminal
    // Writes the pages of a dispatch list as a PDF file (pages, path, title).
    std::function<void(const QList<QStringList>&, const QString&, const QString&)> writePdf;
    // Writes envelopes of a format as a PDF file (format, font family, envelopes, path, title).
    std::function<void(const EnvelopeFormat&, const QString&, const QList<Envelope>&, const QString&,
                       const QString&)>
        writeEnvelopesPdf;
};

// Runs one command line (without the program name); returns the exit status.
int runCli(const QStringList& args, const CliContext& context, QTextStream& out, QTextStream& err);

QString cliHelp();
