#pragma once

#include <QString>

// The texts the shared window helpers show.
namespace widget_messages {

inline QString unexpectedError(const QString& cause) {
    QString text = "Непредвиденная ошибка программы";
    if (!cause.isEmpty())
        text += ": " + cause;
    return text + ".\rДействие прервано.";
}

} // namespace widget_messages
