/*
 * Builds the Russian texts that the codec, settings, storage, table-upgrade and Paradox code show,
 * as inline functions and inline QString constants in one header. Full sentences start with a
 * capital and end with a stop. Lowercase fragments without a stop, such as the write causes,
 * kFileUnknown, ioError and most Paradox header checks, are shaped to fill a slot of another
 * message. Parameters are filled with QString::arg, which replaces the lowest-numbered remaining
 * placeholder on each call.
 */
#pragma once

#include <QString>

// The texts storage, settings, the codec, the table upgrades and the Paradox
// table reader and writer show.
namespace core_messages {

// The codec.
inline QString notWin1251(QChar c) {
    // The code is printed in hexadecimal, padded with zeros to four digits, so a character with
    // code 0xE9 shows as U+00e9; QString::arg writes hex digits in lower case.
    return QStringLiteral("Символ «%1» (U+%2) нельзя записать в кодировке Windows-1251.")
        .arg(c)
        .arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

// Settings.
inline QString settingsNotWritten(const QString& file) {
    return QStringLiteral("Не удалось записать файл настроек «%1».").arg(file);
}
inline QString levelNotNumber(const QString& file, const QString& update) {
    // The two-argument arg fills both placeholders in one pass, so a file name that itself
    // contains %2 is not substituted again.
    return QStringLiteral("Файл настроек «%1»: уровень обновления «%2» не является целым числом.")
        .arg(file, update);
}

// Storage.
// What a user is told when the wait for another writer was not enough; nothing has been changed.
inline const QString kBusyMessage = QStringLiteral(
    "Данные сейчас заняты другой программой или другим окном. Ничего не изменено: повторите попытку позже.");
// The causes of a failed write that a user can act on.
inline const QString kNoSpaceCause = QStringLiteral("на диске нет места");
// Like the cause above, this is lowercase and has no stop, so it reads as the second part of
// databaseNotWritten, whose template adds the final stop.
inline const QString kNoRightsCause = QStringLiteral("нет прав на запись");
inline QString dataFolderMissing(const QString& folder, const QString& base) {
    return QStringLiteral("Не найдена папка данных «%1» (база %2).").arg(folder, base);
}
inline QString databaseFileMissing(const QString& path) {
    return QStringLiteral("Не найден файл базы данных «%1».").arg(path);
}
// Each inline variable is one object, shared by every translation unit that includes this header.
inline const QString kNoSqliteDriver = QStringLiteral("Драйвер базы данных SQLite недоступен.");
inline const QString kUsersFirst = QStringLiteral("Сначала должна быть подключена база пользователей.");
inline QString databaseNotOpened(const QString& path, const QString& error) {
    // The error text follows the colon as given, with no stop added.
    return QStringLiteral("Не удалось открыть базу данных «%1»: %2").arg(path, error);
}
inline QString fieldTooLong(const QString& label, const QString& table, int width) {
    // The width is an int, so it gets its own arg call after the two strings fill %1 and %2.
    return QStringLiteral("Поле %1 (%2): допускается не более %3 символов.").arg(label, table).arg(width);
}
inline QString fieldNotWin1251(const QString& label, const QString& table) {
    return QStringLiteral("Поле %1 (%2) содержит символы, которых нет в кодировке Windows-1251.")
        .arg(label, table);
}
inline QString recordRepeated(const QString& table, const QString& fields) {
    // The second slot lists the fields whose values together must not repeat in the table.
    return QStringLiteral("Такая запись уже есть (%1): значения полей %2 не должны повторяться.")
        .arg(table, fields);
}
inline QString databaseError(const QString& text) {
    return QStringLiteral("Ошибка базы данных: %1").arg(text);
}
inline QString tableRefused(const QString& table) {
    return QStringLiteral("Недостаточно прав: работа с таблицей %1 не разрешена.").arg(table);
}
inline QString databaseDamaged(const QString& files, const QString& text) {
    return QStringLiteral("Файл базы данных повреждён: %1 (%2).").arg(files, text);
}
inline QString ioError(const QString& text) {
    // Lowercase and without a stop, like the other causes, so it can stand as the cause in
    // databaseNotWritten.
    return QStringLiteral("ошибка ввода-вывода (%1)").arg(text);
}
inline QString databaseNotWritten(const QString& files, const QString& cause) {
    return QStringLiteral("Не удалось записать базу данных (%1): %2.").arg(files, cause);
}
// Lowercase text for the files slot of a message when no file name is known.
inline const QString kFileUnknown = QStringLiteral("файл не определён");
inline QString tableNotFound(const QString& table) {
    return QStringLiteral("Таблица %1 не найдена.").arg(table);
}
inline QString fieldCount(const QString& table, qint64 stored, qint64 described) {
    // The counts are qint64 so that 64-bit counts pass without narrowing; %2 is the stored count
    // and %3 the described one.
    return QStringLiteral("%1: %2 полей вместо %3.").arg(table).arg(stored).arg(described);
}
inline QString fieldDiffers(const QString& table, qint64 number, const QString& name, const QString& type,
                            const QString& wantedName, const QString& wantedType) {
    // Table and field number each take a single call; the four texts then fill %3 to %6 in one
    // pass, with the found name and type before the expected ones.
    return QStringLiteral("%1: поле %2 — «%3 %4», ожидалось «%5 %6».")
        .arg(table)
        .arg(number)
        .arg(name, type, wantedName, wantedType);
}
inline QString indexDiffers(const QString& table, const QString& index) {
    return QStringLiteral("%1: ключ или индекс %2 отличается от описания.").arg(table, index);
}
inline QString fieldMissing(const QString& table, const QString& field) {
    return QStringLiteral("%1: нет поля %2.").arg(table, field);
}
inline QString fieldKindDiffers(const QString& table, const QString& field, const QString& type) {
    return QStringLiteral("%1: поле %2 хранит значения другого вида (%3).").arg(table, field, type);
}
inline QString folderNotCreated(const QString& folder) {
    return QStringLiteral("Не удалось создать папку «%1».").arg(folder);
}
inline QString databaseExists(const QString& path) {
    return QStringLiteral("База данных «%1» уже существует.").arg(path);
}
inline QString databaseNotCreated(const QString& path, const QString& error) {
    return QStringLiteral("Не удалось создать базу данных «%1»: %2").arg(path, error);
}
inline QString databaseNotClosed(const QString& path) {
    return QStringLiteral("Не удалось закрыть доступ к базе данных «%1» для других пользователей.").arg(path);
}

// Table upgrades.
inline const QString kTableMissing = QStringLiteral("таблица не найдена");
inline QString upgradeFailed(int level, const QString& table, const QString& reason) {
    // The two adjacent literals are joined into one template. The level fills %1, then table and
    // reason fill %2 and %3.
    return QStringLiteral("Обновление таблиц до уровня %1 не выполнено, таблицы не изменены: "
                          "таблица %2 — %3")
        .arg(level)
        .arg(table, reason);
}
inline QString backupFolderNotCreated(const QString& folder) {
    return QStringLiteral("Не удалось создать папку копии «%1».").arg(folder);
}
inline QString backupFailed(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось сохранить копию базы данных перед обновлением таблиц: «%1» (%2).")
        .arg(path, reason);
}
inline QString rowCountChanged(const QString& table) {
    return QStringLiteral("%1: число строк изменилось.").arg(table);
}
inline QString oldCheckLeft(const QString& table) {
    return QStringLiteral("%1: осталась проверка прежнего вида.").arg(table);
}
inline QString tableNotConverted(const QString& table, const QString& problems) {
    return QStringLiteral("Не удалось перевести таблицу %1 в новый вид: %2").arg(table, problems);
}

// Paradox tables.
inline const QString kParadoxNoMemory = QStringLiteral("Не хватает памяти для таблицы Paradox.");
// Like the other lowercase Paradox texts, this reads as a reason rather than as a full sentence.
inline const QString kParadoxBadByte =
    QStringLiteral("текст содержит байт, которого нет в кодовой странице Windows-1251");
inline QString codePageUnsupported(int codePage) {
    // The code page is shown as a plain decimal number.
    return QStringLiteral("кодовая страница %1 не поддерживается").arg(codePage);
}
inline QString codePageUnreadable(int codePage) {
    return QStringLiteral("текст не читается в кодовой странице %1").arg(codePage);
}
inline const QString kParadoxShort = QStringLiteral("файл короче заголовка таблицы Paradox");
inline const QString kNotParadox = QStringLiteral("это не таблица Paradox");
inline QString paradoxVersion(int version) {
    return QStringLiteral("неизвестная версия таблицы Paradox (%1)").arg(version);
}
inline const QString kParadoxBlockSize = QStringLiteral("в заголовке неверный размер блока");
inline const QString kParadoxRecordSize = QStringLiteral("в заголовке неверный размер записи");
inline const QString kParadoxFieldCount = QStringLiteral("в заголовке неверное число полей");
inline const QString kParadoxHeaderSize = QStringLiteral("в заголовке неверный размер заголовка");
inline const QString kParadoxEncrypted = QStringLiteral("таблица зашифрована");
inline const QString kParadoxTableName = QStringLiteral("в заголовке повреждено имя таблицы");
inline const QString kParadoxFieldNames = QStringLiteral("в заголовке повреждены имена полей");
inline QString paradoxFieldType(const QString& field, int type) {
    // The unsupported type is shown only by its number.
    return QStringLiteral("поле %1: тип %2 не поддерживается").arg(field).arg(type);
}
inline QString paradoxFieldSize(const QString& field, int length) {
    return QStringLiteral("поле %1: размер %2 не соответствует типу").arg(field).arg(length);
}
inline const QString kParadoxSizeSum =
    QStringLiteral("размер записи в заголовке не равен сумме размеров полей");
inline const QString kParadoxTruncated =
    QStringLiteral("таблица обрезана: в файле меньше блоков, чем указано в заголовке");
inline const QString kParadoxTooManyRecords =
    QStringLiteral("в заголовке указано больше записей, чем помещается в файле");
inline QString paradoxNotNumber(const QString& field) {
    return QStringLiteral("поле %1: не число").arg(field);
}
inline QString paradoxBadDate(const QString& field) {
    return QStringLiteral("поле %1: неверная дата").arg(field);
}
inline QString paradoxBadTime(const QString& field) {
    return QStringLiteral("поле %1: неверное время").arg(field);
}
inline const QString kParadoxChain = QStringLiteral("повреждена цепочка блоков данных");
inline const QString kParadoxBlockOverfull =
    QStringLiteral("в блоке данных больше записей, чем в него помещается");
inline const QString kParadoxMoreRecords = QStringLiteral("записей больше, чем указано в заголовке");
inline const QString kParadoxFewerRecords = QStringLiteral("записей меньше, чем указано в заголовке");
inline QString paradoxNotCreated(const QString& error) {
    // Capitalised and completed by the error text, for example one of the lowercase reasons above.
    return QStringLiteral("Не удалось создать таблицу Paradox: %1").arg(error);
}
inline QString paradoxTextTooLong(const QString& field, int length) {
    // The limit is an int, so it fills %2 through a separate arg call.
    return QStringLiteral("Поле %1: текст длиннее %2 символов.").arg(field).arg(length);
}
inline QString paradoxNotWritten(const QString& error) {
    // The error text ends the sentence, unlike kParadoxWriteFailed, which gives no detail.
    return QStringLiteral("Не удалось записать таблицу Paradox: %1").arg(error);
}
inline const QString kParadoxWriteFailed = QStringLiteral("Не удалось записать таблицу Paradox.");
inline QString fileNotCreated(const QString& path) {
    // The path sits in guillemets, as in the other file and folder messages.
    return QStringLiteral("Не удалось создать файл «%1».").arg(path);
}
inline QString fileNotWritten(const QString& path) {
    return QStringLiteral("Не удалось записать файл «%1».").arg(path);
}

} // namespace core_messages
