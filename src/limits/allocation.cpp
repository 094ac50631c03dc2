#include "limits/allocation.h"

#include "common/clock.h"
#include "common/format.h"
#include "database/invoicing.h"
#include "limits/limitsources.h"
#include "settings/settings.h"
#include "tariff/tarif.h"

#include <algorithm>

namespace {
// A negative level (-1 by default) is "not set": no amount to share out or to compare with.
double levelOrNone(double level)
{
    return level < 0 ? -1.0 : level;
}
} // namespace

double TotalAllocation()
{
    return Settings().getBool(QStringLiteral("LimitaCostTotal"))
               ? levelOrNone(Settings().getReal(QStringLiteral("LimitaRosie")))
               : -1.0;
}

double DailyAllocation()
{
    double spent = CurrentLimitStatistics().PeriodCostMA();
    if (const LimitConnection *c = OnlineLimitConnection()) {
        // The subscription is part of the period's spending only while it is being metered.
        if (const TTarif *plan = c->Plan())
            spent += plan->ToDisplay(plan->Plan().PretAbonament);
    }
    const double red = TotalAllocation();
    auto &s = Settings();
    if (!s.getBool(QStringLiteral("LimitaCostSesiune")))
        return -1.0;
    if (!s.getBool(QStringLiteral("CalculareAutomataLS")))
        return levelOrNone(s.getReal(QStringLiteral("LimitaSesiune")));
    // Computed from the red level itself, even with the period levels off; without a red level
    // there is nothing to share out.
    const double redLevel = levelOrNone(s.getReal(QStringLiteral("LimitaRosie")));
    if (redLevel < 0)
        return -1.0;
    const TDateTime now = Clock::now();
    if (IsInvoicingDay(now))
        return std::max(0.0, redLevel - spent);
    const TDateTime next = NextInvoicingDay(now);
    if (s.getInt(QStringLiteral("MetodaCalculLS")) == 0)
        return redLevel / double(DaysBetween(LastInvoicingDay(now), next));
    if (red != -1) {
        // Not an invoicing day, so the next one lies at least a day ahead.
        const qint64 days = std::max<qint64>(1, DaysBetween(dt::dateOf(now), next, true));
        return std::max(0.0, (red - spent) / double(days));
    }
    return -1.0;
}
