/*
 * Works out invoicing days and periods from a day of the month; a day past a month's end falls on
 * that month's last day. The day comes from the plans registered through SetConnectionPlans, and
 * the overloads that take no day read them on every call. Day 31, meaning month end, is used when
 * there are no plans, when there is not exactly one distinct non-empty plan name, or when the day
 * is 0 or less. LastInvoicingDay and NextInvoicingDay bound the period around a moment, and a
 * period starts the day after the last invoicing day.
 */
#include "database/invoicing.h"

#include "database/connectionplans.h"

#include <QSet>

namespace {
// Stored as a bare pointer and read on every call without owning it; while it is set, the plans
// have to stay alive.
const ConnectionPlans *g_plans = nullptr;

// Invoicing days beyond a month's length fall on its last day.
TDateTime clippedDay(int year, int month, int day)
{
    return dt::encodeDate(year, month, qMin(day, dt::daysInMonth(year, month)));
}
} // namespace

void SetConnectionPlans(const ConnectionPlans *plans)
{
    g_plans = plans;
}

const ConnectionPlans *CurrentConnectionPlans()
{
    return g_plans;
}

int InvoicingDay(int planInvoicingDay)
{
    return planInvoicingDay <= 0 ? 31 : planInvoicingDay;
}

int CurrentInvoicingDay(const ConnectionPlans *plans)
{
    if (!plans)
        return 31;
    QSet<QString> distinct;
    for (const QString &name : plans->planNames()) {
        if (!name.isEmpty())
            distinct.insert(name);
    }
    // Several plans have no common invoicing day: each month's last day stands in. Day 31
    // clipped to the month's length is exactly that, in every function below.
    if (distinct.size() != 1)
        return 31;
    return InvoicingDay(plans->firstPlanInvoicingDay());
}

int CurrentInvoicingDay()
{
    return CurrentInvoicingDay(g_plans);
}

TDateTime LastInvoicingDay(TDateTime moment, int invoicingDay)
{
    const int a = InvoicingDay(invoicingDay);
    const dt::Date d = dt::decodeDate(moment);
    int year = d.year;
    int month = d.month;
    // A moment on or before this month's invoicing day belongs to the period that ends in the
    // month before. With day 15, 10 March gives 15 February and 15 March does too, while 20 March
    // gives 15 March.
    if (a >= d.day) {
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return clippedDay(year, month, a);
}

TDateTime NextInvoicingDay(TDateTime moment, int invoicingDay)
{
    const int a = InvoicingDay(invoicingDay);
    const dt::Date d = dt::decodeDate(moment);
    int year = d.year;
    int month = d.month;
    const bool lastOfMonth = d.day == dt::daysInMonth(year, month);
    // Past the day, or on the last day of a month shorter than the day, the next one falls in the
    // following month. With day 31, 30 April gives 31 May, while 29 April gives 30 April after
    // clipping.
    if (d.day >= a || (lastOfMonth && d.day < a)) {
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
    return clippedDay(year, month, a);
}

TDateTime InvoicingPeriodStart(TDateTime moment, int invoicingDay)
{
    return LastInvoicingDay(moment, invoicingDay) + 1;
}

bool IsInvoicingDay(TDateTime moment, int invoicingDay)
{
    const TDateTime day = dt::dateOf(moment);
    // The next invoicing day moves forward exactly on an invoicing day. With day 15, 14 March
    // gives 15 March, while 15 March gives 15 April.
    return NextInvoicingDay(day - 1, invoicingDay) < NextInvoicingDay(day, invoicingDay);
}

TDateTime LastInvoicingDay(TDateTime moment)
{
    return LastInvoicingDay(moment, CurrentInvoicingDay());
}

TDateTime NextInvoicingDay(TDateTime moment)
{
    return NextInvoicingDay(moment, CurrentInvoicingDay());
}

TDateTime InvoicingPeriodStart(TDateTime moment)
{
    return InvoicingPeriodStart(moment, CurrentInvoicingDay());
}

bool IsInvoicingDay(TDateTime moment)
{
    return IsInvoicingDay(moment, CurrentInvoicingDay());
}
