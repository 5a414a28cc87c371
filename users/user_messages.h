#pragma once

#include <QString>

// The texts the users, their card and the login show.
namespace user_messages {

inline const QString kLastAdministrator = "Нельзя удалять последнего АДМИНИСТРАТОРА!!!";

} // namespace user_messages
