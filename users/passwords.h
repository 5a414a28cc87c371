#pragma once

#include <QString>

// Passwords are never kept in the clear: only a salted, deliberately slow hash
// (Argon2id) is stored, and a typed password is checked against it.
namespace passwords {

QString hash(const QString& password);
// True when password is the one the stored hash was made from. A stored value that
// is not a hash of this kind never matches.
bool verify(const QString& storedHash, const QString& password);
// True when text has the form of a stored hash.
bool isHash(const QString& text);
// The value a user table stores for a password: the administrator's stored hash
// itself when the password is the administrator's (that hash marks the
// administrator's rights row), else a hash of its own.
QString storedForm(const QString& password, const QString& adminPasswordHash);

} // namespace passwords
