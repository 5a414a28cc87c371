#pragma once

#include <QString>

// The texts the lists, their headers and the item entry windows show.
namespace list_messages {

// The list header dialog.
inline const QString kNumberMissing = "Введите номер списка!!!";
inline const QString kNotProcessed = "Данные отправления не обрабатываются!!!";
inline const QString kKindMissing = "Выберите вид ПО!!!";
inline const QString kDirectionMissing = "Выберите направление ПО!!!";
inline QString numberTaken(const QString& number) {
    return "У Вас уже есть список под № " + number + "!!!";
}

// The list and item commands.
inline const QString kNothingToEdit = "У Вас нечего редактировать!!!";
inline const QString kDeleteItemsQuestion =
    "Сейчас будет произведено удаление всех записей списка!!!\r\tВы подтверждаете удаление?!";
inline const QString kDeleteListQuestion = "Сейчас будет произведено удаление списка!!!\r\tВы подтверждаете удаление?!";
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
inline QString notANumber(const QString& field, const QString& typed) {
    return QStringLiteral("В поле «%1» должно быть неотрицательное число, например 12,5. Введено: %2").arg(field, typed);
}
// The item entry window with a typed address.
inline const QString kOnlyForTariffCheck = "Только для контроля загруженных тарифов!!!";
inline const QString kCountryMissing = "Выберите страну назначения из списка!!!";
inline const QString kDeclaredValueBelowCashOnDelivery =
    "Объявленная ценность не может быть меньше суммы наложенного платежа!!!";
inline QString numberTooLarge(const QString& field, const QString& typed, double max) {
    return QStringLiteral("В поле «%1» введено слишком большое число: %2. Наибольшее допустимое: %3")
        .arg(field, typed, QString::number(max, 'f', 0));
}
inline QString addAddresseeQuestion(const QString& surname, const QString& firstName, const QString& patronymic) {
    return "У Вас отсутствует клиент " + surname + " " + firstName + " " + patronymic + "!" + "\r" +
           "      Добавить в базу?";
}

} // namespace list_messages
