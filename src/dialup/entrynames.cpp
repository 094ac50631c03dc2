/*
 * Turns raw backend identifiers into phone-book names usable as setting keys, makes repeated names
 * distinct with a hex tag, and orders names for display.
 */
#include "dialup/entrynames.h"

#include <QCollator>
#include <QHash>

QString CleanEntryName(const QString &raw)
{
    QString name = raw.trimmed();
    for (QChar &ch : name) {
        const char16_t u = ch.unicode();
        // Example: "Work=2" becomes "Work_2".
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 ||
            u == '[' || u == ']' || u == '=' || u == ';')
            ch = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QStringList UniqueEntryNames(const QStringList &raw, const QStringList &tags)
{
    QStringList names;
    names.reserve(raw.size());
    QHash<QString, int> seen;
    for (const QString &r : raw) {
        names.append(CleanEntryName(r));
        // Counting after cleaning catches raw names that differ only in replaced characters, such
        // as "A;" and "A=" both becoming "A_".
        ++seen[names.last()];
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (seen.value(names[i]) < 2)
            continue;
        QString hex;
        // Example: tag "ab12-cd34-ef56" gives "ab12cd34"; dashes are skipped, letters lowered, and
        // collection stops at 8 digits. A missing tag gives " []".
        for (const QChar ch : tags.value(i)) {
            if (ch.isDigit() ||
                (ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')))
                hex += ch.toLower();
            if (hex.size() == 8)
                break;
        }
        names[i] += QStringLiteral(" [") + hex + QLatin1Char(']');
    }
    return names;
}

bool EntryNameLess(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    const int order = collator.compare(a, b);
    // Example tie: "home" and "Home" compare equal, and the exact comparison then puts "Home"
    // first.
    return order != 0 ? order < 0 : a < b;
}
