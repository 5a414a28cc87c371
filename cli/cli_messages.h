/*
 * Gathers the texts the command-line tool prints, as inline constants and small functions that
 * fill placeholders with QString::arg. They are grouped by reading the command line, signing in,
 * and the results of commands. Because they are inline in a header, each has a single definition
 * across every file that includes it.
 */
#pragma once

#include <QString>

// The texts the command-line tool shows: refusals of a command line, errors and
// the results of its commands.
namespace cli_messages {

// Reading the command line.
inline const QString kOr = QStringLiteral(" или ");
// Names the option that appeared a second time on the command line.
inline QString optionTwice(const QString& option) {
    return QStringLiteral("Параметр %1 указан дважды.").arg(option);
}
inline QString valueNeeded(const QString& option) {
    return QStringLiteral("После %1 нужно значение.").arg(option);
}
inline QString unknownOption(const QString& option) {
    return QStringLiteral("Неизвестный параметр %1.").arg(option);
}
// The two-argument arg fills %1 with expected and %2 with word in one pass, so a % sequence inside
// expected is not replaced again.
inline QString expectedOption(const QString& expected, const QString& word) {
    return QStringLiteral("Ожидалось %1, а не %2.").arg(expected, word);
}
inline QString optionsExclusive(const QString& first, const QString& second) {
    return QStringLiteral("Параметры %1 и %2 не указываются вместе.").arg(first, second);
}
// The counts are qint64, so sizes of Qt lists pass without narrowing. Each chained arg fills the
// lowest remaining placeholder: command goes to %1, needed to %2, given to %3.
inline QString argumentCount(const QString& command, qint64 needed, qint64 given) {
    return QStringLiteral("Команде %1 нужно аргументов: %2, а указано: %3.")
        .arg(command)
        .arg(needed)
        .arg(given);
}
inline QString optionMissing(const QString& option) {
    return QStringLiteral("Не указан параметр %1.").arg(option);
}
inline const QString kNoCommand = QStringLiteral("Не указана команда.");
inline QString unknownCommand(const QString& name) {
    return QStringLiteral("Неизвестная команда %1.").arg(name);
}
inline const QString kNoUser = QStringLiteral("Не указан пользователь: --user NAME.");
inline const QString kUsage = QStringLiteral("Использование: ");
inline const QString kCommands = QStringLiteral("\nКоманды:\n");
inline const QString kMoreHelp = QStringLiteral("Подробнее: tarvella-cli --help\n");
inline const QString kPasswordPrompt = QStringLiteral("Пароль: ");

// Signing in.
inline const QString kWrongLogin = QStringLiteral("Неверное имя пользователя или пароль.");
// Takes the command's name for the refusal text.
inline QString administratorOnly(const QString& command) {
    return QStringLiteral("Команду %1 выполняет только администратор.").arg(command);
}

// Commands.
inline QString notListNumber(const QString& text) {
    // The text stands in guillemets, so an empty or spaced argument is still visible.
    return QStringLiteral("«%1» — не номер списка.").arg(text);
}
inline QString noList(int number) {
    return QStringLiteral("Списка № %1 нет.").arg(number);
}
// Used by listRow when several lists share the number and none belongs to the organisation.
inline QString severalLists(int number) {
    return QStringLiteral("Списков № %1 несколько, и ни один из них не принадлежит предприятию.").arg(number);
}
// items is the count of re-priced items.
inline QString recalculated(qint64 items) {
    return QStringLiteral("Пересчитано отправлений: %1.").arg(items);
}
inline const QString kNoPdf = QStringLiteral("Запись PDF недоступна.");
inline QString notItemNumber(const QString& text) {
    return QStringLiteral("«%1» — не номер отправления.").arg(text);
}
// count is the number of envelopes composed.
inline QString envelopeCount(qint64 count) {
    return QStringLiteral("Конвертов: %1.").arg(count);
}
// amount arrives already formatted, so the caller chooses its digits.
inline QString sumNotInKopecks(const QString& list, const QString& amount) {
    return QStringLiteral("Список № %1: сумма %2 не в целых копейках.").arg(list, amount);
}
// The three strings fill %1, %2 and %3 in one pass: the list, its stored amount and the sum of its
// items.
inline QString sumDiffers(const QString& list, const QString& amount, const QString& items) {
    return QStringLiteral("Список № %1: сумма %2, а сумма отправлений %3.").arg(list, amount, items);
}
// count is the number of problems found.
inline QString violationsFound(qint64 count) {
    return QStringLiteral("Найдено нарушений: %1.").arg(count);
}
inline const QString kNoViolations = QStringLiteral("Нарушений не найдено.");
// path is echoed as given.
inline QString tariffsExported(const QString& path) {
    return QStringLiteral("Тарифы выгружены в %1.").arg(path);
}
// Serves as the archive row's confirmation, the text shown when --yes is left out.
inline const QString kArchiveConfirmation =
    QStringLiteral("Архивация удалит все списки и отправления: подтвердите её параметром --yes.");
// A line of progress of a long command, on the standard error stream.
inline QString progressLine(int percent, const QString& stage) {
    // arg(percent, 3) right-aligns the number in three characters padded with spaces, so 5 gives "
    // 5% stage" and 100 gives "100% stage".
    return QStringLiteral("%1% %2").arg(percent, 3).arg(stage);
}

} // namespace cli_messages
