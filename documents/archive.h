#pragma once

#include <QDate>
#include <QString>

class Storage;

// Closing a finished period of work: every list and item goes into the day's
// archive file, a text of fields separated by ";" in Windows-1251 with CR LF line
// ends, and the lists and items tables are emptied.
namespace archive {

// The archive folder under a data folder.
QString archiveFolder(const QString& dataPath);

// The archive file of a day: "dd.mm.yyyy.csv".
QString archiveFileName(const QDate& day);

// The lines of the archive: for each list, in the order of the lists, a line with
// its number, date, amount, number of items, kind and direction, then a line per
// item of the list. Items that belong to no list are not written.
QByteArray composeArchive(Storage& storage);

// Writes the archive of the current work into the day's archive file under
// dataPath, then deletes every list and every item, those of no list included.
// The archive folder is created when it is missing. A second archiving on the same
// day appends to the day's file, so the earlier archive stays in it. The file is
// complete on the disk before any row is deleted, and the rows go in one
// transaction: on any error the tables keep all their rows. Returns the file's path.
QString archiveAndClear(Storage& storage, const QString& dataPath, const QDate& today);

} // namespace archive
