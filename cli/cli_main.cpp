// tarvella-cli: the operations of Tarvella for scripts, without windows.
#include "app/data_location.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "documents/dispatch_list_pdf.h"
#include "documents/envelopes_pdf.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads a line from the terminal without showing it.
QString promptPassword() {
    std::fputs(cli_messages::kPasswordPrompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // Standard error carries the tool's own messages only, for scripts to read:
    // Qt's notes about the environment stay out of it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Fonts for the PDF need Qt's painting, which needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The same name as the windows' program, so that both find the same per-user data.
    app.setApplicationName("Tarvella");
    CliContext context;
    context.executableDir = QCoreApplication::applicationDirPath();
    context.environmentDataPath = qEnvironmentVariable(data_location::kEnvironmentVariable);
    context.appDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    context.installedDataDir = data_location::installedDataDir();
    context.passwordSet = qEnvironmentVariableIsSet("TARVELLA_PASSWORD");
    context.passwordFromEnvironment = qEnvironmentVariable("TARVELLA_PASSWORD");
    context.writePdf = [](const QList<QStringList>& pages, const QString& path, const QString& title) {
        saveDispatchListPdf(pages, path, title);
    };
    context.writeEnvelopesPdf = [](const EnvelopeFormat& format, const QString& font,
                                   const QList<Envelope>& envelopes, const QString& path,
                                   const QString& title) {
        saveEnvelopesPdf(EnvelopePainter(format, font), envelopes, path, title);
    };
    if (isatty(STDIN_FILENO))
        context.askPassword = promptPassword;
    QTextStream out(stdout);
    QTextStream err(stderr);
    int status = runCli(app.arguments().mid(1), context, out, err);
    out.flush();
    err.flush();
    return status;
}
