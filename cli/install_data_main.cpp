// Lays out the installation data as a Data folder: used by the build, so that
// the first start of the application finds its data. A Data folder an earlier
// build laid out keeps its data and is brought to the current form, as a start
// of the program would, so that stock tools can check it straight after a build.
#include "app/data_location.h"
#include "core/errors.h"
#include "core/settings.h"
#include "documents/startup_recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool ifMissing = args.removeAll("--if-missing") > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tarvella-install-data [--if-missing] SOURCE_DIR EXECUTABLE_DIR\n");
        return 2;
    }
    QDir exeDir(args[1]);
    QString data = exeDir.filePath("Data");
    if (QFileInfo::exists(data)) {
        if (!ifMissing) {
            std::fprintf(stderr, "%s exists already\n", qPrintable(data));
            return 1;
        }
        try {
            Settings settings(exeDir.filePath("tarvella.ini"));
            settings.ReadSettings();
            recoverDataFolder(data, &settings);
        } catch (const UserError& e) {
            // The user's data stays as it is; the program says the same at its start.
            std::fprintf(stderr, "%s: %s\n", qPrintable(data), e.message().toLocal8Bit().constData());
        }
        return 0;
    }
    try {
        data_location::layOut(args[0], data, exeDir.filePath("tarvella.ini"));
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
