#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class Storage;

// The registry of a list for the post's tracking system: a text file of fields
// separated by ";" in Windows-1251 with CR LF line ends, one header line for the
// list and one line per item, packed with the other registry files of the export
// folder into a ZIP archive that goes to the post.
namespace registry {

// Told how far the composing of a registry is: items done of total.
// Returning false stops the work, which then changes nothing.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The name of the registry file in the export folder.
inline const QString kFileName = QStringLiteral("Reestr.csv");

// The export folder under a data folder.
QString exportFolder(const QString& dataPath);

// The registry of the list with that row identity. The header line is written only
// when the organisation is recorded. The tracking system splits lines at ";" and
// line breaks and takes no quoting, so a text holding either would shift the fields
// of its line: such a list is refused with a UserError naming the item and the
// field. A list whose kind of items is not in the table of kinds is refused too,
// rather than sent with another kind's code.
QByteArray composeRegistry(Storage& storage, qint64 listRowId);

// Writes the registry of the list as Reestr.csv into the export folder under
// dataPath (creating the folder when it is missing) and packs every ".csv" file of
// that folder into a ZIP archive at archivePath, which is replaced when it exists.
// The archive's place must be a regular file or a new name outside the data folder;
// a symbolic link among the folder's files is refused. Reestr.csv and the archive
// change together: after any error, or a kill once finishPending has run, both are
// the previous ones or both the new ones. False when progress stopped it: then no
// file was changed.
bool exportRegistry(Storage& storage, qint64 listRowId, const QString& dataPath, const QString& archivePath,
                    const Progress& progress = {});

// Completes an export that was stopped between its two files. Run at start.
void finishPending(const QString& dataPath);

} // namespace registry
