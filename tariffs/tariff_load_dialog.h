#pragma once

#include <QString>

class Messenger;
class QWidget;
class Storage;

namespace tariff_load_dialog {

// "Загрузить": offers to put back the previous tariff set when there is one, else
// asks for the post's tariff archive and loads it; says what was loaded or why
// nothing was. True when the tariffs changed.
bool loadTariffs(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath);

} // namespace tariff_load_dialog
