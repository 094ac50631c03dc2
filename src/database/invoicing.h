#pragma once

#include "common/datetime.h"

class ConnectionPlans;

// Invoicing calendar. Only the date of a moment counts; results are whole days (midnight).

// "Zi facturare" of a plan as the calendar uses it: 31 (the month's last day) when 0 or negative.
int InvoicingDay(int planInvoicingDay);

// The invoicing day in force for the whole program: the day of the plan when every connection
// that has a plan shares one plan; otherwise 31, so that every period is a calendar month.
int CurrentInvoicingDay(const ConnectionPlans *plans);
int CurrentInvoicingDay(); // over CurrentConnectionPlans()

// The latest invoicing day strictly before the moment's date.
TDateTime LastInvoicingDay(TDateTime moment, int invoicingDay);
TDateTime LastInvoicingDay(TDateTime moment);
// The first invoicing day strictly after the moment's date.
TDateTime NextInvoicingDay(TDateTime moment, int invoicingDay);
TDateTime NextInvoicingDay(TDateTime moment);
// First day of the invoicing period that contains the moment: the day after LastInvoicingDay.
TDateTime InvoicingPeriodStart(TDateTime moment, int invoicingDay);
TDateTime InvoicingPeriodStart(TDateTime moment);
bool IsInvoicingDay(TDateTime moment, int invoicingDay);
bool IsInvoicingDay(TDateTime moment);
