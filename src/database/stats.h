#pragma once

#include "common/datetime.h"

#include <QString>
#include <array>

class ConnectionDatabase;
class ConnectionPlans;

// What one day of the period adds up to.
struct DayTotals {
    int count = 0;
    double costMA = 0;
    TDateTime duration = 0;
    double trafficMB = 0;
    TDateTime date = 0; // 0 while no connection fell on the day
};

// The figures of one invoicing period up to a day: period totals, the day's own figures,
// averages and the best day. A plain value holder filled by Compute.
class TStats {
public:
    TDateTime Moment = 0;
    TDateTime PeriodStart = 0; // InvoicingPeriodStart(Moment)
    TDateTime PeriodEnd = 0;   // NextInvoicingDay(PeriodStart): the period's last day

    int TodayCount = 0;
    double TodayCostMA = 0;
    TDateTime TodayDuration = 0;
    double TodayTrafficMB = 0;

    int PeriodCount = 0;
    double PeriodCostMC = 0;
    double PeriodCostMA = 0;
    QString CurrencyMA;
    QString CurrencyMC;
    int DecimalsMC = 0;
    int DecimalsMA = 0;
    double RecordCostMA = 0;
    TDateTime RecordCostDay = 0;

    TDateTime PeriodDuration = 0;
    TDateTime RecordDuration = 0;
    TDateTime RecordDurationDay = 0;

    double PeriodTrafficMB = 0;
    double RecordTrafficMB = 0;
    TDateTime RecordTrafficDay = 0;

    // Accumulators by day of the month, 1 to 31 at index 0 to 30.
    std::array<DayTotals, 31> Days{};

    // Fills every field for the period that contains `moment`, up to the end of its day. The live
    // connection is counted once, from its live figures, unless excluded; a record it keeps up
    // to date in the table is left out either way.
    void Compute(bool excludeLive, TDateTime moment); // SharedDatabase(), CurrentConnectionPlans()
    void Compute(const ConnectionDatabase *database, const ConnectionPlans *plans, bool excludeLive,
                 TDateTime moment);
    // The same with a given invoicing day (1-31) instead of the one in force.
    void Compute(const ConnectionDatabase *database, const ConnectionPlans *plans, bool excludeLive,
                 TDateTime moment, int invoicingDay);

    // Days of the period so far, the day of Moment included: the divisor of the averages.
    int DaysSoFar() const;
    // Days of the whole period, PeriodStart to PeriodEnd.
    int PeriodDays() const;
    // What the period will have cost at this pace: PeriodCostMA x PeriodDays / DaysSoFar (the
    // subscription not included).
    double ProjectedCostMA() const;
    double AverageCostMA() const;
    TDateTime AverageDuration() const; // whole seconds
    double AverageTrafficMB() const;

    // Text forms. Numbers in the locale's format with thousands separators.
    QString CountText(int count) const;                                // "12 connections"
    QString CostText(double amount, bool withCurrency) const;          // "1,234.50 RON"
    QString DurationText(TDateTime span) const;                        // "36:00:00"
    QString TrafficText(double megabytes) const;                       // "1.500 MB"
    QString RecordText(const QString &valueText, TDateTime day) const; // "..., on 3/5/24"

    QString RecordCostText(bool withCurrency) const;
    QString RecordDurationText() const;
    QString RecordTrafficText() const;
};

// The statistics of the display (main window, tray, limits) and of the invoicing summary.
TStats &DisplayStatistics();
TStats &SummaryStatistics();
