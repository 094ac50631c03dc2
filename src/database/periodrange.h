#pragma once

#include "common/datetime.h"

// The period buttons of the database window (and the --period of wirepenny-cli db).
enum class ListPeriod { Today, LastWeek, CurrentMonth, LastMonth, All, Custom };

// The days a period covers, from the start of `fromDay` to the end of `toDay`. `all` means no
// condition on the connect moment.
struct DayRange {
    bool all = false;
    TDateTime fromDay = 0;
    TDateTime toDay = 0;

    bool contains(TDateTime moment) const;
};

// The days of a period button on `now`'s day, with the given invoicing day (1-31). Custom
// takes the two picked days (in any order).
DayRange PeriodRange(ListPeriod period, TDateTime now, int invoicingDay, TDateTime customFrom = 0,
                     TDateTime customTo = 0);
// The same with the invoicing day in force (CurrentInvoicingDay).
DayRange PeriodRange(ListPeriod period, TDateTime now, TDateTime customFrom = 0,
                     TDateTime customTo = 0);
