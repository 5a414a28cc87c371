#pragma once

#include <QString>

// The texts the shared window helpers show.
namespace widget_messages {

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
