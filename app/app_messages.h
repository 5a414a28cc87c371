/*
 * Builds the texts the application shell shows, as QString values. Folder and file paths go
 * through QDir::toNativeSeparators, so they appear with the platform's own separators. The
 * recalculated sum is written in the Russian locale with two fixed decimals.
 */
#pragma once

#include <QDir>
#include <QLocale>
#include <QString>

// The texts the application shell shows: start-up, data folder, status bar.
namespace app_messages {

inline QString noDataFolder(const QString& path) {
    return QStringLiteral("Не найдена папка данных %1, и нет данных установки, чтобы её создать.")
        .arg(QDir::toNativeSeparators(path));
}
inline QString cannotCreateFolder(const QString& path) {
    return QStringLiteral("Не удалось создать папку %1.").arg(QDir::toNativeSeparators(path));
}

// What the status bar says after a command.
inline QString recalculated(int list, int items, double amount) {
    // The sum is formatted in the Russian locale with 'f' and precision 2, so 1234.5 ends in ",50"
    // with a decimal comma, not in ".5".
    return QStringLiteral("Список %1 пересчитан: отправлений %2, сумма %3.")
        .arg(list)
        .arg(items)
        .arg(QLocale(QLocale::Russian).toString(amount, 'f', 2));
}
inline QString recalculationStopped(int list) {
    return QStringLiteral("Расчет списка %1 прерван, список не изменен.").arg(list);
}
inline QString exported(int list, const QString& file) {
    return QStringLiteral("Список %1 выгружен в %2.").arg(list).arg(QDir::toNativeSeparators(file));
}
inline const QString kTariffsLoaded = QStringLiteral("Тарифы загружены.");
inline QString archived(const QString& file) {
    return QStringLiteral("Списки заархивированы в %1.").arg(QDir::toNativeSeparators(file));
}

} // namespace app_messages
