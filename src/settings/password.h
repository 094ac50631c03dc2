#pragma once

#include <QString>

// The protection password, kept in option "Parola" as a libsodium password hash (Argon2id,
// salt inside the value). An empty value means no password.

// True for a value in the hash form.
bool IsPasswordHash(const QString &stored);
// The hash of a text; empty when hashing failed (out of memory).
QString HashPassword(const QString &text);

bool HasPassword();
// True when the typed text is the password; with no password only the empty text passes.
// A value from an older settings file that holds the text itself is compared directly, and
// after a match it is replaced by its hash and the secure file is saved.
bool CheckPassword(const QString &typed);
// Sets a new password (empty removes it); saved with the other settings. False when hashing
// failed, and then the stored password is unchanged.
bool SetPassword(const QString &text);
