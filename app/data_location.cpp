/*
 * Decides where the data folder and its settings file live and creates a missing per-user data
 * folder from the installed data. choose applies the precedence rule to folders it is given, and
 * locate feeds it this process's environment variable, executable folder and application data
 * folder. prepare and layOut then build the folder through install_data and write initial values
 * into a new settings file.
 */
#include "app/data_location.h"

#include "app/app_messages.h"
#include "app/install_data.h"
#include "core/errors.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace data_location {
namespace {

DataLocation at(const QString& dataPath, bool perUser = false) {
    // The path is made absolute and cleaned, so "Data/" and "./Data" give the same folder. The
    // settings file lies in that folder's parent, beside it.
    const QString data = QDir::cleanPath(QDir(dataPath).absolutePath());
    return {data, QFileInfo(data).dir().filePath("tarvella.ini"), perUser};
}

} // namespace

DataLocation choose(const QString& explicitPath, const QString& environmentPath, const QString& executableDir,
                    const QString& appDataDir) {
    if (!explicitPath.isEmpty())
        return at(explicitPath);
    if (!environmentPath.isEmpty())
        return at(environmentPath);
    const QString portable = QDir(executableDir).filePath("Data");
    if (QFileInfo(portable).isDir())
        return at(portable);
    // Only this last fallback is marked perUser. prepare lays out data only for such a location;
    // explicit, environment and portable folders are used as they are.
    return at(QDir(appDataDir).filePath("Data"), true);
}

DataLocation locate(const QString& explicitPath) {
    return choose(explicitPath, qEnvironmentVariable(kEnvironmentVariable),
                  QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString installedDataDir() {
    const QString dir =
        QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(TARVELLA_INSTALLED_DATA));
    return QFileInfo(dir).isDir() ? dir : QString();
}

void prepare(const DataLocation& location, const QString& sourceDir) {
    if (!location.perUser || QFileInfo::exists(location.dataPath))
        return;
    if (sourceDir.isEmpty())
        throw UserError(app_messages::noDataFolder(location.dataPath));
    // Only the parent is created here, because install builds the data folder itself and refuses
    // one that already exists.
    if (!QDir().mkpath(QFileInfo(location.dataPath).path()))
        throw UserError(app_messages::cannotCreateFolder(QFileInfo(location.dataPath).path()));
    layOut(sourceDir, location.dataPath, location.settingsPath);
}

void layOut(const QString& sourceDir, const QString& dataPath, const QString& settingsPath) {
    // Whether the settings file existed is taken before Settings or install touch it, so the
    // starting values are written only into a new file.
    const bool newSettings = !QFileInfo::exists(settingsPath);
    install_data::install(sourceDir, dataPath, Settings(settingsPath).adminPasswordHash());
    if (newSettings) {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue("Path/PathSS", QString());
        settings.setValue("Update/Update", "13");
    }
}

} // namespace data_location
