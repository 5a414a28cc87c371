#include "documents/startup_recovery.h"

#include "core/schema_upgrade.h"
#include "core/settings.h"
#include "core/storage.h"
#include "core/store_form.h"
#include "documents/archive.h"
#include "documents/registry_export.h"

#include <QDateTime>
#include <QDir>

QString upgradeBackupFolder(const QString& dataPath) {
    return QDir(dataPath).filePath("Backup/before-upgrade-" +
                                   QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss"));
}

void recoverDataFolder(const QString& dataPath, Settings* settings) {
    Storage storage;
    storage.openAll(dataPath);
    // The form first: it concerns stores of this program only, which are at the
    // current layouts already. Then the layouts, before anything reads the tables
    // by their current fields (the unfinished archiving and export below do).
    store_form::upgrade(storage);
    schema_upgrade::Options upgrade;
    upgrade.recordedLevel = settings ? settings->schemaLevel() : 0;
    if (settings)
        upgrade.recordLevel = [settings](int level) { settings->WriteUpdateLevel(QString::number(level)); };
    upgrade.backupFolder = upgradeBackupFolder(dataPath);
    schema_upgrade::run(storage, upgrade);
    archive::finishPending(storage, dataPath);
    registry::finishPending(dataPath);
}
