#include "app/keyboard.h"

#include <QMetaObject>

QString SwitchKeyboard(KeyboardLayouts& layouts, const QString& language) {
    QString id = language == "ENG" ? "00000409" : language == "RUS" ? "00000419" : QString();
    if (id.isEmpty())
        return id;
    // Not waited for: the activation runs when the event loop next processes it.
    QMetaObject::invokeMethod(
        layouts.context(), [&layouts, id] { layouts.activate(id, 1); }, Qt::QueuedConnection);
    return id;
}
