/*
 * Turns a tariff plan's state at one tick into the texts, gauge values and cost colours the main
 * window shows, and also builds the traffic labels, graph peaks, plan colours and the offline tray
 * summary, all without widgets. planTickView reads the plan once per tick and picks a byte gauge
 * or a seconds gauge from the plan type. It gets the total through computeTotalCost and the
 * seven-segment texts through displayDigits. The only state kept between calls is the per-thread
 * cache of the connect-moment text.
 */
#include "shell/livedisplay.h"

#include "common/format.h"
#include "database/invoicing.h"
#include "database/stats.h"
#include "shell/shelltexts.h"
#include "tariff/tarif.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Limits the value to 0..INT_MAX, so a gauge never gets a negative or wrapped value from a 64-bit
// count; 3,000,000,000 becomes 2147483647.
int clampInt(qint64 v)
{
    return int(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max()));
}

// "Mo, 14:05:09": the connect moment in the user's time format. It stays the same for a whole
// connection while the display asks for it every second, so the text is kept until the moment,
// the language or the locale changes.
QString connectMomentText(TDateTime start)
{
    struct Kept {
        TDateTime start = -1;
        Language language = Language::English;
        QLocale locale;
        QString text;
    };
    // The cache is per thread, so no lock is needed; a null text marks the first call, whatever
    // start it holds.
    thread_local Kept kept;
    const Language language = LanguageSwitch::current();
    // A default-built QLocale is the current default locale, so comparing it catches a change of
    // the default locale between ticks.
    const QLocale locale;
    if (kept.text.isNull() || kept.start != start || kept.language != language ||
        kept.locale != locale) {
        kept.start = start;
        kept.language = language;
        kept.locale = locale;
        // The weekday name is cut to its first two letters, as in "Mo".
        kept.text = DayNames().value(dt::dayOfWeek(start)).left(2) + QStringLiteral(", ") +
                    FormatTimeOfDay(start);
    }
    return kept.text;
}
} // namespace

double computeTotalCost(const TTarif &plan, double periodCostMA)
{
    return plan.CostMA() + periodCostMA + plan.ToDisplay(plan.Plan().PretAbonament);
}

PlanTickView planTickView(TTarif &plan, double periodCostMA, const CostLimits &limits)
{
    PlanTickView v;
    const TDateTime start = plan.ConnectMoment();
    v.timeConnected = connectMomentText(start);
    v.duration = FormatDuration(plan.Duration());
    v.impulses = QString::number(plan.Impulses());

    const TDateTime now = plan.CurrentMoment();
    const int period = plan.PeriodAt(now);
    if (plan.Type() == PlanType::Traffic) {
        // The period is the step length in KB, so the gauge works in bytes: a 10 KB step gives a
        // maximum of 10240.
        const qint64 stepBytes = qint64(period) * 1024;
        const qint64 left = plan.BytesToNextImpulse();
        v.gaugeMaximum = clampInt(stepBytes);
        v.gaugePosition = clampInt(left);
        v.stepLeft = FormatKB(left, 2, true);
        v.stepLength = QString::number(period) + QLatin1Char(' ') + MainText("ID_KB");
        // The included-traffic line shows only while the plan started with free KB and they are
        // not used up.
        v.includedVisible = plan.FreeKBAtStart() > 0 && !plan.IncludedKBUsedUp();
        v.includedLeft = QLocale().toString(plan.IncludedKBLeft(), 'f', 2) + QStringLiteral(" KB");
    } else {
        const qint64 left = plan.SecondsToNextImpulse();
        // A negative period gives a gauge maximum of 0 rather than a negative one.
        v.gaugeMaximum = std::max(period, 0);
        v.gaugePosition = clampInt(left);
        v.stepLeft = QString::number(left) + QLatin1Char(' ') + MainText("ID_SEC");
        v.stepLength = QString::number(period) + QLatin1Char(' ') + MainText("ID_SEC");
        v.includedVisible = plan.FreeTimeAtStart() > 0 && !plan.IncludedTimeUsedUp();
        v.includedLeft = FormatDuration(plan.IncludedTimeLeft());
    }

    // The cost is read once, so the text, the digits and the red test agree within a tick. The
    // label turns red on overflow: allowance 5, earlier today 3, this connection 2.5 gives 5.5 >
    // 5.
    const double cost = plan.CostMA();
    v.connectionCost = plan.FormatMA(true, cost);
    v.connectionCostDigits = displayDigits(cost, plan.DecimalsMA());
    // Without a daily allowance (-1) the label stays green.
    v.connectionCostRed = limits.sessionLimitOn && limits.dailyAllowance >= 0 &&
                          cost + limits.todayCostBefore > limits.dailyAllowance;
    v.totalCost = computeTotalCost(plan, periodCostMA);
    v.totalCostText = plan.FormatMA(true, v.totalCost);
    v.totalCostDigits = displayDigits(v.totalCost, plan.DecimalsMA());
    v.totalLevel = totalCostLevel(limits.totalLimitOn, v.totalCost, limits.yellow, limits.red);
    return v;
}

QString displayDigits(double amount, int decimals)
{
    // NaN or infinity is shown as 0 rather than as "nan" or "inf".
    if (!std::isfinite(amount))
        amount = 0;
    // Decimals are kept to 0..6, and QString::number always writes '.' with no grouping, so 1234.5
    // with 2 decimals gives "1234.50" and then "1234 50".
    QString text = QString::number(amount, 'f', std::clamp(decimals, 0, 6));
    text.replace(QLatin1Char('.'), QLatin1Char(' '));
    return text;
}

QString trafficTriple(qint64 sent, qint64 received)
{
    return QStringLiteral("%1 / %2 (%3)")
        .arg(FormatKB(sent, 1, false), FormatKB(received, 1, false),
             FormatKB(sent + received, 1, false));
}

QString averageTriple(qint64 sent, qint64 received, qint64 secondsOnline)
{
    if (secondsOnline <= 0)
        return trafficTriple(0, 0);
    // Integer division drops the remainder: 1500 bytes in 2 seconds gives 750 per second.
    return trafficTriple(sent / secondsOnline, received / secondsOnline);
}

qint64 graphPeak(GraphMode mode, const TrafficView &t)
{
    switch (mode) {
    case GraphMode::Send:
        return t.peakSent;
    case GraphMode::Receive:
        return t.peakReceived;
    // Both leaves the switch and returns peakSum, as does any value outside the three named modes.
    case GraphMode::Both:
        break;
    }
    return t.peakSum;
}

bool planColorToRgb(qint32 color, int *red, int *green, int *blue)
{
    // A negative value means no colour, and anything above 0xFFFFFF does not fit three bytes. For
    // example, 0x0080FF gives red 255, green 128 and blue 0.
    if (color < 0 || color > 0xFFFFFF)
        return false;
    *red = color & 0xFF;
    *green = (color >> 8) & 0xFF;
    *blue = (color >> 16) & 0xFF;
    return true;
}

QString TraySummary::text() const
{
    // With no lines, only the title is returned, and empty entries become blank lines.
    return (QStringList{title} + lines).join(QLatin1Char('\n'));
}

TraySummary offlineSummary(const TStats &stats, TDateTime now)
{
    const auto line = [](const char *id, const QString &value) {
        return QStringLiteral("%1: %2").arg(MainText(id), value);
    };
    TraySummary s;
    s.title = MainText("ID_OFFLINE");
    const TDateTime today = dt::dateOf(now);
    QString todayText = FormatShortDate(today) + QStringLiteral(", ");
    if (IsInvoicingDay(today))
        todayText += QLatin1Char(' ') + MainText("ID_INVOICING");
    else
        todayText +=
            MainCount("ID_DAYS_UNTIL_INVOICING", DaysBetween(today, NextInvoicingDay(today)));
    // The empty strings split the period figures, today's figures and the dates into groups
    // separated by blank lines in text().
    s.lines = {
        line("ID_TOTAL_COST", stats.CostText(stats.PeriodCostMA, true)),
        line("ID_ONLINE_TIME", stats.DurationText(stats.PeriodDuration)),
        QString(),
        line("ID_TODAY_COST", stats.CostText(stats.TodayCostMA, true)),
        line("ID_TODAY_ONLINE_TIME", stats.DurationText(stats.TodayDuration)),
        QString(),
        line("ID_CHARGING_PERIOD", FormatShortDate(InvoicingPeriodStart(today)) +
                                       QStringLiteral(" - ") +
                                       FormatShortDate(NextInvoicingDay(today))),
        line("ID_TODAY", todayText),
    };
    return s;
}
