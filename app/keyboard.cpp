/*
 * Maps the program's language names onto layout identifiers and reads the layouts an X server is
 * configured with. SwitchKeyboard queues the activation in the layouts object's context.
 */
#include "app/keyboard.h"

#include <QMetaObject>

QStringList configuredLayouts(const QByteArray& rulesNames) {
    const QList<QByteArray> entries = rulesNames.split('\0');
    if (entries.size() < 3)
        return {};
    QStringList layouts;
    for (const QByteArray& layout : entries[2].split(','))
        layouts << QString::fromLatin1(layout).trimmed();
    return layouts;
}

int layoutGroup(const QStringList& layouts, const QString& layoutId) {
    // Only the Russian and US English identifiers are known. Any other identifier gives -1, and so
    // does a known layout that is not configured.
    const QString wanted = layoutId == "00000419" ? "ru" : layoutId == "00000409" ? "us" : QString();
    return wanted.isEmpty() ? -1 : int(layouts.indexOf(wanted));
}

QString SwitchKeyboard(KeyboardLayouts& layouts, const QString& language) {
    QString id = language == "ENG" ? "00000409" : language == "RUS" ? "00000419" : QString();
    if (id.isEmpty())
        return id;
    // Not waited for: the activation runs when the event loop next processes it.
    QMetaObject::invokeMethod(
        layouts.context(), [&layouts, id] { layouts.activate(id, 1); }, Qt::QueuedConnection);
    return id;
}
