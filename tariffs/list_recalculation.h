#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class Storage;
struct Session;

// What a list recalculation has to tell the user.
struct RecalculationResult {
    int items = 0;        // items renumbered
    QString message;      // the list is empty, or its kind of item has no pricing; empty otherwise
    double amount = 0;    // the list's amount afterwards
    bool stopped = false; // the user stopped it: nothing changed
};

// Told how many items of how many are done, from time to time during a long
// recalculation; false from it stops the recalculation.
using RecalculationProgress = std::function<bool(int done, int total)>;

// Re-prices every item of a list (its List row by rowid) with the current pricing
// and the list's tariffs, renumbers the items 1, 2, 3 … in table order and stores
// the list's total. Items of official mail keep their postage. The session's
// pricing context ends with the values of the last item, its sender kind included.
// All or nothing: an item the tariffs define no price for stops the recalculation
// with a UserError that names it, and the list and the session stay as they were;
// so does a stop by the progress, which the result tells.
RecalculationResult recalculateList(Storage& storage, Session& session, qint64 listRowId,
                                    const RecalculationProgress& progress = {});
