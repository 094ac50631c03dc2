#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Values in lei of one unit of each currency a bank source lists (code in upper case -> lei).
using BankRates = QMap<QString, double>;

// A number as the bank prints it: blanks removed, "." as the mark, or "," when there is no ".".
// -1 unless it is a finite value above zero.
double ParseBankNumber(const QString &text);

// The bank's XML feed: elements by local name in any namespace; the newest `Cube` (by its
// "date") with its `Rate` elements ("currency", optional "multiplier"). False when the text is
// not such a feed.
bool ReadRateFeed(const QByteArray &xml, BankRates &rates);
// The bank's HTML page: for each known code its token, then "\"bold\">", then the text before
// the next "<" on that line. A count printed before the code ("100JPY") divides the value.
BankRates ReadRatePage(const QByteArray &page);
// The feed when the text is one, else the page.
BankRates ReadBankRates(const QByteArray &body);

// Lei for one unit of `code`: 1 for "RON", else what the source gave, else -1.
double BankRateOf(const BankRates &rates, const QString &code);
