/*
 * Keeps the Russian user-facing texts of pricing, list recalculation and tariff loading in one
 * place, as inline constants and formatting functions. Reasons meant to follow a prefix start in
 * lower case and carry no final period. Texts meant to be appended to another text start with a
 * newline or with ": ".
 */
#pragma once

#include <QString>

// The texts pricing, recalculation and the tariffs show. The reasons a price
// cannot be worked out are written to follow "Стоимость не рассчитана: ".
namespace tariff_messages {

// Pricing of one item.
inline QString noTariff(int kind) {
    // After the prefix this reads, for example, "Стоимость не рассчитана: нет тарифа для вида ПО
    // 3".
    return QStringLiteral("нет тарифа для вида ПО %1").arg(kind);
}
inline QString noWeightStep(int kind) {
    return QStringLiteral("в тарифе вида ПО %1 не задан весовой шаг").arg(kind);
}
inline const QString kNoWeight = QStringLiteral("не указан вес ПО");
inline QString checkInput(int kind) {
    return QStringLiteral("Проверьте правильность ввода!!! %1").arg(kind);
}
inline const QString kImpossibleValue = QStringLiteral("тарифы дают недопустимое значение");
inline QString noEcommerceScale(int kind) {
    return QStringLiteral("нет шкалы E-commerce для вида ПО %1").arg(kind);
}
inline QString unknownCategory(int column) {
    // The column is the price category the caller passed; the pricing code accepts only 1 and 2.
    return QStringLiteral("категория ПО %1 не предусмотрена тарифами (1 — простое, 2 — приоритетное)")
        .arg(column);
}
inline QString noWeightScale(int kind) {
    return QStringLiteral("нет шкалы весов для вида ПО %1").arg(kind);
}
inline QString unknownCountryGroup(int group) {
    return QStringLiteral("группа страны %1 не предусмотрена тарифами дальнего зарубежья").arg(group);
}
inline QString noWeightRange(int kind, const QString& weight) {
    // The chained arg calls fill in the kind first and then the weight text, as the caller
    // formatted it.
    return QStringLiteral("в шкале весов вида ПО %1 нет диапазона для веса %2").arg(kind).arg(weight);
}
inline QString overCisScale(const QString& weight, const QString& bound) {
    // Both placeholders are filled in one multi-argument call, so weight 31 over bound 30 gives
    // "вес 31 больше верхней границы шкалы СНГ (30)".
    return QStringLiteral("вес %1 больше верхней границы шкалы СНГ (%2)").arg(weight, bound);
}
inline const QString kNoStepWeight =
    QStringLiteral("в доплатах не задан вес шага сверх последнего диапазона шкалы");

// List recalculation.
inline QString itemName(int nom, const QString& surname) {
    // Without a surname the text is just the number, for example "Отправление № 12"; with one, the
    // surname follows in guillemets.
    return surname.isEmpty() ? QStringLiteral("Отправление № %1").arg(nom)
                             : QStringLiteral("Отправление № %1 «%2»").arg(nom).arg(surname);
}
inline const QString kNothingToPrice = QStringLiteral("У вас нечего рассчитывать!!!");
inline QString recalculationCancelled(const QString& item, const QString& reason) {
    // The item name is followed by a period and the reason, then the note that the list was left
    // unchanged.
    return QStringLiteral("%1. %2 Расчет списка отменен, список не изменен.").arg(item, reason);
}

// The contract tariff.
inline QString contractRowsRepeated(int kind) {
    return QStringLiteral(
               "В договорном тарифе несколько строк вида %1: исправьте тарифы загрузкой архива тарифов.")
        .arg(kind);
}

// Loading tariff archives.
inline QString notLoaded(const QString& entry, const QString& why) {
    // This form names the archive entry before the reason, so notLoaded(ENTRY,
    // fileTooLarge(16777216)) reads "Тарифы не загружены: ENTRY: файл больше 16777216 байт. Тарифы
    // остались прежними."
    return QStringLiteral("Тарифы не загружены: %1: %2. Тарифы остались прежними.").arg(entry, why);
}
inline QString notLoaded(const QString& why) {
    return QStringLiteral("Тарифы не загружены: %1. Тарифы остались прежними.").arg(why);
}
inline QString missingField(const QString& field) {
    return QStringLiteral("нет поля %1").arg(field);
}
inline QString fieldOfOtherType(const QString& field) {
    return QStringLiteral("поле %1 другого типа").arg(field);
}
inline QString recordField(int record, const QString& field) {
    // This text gives the position of a bad value; the three texts below start with ": " so they
    // can follow it directly, as in "запись 3, поле Cena: число вне допустимых пределов".
    return QStringLiteral("запись %1, поле %2").arg(record).arg(field);
}
inline const QString kNotWindows1251 = QStringLiteral(": текст не в кодовой странице Windows-1251");
inline QString textTooLong(int width) {
    return QStringLiteral(": текст длиннее %1 символов").arg(width);
}
inline const QString kNumberOutOfRange = QStringLiteral(": число вне допустимых пределов");
inline QString keyRepeated(int record, const QString& key) {
    return QStringLiteral("запись %1 повторяет ключ %2").arg(record).arg(key);
}
inline QString archiveUnreadable(const QString& reason) {
    return QStringLiteral("архив не открывается (%1)").arg(reason);
}
inline QString archiveTooLarge(qint64 bytes) {
    return QStringLiteral("архив больше %1 байт").arg(bytes);
}
inline QString notZip(const QString& reason) {
    return QStringLiteral("это не архив ZIP или он поврежден (%1)").arg(reason);
}
inline QString tooManyFiles(qint64 entries) {
    return QStringLiteral("в архиве больше %1 файлов").arg(entries);
}
inline QString fileWithoutName(qint64 number) {
    // The file is named by its number because an entry without a name has nothing else to show.
    return QStringLiteral("файл № %1 без имени").arg(number);
}
inline const QString kAbsoluteName = QStringLiteral("полный путь в имени файла не допускается");
inline const QString kNameLeavesFolder = QStringLiteral("имя файла выводит из папки тарифов");
inline const QString kLinkInArchive = QStringLiteral("ссылки в архиве тарифов не допускаются");
inline QString tableTwice(const QString& table) {
    return QStringLiteral("таблица %1 встречается в архиве дважды").arg(table);
}
inline QString fileTooLarge(qint64 bytes) {
    return QStringLiteral("файл больше %1 байт").arg(bytes);
}
inline QString fileUnreadable(const QString& reason) {
    return QStringLiteral("файл не читается (%1)").arg(reason);
}
inline QString fileDamaged(const QString& reason) {
    return QStringLiteral("файл поврежден (%1)").arg(reason);
}
inline QString tablesTooLarge(qint64 bytes) {
    return QStringLiteral("таблицы архива вместе больше %1 байт").arg(bytes);
}
inline const QString kNoTariffTables = QStringLiteral("в архиве нет таблиц тарифов");
inline QString previousFolderIsLink(const QString& path) {
    return QStringLiteral("Папка %1 — ссылка; прежние тарифы туда не пишутся.").arg(path);
}
inline const QString kFolderNotCreated = QStringLiteral("папка не создается");
inline QString loaded(const QString& tables) {
    // This line comes first; ignoredFiles and kPricedListsKeepAmounts begin with a newline so they
    // can be appended below it.
    return QStringLiteral("Тарифы загружены: %1.").arg(tables);
}
inline QString ignoredFiles(const QString& files) {
    return QStringLiteral("\nФайлы, которые не являются таблицами тарифов, пропущены: %1.").arg(files);
}
inline const QString kPricedListsKeepAmounts =
    QStringLiteral("\nУже рассчитанные списки сохраняют свои суммы до пересчета.");
inline const QString kPreviousNotSaved = QStringLiteral("прежние тарифы не сохранены");
inline const QString kNoPreviousTariffs =
    QStringLiteral("Прежних тарифов нет: тарифы еще ни разу не загружались.");
// The "No" line of the question matches the load dialog, where declining the restore goes on to
// choosing an archive.
inline const QString kRestoreQuestion = QStringLiteral(
    "Вернуть тарифы, которые действовали до последней загрузки?\n«Нет» — выбрать архив тарифов.");

} // namespace tariff_messages
