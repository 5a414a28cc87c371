/*
 * Holds the texts the client and organisation commands and cards show to the user, as inline
 * constants that every including file shares. The one function, clientExists, builds the
 * duplicate-client warning from the three name parts.
 */
#pragma once

#include <QString>

// The texts the clients, the organisation and their cards show.
namespace reference_messages {

inline const QString kSurnameMissing = "Введите фамилию клиента!!!";
inline const QString kPhoneRefusal = "Введите корректный номер телефона!";
inline const QString kClientGone = "Этого клиента уже нет в базе: он был удален.";
// Joins the parts with single spaces as given, so an empty patronymic leaves a space before the
// exclamation marks.
inline QString clientExists(const QString& surname, const QString& firstName, const QString& patronymic) {
    return "У вас уже внесен клиент " + surname + " " + firstName + " " + patronymic + "!!!";
}
inline const QString kDeleteQuestion =
    "Сейчас будет удалена выделенная запись!\r      Вы подтверждаете УДАЛЕНИЕ!?";

// The organisation's checks, in the order the card runs them.
inline const QString kUnnWrong = "Проверьте правильность ввода УНН организации!!!";
inline const QString kNameMissing = "Ведите наименование организации!!!";
inline const QString kPostcodeMissing = "Ведите почтовый индекс организации!!!";
inline const QString kAccountWrong = "Ведите правильно р/счет организации!!!";
inline const QString kDiscountWrong = "Введите процент скидки от 0 до 100!!!";
inline const QString kOrganisationGone = "Этой записи организации уже нет в базе: она была удалена.";
// Shown by N15Click when fewer than two organisation records remain, so the last record cannot be
// deleted.
inline const QString kLastOrganisation = "Последнюю запись можно ТОЛЬКО РЕДАКТИРОВАТЬ!!!";

} // namespace reference_messages
