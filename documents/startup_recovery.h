#pragma once

#include <QString>

// Before a session starts work on a data folder: the store is brought to its
// current form, and an archiving or a registry export that a kill or a failure
// stopped halfway is finished or undone, so that nothing is lost or doubled.
// Runs on a connection of its own, under no user's rights: this is the program's
// own housekeeping. Throws UserError when the folder cannot be made whole.
void recoverDataFolder(const QString& dataPath);
