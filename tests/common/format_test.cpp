/*
 * Checks the text formatters for durations, dates, times, SQL date literals and byte sizes, the
 * counters for days, minutes and seconds between two moments, and the day and month names in each
 * language. FormatTest sets the default QLocale to German so that decimal commas and dot grouping
 * show up, and TearDown restores the C locale and the English language for later tests. Each table
 * pairs an actual output with its expected text, and expectTable compares them row by row, with
 * the row index as the trace.
 */
#include "common/datetime.h"
#include "common/format.h"
#include "common/langtext.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
class FormatTest : public ::testing::Test {
protected:
    // In German the short date is dd.MM.yy, the decimal mark is a comma and thousands are grouped
    // with dots.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        LanguageSwitch::set(Language::English);
    }
};

// Converted to std::string so that gtest prints both texts in a failure.
void expectTable(const std::vector<std::pair<QString, QString>> &table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].first.toStdString(), table[i].second.toStdString());
    }
}

// 2024-03-05 13:05:07, a Tuesday, used by several tests.
const TDateTime kMarch5 = dt::encodeDateTime(2024, 3, 5, 13, 5, 7);
} // namespace

TEST_F(FormatTest, TextsInACommaDecimalLocale)
{
    using dt::encodeDateTime;
    using dt::encodeTime;
    // 2^40 bytes. FormatMB divides by 2^20, so 5 TiB is 5 * 1048576 = 5242880 MB, and FormatKB
    // divides by 1024, so 1536 bytes is 1,5. A false third argument drops the unit. 1048575 bytes
    // is 0.99999905 MB, which rounds to 1,000 at three decimals.
    const qint64 kTiB = qint64(1) << 40;
    // Durations count hours past 24, so 1.5 days shows 36:00:00. Leftover milliseconds are cut, so
    // 1.999 s shows 00:00:01. A negative duration gets a leading minus, and NaN shows as zero. A
    // whole-day part of 0 has no date and shows "(?)", whatever the time of day. SQL literals are
    // written without zero padding.
    expectTable({
        {FormatDuration(1.5), QStringLiteral("36:00:00")},
        {FormatDuration(0.5), QStringLiteral("12:00:00")},
        {FormatDuration(encodeTime(0, 5, 0)), QStringLiteral("00:05:00")},
        {FormatDuration(encodeTime(1, 5, 7)), QStringLiteral("01:05:07")},
        {FormatDuration(0), QStringLiteral("00:00:00")},
        {FormatDuration(100 * dt::kHour), QStringLiteral("100:00:00")},
        // A difference of two moments lands a hair below 5 minutes; it must not show 00:04:59.
        {FormatDuration(encodeDateTime(2024, 1, 1, 10, 5, 0) -
                        encodeDateTime(2024, 1, 1, 10, 0, 0)),
         QStringLiteral("00:05:00")},
        {FormatDuration(encodeTime(0, 0, 1, 999)), QStringLiteral("00:00:01")},
        {FormatDuration(-encodeTime(0, 5, 0)), QStringLiteral("-00:05:00")},
        {FormatDuration(std::nan("")), QStringLiteral("00:00:00")},
        {FormatShortDate(0), QStringLiteral("(?)")},
        {FormatShortDate(0.75), QStringLiteral("(?)")},
        {FormatShortDate(kMarch5), QStringLiteral("05.03.24")},
        {FormatTimeOfDay(kMarch5), QStringLiteral("13:05:07")},
        {FormatDateAndTime(kMarch5), QStringLiteral("05.03.24 13:05:07")},
        {SqlDateTimeLiteral(encodeDateTime(2024, 3, 5, 7, 4, 9, 50)),
         QStringLiteral("'2024-3-5 7:4:9.50'")},
        {SqlDateTimeLiteral(encodeDateTime(2024, 12, 31, 23, 59, 59, 999)),
         QStringLiteral("'2024-12-31 23:59:59.999'")},
        {FormatReleaseDate(dt::encodeDate(2007, 3, 5)), QStringLiteral("2007.03.05")},
        {FormatKB(1536, 2), QStringLiteral("1,50 KB")},
        {FormatKB(1536, 1, false), QStringLiteral("1,5")},
        {FormatKB(0, 2), QStringLiteral("0,00 KB")},
        {FormatKB(qint64(1234567) * 1024, 0), QStringLiteral("1.234.567 KB")},
        {FormatKB(-2048, 1), QStringLiteral("-2,0 KB")},
        {FormatMB(3670016, 2), QStringLiteral("3,50 MB")},
        {FormatMB(5 * kTiB, 0), QStringLiteral("5.242.880 MB")},
        {FormatMB(1048575, 3, false), QStringLiteral("1,000")},
    });
}

TEST_F(FormatTest, FollowsTheDefaultLocale)
{
    // In US English the time of day uses a 12-hour clock, the short date is M/d/yy and grouping
    // uses commas.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    expectTable({
        {FormatKB(1536, 2), QStringLiteral("1.50 KB")},
        {FormatMB(qint64(1234567) * 1048576, 1), QStringLiteral("1,234,567.0 MB")},
        {FormatTimeOfDay(kMarch5), QStringLiteral("1:05:07 PM")},
        {FormatShortDate(kMarch5), QStringLiteral("3/5/24")},
    });
}

TEST(SpanCounters, CutOrRounded)
{
    using dt::encodeDateTime;
    const TDateTime ten = encodeDateTime(2024, 1, 1, 10, 0, 0);
    struct Case {
        TDateTime from, to;
        qint64 days, daysRounded, minutes, minutesRounded, seconds, secondsRounded;
    };
    // Worked cases: 10:00 to 10:05:30 is 5.5 minutes, which cuts to 5 and rounds to 6. 499 ms
    // rounds to 0 s and 500 ms rounds to 1 s. 1 day 23:59 cuts to 1 day and rounds to 2. January
    // plus February of leap year 2024 is 31 + 29 = 60 days.
    const Case cases[] = {
        // Exactly 5 minutes apart in doubles that do not subtract exactly.
        {ten, encodeDateTime(2024, 1, 1, 10, 5, 0), 0, 0, 5, 5, 300, 300},
        {ten, encodeDateTime(2024, 1, 1, 10, 5, 30), 0, 0, 5, 6, 330, 330},
        {ten, encodeDateTime(2024, 1, 1, 10, 0, 0, 499), 0, 0, 0, 0, 0, 0},
        {ten, encodeDateTime(2024, 1, 1, 10, 0, 0, 500), 0, 0, 0, 0, 0, 1},
        {ten, encodeDateTime(2024, 1, 3, 9, 59, 0), 1, 2, 2879, 2879, 172740, 172740},
        {ten, encodeDateTime(2024, 3, 1, 10, 0, 0), 60, 60, 86400, 86400, 5184000, 5184000},
        // Backwards gives negative counts, cut towards zero, rounded away from it.
        {encodeDateTime(2024, 1, 1, 10, 5, 30), ten, 0, 0, -5, -6, -330, -330},
        {encodeDateTime(2024, 1, 3, 9, 59, 0), ten, -1, -2, -2879, -2879, -172740, -172740},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(SqlDateTimeLiteral(c.from).toStdString() + " -> " +
                     SqlDateTimeLiteral(c.to).toStdString());
        EXPECT_EQ(DaysBetween(c.from, c.to), c.days);
        EXPECT_EQ(DaysBetween(c.from, c.to, true), c.daysRounded);
        EXPECT_EQ(MinutesBetween(c.from, c.to), c.minutes);
        EXPECT_EQ(MinutesBetween(c.from, c.to, true), c.minutesRounded);
        EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds);
        EXPECT_EQ(SecondsBetween(c.from, c.to, true), c.secondsRounded);
    }
}

TEST_F(FormatTest, DayAndMonthNamesFollowTheLanguage)
{
    // DayNames starts with Monday, matching dt::dayOfWeek, where Monday is 0.
    LanguageSwitch::set(Language::English);
    ASSERT_EQ(DayNames().size(), 7);
    ASSERT_EQ(MonthNames().size(), 12);
    EXPECT_EQ(DayNames().first(), QStringLiteral("Monday"));
    EXPECT_EQ(DayNames().last(), QStringLiteral("Sunday"));
    EXPECT_EQ(MonthNames().first(), QStringLiteral("January"));
    EXPECT_EQ(MonthNames().last(), QStringLiteral("December"));

    LanguageSwitch::set(Language::Romanian);
    EXPECT_EQ(DayNames(), (QStringList{QStringLiteral("Luni"), QStringLiteral("Marti"),
                                       QStringLiteral("Miercuri"), QStringLiteral("Joi"),
                                       QStringLiteral("Vineri"), QStringLiteral("Sambata"),
                                       QStringLiteral("Duminica")}));
    EXPECT_EQ(MonthNames().at(0), QStringLiteral("Ianuarie"));
    EXPECT_EQ(MonthNames().at(7), QStringLiteral("August"));
    EXPECT_EQ(MonthNames().at(11), QStringLiteral("Decembrie"));
    // The list is indexed by dt::dayOfWeek: 2024-03-05 was a Tuesday.
    EXPECT_EQ(DayNames().at(dt::dayOfWeek(kMarch5)), QStringLiteral("Marti"));
    // An explicit language argument overrides the current language switch.
    EXPECT_EQ(DayNames(Language::English).at(dt::dayOfWeek(kMarch5)), QStringLiteral("Tuesday"));
}
