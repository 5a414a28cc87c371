/*
 * Reads and writes the INI settings file through QSettings, opening the file anew on each call.
 * The file is created on the first read when it is absent, and an upgrade level is written back as
 * soon as it is reached.
 */
#include "core/settings.h"

#include "core/core_messages.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

const QString Settings::kDefaultAdminPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$Kd+BAhM3ELD9pelxA9zb5Q$MImTgpCztrJ0PyFNvv3+isMt1sMx99dEPLnlGpFvOKs";

Settings::Settings(QString path) : m_path(std::move(path)) {}

// An executable "tv.bin" in "/opt/app" gives "/opt/app/tv.ini". completeBaseName keeps every part
// of the name but the last suffix.
QString Settings::defaultPath() {
    QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absolutePath() + '/' + exe.completeBaseName() + ".ini";
}

namespace {
// QSettings buffers its writes, so the file is synced and its status checked to report a failed
// write at once rather than losing it silently.
void syncOrThrow(QSettings& ini) {
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw UserError(core_messages::settingsNotWritten(ini.fileName()));
}
} // namespace

void Settings::ReadSettings() {
    QSettings ini(m_path, QSettings::IniFormat);
    // A new file records level 2, so the upgrade chain runs from its first step.
    if (!QFileInfo::exists(m_path)) {
        ini.setValue("Path/PathSS", QString());
        ini.setValue("Update/Update", "2");
        syncOrThrow(ini);
        m_pathSS.clear();
        m_pathSDO.clear();
        m_schemaLevel = 2;
        return;
    }
    m_pathSS = ini.value("Path/PathSS").toString();
    m_pathSDO = ini.value("Path/PathSDO").toString();
    QString update = ini.value("Update/Update").toString();
    // An absent or empty "Update" gives level 0, with which the upgrade relies on the stores' own
    // levels or runs the whole chain.
    if (update.isEmpty()) {
        m_schemaLevel = 0;
        return;
    }
    bool ok = false;
    int level = update.toInt(&ok);
    if (!ok)
        throw UserError(core_messages::levelNotNumber(m_path, update));
    m_schemaLevel = level;
}

void Settings::WriteUpdateLevel(const QString& level) {
    QSettings ini(m_path, QSettings::IniFormat);
    ini.setValue("Update/Update", level);
    syncOrThrow(ini);
    // A text that is not a number reads as level 0 here.
    m_schemaLevel = level.toInt();
}

QString Settings::adminPasswordHash() const {
    QSettings ini(m_path, QSettings::IniFormat);
    // The built-in default is returned whenever the file holds no such key.
    return ini.value("Security/AdminPasswordHash", kDefaultAdminPasswordHash).toString();
}
