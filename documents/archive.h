#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Storage;

// Closing a finished period of work: every list and item goes into the day's
// archive file, a text of fields separated by ";" in Windows-1251 with CR LF line
// ends, and the lists and items tables are emptied.
namespace archive {

// Told how far the composing of the archive is: items done of total. Returning
// false stops the archiving, which then changes nothing.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The archive folder under a data folder.
QString archiveFolder(const QString& dataPath);

// The archive file of a day: "dd.mm.yyyy.csv".
QString archiveFileName(const QDate& day);

// The lines of the archive: for each list, in the order of the lists, a line with
// its number, date, amount, number of items, kind and direction, then a line per
// item of the list. Items that belong to no list are not written.
QByteArray composeArchive(Storage& storage);

// Writes the archive of the current work into the day's archive file under
// dataPath, then deletes the lists and items it wrote. Items that belong to no list
// are not written and therefore stay in the table: nothing is deleted that the
// archive does not hold. The archive folder is created when it is missing. A second
// archiving on the same day appends to the day's file, so the earlier archive stays
// in it. Returns the file's path.
//
// Every row ends up exactly once, in the tables or in the archive, whatever stops
// the run. The write lock is taken before anything is read, and a store that fails
// its quick check is refused. The day's file with the new lines appended goes first
// to a pending file whose name carries a journal number; the deletions commit in one
// transaction with that number as the work store's user_version; only then does the
// pending file replace the day's file. A run stopped before the commit leaves the
// day's file as it was and the pending file is discarded; one stopped after it is
// finished by finishPending at the next start. Progress can stop the run while the
// archive is composed, before anything is written or deleted: then it returns an
// empty path.
QString archiveAndClear(Storage& storage, const QString& dataPath, const QDate& today,
                        const Progress& progress = {});

// Finishes or discards the pending file of an archiving that was stopped, by
// whether its deletions were committed. Run at start and before each archiving.
void finishPending(Storage& storage, const QString& dataPath);

} // namespace archive
