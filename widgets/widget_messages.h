#pragma once

#include <QCoreApplication>
#include <QString>

// The texts the shared window helpers show.
namespace widget_messages {

// The caption of a standard Cancel button, in the language of Qt's own translations
// («Отмена» in Russian), as the standard dialogs show it.
inline QString standardCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// The button that stops long work.
inline const QString kStop = "Прервать";

inline QString unexpectedError(const QString& cause) {
    QString text = "Непредвиденная ошибка программы";
    if (!cause.isEmpty())
        text += ": " + cause;
    return text + ".\rДействие прервано.";
}

// The question before a file the user chose is written over.
inline QString replaceFile(const QString& fileName) {
    return QStringLiteral("%1 уже существует.\nХотите заменить его?").arg(fileName);
}

} // namespace widget_messages
