/*
 * Hashes and checks passwords with libsodium's Argon2id string form, starting the library once
 * before either.
 */
#include "users/passwords.h"

#include "core/errors.h"
#include "users/user_messages.h"

#include <sodium.h>

namespace passwords {
namespace {
void initialise() {
    // The static is set on the first call only, so a failed start makes every later call throw the
    // same error.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw UserError(user_messages::kCryptoUnavailable);
}
} // namespace

QString hash(const QString& password) {
    initialise();
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw UserError(user_messages::kNoMemoryForPassword);
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password) {
    if (!isHash(storedHash))
        return false;
    initialise();
    QByteArray h = storedHash.toLatin1();
    QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), utf8.size()) == 0;
}

bool isHash(const QString& text) {
    // The length bound keeps the text within libsodium's hash-string size.
    return text.startsWith("$argon2id$") && text.size() < crypto_pwhash_STRBYTES;
}

QString storedForm(const QString& password, const QString& adminPasswordHash) {
    // Keeping the administrator's own hash lets Users find the administrator's row by plain
    // equality, since a fresh hash of the same password gets a new salt and differs.
    return verify(adminPasswordHash, password) ? adminPasswordHash : hash(password);
}

} // namespace passwords
