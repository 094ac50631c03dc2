#pragma once

#include "common/datetime.h"

#include <QString>

class ConnectionDatabase;
class ConnectionPlans;

// What the invoicing summary says about the period that ended before `now`: its days, what it
// cost and how that compares with the period before it.
struct InvoicingSummaryTexts {
    TDateTime start = 0; // first day of the ended period
    TDateTime last = 0;  // its last day (the invoicing day)
    QString periodLine;  // "short date - short date"
    QString amount;      // "12.50 RON"
    // "with 2.50 RON (25.00%) more than last month"; empty when the two periods were paid in
    // different currencies, which cannot be subtracted.
    QString comparison;
};

// Fills SummaryStatistics() for the ended period (live connection left out) and compares it
// with the period before.
InvoicingSummaryTexts ComputeInvoicingSummary(const ConnectionDatabase *database,
                                              const ConnectionPlans *plans, TDateTime now);
InvoicingSummaryTexts ComputeInvoicingSummary(TDateTime now); // the shared table and plans

// Texts of the invoicing summary window.
QString SummaryText(const char *id);
