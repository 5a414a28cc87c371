#pragma once

#include "core/schema.h"

#include <QString>
#include <functional>

class Storage;

// The chain of upgrade steps that brings tables of older layouts to the current
// ones: steps to levels 7 to 13, each run at its level and then recorded.
//
// Every step looks at the tables first and changes only a table that is still at
// the older layout the step expects, so a lost or wrong settings file (which
// reads as level 2) never rebuilds current tables or drops their fields. Each
// store also records the level it has reached (PRAGMA user_version), and that
// level, when set, is trusted over the settings file.
namespace schema_upgrade {

// The layout a table of the upgrade chain had at a level (7 to 13); other tables
// have the current layout at every level.
schema::Table layoutAt(const schema::Table& current, int level);

// The level the stores record: the lowest of the connected databases, 0 when
// none records one.
int storedLevel(Storage& storage);

struct Options {
    // The level the settings file records.
    int recordedLevel = 0;
    // Called after each step with the level reached (WriteUpdateLevel), and once
    // at the end when the file lags behind the stores.
    std::function<void(int level)> recordLevel;
    // Where the stores are copied before the first step changes anything; empty:
    // no copy (a store being built that is thrown away on failure).
    QString backupFolder;
};

// Runs the chain; returns the level reached. Steps 7, 8 and 13 stop the chain at
// their first error with a UserError naming the step, the table and the cause;
// steps 9 to 12 skip a failing statement. Each step runs in one transaction, so a
// step that fails leaves the tables as before it.
int run(Storage& storage, const Options& options);

// True when the stored table is still older than the layout: a field is missing
// or a text field is narrower. A missing table is not older.
bool olderThan(Storage& storage, const schema::Table& layout);

// Brings a table to the given layout: a table of that name is created anew, the
// fields the two layouts share are copied (all rows, in their order) and the old
// table is dropped. Runs inside the caller's transaction.
void rebuild(Storage& storage, const schema::Table& layout);

// Brings a table to the given layout with the least work: a table whose fields
// already stand as the layout has them gets only the keys and indexes it lacks or
// holds in another form; any other is rebuilt. Runs inside the caller's transaction.
void conform(Storage& storage, const schema::Table& layout);

} // namespace schema_upgrade
