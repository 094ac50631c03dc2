#pragma once

#include "common/datetime.h"
#include "common/langtext.h"

#include <QString>
#include <QStringList>

// Texts of moments, spans and byte counts as every window shows them. Numbers and dates use the
// default locale (QLocale()), which follows the user's system unless the program sets another.

// A span as hours (at least two digits, not limited to 24), minutes and seconds: 1.5 days give
// "36:00:00". The span is rounded to the millisecond and then cut to whole seconds, like a
// clock; a negative span gets a leading "-".
QString FormatDuration(TDateTime span);

// The locale's long time format, without a time-zone name.
QString FormatTimeOfDay(TDateTime moment);
// The locale's short date format; "(?)" for the zero date (1899-12-30, an unset moment).
QString FormatShortDate(TDateTime moment);
// Short date, a blank, long time.
QString FormatDateAndTime(TDateTime moment);

// '2024-3-5 7:4:9.0': quoted, no leading zeros, milliseconds last.
QString SqlDateTimeLiteral(TDateTime moment);
// "2007.03.05": how release dates are written and compared as text.
QString FormatReleaseDate(TDateTime date);

// Bytes as kilobytes (÷ 1024) or megabytes (÷ 1 048 576) in the locale's number format with
// `decimals` decimals, followed by " KB" / " MB" when `withUnit`.
QString FormatKB(qint64 bytes, int decimals, bool withUnit = true);
QString FormatMB(qint64 bytes, int decimals, bool withUnit = true);

// Whole days, minutes or seconds from `from` to `to` (negative when `to` lies before `from`):
// cut towards zero, or rounded to the nearest unit (halves away from zero) when `rounded`.
// Both moments are taken to the millisecond first, so 10:05:00 - 10:00:00 is exactly 5 minutes.
qint64 DaysBetween(TDateTime from, TDateTime to, bool rounded = false);
qint64 MinutesBetween(TDateTime from, TDateTime to, bool rounded = false);
qint64 SecondsBetween(TDateTime from, TDateTime to, bool rounded = false);

// Weekday names Monday first and month names January first, in the active language or in the
// one given.
QStringList DayNames();
QStringList DayNames(Language language);
QStringList MonthNames();
QStringList MonthNames(Language language);
