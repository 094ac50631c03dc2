/*
 * Adds up one invoicing period, up to a chosen day, for the statistics display. Compute clears
 * every field and sums the table's per-day rows from the period start to the moment's day. It lets
 * the first record of the period name the currencies, adds the live connection from its live
 * figures, and then finds the day with the highest cost, online time and traffic. The other
 * methods derive averages, the projection and display text from those fields, so Compute must run
 * first.
 */
#include "database/stats.h"

#include "common/filebounds.h"
#include "common/format.h"
#include "common/langtext.h"
#include "database/connectiondb.h"
#include "database/connectionplans.h"
#include "database/invoicing.h"

#include <QLocale>
#include <cmath>

namespace {

constexpr double kBytesPerMB = 1048576.0;

// Each entry holds the English text and then the Romanian one; forms for different counts are
// separated by |.
const LangTable &texts()
{
    // clang-format off
    static const LangTable t("TStats", {
        {"ID_CONNECTIONS", "%d connection|%d connections", "%d conectare|%d conectari|%d de conectari"},
        {"ID_MB", "MB", "MB"},
        {"ID_ON", "on", "pe"},
    });
    // clang-format on
    return t;
}

DayTotals &dayOf(std::array<DayTotals, 31> &days, TDateTime moment)
{
    // Days are keyed by day of the month only, so two dates with the same day number share a slot;
    // DayTotals::date tells which date last filled it.
    return days[std::size_t(dt::decodeDate(moment).day - 1)];
}

void addTo(DayTotals &day, TDateTime moment, double costMA, TDateTime duration, double mb)
{
    ++day.count;
    day.costMA += costMA;
    day.duration += duration;
    day.trafficMB += mb;
    day.date = dt::dateOf(moment);
}

} // namespace

void TStats::Compute(bool excludeLive, TDateTime moment)
{
    Compute(SharedDatabase(), CurrentConnectionPlans(), excludeLive, moment);
}

void TStats::Compute(const ConnectionDatabase *database, const ConnectionPlans *plans,
                     bool excludeLive, TDateTime moment)
{
    Compute(database, plans, excludeLive, moment, CurrentInvoicingDay(plans));
}

void TStats::Compute(const ConnectionDatabase *database, const ConnectionPlans *plans,
                     bool excludeLive, TDateTime moment, int invoicingDay)
{
    *this = TStats();
    Moment = moment;
    PeriodStart = InvoicingPeriodStart(moment, invoicingDay);
    PeriodEnd = NextInvoicingDay(PeriodStart, invoicingDay);
    const TDateTime lastDay = dt::dateOf(moment);

    // Placeholder currencies, kept when no plan is named and neither a record nor the live
    // connection supplies others.
    CurrencyMC = QStringLiteral("(?)");
    CurrencyMA = QStringLiteral("(?)");
    if (plans) {
        for (const QString &name : plans->planNames()) {
            if (!name.isEmpty()) {
                CurrencyMC = plans->firstPlanCurrencyMC();
                CurrencyMA = plans->firstPlanCurrencyMA();
                break;
            }
        }
    }

    // The connection online now. Its record, when kept in the table while online, is left out:
    // the live figures are newer, and the display statistics leave the connection out entirely.
    const auto live = plans ? plans->liveConnection() : std::nullopt;
    const int liveRecord = live ? live->recordId : 0;

    if (database) {
        int firstId = 0;
        // liveRecord leaves out the row the live connection keeps in the table, so that connection
        // is not counted twice.
        for (const DayRow &row : database->dayTotals(PeriodStart, lastDay, liveRecord)) {
            const double mb = row.traficTotal / kBytesPerMB;
            PeriodCount += row.count;
            PeriodCostMC += row.costMC;
            PeriodCostMA += row.costMA;
            PeriodDuration += row.durata;
            PeriodTrafficMB += mb;
            DayTotals &day = dayOf(Days, row.day);
            day.count += row.count;
            day.costMA += row.costMA;
            day.duration += row.durata;
            day.trafficMB += mb;
            day.date = row.day;
            // The smallest id among the days is taken as the first record inserted in the period.
            if (firstId == 0 || row.firstId < firstId)
                firstId = row.firstId;
        }
        // The first record of the period, in insertion order, names the currencies.
        if (const auto first = firstId ? database->currenciesOf(firstId) : std::nullopt) {
            CurrencyMC = first->monedaCalcul;
            CurrencyMA = first->monedaAfisare;
            DecimalsMC = first->zecimaleMC;
            DecimalsMA = first->zecimaleMA;
        }
    }

    // The live connection counts for the day it started on, like its record will, and only when
    // that day lies in this period.
    if (live && !excludeLive) {
        const TDateTime startDay = dt::dateOf(live->start);
        // A live connection that started before PeriodStart is left out entirely, its cost and
        // duration included.
        if (startDay >= PeriodStart && startDay <= lastDay) {
            // The live connection's currencies win over those of the first record.
            CurrencyMC = live->currencyMC;
            CurrencyMA = live->currencyMA;
            DecimalsMC = live->decimalsMC;
            DecimalsMA = live->decimalsMA;
            ++PeriodCount;
            const double mb = double(live->trafficBytes) / kBytesPerMB;
            PeriodCostMC += live->costMC;
            PeriodCostMA += live->costMA;
            PeriodDuration += live->duration;
            PeriodTrafficMB += mb;
            addTo(dayOf(Days, live->start), live->start, live->costMA, live->duration, mb);
        }
    }

    // Today's figures are read back from its day slot, after the live connection has been added to
    // it.
    const DayTotals &today = dayOf(Days, moment);
    TodayCount = today.count;
    TodayCostMA = today.costMA;
    TodayDuration = today.duration;
    TodayTrafficMB = today.trafficMB;

    // Best days, walked in calendar order so that a tie keeps the earlier day.
    bool first = true;
    // The first day is taken whatever its figures, so with no connections at all the record days
    // come from PeriodStart's slot, whose date is 0 when nothing fell on it.
    for (TDateTime day = PeriodStart; day <= lastDay; day += 1) {
        const DayTotals &t = dayOf(Days, day);
        if (first || t.costMA > RecordCostMA) {
            RecordCostMA = t.costMA;
            RecordCostDay = t.date;
        }
        if (first || t.duration > RecordDuration) {
            RecordDuration = t.duration;
            RecordDurationDay = t.date;
        }
        if (first || t.trafficMB > RecordTrafficMB) {
            RecordTrafficMB = t.trafficMB;
            RecordTrafficDay = t.date;
        }
        first = false;
    }
}

int TStats::DaysSoFar() const
{
    return int(DaysBetween(PeriodStart, Moment)) + 1;
}

int TStats::PeriodDays() const
{
    return int(DaysBetween(PeriodStart, PeriodEnd)) + 1;
}

double TStats::ProjectedCostMA() const
{
    // 30.00 spent in the first 10 days of a 31-day period projects 30 x 31 / 10 = 93.00.
    return PeriodCostMA * PeriodDays() / DaysSoFar();
}

double TStats::AverageCostMA() const
{
    return PeriodCostMA / DaysSoFar();
}

TDateTime TStats::AverageDuration() const
{
    const qint64 seconds = std::llround(PeriodDuration * 86400.0);
    // Whole seconds are divided as integers: 43200 s over 7 days gives 6171 s, and the remainder
    // is dropped.
    return double(seconds / DaysSoFar()) * dt::kSecond;
}

double TStats::AverageTrafficMB() const
{
    return PeriodTrafficMB / DaysSoFar();
}

QString TStats::CountText(int count) const
{
    return texts().counted("ID_CONNECTIONS", count);
}

QString TStats::CostText(double amount, bool withCurrency) const
{
    const QString number = QLocale().toString(amount, 'f', MoneyDecimals(DecimalsMA));
    return withCurrency ? number + QLatin1Char(' ') + CurrencyMA : number;
}

QString TStats::DurationText(TDateTime span) const
{
    return FormatDuration(span);
}

QString TStats::TrafficText(double megabytes) const
{
    // Always three decimals: 1.5 MB shows as 1.500 MB.
    return QLocale().toString(megabytes, 'f', 3) + QLatin1Char(' ') + texts().text("ID_MB");
}

QString TStats::RecordText(const QString &valueText, TDateTime day) const
{
    return valueText + QStringLiteral(", ") + texts().text("ID_ON") + QLatin1Char(' ') +
           FormatShortDate(day);
}

QString TStats::RecordCostText(bool withCurrency) const
{
    return RecordText(CostText(RecordCostMA, withCurrency), RecordCostDay);
}

QString TStats::RecordDurationText() const
{
    return RecordText(DurationText(RecordDuration), RecordDurationDay);
}

QString TStats::RecordTrafficText() const
{
    return RecordText(TrafficText(RecordTrafficMB), RecordTrafficDay);
}

TStats &DisplayStatistics()
{
    // Each function keeps its own instance, created on the first call and shared by every caller
    // after that.
    static TStats stats;
    return stats;
}

TStats &SummaryStatistics()
{
    static TStats stats;
    return stats;
}
