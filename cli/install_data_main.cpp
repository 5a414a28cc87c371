// Lays out the installation data as a Data folder: used by the build, so that
// the first start of the application finds its data.
#include "core/errors.h"
#include "app/install_data.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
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
        if (ifMissing)
            return 0;
        std::fprintf(stderr, "%s exists already\n", qPrintable(data));
        return 1;
    }
    try {
        QString ini = exeDir.filePath("tarvella.ini");
        install_data::install(args[0], data, Settings(ini).adminPasswordHash());
        // The shipped tables are at the current schema level: record it, so that
        // the first start upgrades nothing.
        if (!QFileInfo::exists(ini)) {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue("Path/PathSS", QString());
            settings.setValue("Update/Update", "13");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
