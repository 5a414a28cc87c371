#pragma once

#include "core/storage.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

// An empty store in a temporary folder for a benchmark to fill, removed afterwards.
struct BenchStore {
    QTemporaryDir dir;
    QString dataPath = dir.filePath("Data");
    Storage storage;

    BenchStore() {
        Storage::create(dataPath);
        storage.openAll(dataPath);
    }
};

inline double milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}
