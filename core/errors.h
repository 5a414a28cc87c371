#pragma once

#include <QString>
#include <stdexcept>

// An error the user is told about in plain words; the operation that raised it
// has changed nothing (its transaction is rolled back on the way out).
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
