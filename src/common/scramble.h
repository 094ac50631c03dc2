#pragma once

#include <QString>

// Light obfuscation of the texts kept in the secure settings file: a fixed one-byte
// exclusive-or, its own inverse, length unchanged. Only characters in the two printable
// Latin-1 halves (U+0020..U+007F and U+00A0..U+00FF) are swapped into each other, so a
// scrambled text never contains a line break or another control character that would
// break the INI line it is stored on. Protection of the password itself is hashing.
QString ScrambleText(const QString &text);
