/*
 * Builds the Russian texts that the user sees about archiving, printing, envelope layout files,
 * file access, item identifiers, registry export and legacy data import. Each one is either an
 * inline constant or a small function that fills placeholders with QString::arg and returns a new
 * string. Two constants, kNotFollowed and kNotRegular, still carry a %1 that the caller must fill.
 * Several texts are fragments worded to sit inside others: layout reasons go into layoutInvalid
 * and layoutNotRead, and owners and offending signs go into fieldBreaksRegistry.
 */
#pragma once

#include <QDir>
#include <QString>

// The texts archiving, registry export, file writing, legacy import, envelopes,
// item identifiers and the document windows show.
namespace document_messages {

// Archiving.
inline QString archiveDatabaseDamaged(const QString& file, const QString& problems) {
    // The two-string arg fills %1 with the file and %2 with the problems in a single pass, so a
    // percent sign inside either string is never read as a placeholder.
    return QStringLiteral("Архивация не выполнена, ничего не удалено: файл базы данных повреждён: «%1» "
                          "(%2).")
        .arg(file, problems);
}
// The text states both that the rows deleted differ from the ones archived and that nothing was
// removed.
inline const QString kArchiveDeletedOtherRows = QStringLiteral(
    "Архивация не выполнена: удалились не те строки, что записаны в архив. Ничего не удалено.");
inline QString pendingArchiveNotRemoved(const QString& path) {
    return QStringLiteral("Не удалось удалить незавершённый архив «%1».").arg(path);
}
// The folder text is shown as given; unlike pdfSaved, its separators are not converted.
inline QString archiveFolderNotCreated(const QString& folder) {
    return QStringLiteral("Не удалось создать папку архива «%1».").arg(folder);
}
// The capitalised word points out that the tables are emptied, not only archived.
inline const QString kArchiveQuestion =
    QStringLiteral("Сейчас будет произведена архивация списков и,\r\t\tОЧИСТКА таблиц!?");
// Long work the user stopped: what the status bar says.
inline const QString kArchiveStopped = QStringLiteral("Архивация прервана, списки не изменены.");
// Like kArchiveStopped, this text says nothing was changed. That wording fits only a stop that
// leaves everything as it was.
inline const QString kExportStopped = QStringLiteral("Выгрузка прервана, файлы не изменены.");

// Lists that went away meanwhile.
inline const QString kListGone = QStringLiteral("Список не найден: возможно, его уже удалили.");
// Says the same as kListGone in other words. The two are separate constants, so editing one leaves
// the other unchanged.
inline const QString kEnvelopeListGone = QStringLiteral("Список не найден: возможно, он уже удален.");

// Barcodes.
inline const QString kBarcodeNoMemory = QStringLiteral("Не хватило памяти для штрихкода.");
// For example, ("AB1", "too short") gives «Номер «AB1» нельзя напечатать штрихкодом: too short».
// No period is added after the reason.
inline QString notBarcodable(const QString& text, const QString& reason) {
    return QStringLiteral("Номер «%1» нельзя напечатать штрихкодом: %2").arg(text, reason);
}
inline QString barcodeNotBuilt(const QString& text, const QString& reason) {
    return QStringLiteral("Штрихкод номера «%1» не построен: %2").arg(text, reason);
}

// Printing.
inline const QString kPrinterRefused =
    QStringLiteral("Принтер не принял задание печати. Проверьте принтер и повторите печать.");
// Unlike kCalibrationPrintingFailed below, this text also tells the user to check the printer and
// print again.
inline const QString kPrintingFailed =
    QStringLiteral("Печать прервана: принтер сообщил об ошибке. Проверьте принтер и повторите печать.");
inline const QString kCalibrationPrintingFailed =
    QStringLiteral("Печать прервана: принтер сообщил об ошибке.");
// This text and the envelope one both suggest saving to PDF instead; kNoPrinter carries no such
// advice.
inline const QString kNoPrinterForList =
    QStringLiteral("Принтер по умолчанию не установлен. Установите принтер или сохраните список в PDF.");
inline const QString kNoPrinterForEnvelopes =
    QStringLiteral("Принтер по умолчанию не установлен. Установите принтер или сохраните конверты в PDF.");
inline const QString kNoPrinter = QStringLiteral("Принтер по умолчанию не установлен.");
// While a long dispatch list is composed under its preview.
inline QString composingList(int done, int total) {
    // The ints are chained through two arg calls, because the multi-string arg takes only strings.
    // For example, (40, 120) reads "40 из 120 отправлений".
    return QStringLiteral("Список составляется: %1 из %2 отправлений… Печать и PDF — когда он будет готов.")
        .arg(done)
        .arg(total);
}
// What the status bar says after a document was saved as PDF.
inline QString pdfSaved(qsizetype sheets, const QString& path) {
    // QDir::toNativeSeparators turns '/' into the platform separator, so on Windows "C:/out/a.pdf"
    // is shown as "C:\out\a.pdf".
    return QStringLiteral("Сохранено в PDF: листов %1, файл %2.")
        .arg(sheets)
        .arg(QDir::toNativeSeparators(path));
}
inline const QString kCalibrationNotSaved =
    QStringLiteral("Не удалось сохранить калибровку в настройках пользователя.");

// The envelope layout file.
inline QString layoutInvalid(const QString& what) {
    // Wraps one of the unpunctuated reasons below. For example, kLayoutNoFont gives "в файле
    // разметки не указан шрифт (font)." with its closing period, ready for layoutNotRead.
    return QStringLiteral("в файле разметки %1.").arg(what);
}
inline QString layoutNoNumber(const QString& where, const QString& key, double low, double high) {
    // arg(where, key) fills %1 and %2. Each following arg(double) then replaces the lowest
    // placeholder left: low goes to %3 and high to %4.
    return QStringLiteral("у «%1» нет числа «%2» от %3 до %4").arg(where, key).arg(low).arg(high);
}
inline QString layoutNoFlag(const QString& where, const QString& key) {
    return QStringLiteral("у «%1» нет признака «%2» (true или false)").arg(where, key);
}
// A bare reason without a period, meant to be wrapped by layoutInvalid.
inline const QString kLayoutFormatUnnamed = QStringLiteral("у формата нет имени (id) или надписи (caption)");
inline QString layoutUnknownText(const QString& format, const QString& name) {
    return QStringLiteral("у формата «%1» неизвестный текст «%2»").arg(format, name);
}
inline QString layoutMissingText(const QString& format, const QString& name) {
    return QStringLiteral("у формата «%1» нет текста «%2»").arg(format, name);
}
inline QString noEnvelopeFormat(const QString& id, const QString& ids) {
    return QStringLiteral("Нет формата конверта «%1»; есть: %2.").arg(id, ids);
}
// Ends with its own period, because layoutNotRead puts nothing between the reason and the next
// sentence.
inline QString layoutUnreadable(const QString& error, qsizetype offset) {
    return QStringLiteral("файл разметки не читается: %1 (позиция %2).").arg(error).arg(offset);
}
inline const QString kLayoutNoFont = QStringLiteral("не указан шрифт (font)");
inline const QString kLayoutNoFormats = QStringLiteral("нет ни одного формата конверта");
// Carries its own final period, for the same reason as layoutUnreadable.
inline const QString kLayoutFileMissing = QStringLiteral("файла нет.");
// The reason must end with a period, since "%2 Конверты" follows it directly. The fallback to the
// built-in layout is part of this text.
inline QString layoutNotRead(const QString& path, const QString& reason) {
    return QStringLiteral(
               "Разметка конвертов «%1» не прочитана: %2 Конверты печатаются по встроенной разметке.")
        .arg(path, reason);
}

// Envelopes.
inline QString noItemInList(qint64 nom) {
    // Takes the item's number as qint64; arg renders it in decimal, for example "№ 17".
    return QStringLiteral("В списке нет отправления № %1.").arg(nom);
}
inline const QString kNoItemsForEnvelopes = QStringLiteral("В списке нет отправлений для печати конвертов.");

// Files.
inline QString folderNotLocked(const QString& folder, const QString& reason) {
    // Ends with the reason unpunctuated, like fileNotWritten and fileNotRead.
    return QStringLiteral("Не удалось занять папку «%1»: %2").arg(folder, reason);
}
inline QString journalDamaged(const QString& journal) {
    return QStringLiteral("Журнал «%1» повреждён: удалите его, проверив файлы рядом с ним.").arg(journal);
}
inline QString journalNotRemoved(const QString& journal) {
    return QStringLiteral("Не удалось удалить журнал «%1».").arg(journal);
}
// Contains a %1 that must still be filled, for example kNotFollowed.arg(path); shown as it stands,
// the text would read «%1».
inline const QString kNotFollowed = QStringLiteral(
    "Не удалось открыть файл «%1»: это символическая ссылка, а по ссылкам программа не переходит.");
inline const QString kNotRegular = QStringLiteral("Не удалось открыть файл «%1»: это не обычный файл.");
inline QString fileNotWritten(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, reason);
}
inline QString noFolder(const QString& folder) {
    return QStringLiteral("Папки «%1» нет.").arg(folder);
}
// Asks for a location outside the data folder itself, not for a different file name.
inline QString fileInDataFolder(const QString& path) {
    return QStringLiteral("Файл «%1» лежит в папке данных: выберите место вне её.").arg(path);
}
inline QString fileNotRead(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, reason);
}

// Item identifiers.
inline const QString kEnterRangeBounds =
    QStringLiteral("Введите первый и последний номер диапазона, выделенного почтой.");
inline const QString kChooseRangeToRemove = QStringLiteral("Выберите диапазон для удаления.");
inline const QString kRemoveRangeQuestion = QStringLiteral("Удалить диапазон номеров?");
inline QString identifierMalformed(const QString& text) {
    // The shape it describes is two letters, nine digits and two letters, for example
    // RR123456785BY: 13 characters in all.
    return QStringLiteral("Номер отправления «%1» не по форме: две латинские буквы, девять цифр и код страны "
                          "из двух латинских букв, например RR123456785BY.")
        .arg(text);
}
// The digit is the one expected, not the one typed, so the user can compare it with their entry.
inline QString identifierCheckDigit(const QString& text, int digit) {
    return QStringLiteral("В номере отправления «%1» неверная контрольная цифра: должна быть %2. "
                          "Проверьте, не ошиблись ли вы в цифрах.")
        .arg(text)
        .arg(digit);
}
inline const QString kRangeLetters =
    QStringLiteral("Служебные буквы номера — две заглавные латинские буквы, например RR.");
inline const QString kRangeCountry =
    QStringLiteral("Код страны — две заглавные латинские буквы, например BY.");
// The range runs from 0 to lastSerial. For example, lastSerial 99999999 reads "от 0 до 99999999".
inline QString rangeBounds(int lastSerial) {
    return QStringLiteral("Диапазон номеров — от 0 до %1, и первый номер не больше последнего.")
        .arg(lastSerial);
}
// The letters, first, last and country fill %1 to %4 in order. For example, ("RR", 1, 500, "BY")
// reads "RR 1–500 BY".
inline QString rangeOverlaps(const QString& letters, int first, int last, const QString& country) {
    return QStringLiteral("Диапазон пересекается с уже введенным диапазоном %1 %2–%3 %4.")
        .arg(letters)
        .arg(first)
        .arg(last)
        .arg(country);
}
inline const QString kRangeGone = QStringLiteral("Диапазон не найден: возможно, он уже удален.");
inline const QString kRangeInUse =
    QStringLiteral("Из этого диапазона уже выданы номера отправлений: его нельзя удалить, "
                   "чтобы ни один номер не был выдан дважды.");
// The lone "%" after %1 is not followed by a digit, so arg leaves it in place. For example, (90,
// 1000) gives "Использовано 90 % ... осталось 1000".
inline QString identifiersRunningOut(int percent, qint64 left) {
    return QStringLiteral("Использовано %1 % номеров отправлений (ШПИ): осталось %2. "
                          "Запросите у почты новый диапазон номеров.")
        .arg(percent)
        .arg(left);
}
// The text states that the item was not saved, so it fits only after a save that was refused.
inline const QString kIdentifiersExhausted =
    QStringLiteral("Номера отправлений (ШПИ) всех диапазонов выданы: отправление не сохранено. Попросите "
                   "администратора ввести новый диапазон номеров, выделенный почтой.");
inline QString identifierTaken(const QString& identifier) {
    return QStringLiteral("Номер отправления %1 уже есть у другого отправления.").arg(identifier);
}

// Registry export.
inline const QString kSeparatorSign = QStringLiteral("знак «;»");
inline const QString kLineBreak = QStringLiteral("перевод строки");
inline const QString kOrganisation = QStringLiteral("организации");
// The number comes in as a string here, unlike noItemInList, which takes a qint64.
inline QString ofItem(const QString& nom) {
    return QStringLiteral("отправления № %1").arg(nom);
}
// For example, ("Адрес", ofItem("7"), kSeparatorSign) gives «поле Адрес отправления № 7 содержит
// знак «;»».
inline QString fieldBreaksRegistry(const QString& field, const QString& owner, const QString& what) {
    return QStringLiteral("Реестр не выгружен: поле %1 %2 содержит %3, который система слежения "
                          "примет за границу поля. Исправьте запись и повторите выгрузку.")
        .arg(field, owner, what);
}
inline QString unknownKind(const QString& kind) {
    return QStringLiteral("Реестр не выгружен: вида почтовых отправлений с кодом %1 нет в таблице "
                          "видов, и код вида для системы слежения неизвестен.")
        .arg(kind);
}

// Legacy import.
inline QString legacyImportQuestion(const QString& folder) {
    // The question warns that the users table is replaced too.
    return QStringLiteral("Все таблицы папки данных, и пользователи тоже, будут заменены "
                          "таблицами прежней программы из «%1». Продолжить?")
        .arg(folder);
}
inline QString severalSettingsFiles(const QString& folder, const QString& files) {
    return QStringLiteral("В папке «%1» несколько файлов настроек (%2): неясно, какой из них прежней "
                          "программы.")
        .arg(folder, files);
}
// States the assumed level, 2, and that the tables were checked by their fields instead.
inline const QString kNoSettingsFile = QStringLiteral("Файла настроек нет: уровень таблиц принят равным 2, "
                                                      "таблицы проверены по их "
                                                      "полям.");
inline QString dataFolderIsLink(const QString& folder) {
    return QStringLiteral("Папка данных «%1» — символьная ссылка.").arg(folder);
}
inline QString folderNotFound(const QString& folder) {
    return QStringLiteral("Папка «%1» не найдена.").arg(folder);
}
inline QString noDataFolder(const QString& folder) {
    return QStringLiteral("В папке «%1» нет папки Data с таблицами прежней программы.").arg(folder);
}
inline QString noSubfolder(const QString& folder, const QString& name) {
    return QStringLiteral("В папке «%1» нет папки %2.").arg(folder, name);
}
inline QString stagingInTheWay(const QString& folder) {
    return QStringLiteral("Папка «%1» мешает переносу: уберите её.").arg(folder);
}
inline QString notCreated(const QString& file) {
    return QStringLiteral("Не удалось создать «%1».").arg(file);
}
inline const QString kStepPrepare = QStringLiteral("Подготовка новой базы данных");
inline QString stepTable(const QString& file) {
    return QStringLiteral("Перенос таблицы %1").arg(file);
}
// The file fills %1, and the two counts then fill %2 and %3. For example, ("A.dbf", 300, 1200)
// reads "A.dbf: 300 из 1200 записей".
inline QString stepTableRows(const QString& file, qint64 done, qint64 total) {
    return QStringLiteral("Перенос таблицы %1: %2 из %3 записей").arg(file).arg(done).arg(total);
}
inline QString stepTableIndexes(const QString& file) {
    return QStringLiteral("Построение индексов таблицы %1").arg(file);
}
inline QString stepUpgrade(int level) {
    return QStringLiteral("Обновление таблиц до уровня %1").arg(level);
}
inline const QString kStepVerify = QStringLiteral("Проверка новой базы данных");
inline const QString kStepReplace = QStringLiteral("Замена таблиц");
inline const QString kStepDone = QStringLiteral("Готово");
inline const QString kOutCreatedEmpty = QStringLiteral("промежуточная таблица Spo.dbf создана пустой");
inline const QString kTableFileMissing = QStringLiteral("файла таблицы нет: таблица создана пустой");
inline QString noLegacyFolder(const QString& name) {
    return QStringLiteral("Папки %1 нет: её таблицы созданы пустыми.").arg(name);
}
inline QString foreignTable(const QString& folder, const QString& file) {
    return QStringLiteral("%1/%2: таблица не из этой программы, пропущена.").arg(folder, file);
}
inline const QString kFileNotRead = QStringLiteral("не удалось прочитать файл");
// A note fragment that prefixes "ошибка: " to the message, with nothing after it.
inline QString tableNoteError(const QString& message) {
    return QStringLiteral("ошибка: %1").arg(message);
}
inline QString tableFailed(const QString& file, const QString& message) {
    return QStringLiteral("таблица %1: %2").arg(file, message);
}
inline QString fieldsSkipped(const QString& fields) {
    return QStringLiteral("поля %1 не перенесены: в таблицах этой версии их нет").arg(fields);
}
inline QString recordFailed(qint64 record, const QString& error) {
    return QStringLiteral("запись %1: %2").arg(record).arg(error);
}
inline const QString kDailyWorkRights =
    QStringLiteral("Права, кроме администраторских, получили доступ повседневной работы: "
                   "справочники и тарифы для чтения, клиенты, списки, отправления и "
                   "реестр для изменения (User_rights).");
// The note ties the empty table to the upgrade to level 7, which recreates it.
inline const QString kTempRecreatedEmpty =
    QStringLiteral("промежуточная таблица: обновление до уровня 7 создаёт её "
                   "заново, без строк");
// Reports read and stored counts side by side, so any shortfall shows as two different numbers.
inline QString rowsLost(const QString& table, qint64 read, qint64 stored) {
    return QStringLiteral("%1: прочитано строк %2, сохранено %3.").arg(table).arg(read).arg(stored);
}
inline QString newDatabaseFailedCheck(const QString& problems) {
    return QStringLiteral("новая база данных не прошла проверку: %1").arg(problems);
}
inline QString reportNotWritten(const QString& file) {
    return QStringLiteral("Не удалось записать отчёт «%1».").arg(file);
}
inline QString linkNotCarried(const QString& file) {
    return QStringLiteral("%1: символьная ссылка, не перенесена.").arg(file);
}
inline QString fileNotCarried(const QString& file) {
    return QStringLiteral("Не удалось перенести файл «%1».").arg(file);
}
inline QString notRenamed(const QString& from, const QString& to) {
    return QStringLiteral("Не удалось переименовать «%1» в «%2».").arg(from, to);
}
inline QString newDatabaseNotPlaced(const QString& target) {
    return QStringLiteral("Не удалось поставить новую базу данных на место «%1».").arg(target);
}
inline QString oldTablesKept(const QString& folder) {
    return QStringLiteral("Прежние таблицы папки данных сохранены в «%1».").arg(folder);
}
inline QString reportHeading(const QString& folder, int level) {
    // Ends in a newline, so the lines that follow it in the report start on their own line.
    return QStringLiteral("Перенос данных из «%1», уровень таблиц %2.\n").arg(folder).arg(level);
}
// The file and table go in together, and then the two counts. For example, ("A.dbf", "Lists", 10,
// 9) reads "A.dbf — Lists: прочитано 10, сохранено 9".
inline QString reportTableLine(const QString& file, const QString& table, qint64 read, qint64 stored) {
    return QStringLiteral("%1 — %2: прочитано %3, сохранено %4").arg(file, table).arg(read).arg(stored);
}
inline const QString kNoFile = QStringLiteral("(нет файла)");
// A blank line separates the reason from the full report that follows it.
inline QString importFailed(const QString& reason, const QString& report) {
    return QStringLiteral("Перенос данных не выполнен, папка данных не изменена: %1\n\n%2")
        .arg(reason, report);
}

} // namespace document_messages
