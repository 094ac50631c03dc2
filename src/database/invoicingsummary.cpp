/*
 * Builds the texts of the invoicing summary window for the period that ended on the last invoicing
 * day before `now`. That period's statistics go into the shared SummaryStatistics() object, so
 * they stay available after the call. The period before it is computed into a local TStats, and
 * only its cost is used here. The texts come from a two-language table looked up by id, and fill()
 * puts the numbers into the "more/less" pattern.
 */
#include "database/invoicingsummary.h"

#include "common/format.h"
#include "common/langtext.h"
#include "database/connectiondb.h"
#include "database/connectionplans.h"
#include "database/invoicing.h"
#include "database/stats.h"

#include <QLocale>
#include <cmath>

namespace {
// Built on the first call and kept for the rest of the run; each entry gives an id, then its
// English text, then its Romanian text.
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TFacturareForm", {
        {"ID_INVOICING_TITLE", "INVOICING", "FACTURARE"},
        {"ID_YOU_HAVE_TO_PAY", "This month you have to pay", "Luna aceasta aveti de platit"},
        {"ID_SHOW_CONNECTIONS", "Show connections", "Arata conectarile"},
        {"ID_CLOSE", "Close", "Inchide"},
        {"ID_MORE", "with %s %s (%s%%) more than last month",
         "cu %s %s (%s%%) mai mult decat luna trecuta"},
        {"ID_LESS", "with %s %s (%s%%) less than last month",
         "cu %s %s (%s%%) mai putin decat luna trecuta"},
    });
    // clang-format on
    return t;
}

// Each "%s" in turn gets the next argument; "%%" is a percent sign.
QString fill(const QString &pattern, const QStringList &args)
{
    // Example: "with %s %s (%s%%) more" with {"2.50", "RON", "25.00"} gives "with 2.50 RON
    // (25.00%) more". With fewer arguments than "%s", args.value() yields an empty string for each
    // missing one.
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size()) {
            if (pattern[i + 1] == QLatin1Char('s')) {
                out += args.value(next++);
                ++i;
                continue;
            }
            if (pattern[i + 1] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        // A "%" followed by any other character, or a "%" at the very end, is copied as it is.
        out += pattern[i];
    }
    return out;
}
} // namespace

QString SummaryText(const char *id)
{
    return table().text(id);
}

InvoicingSummaryTexts ComputeInvoicingSummary(const ConnectionDatabase *database,
                                              const ConnectionPlans *plans, TDateTime now)
{
    InvoicingSummaryTexts t;
    // The day comes from the plans passed in, so the caller decides which plans apply.
    const int day = CurrentInvoicingDay(plans);
    // The result is strictly before now's date, so on an invoicing day the period that ends today
    // is not yet the summarised one.
    t.last = LastInvoicingDay(now, day);
    // Example with day 15 and now on Mar 20: last is Mar 15 and start is Feb 16.
    t.start = InvoicingPeriodStart(t.last, day);
    // `a` is a reference to the shared statistics, so this Compute call overwrites what any other
    // reader of SummaryStatistics() sees.
    TStats &a = SummaryStatistics();
    a.Compute(database, plans, true, t.last, day);
    TStats b;
    // The day before start is the previous period's invoicing day (Feb 15 in the example above),
    // so `b` covers the period before.
    b.Compute(database, plans, true, t.start - 1, day);

    const QLocale locale;
    // Keeps the digit count in a range that QLocale::toString accepts.
    const int decimals = qBound(0, a.DecimalsMA, 15);
    t.periodLine = FormatShortDate(t.start) + QStringLiteral(" - ") + FormatShortDate(t.last);
    t.amount = locale.toString(a.PeriodCostMA, 'f', decimals) + QLatin1Char(' ') + a.CurrencyMA;

    // Amounts in two currencies cannot be subtracted.
    if (a.PeriodCount > 0 && b.PeriodCount > 0 && a.CurrencyMA != b.CurrencyMA)
        return t;
    // The comparison is built even when one period has no connections. In that case a differing
    // currency name does not stop it.
    const double d = a.PeriodCostMA - b.PeriodCostMA;
    // The percent is relative to the earlier period. Example: 12.50 against 10.00 gives d = 2.50
    // and "25.00". It is "?" when the earlier cost is zero.
    const QString percent = b.PeriodCostMA != 0
                                ? locale.toString(std::fabs(d) / b.PeriodCostMA * 100, 'f', 2)
                                : QStringLiteral("?");
    // Equal costs give d = 0, which takes "ID_MORE" and reads as "0.00 ... more".
    t.comparison = fill(SummaryText(d >= 0 ? "ID_MORE" : "ID_LESS"),
                        {locale.toString(std::fabs(d), 'f', decimals), a.CurrencyMA, percent});
    return t;
}

InvoicingSummaryTexts ComputeInvoicingSummary(TDateTime now)
{
    // The same summary over the shared connection table and the current plans.
    return ComputeInvoicingSummary(SharedDatabase(), CurrentConnectionPlans(), now);
}
