#include "connections/ratesource.h"

#include <QDate>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// The currencies the bank's page is read for.
const char *const kPageCodes[] = {"EUR", "USD", "AUD", "CAD", "CHF", "CZK", "DKK", "EGP", "GBP",
                                  "HUF", "JPY", "MDL", "NOK", "PLN", "SEK", "TRY", "XDR"};

void store(BankRates &rates, const QString &code, double value, double multiplier)
{
    if (value > 0 && multiplier > 0 && std::isfinite(multiplier))
        rates.insert(code.toUpper(), value / multiplier);
}

} // namespace

double ParseBankNumber(const QString &text)
{
    // The number in C notation, blanks left out and "," as the mark: read with from_chars, which
    // knows no locale and copies nothing (QString::toDouble costs as much as the whole feed's
    // parsing otherwise).
    char number[64];
    qsizetype length = 0;
    bool point = false;
    bool comma = false;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        if (u > 0x7f || length == qsizetype(sizeof number))
            return -1; // no digit or mark of ours; no rate is that long
        if (u == u'.')
            point = true;
        if (u == u',')
            comma = true;
        number[length++] = u == u',' ? '.' : char(u);
    }
    if (point && comma)
        return -1; // "1.234,5": which mark is which cannot be told
    const char *begin = number;
    if (length > 0 && *begin == '+')
        ++begin;
    double value = 0;
    const auto [end, error] = std::from_chars(begin, number + length, value);
    if (error != std::errc() || end != number + length)
        return -1;
    return std::isfinite(value) && value > 0 ? value : -1;
}

bool ReadRateFeed(const QByteArray &xml, BankRates &rates)
{
    QXmlStreamReader reader(xml);
    QDate newest;
    BankRates newestRates;
    BankRates current;
    QDate currentDate;
    bool inCube = false;
    bool sawCube = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            if (name == QLatin1String("Cube")) {
                inCube = true;
                sawCube = true;
                current.clear();
                currentDate = QDate::fromString(
                    reader.attributes().value(QLatin1String("date")).toString().trimmed(),
                    Qt::ISODate);
            } else if (name == QLatin1String("Rate") && inCube) {
                const QString code =
                    reader.attributes().value(QLatin1String("currency")).toString().trimmed();
                const QString times =
                    reader.attributes().value(QLatin1String("multiplier")).toString();
                const double multiplier = times.trimmed().isEmpty() ? 1 : ParseBankNumber(times);
                const double value =
                    ParseBankNumber(reader.readElementText(QXmlStreamReader::SkipChildElements));
                if (!code.isEmpty())
                    store(current, code, value, multiplier);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Cube")) {
            inCube = false;
            if (currentDate.isValid() && (!newest.isValid() || currentDate > newest)) {
                newest = currentDate;
                newestRates = current;
            }
        }
    }
    if (reader.hasError() || !sawCube)
        return false;
    rates = newestRates;
    return true;
}

BankRates ReadRatePage(const QByteArray &page)
{
    static const QByteArray bold = QByteArrayLiteral("\"bold\">");
    constexpr int kCodeCount = int(std::size(kPageCodes));
    // Where each code's token ("EUR<") first occurs: one pass over the page's "<" marks instead
    // of one search of the whole page per code.
    qsizetype first[kCodeCount];
    std::fill(std::begin(first), std::end(first), qsizetype(-1));
    int left = kCodeCount;
    const char *const data = page.constData();
    const qsizetype size = page.size();
    for (qsizetype at = 3; left > 0 && at < size;) {
        const void *found = std::memchr(data + at, '<', size_t(size - at));
        if (!found)
            break;
        const qsizetype lt = static_cast<const char *>(found) - data;
        if (lt >= 3) {
            for (int i = 0; i < kCodeCount; ++i) {
                if (first[i] < 0 && std::memcmp(data + lt - 3, kPageCodes[i], 3) == 0) {
                    first[i] = lt - 3;
                    --left;
                    break;
                }
            }
        }
        at = lt + 1;
    }

    BankRates rates;
    for (int i = 0; i < kCodeCount; ++i) {
        const qsizetype at = first[i];
        if (at < 0)
            continue;
        // A count printed right before the code ("100JPY<") is how many units the value buys.
        qsizetype digits = at;
        while (digits > 0 && page[digits - 1] >= '0' && page[digits - 1] <= '9')
            --digits;
        const double multiplier = digits < at ? page.mid(digits, at - digits).toDouble() : 1.0;
        const qsizetype mark = page.indexOf(bold, at + 4);
        if (mark < 0)
            continue;
        const qsizetype from = mark + bold.size();
        qsizetype lineEnd = page.indexOf('\n', from);
        if (lineEnd < 0)
            lineEnd = page.size();
        const qsizetype end = page.indexOf('<', from);
        if (end < 0 || end > lineEnd)
            continue; // no "<" on the rest of the line: no value
        store(rates, QString::fromLatin1(kPageCodes[i]),
              ParseBankNumber(QString::fromLatin1(page.mid(from, end - from))), multiplier);
    }
    return rates;
}

BankRates ReadBankRates(const QByteArray &body)
{
    BankRates rates;
    // Without a "Cube" element it is no feed; a page is not parsed as XML first.
    if (body.contains("Cube") && ReadRateFeed(body, rates))
        return rates;
    return ReadRatePage(body);
}

double BankRateOf(const BankRates &rates, const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper == QLatin1String("RON"))
        return 1.0;
    return rates.value(upper, -1.0);
}
