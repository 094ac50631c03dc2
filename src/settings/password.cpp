/*
 * Keeps the protection password in option "Parola" as a libsodium password-hash string:
 * SetPassword hashes and stores text, and CheckPassword verifies typed text against whatever
 * Settings() currently holds. Libsodium is initialised lazily by the first call that needs it. A
 * stored value not in hash form is compared as plain text and, on a match, is replaced by its hash
 * and the secure file is saved.
 */
#include "settings/password.h"

#include "settings/settings.h"

#include <sodium.h>

namespace {
const QString kPassword = QStringLiteral("Parola");

bool sodiumReady()
{
    // A function-local static, so sodium_init runs once; a failed start is remembered, and every
    // later hash or verify call then fails.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

bool IsPasswordHash(const QString &stored)
{
    // Only the prefix is tested, matching the encoded strings crypto_pwhash_str produces,
    // including the older Argon2i form.
    return stored.startsWith(QLatin1String("$argon2id$")) ||
           stored.startsWith(QLatin1String("$argon2i$"));
}

QString HashPassword(const QString &text)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = text.toUtf8();
    // STRBYTES fits the NUL-terminated encoded string, which is plain ASCII, so fromLatin1 keeps
    // it byte for byte.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool HasPassword()
{
    return !Settings().getString(kPassword).isEmpty();
}

bool CheckPassword(const QString &typed)
{
    const QString stored = Settings().getString(kPassword);
    if (stored.isEmpty())
        return typed.isEmpty();
    if (IsPasswordHash(stored)) {
        if (!sodiumReady())
            return false;
        // The salt and the cost limits are read back from the encoded string itself, so the limits
        // used at hashing time need not match the current ones.
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                        quint64(bytes.size())) == 0;
    }
    // A password kept as text by an older settings file.
    if (typed != stored)
        return false;
    // If hashing fails, the plain text stays stored and the next matching check tries again.
    if (SetPassword(typed))
        Settings().SaveSecure(SecureSettingsPath());
    return true;
}

bool SetPassword(const QString &text)
{
    if (text.isEmpty()) {
        // Removing the password does not touch libsodium, so it cannot fail.
        Settings().setString(kPassword, QString());
        return true;
    }
    const QString hash = HashPassword(text);
    if (hash.isEmpty())
        return false;
    Settings().setString(kPassword, hash);
    return true;
}
