#pragma once

#include <QString>

// Where the program keeps its data folder and its settings file.
//
// A folder given on the command line (--data) or in TARVELLA_DATA comes first.
// Otherwise a "Data" folder beside the executable is used when it exists, so that
// a copied, portable program keeps its data with it. Otherwise — an installed
// program, whose executable folder is not writable — the data lives in the user's
// application data folder and is laid out from the installed installation data on
// the first start. The settings file always lies beside the data folder.
struct DataLocation {
    QString dataPath;
    QString settingsPath;
    bool perUser = false; // in the user's application data folder
};

namespace data_location {

inline constexpr const char* kEnvironmentVariable = "TARVELLA_DATA";

// The rule itself, on given folders; an empty explicitPath or environmentPath is not given.
DataLocation choose(const QString& explicitPath, const QString& environmentPath, const QString& executableDir,
                    const QString& appDataDir);

// The rule on this process: its environment, its executable and its user.
DataLocation locate(const QString& explicitPath);

// The installation data of an installed program, or empty when there is none.
QString installedDataDir();

// Lays out a missing per-user data folder from the installation data in sourceDir.
// Throws UserError when it cannot.
void prepare(const DataLocation& location, const QString& sourceDir);

// Lays out a new data folder and its settings file from the installation data. The
// shipped tables are at the current schema level; the settings file records it,
// so that the first start upgrades nothing.
void layOut(const QString& sourceDir, const QString& dataPath, const QString& settingsPath);

} // namespace data_location
