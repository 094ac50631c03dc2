/*
 * Turns TDateTime moments and spans, and byte counts, into the texts the windows show, and counts
 * whole units between moments. Dates and times are decoded through dt and printed with QLocale
 * formats. Three texts are built differently: FormatDuration writes its digits by hand into a
 * stack buffer, and the SQL and release-date texts follow fixed patterns. The counting functions
 * convert both moments to milliseconds before dividing, so they share one rounding rule. Day and
 * month names come from built-in English or Romanian lists.
 */
#include "common/format.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;
// 86 400 000 ms in a day; TDateTime counts days, so a span multiplied by this gives milliseconds.
constexpr qint64 kMsPerDay = 86400 * kMsPerSecond;

// The locale's long time format minus its time-zone field ("t"): a time of day has no zone,
// and Qt would print the zone of today's date instead.
QString longTimeFormat()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    // A quote toggles a literal run, so a 't' inside quotes is text and is kept. The quotes
    // themselves are copied, so the format stays valid.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // trimmed drops the blank that stood before the removed zone field: "HH:mm:ss t" gives
    // "HH:mm:ss".
    return out.trimmed();
}

qint64 countBetween(TDateTime from, TDateTime to, qint64 unitMs, bool rounded)
{
    // Both moments become whole milliseconds first, so a fraction of a day smaller than a
    // millisecond cannot tip the count.
    const qint64 ms = dt::toMsec(to) - dt::toMsec(from);
    // Example: -90 s counted in minutes cuts to -1.
    if (!rounded)
        return ms / unitMs; // C++ division cuts towards zero
    // Rounding the magnitude and then restoring the sign sends halves away from zero: (90000 +
    // 30000) / 60000 gives 2 minutes, and -90 s gives -2.
    const qint64 whole = (std::llabs(ms) + unitMs / 2) / unitMs;
    return ms < 0 ? -whole : whole;
}

QString formatBytes(qint64 bytes, double divisor, int decimals, bool withUnit, const char *unit)
{
    // The count is converted to double before dividing, so 1536 bytes give 1.5 KB rather than 1.
    QString text = QLocale().toString(double(bytes) / divisor, 'f', decimals);
    if (withUnit)
        text += QLatin1Char(' ') + QLatin1String(unit);
    return text;
}
} // namespace

QString FormatDuration(TDateTime span)
{
    if (!std::isfinite(span))
        span = 0; // a span computed from an unset moment must not print garbage
    // Rounded to the millisecond, then cut to whole seconds: 59.9996 s rounds to 60000 ms and
    // shows 00:01:00, while 59.9994 s shows 00:00:59.
    const qint64 ms = std::llround(span * double(kMsPerDay));
    const qint64 seconds = std::llabs(ms) / kMsPerSecond;
    // Written out by hand, from the right: the live display formats several durations every
    // second. Hours take two digits at least, like minutes and seconds.
    char text[32];
    // at starts past the end and moves left, so the text is built from the right and never needs
    // reversing. 32 characters hold any hour count a qint64 of milliseconds allows.
    char *at = std::end(text);
    // Writes at least `least` digits, padding with zeros, and more when the value needs them: 125
    // hours give "125".
    const auto digits = [&at](qint64 value, int least) {
        do {
            *--at = char('0' + value % 10);
            value /= 10;
        } while (--least > 0 || value > 0);
    };
    digits(seconds % 60, 2);
    *--at = ':';
    digits(seconds / 60 % 60, 2);
    *--at = ':';
    digits(seconds / 3600, 2);
    // The sign appears only when at least one whole second is negative, so -0.4 s prints
    // "00:00:00".
    if (ms <= -kMsPerSecond)
        *--at = '-';
    // The text is the bytes from at to the end, so no terminating zero is needed.
    return QString::fromLatin1(at, std::end(text) - at);
}

QString FormatTimeOfDay(TDateTime moment)
{
    const dt::Time t = dt::decodeTime(moment);
    // The milliseconds are passed as well, so a locale format that includes them shows them.
    return QLocale().toString(QTime(t.hour, t.minute, t.second, t.msec), longTimeFormat());
}

QString FormatShortDate(TDateTime moment)
{
    // Any moment whose date part dt::dateOf gives as zero prints "(?)", whatever its time.
    if (dt::dateOf(moment) == 0.0)
        return QStringLiteral("(?)");
    const dt::Date d = dt::decodeDate(moment);
    return QLocale().toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat);
}

QString FormatDateAndTime(TDateTime moment)
{
    return FormatShortDate(moment) + QLatin1Char(' ') + FormatTimeOfDay(moment);
}

QString SqlDateTimeLiteral(TDateTime moment)
{
    const dt::Date d = dt::decodeDate(moment);
    const dt::Time t = dt::decodeTime(moment);
    // The arg calls fill %1 to %7 in turn; no field width is given, so no value is padded.
    return QStringLiteral("'%1-%2-%3 %4:%5:%6.%7'")
        .arg(d.year)
        .arg(d.month)
        .arg(d.day)
        .arg(t.hour)
        .arg(t.minute)
        .arg(t.second)
        .arg(t.msec);
}

QString FormatReleaseDate(TDateTime date)
{
    const dt::Date d = dt::decodeDate(date);
    const QLatin1Char zero('0');
    // Month and day are padded to two digits so that the texts sort like the dates: "2007.03.05"
    // comes before "2007.11.01".
    return QStringLiteral("%1.%2.%3").arg(d.year).arg(d.month, 2, 10, zero).arg(d.day, 2, 10, zero);
}

QString FormatKB(qint64 bytes, int decimals, bool withUnit)
{
    return formatBytes(bytes, 1024.0, decimals, withUnit, "KB");
}

QString FormatMB(qint64 bytes, int decimals, bool withUnit)
{
    return formatBytes(bytes, 1048576.0, decimals, withUnit, "MB");
}

qint64 DaysBetween(TDateTime from, TDateTime to, bool rounded)
{
    return countBetween(from, to, kMsPerDay, rounded);
}

qint64 MinutesBetween(TDateTime from, TDateTime to, bool rounded)
{
    return countBetween(from, to, kMsPerMinute, rounded);
}

qint64 SecondsBetween(TDateTime from, TDateTime to, bool rounded)
{
    return countBetween(from, to, kMsPerSecond, rounded);
}

QStringList DayNames(Language language)
{
    // Any language other than Romanian gets the English names.
    if (language == Language::Romanian)
        return {QStringLiteral("Luni"),    QStringLiteral("Marti"),  QStringLiteral("Miercuri"),
                QStringLiteral("Joi"),     QStringLiteral("Vineri"), QStringLiteral("Sambata"),
                QStringLiteral("Duminica")};
    return {QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
            QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
            QStringLiteral("Sunday")};
}

QStringList DayNames()
{
    // Reads the active language at each call.
    return DayNames(LanguageSwitch::current());
}

QStringList MonthNames(Language language)
{
    if (language == Language::Romanian)
        return {
            QStringLiteral("Ianuarie"),  QStringLiteral("Februarie"), QStringLiteral("Martie"),
            QStringLiteral("Aprilie"),   QStringLiteral("Mai"),       QStringLiteral("Iunie"),
            QStringLiteral("Iulie"),     QStringLiteral("August"),    QStringLiteral("Septembrie"),
            QStringLiteral("Octombrie"), QStringLiteral("Noiembrie"), QStringLiteral("Decembrie")};
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
            QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

QStringList MonthNames()
{
    return MonthNames(LanguageSwitch::current());
}
