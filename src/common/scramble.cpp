/*
 * Swaps each character in U+0020..U+007F or U+00A0..U+00FF by exclusive-or with kScrambleByte,
 * e.g. U+0041 becomes U+00C1.
 */
#include "common/scramble.h"

namespace {
constexpr char16_t kScrambleByte = 0x80;
} // namespace

QString ScrambleText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u <= 0x7F) || (u >= 0xA0 && u <= 0xFF))
            c = QChar(char16_t(u ^ kScrambleByte));
    }
    return out;
}
