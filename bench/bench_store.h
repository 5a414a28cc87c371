#pragma once

#include "core/storage.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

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

// The fastest of several runs of the work, in milliseconds.
inline double best(int runs, const std::function<void()>& work) {
    double fastest = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        fastest = std::min(fastest, milliseconds(timer));
    }
    return fastest;
}
