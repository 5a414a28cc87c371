#pragma once

#include <QString>

class Settings;

// Before a session starts work on a data folder: the store is brought to its
// current form and its tables to the current layouts (the upgrade chain, which
// records each level reached in the settings file when one is given), and an
// archiving or a registry export that a kill or a failure stopped halfway is
// finished or undone, so that nothing is lost or doubled.
// Runs on a connection of its own, under no user's rights: this is the program's
// own housekeeping. Throws UserError when the folder cannot be made whole.
void recoverDataFolder(const QString& dataPath, Settings* settings = nullptr);

// Where the stores are copied before an upgrade step changes them.
QString upgradeBackupFolder(const QString& dataPath);
