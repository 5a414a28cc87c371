#pragma once

#include <QString>
#include <functional>

class Messenger;
class QWidget;
class Storage;

// The document commands of the lists view: what they ask the user and how they
// report, around the logic that composes and writes the documents.
namespace document_commands {

// Told what a document command did, for the status bar.
using Report = std::function<void(const QString& text)>;

// Composes the dispatch list of the list and opens its print preview.
void printList(QWidget* parent, Storage& storage, Messenger& messenger, qint64 listRowId, int listNumber,
               const Report& report = {});

// Asks which envelopes to print, in which format and whether with the sender's
// details, composes them and opens their print preview. itemRowId is the item
// selected in the items grid.
void printEnvelopes(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                    qint64 listRowId, int listNumber, qint64 itemRowId, const Report& report = {});

// Asks where to put the registry archive and exports the list there, with progress
// and a stop button. Returns the archive written, or an empty text when the user
// cancelled or stopped it (reported) or it failed.
QString exportList(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                   qint64 listRowId, const Report& report = {});

// Asks where to save a document as PDF, proposing its title as the file's name.
// Empty when the user cancelled.
QString askPdfPath(QWidget* parent, const QString& caption, const QString& title);

// Asks whether to archive, and archives and empties the lists and items tables,
// with progress and a stop button. False when the user declined or stopped it
// (reported).
bool archiveLists(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                  const Report& report = {});

} // namespace document_commands
