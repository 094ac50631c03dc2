#include "database/invoicing.h"
#include "fakeplans.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int y, int m, int d)
{
    return dt::encodeDate(y, m, d);
}

QString show(TDateTime t)
{
    const dt::Date d = dt::decodeDate(t);
    return QStringLiteral("%1-%2-%3").arg(d.year).arg(d.month).arg(d.day);
}

struct CalendarCase {
    int invoicingDay;
    TDateTime moment;
    TDateTime last;
    TDateTime next;
    bool isInvoicingDay;
};

// Every row states the whole calendar around one day, so last, start, next and the flag are
// checked together.
const CalendarCase kCases[] = {
    // Day 15: on the 15th the period has just ended, on the 16th a new one starts.
    {15, D(2024, 3, 15), D(2024, 2, 15), D(2024, 4, 15), true},
    {15, D(2024, 3, 16), D(2024, 3, 15), D(2024, 4, 15), false},
    {15, D(2024, 3, 14), D(2024, 2, 15), D(2024, 3, 15), false},
    {15, D(2024, 1, 10), D(2023, 12, 15), D(2024, 1, 15), false},
    {15, D(2023, 12, 20), D(2023, 12, 15), D(2024, 1, 15), false},
    // Day 31 in February of a common and of a leap year.
    {31, D(2023, 2, 28), D(2023, 1, 31), D(2023, 3, 31), true},
    {31, D(2023, 3, 1), D(2023, 2, 28), D(2023, 3, 31), false},
    {31, D(2023, 2, 27), D(2023, 1, 31), D(2023, 2, 28), false},
    {31, D(2024, 2, 28), D(2024, 1, 31), D(2024, 2, 29), false},
    {31, D(2024, 2, 29), D(2024, 1, 31), D(2024, 3, 31), true},
    {31, D(2024, 3, 1), D(2024, 2, 29), D(2024, 3, 31), false},
    // Day 31 in 30-day months: the 30th closes the period.
    {31, D(2024, 4, 30), D(2024, 3, 31), D(2024, 5, 31), true},
    {31, D(2024, 4, 29), D(2024, 3, 31), D(2024, 4, 30), false},
    {31, D(2024, 5, 1), D(2024, 4, 30), D(2024, 5, 31), false},
    {31, D(2024, 5, 31), D(2024, 4, 30), D(2024, 6, 30), true},
    {31, D(2024, 12, 31), D(2024, 11, 30), D(2025, 1, 31), true},
    {31, D(2025, 1, 1), D(2024, 12, 31), D(2025, 1, 31), false},
    // Day 30 clipped in February; 0 and negative mean 31.
    {30, D(2023, 2, 28), D(2023, 1, 30), D(2023, 3, 30), true},
    {30, D(2023, 3, 1), D(2023, 2, 28), D(2023, 3, 30), false},
    {30, D(2023, 3, 31), D(2023, 3, 30), D(2023, 4, 30), false},
    {0, D(2023, 2, 28), D(2023, 1, 31), D(2023, 3, 31), true},
    {-3, D(2023, 4, 30), D(2023, 3, 31), D(2023, 5, 31), true},
    // Day 1.
    {1, D(2024, 1, 1), D(2023, 12, 1), D(2024, 2, 1), true},
    {1, D(2024, 1, 2), D(2024, 1, 1), D(2024, 2, 1), false},
};

TEST(InvoicingCalendar, TableOfDays)
{
    for (const CalendarCase &c : kCases) {
        SCOPED_TRACE(
            qPrintable(QStringLiteral("day %1 on %2").arg(c.invoicingDay).arg(show(c.moment))));
        // The time of day never matters.
        for (TDateTime moment : {c.moment, c.moment + dt::encodeTime(23, 59, 59, 999)}) {
            EXPECT_EQ(show(LastInvoicingDay(moment, c.invoicingDay)), show(c.last));
            EXPECT_EQ(show(InvoicingPeriodStart(moment, c.invoicingDay)), show(c.last + 1));
            EXPECT_EQ(show(NextInvoicingDay(moment, c.invoicingDay)), show(c.next));
            EXPECT_EQ(IsInvoicingDay(moment, c.invoicingDay), c.isInvoicingDay);
        }
    }
}

// Walking two years day by day: every day lies in exactly one period, periods touch without a
// gap, and the invoicing day is the period's last day.
TEST(InvoicingCalendar, PeriodsTileTheYear)
{
    for (int a : {1, 15, 28, 29, 30, 31}) {
        SCOPED_TRACE(a);
        for (TDateTime day = D(2023, 1, 1); day < D(2025, 1, 1); day += 1) {
            const TDateTime start = InvoicingPeriodStart(day, a);
            const TDateTime end = NextInvoicingDay(start - 1, a);
            ASSERT_LE(start, day) << qPrintable(show(day));
            ASSERT_GE(end, day) << qPrintable(show(day));
            ASSERT_EQ(IsInvoicingDay(day, a), end == day) << qPrintable(show(day));
            ASSERT_EQ(InvoicingPeriodStart(day + 1, a), IsInvoicingDay(day, a) ? day + 1 : start);
        }
    }
}

TEST(InvoicingCalendar, CurrentDayFollowsThePlansOfTheConnections)
{
    FakePlans plans;
    plans.firstDay = 15;

    plans.names = {};
    EXPECT_EQ(CurrentInvoicingDay(&plans), 31) << "no connection";
    EXPECT_EQ(CurrentInvoicingDay(nullptr), 31) << "no registry yet";

    plans.names = {QStringLiteral("Default")};
    EXPECT_EQ(CurrentInvoicingDay(&plans), 15) << "one plan";

    plans.names = {QStringLiteral("Default"), QString(), QStringLiteral("Default")};
    EXPECT_EQ(CurrentInvoicingDay(&plans), 15) << "one plan shared, one connection without";

    plans.names = {QStringLiteral("Default"), QStringLiteral("Night")};
    EXPECT_EQ(CurrentInvoicingDay(&plans), 31) << "two different plans: calendar month";

    plans.names = {QString(), QString()};
    EXPECT_EQ(CurrentInvoicingDay(&plans), 31) << "connections without plans";

    plans.names = {QStringLiteral("Default")};
    plans.firstDay = 0;
    EXPECT_EQ(CurrentInvoicingDay(&plans), 31) << "plan not loaded";
}

TEST(InvoicingCalendar, GlobalFunctionsUseTheInstalledProvider)
{
    FakePlans plans;
    plans.names = {QStringLiteral("Default")};
    plans.firstDay = 15;
    SetConnectionPlans(&plans);
    EXPECT_EQ(show(InvoicingPeriodStart(D(2024, 3, 15))), show(D(2024, 2, 16)));
    EXPECT_EQ(show(LastInvoicingDay(D(2024, 3, 15))), show(D(2024, 2, 15)));
    EXPECT_EQ(show(NextInvoicingDay(D(2024, 3, 15))), show(D(2024, 4, 15)));
    EXPECT_TRUE(IsInvoicingDay(D(2024, 3, 15)));

    // A second plan turns the period into the calendar month.
    plans.names.append(QStringLiteral("Night"));
    EXPECT_EQ(show(InvoicingPeriodStart(D(2024, 3, 15))), show(D(2024, 3, 1)));
    EXPECT_EQ(show(NextInvoicingDay(D(2024, 3, 15))), show(D(2024, 3, 31)));
    EXPECT_FALSE(IsInvoicingDay(D(2024, 3, 15)));
    SetConnectionPlans(nullptr);
}

} // namespace
