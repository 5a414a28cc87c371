#include "documents/startup_recovery.h"

#include "core/storage.h"
#include "core/store_form.h"
#include "documents/archive.h"
#include "documents/registry_export.h"

void recoverDataFolder(const QString& dataPath) {
    Storage storage;
    storage.openAll(dataPath);
    store_form::upgrade(storage);
    archive::finishPending(storage, dataPath);
    registry::finishPending(dataPath);
}
