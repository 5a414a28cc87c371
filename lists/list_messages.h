/*
 * The texts that the list header dialog, the list and item commands, the item entry windows and
 * the list from the client base show, as QString constants and small builders. The builders only
 * splice the values they are given into fixed text, so any number or amount they name must arrive
 * already formatted by the caller.
 */
#pragma once

#include <QString>

// The texts the lists, their headers and the item entry windows show.
namespace list_messages {

// The list header dialog.
inline const QString kNumberMissing = "Введите номер списка!!!";
inline const QString kNotProcessed = "Данные отправления не обрабатываются!!!";
inline const QString kKindMissing = "Выберите вид ПО!!!";
inline const QString kDirectionMissing = "Выберите направление ПО!!!";
// For example, numberTaken("15") gives the taken-number message ending in "№ 15!!!".
inline QString numberTaken(const QString& number) {
    return "У Вас уже есть список под № " + number + "!!!";
}

// The list and item commands.
inline const QString kNothingToEdit = "У Вас нечего редактировать!!!";
// Both delete questions carry \r and \t, which go to the messenger as part of the text.
inline const QString kDeleteItemsQuestion =
    "Сейчас будет произведено удаление всех записей списка!!!\r\tВы подтверждаете удаление?!";
inline const QString kDeleteListQuestion =
    "Сейчас будет произведено удаление списка!!!\r\tВы подтверждаете удаление?!";
// These two texts cover a list or item that was gone or still had items when the command reached
// the store.
inline const QString kListGone = "Список не найден: возможно, он уже удален.";
inline const QString kListHasItems = "В списке есть отправления: сначала удалите их.";
inline const QString kItemGone = "Отправление не найдено: возможно, оно уже удалено.";

// The item entry windows.
inline const QString kNewItemCaption = "Ввод нового отправления";
inline const QString kEditItemCaption = "Редактирование отправления";
inline const QString kSurnameMissing = "Введите фамилию адресата!!!";
inline const QString kWeightMissing = "Введите вес ПО!!!";
// The names of the number fields, as messages about them call them.
inline const QString kWeightCaption = "Вес ПО";
inline const QString kCashOnDeliveryCaption = "Наложеный платеж";
inline const QString kDeclaredValueCaption = "Ценность руб.";
// The field argument is one of the caption constants above, and typed is the text as entered. For
// example, notANumber(kWeightCaption, "abc") names the weight field and shows "abc" after the
// sample value.
inline QString notANumber(const QString& field, const QString& typed) {
    return QStringLiteral("В поле «%1» должно быть неотрицательное число, например 12,5. Введено: %2")
        .arg(field, typed);
}
// The limit is passed as text, so its number format comes from the caller, not from this builder.
inline QString weightTooLarge(const QString& field, const QString& limit) {
    return QStringLiteral("В поле «%1» слишком большое значение: вес не может быть больше %2.")
        .arg(field, limit);
}
inline QString amountTooLarge(const QString& field, const QString& limit) {
    return QStringLiteral("В поле «%1» слишком большое значение: сумма должна быть меньше %2 руб.")
        .arg(field, limit);
}
// Both amounts come in as text, in the order declared value, then cash on delivery.
inline QString valueBelowCashOnDelivery(const QString& value, const QString& cashOnDelivery) {
    return QStringLiteral("Объявленная ценность (%1) не может быть меньше суммы наложенного платежа (%2)!!!")
        .arg(value, cashOnDelivery);
}
inline const QString kCategoryMissing = "Выберите категорию ПО!!!";
// Like the delete questions, this one embeds \r followed by spaces.
inline const QString kDropItemQuestion = "Отправление не сохранено!\r      Закрыть окно без сохранения?";
// The item entry window with a typed address.
inline const QString kOnlyForTariffCheck = "Только для контроля загруженных тарифов!!!";
inline const QString kCountryMissing = "Выберите страну назначения из списка!!!";
// The three name parts are joined with single spaces, so an empty patronymic leaves a space before
// the "!".
inline QString addAddresseeQuestion(const QString& surname, const QString& firstName,
                                    const QString& patronymic) {
    return "У Вас отсутствует клиент " + surname + " " + firstName + " " + patronymic + "!" + "\r" +
           "      Добавить в базу?";
}

// The list from the client base.
inline const QString kClientListCaption = "Создание списка ПО";
inline const QString kNoClients = "У Вас отсутствуют клиенты для этого направления!!!";
inline const QString kItemNumberMissing = "Введите номер ПО!!!";
inline const QString kMovingClients = "Перенос клиентов в список";
inline const QString kSavingList = "Сохранение списка";
inline const QString kMoveStopped = "Перенос прерван: ни один клиент не перенесен.";
inline const QString kSaveStopped = "Сохранение прервано: в список не записано ни одного отправления.";
// The holder text is shown inside the parentheses exactly as passed.
inline QString stagingBusy(const QString& holder) {
    return "Список из базы клиентов уже составляется в другом окне или другой программе на этих данных (" +
           holder + "). Сохраните или отмените его там и повторите.";
}
// The cause is inserted before a closing sentence saying nothing was changed.
inline QString stagingUnavailable(const QString& cause) {
    return "Не удалось занять таблицу выборки клиентов: " + cause + ". Ничего не изменено.";
}

} // namespace list_messages
