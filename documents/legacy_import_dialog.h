#pragma once

#include <QString>

class Messenger;
class QWidget;
class Storage;

namespace legacy_import_dialog {

// "Перенос данных прежней программы": asks for the old installation's folder,
// confirms the replacement, imports it with a progress window and shows the
// report. The store's connection is closed for the import and opened again on the
// data folder afterwards, whatever the outcome. True when the tables changed.
bool importLegacy(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                  const QString& adminPasswordHash);

} // namespace legacy_import_dialog
