/*
 * Turns a period button and the current moment into a span of whole days, and tests whether a
 * connect moment falls inside it; the invoicing periods depend on the invoicing day, either given
 * or the one in force.
 */
#include "database/periodrange.h"

#include "database/connectiondb.h"
#include "database/invoicing.h"

#include <utility>

bool DayRange::contains(TDateTime moment) const
{
    // all accepts every moment; otherwise the moment must lie strictly between the bounds that
    // DayStartBound and DayEndBound give for the first and last day.
    return all || (moment > DayStartBound(fromDay) && moment < DayEndBound(toDay));
}

DayRange PeriodRange(ListPeriod period, TDateTime now, int invoicingDay, TDateTime customFrom,
                     TDateTime customTo)
{
    const TDateTime today = dt::dateOf(now);
    DayRange r;
    switch (period) {
    case ListPeriod::Today:
        r.fromDay = r.toDay = today;
        break;
    case ListPeriod::LastWeek:
        // Seven days including today: on day 100 the range is 94 to 100.
        r.fromDay = today - 6;
        r.toDay = today;
        break;
    case ListPeriod::CurrentMonth:
        r.fromDay = InvoicingPeriodStart(now, invoicingDay);
        r.toDay = today;
        break;
    case ListPeriod::LastMonth: {
        const TDateTime last = LastInvoicingDay(now, invoicingDay);
        r.fromDay = InvoicingPeriodStart(last, invoicingDay);
        r.toDay = last;
        break;
    }
    case ListPeriod::All:
        r.all = true;
        break;
    case ListPeriod::Custom:
        r.fromDay = dt::dateOf(customFrom);
        r.toDay = dt::dateOf(customTo);
        if (r.toDay < r.fromDay)
            std::swap(r.fromDay, r.toDay);
        break;
    }
    return r;
}

DayRange PeriodRange(ListPeriod period, TDateTime now, TDateTime customFrom, TDateTime customTo)
{
    return PeriodRange(period, now, CurrentInvoicingDay(), customFrom, customTo);
}
