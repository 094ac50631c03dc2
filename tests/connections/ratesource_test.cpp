/*
 * Tests reading currency rates published by a bank. It covers number parsing that ignores the
 * default locale, and the HTML page reader that maps each code to a value per single unit. It also
 * covers the XML feed reader that keeps only the newest day, and the plan rate derived from two
 * currencies. page() builds an HTML table in the layout the page reader expects.
 */
#include "connections/exchangerate.h"
#include "connections/ratesource.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The bank's page layout: a cell with the code, then the value in a "bold" cell on its line.
QByteArray page(const QList<QPair<QByteArray, QByteArray>> &rows)
{
    QByteArray text = "<html><body><table>\n";
    for (const auto &[label, value] : rows)
        text +=
            "<tr><td>" + label + "</td><td>x</td>\n<td class=\"bold\">" + value + "</td></tr>\n";
    return text + "</table></body></html>\n";
}

} // namespace

TEST(RateSource, NumbersAreReadWhateverTheLocale)
{
    struct Case {
        const char *text;
        double value;
    };
    // Dot or comma works as the decimal mark, and inner spaces are dropped. A grouping dot before
    // a comma decimal reads as -1, as do a dash, zero, negatives, inf, nan, an overflowing 1e999,
    // empty text and trailing letters.
    const Case cases[] = {
        {"4.9750", 4.975},   {"4,9750", 4.975}, {" 4 . 97 50 ", 4.975},
        {"1 234,5", 1234.5}, {"3.5", 3.5},      {"-", -1},
        {"0,0000", -1},      {"0", -1},         {"-4.97", -1},
        {"inf", -1},         {"nan", -1},       {"1e999", -1},
        {"1.234,5", -1},     {"", -1},          {"4.97x", -1},
    };
    // The default locale is saved and restored, so the later tests in the run are not affected.
    // Each case runs under C, Romanian and German defaults.
    const QLocale saved;
    for (const char *locale : {"C", "ro_RO", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const Case &c : cases)
            EXPECT_DOUBLE_EQ(ParseBankNumber(QString::fromLatin1(c.text)), c.value)
                << c.text << " in " << locale;
    }
    QLocale::setDefault(saved);
}

TEST(RateSource, PageGivesEachCodeItsValuePerUnit)
{
    // A label prefixed with 100 gives a rate per 100 units, so the value is divided by 100: 3.2
    // for 100 JPY becomes 0.032 per yen, and 1.25 for 100 HUF becomes 0.0125.
    const BankRates rates = ReadRatePage(page({{"EUR<", "3,5000"},
                                               {"USD<", "3.0000"},
                                               {"100JPY<", "3.2000"},
                                               {"100HUF<", "1.2500"},
                                               {"GBP<", "-"},
                                               {"CHF<", "0,0000"},
                                               {"CAD<", "inf"},
                                               {"SEK<", "-0.4"},
                                               {"NOK<", "1.234,5"}}));
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("EUR")), 3.5);
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("USD")), 3.0);
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("JPY")), 0.032);
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("HUF")), 0.0125);
    // Codes whose cell fails to parse are left out of the map rather than stored as -1, just like
    // codes never on the page.
    for (const char *none : {"GBP", "CHF", "CAD", "SEK", "NOK", "AUD", "XYZ"})
        EXPECT_FALSE(rates.contains(QString::fromLatin1(none))) << none;
    // RON is 1.0 even though it is absent from the page and given in lower case. A code missing
    // from the map gives -1.0.
    EXPECT_DOUBLE_EQ(BankRateOf(rates, QStringLiteral("ron")), 1.0);
    EXPECT_DOUBLE_EQ(BankRateOf(rates, QStringLiteral("GBP")), -1.0);

    // The value must end with "<" on its own line.
    const BankRates cut = ReadRatePage("<td>EUR</td><td class=\"bold\">4.97\n</td>");
    EXPECT_TRUE(cut.isEmpty());
}

TEST(RateSource, FeedTakesTheNewestDayInAnyNamespace)
{
    // Three days appear out of order, and the reader picks the newest, the middle Cube, rather
    // than the last one listed. A default XML namespace on the root does not stop it.
    const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd"><Body><Subject>Reference rates</Subject>
<Cube date="2026-12-14"><Rate currency="EUR">4.9000</Rate><Rate currency="USD">4.5000</Rate></Cube>
<Cube date="2026-12-15"><Rate currency="EUR">4.9750</Rate><Rate currency="JPY" multiplier="100">2.9500</Rate>
<Rate currency="HUF" multiplier="100">1,2500</Rate><Rate currency="GBP">-</Rate></Cube>
<Cube date="2026-12-13"><Rate currency="EUR">4.1000</Rate></Cube>
</Body></DataSet>)";
    BankRates rates;
    ASSERT_TRUE(ReadRateFeed(feed, rates));
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("EUR")), 4.975);
    // Multipliers divide as they do on the page: 2.95 for 100 JPY gives 0.0295 per yen.
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("JPY")), 0.0295);
    EXPECT_DOUBLE_EQ(rates.value(QStringLiteral("HUF")), 0.0125);
    EXPECT_FALSE(rates.contains(QStringLiteral("USD"))); // only on an older day
    EXPECT_FALSE(rates.contains(QStringLiteral("GBP")));
    // ReadBankRates recognises the text as a feed and returns the same map as ReadRateFeed.
    EXPECT_EQ(ReadBankRates(feed), rates);

    // Not a feed: the page reader takes over, and finds nothing in broken XML without the page.
    BankRates none;
    // A truncated document fails as a feed. With no page rows to fall back on, ReadBankRates
    // returns an empty map.
    EXPECT_FALSE(ReadRateFeed("<DataSet><Cube date=\"2026-12-15\"><Rate currency=\"EUR\">4", none));
    EXPECT_TRUE(ReadBankRates("<DataSet><Cube date=\"x\"><Rate currency=\"EUR\">4").isEmpty());
    EXPECT_DOUBLE_EQ(ReadBankRates(page({{"EUR<", "4.9"}})).value(QStringLiteral("EUR")), 4.9);
}

TEST(RateSource, PlanRateIsCalculationOverDisplayValue)
{
    const BankRates rates{{QStringLiteral("EUR"), 3.6}, {QStringLiteral("USD"), 3.0}};
    struct Case {
        const char *mc;
        const char *ma;
        double rate;
    };
    // The rate is the calculation currency's value divided by the display currency's, with RON
    // counted as 1. For example, USD over EUR is 3.0 / 3.6, about 0.833. An unknown or empty code
    // on either side gives -1.
    const Case cases[] = {
        {"RON", "RON", 1.0}, {"EUR", "RON", 3.6}, {"USD", "EUR", 3.0 / 3.6},
        {"EUR", "XYZ", -1},  {"GBP", "RON", -1},  {"", "RON", -1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(
            PlanRateFromBank(rates, QString::fromLatin1(c.mc), QString::fromLatin1(c.ma)), c.rate)
            << c.mc << "/" << c.ma;
}
