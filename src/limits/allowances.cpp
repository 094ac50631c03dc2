/*
 * Works out the text of the main window's allowance labels and the figures of the allowance
 * windows. Each public function picks one of two sources. While the online connection's plan is
 * running, it uses the plan's limits, the plan's cost added to the statistics and the plan's money
 * format. Otherwise it uses the settings allocations, the statistics' costs and the statistics'
 * money format. label and figures then turn an allowance and the amount used into text and colour,
 * with a negative allowance meaning no limit.
 */
#include "limits/allowances.h"

#include "common/format.h"
#include "limits/allocation.h"
#include "limits/limitrules.h"
#include "limits/limitsources.h"
#include "limits/limittexts.h"
#include "tariff/tarif.h"

#include <functional>

namespace {
// The plan of the connection being metered, if any.
TTarif *activePlan()
{
    const LimitConnection *c = OnlineLimitConnection();
    TTarif *plan = c ? c->Plan() : nullptr;
    // A plan that exists but is not Running counts as offline, so the figures fall back to the
    // settings and statistics.
    return plan && plan->Running() ? plan : nullptr;
}

AllowanceLabel label(double allowance, double used, const std::function<QString(double)> &money)
{
    if (allowance < 0) // -1 (or any level not set): no limit
        return {LimitText("ID_UNLIMITED"), AllowanceLabel::Colour::Keep};
    const double rest = allowance - used;
    // Example: an allowance of 10 with 7 used shows 3 in black; with 10 used the rest is 0 and
    // shows in red.
    return {money(rest), rest > 0 ? AllowanceLabel::Colour::Black : AllowanceLabel::Colour::Red};
}

AllowanceFigures figures(double allowance, double used, const std::function<QString(double)> &money,
                         TTarif *plan)
{
    AllowanceFigures f;
    const bool limited = allowance >= 0;
    f.allowance = limited ? money(allowance) : LimitText("ID_UNLIMITED");
    f.used = money(used);
    // Red only when strictly over a set limit; an amount equal to the allowance keeps the normal
    // colour.
    f.usedRed = limited && used > allowance;
    if (!plan) {
        f.reachedIn = LimitText("ID_OFFLINE");
        return f;
    }
    // Counted from the plan's present moment, so the window tells how long is left.
    const TDateTime span =
        limited ? plan->TimeToReachLimit(plan->CurrentMoment(), used, allowance) : TTarif::kNever;
    // Both kNever from the plan and an unlimited allowance show "never" rather than a duration.
    f.reachedIn = span == TTarif::kNever ? LimitText("ID_NEVER") : FormatDuration(span);
    return f;
}

std::function<QString(double)> planMoney(const TTarif *plan)
{
    // The lambda holds the raw plan pointer, so it is only used within the call that built it.
    return [plan](double v) { return plan->FormatMA(true, v); };
}

std::function<QString(double)> statsMoney()
{
    return [](double v) { return CurrentLimitStatistics().MoneyText(v); };
}
} // namespace

AllowanceLabel DailyAllowanceLabel()
{
    const LimitStatistics &stats = CurrentLimitStatistics();
    if (TTarif *plan = activePlan())
        return label(plan->ConnectionCostLimit, plan->CostMA() + stats.TodayCostMA(),
                     planMoney(plan));
    return label(DailyAllocation(), stats.TodayCostMA(), statsMoney());
}

AllowanceLabel TotalAllowanceLabel()
{
    const LimitStatistics &stats = CurrentLimitStatistics();
    if (TTarif *plan = activePlan())
        return label(plan->TotalCostLimit, TotalCost(*plan), planMoney(plan));
    return label(TotalAllocation(), stats.PeriodCostMA(), statsMoney());
}

AllowanceFigures DailyAllowanceFigures()
{
    const LimitStatistics &stats = CurrentLimitStatistics();
    if (TTarif *plan = activePlan())
        return figures(plan->ConnectionCostLimit, plan->CostMA() + stats.TodayCostMA(),
                       planMoney(plan), plan);
    return figures(DailyAllocation(), stats.TodayCostMA(), statsMoney(), nullptr);
}

AllowanceFigures TotalAllowanceFigures()
{
    const LimitStatistics &stats = CurrentLimitStatistics();
    if (TTarif *plan = activePlan())
        return figures(plan->TotalCostLimit, TotalCost(*plan), planMoney(plan), plan);
    return figures(TotalAllocation(), stats.PeriodCostMA(), statsMoney(), nullptr);
}
