#pragma once

#include <QString>

// The texts of the login, the user card and the users' accounts.
namespace user_messages {

inline const QString kNameMissing = "Введите имя пользователя";
inline const QString kPasswordMissing = "Введите пароль";
inline const QString kConfirmationMissing = "Подтвердите пароль";
inline const QString kConfirmationDiffers = "Подтвержденный пароль не соответствует введенному!?";
// The password itself is never shown back.
inline QString accountExists(const QString& name, const QString& rights) {
    return "Пользователь " + name + ", с паролем ******** и правами " + rights + "\n\t\tУже существует!!!";
}
inline const QString kLastAdministrator = "Нельзя удалять последнего АДМИНИСТРАТОРА!!!";
inline const QString kCryptoUnavailable = "Не удалось инициализировать библиотеку шифрования.";
inline const QString kNoMemoryForPassword = "Недостаточно памяти для защиты пароля.";

} // namespace user_messages
