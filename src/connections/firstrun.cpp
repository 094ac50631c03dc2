/*
 * Helpers of the first-run wizard and the apply step of its OK. The typed monthly amount is parsed
 * into a number and a currency, and the three cost levels in the settings are derived from that
 * number. The chosen plan becomes the default plan, and its file is given the currency and the
 * invoicing day. The connection list then follows: the chosen entry is assigned the plan and
 * saved, every connection on that plan reloads it or takes the new currency in memory, and the
 * statistics hooks recompute.
 */
#include "connections/firstrun.h"

#include "common/clock.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/wizardtexts.h"
#include "settings/settings.h"
#include "tariff/plancopy.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace {
constexpr int kMaxCurrencyLength = 40;

// Half to even, as the levels are rounded: 12.5 -> 12, 13.5 -> 14.
double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

bool samePlan(const QString &a, const QString &b)
{
    // An empty name never matches, not even another empty one.
    return !a.isEmpty() && QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The shipped plan of that name, matched as plan names are (case aside); empty when none.
QString shippedPlanPath(const QString &name)
{
    const QDir shipped(Paths::shippedPlanFolder());
    const QString wanted = name + QStringLiteral(".wp5");
    // The folder listing is scanned rather than a path built, so "demo" also finds "Demo.wp5" on a
    // case-sensitive file system.
    for (const QString &file : shipped.entryList({QStringLiteral("*.wp5")}, QDir::Files))
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return shipped.filePath(file);
    return {};
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

std::optional<MonthlyAmount> ParseMonthlyAmount(const QString &text)
{
    const QString typed = text.trimmed();
    const qsizetype blank = typed.indexOf(QLatin1Char(' '));
    // A result of -1 means no blank at all. For example, "30  EUR" splits at the first blank into
    // "30" and, after trimming, "EUR".
    if (blank <= 0)
        return std::nullopt;
    QString number = typed.left(blank);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double amount = number.toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount <= 0)
        return std::nullopt;
    const QString currency = typed.mid(blank + 1).trimmed();
    if (currency.isEmpty() || currency.size() > kMaxCurrencyLength)
        return std::nullopt;
    for (const QChar c : currency)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return std::nullopt;
    return MonthlyAmount{amount, currency};
}

CostLevels LevelsFromAmount(double amount)
{
    // For example, 100 gives 100, 50 and 3 (100 / 31 is about 3.23), and 25 gives 25, 12 (12.5
    // rounded to even) and 1.
    return {amount, roundHalfEven(amount / 2), roundHalfEven(amount / 31)};
}

bool CurrencyChangeNeedsConsent(const QString &planName, const QString &currencyText)
{
    if (!PlanExists(planName))
        return false; // nothing to relabel
    const QString path = PlanFilePath(planName);
    const IniFile plan(path);
    if (!plan.readable())
        return false;
    const QString held =
        CurrencyCode(plan.readString(QStringLiteral("Info"), QStringLiteral("Moneda calcul")));
    // Only the currency codes are compared, ignoring blanks and case, so a plan already in that
    // currency needs no consent.
    if (held.trimmed().compare(CurrencyCode(currencyText).trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    // A demo plan as shipped holds no prices of the user's.
    const QString shipped = shippedPlanPath(QFileInfo(path).completeBaseName());
    // Returns true when no shipped file of that name exists or its bytes differ from the plan's;
    // an unchanged copy of a shipped plan needs no consent.
    return shipped.isEmpty() || fileBytes(shipped) != fileBytes(path);
}

int PlanInvoicingDay(const QString &planName)
{
    TPlanData plan;
    if (!PlanExists(planName) || !ReadPlanFile(PlanFilePath(planName), plan))
        return 0;
    return plan.ZiFacturare;
}

QStringList DetectedConnectionLines(TConnections *list, const QString &chosenEntry,
                                    const QString &chosenPlan)
{
    QStringList lines;
    if (!list)
        return lines;
    for (int i = 0; i < list->Count(); ++i) {
        TConnection &c = list->Items(i);
        // The chosen entry shows the plan it will get; every other connection shows its current
        // plan, or an empty one without a tariff.
        const QString plan = c.EntryName == chosenEntry && !chosenPlan.isEmpty() ? chosenPlan
                             : c.Tariff ? c.Tariff->PlanName()
                                        : QString();
        lines << FillFormat(WizardText("ID_CONN_DETECTED"), {c.EntryName, plan});
    }
    return lines;
}

FirstRunOutcome ApplyFirstRun(const FirstRunChoice &choice, TConnections *list)
{
    FirstRunOutcome out;
    TOptionsOptions &opt = Settings();
    const CostLevels levels = LevelsFromAmount(choice.amount.amount);
    opt.setReal(QStringLiteral("LimitaRosie"), levels.red);
    opt.setReal(QStringLiteral("LimitaGalbena"), levels.yellow);
    opt.setReal(QStringLiteral("LimitaSesiune"), levels.daily);

    // The chosen plan becomes the default plan; without one (or an empty option) the default
    // plan stays what the plan folder gives.
    QString plan = choice.plan;
    // A choice that names no existing plan leaves TarifImplicit as it is and works on
    // DefaultPlanName() instead, which may be empty.
    if (PlanExists(plan))
        opt.setString(QStringLiteral("TarifImplicit"), plan);
    else
        plan = DefaultPlanName();

    bool planChanged = false;
    if (!plan.isEmpty()) {
        if (choice.writeCurrency) {
            out.currencyWritten = WritePlanCurrencies(plan, choice.amount.currency);
            if (!out.currencyWritten)
                out.failedFiles << PlanFilePath(plan);
            planChanged = out.currencyWritten;
        }
        // The day is written only when it lies in 1..31 and differs from the stored one; an
        // unreadable plan reads as 0, so any valid day is then written.
        if (choice.invoicingDay >= 1 && choice.invoicingDay <= 31 &&
            choice.invoicingDay != PlanInvoicingDay(plan)) {
            if (WritePlanInvoicingDay(plan, choice.invoicingDay))
                planChanged = true;
            else if (!out.failedFiles.contains(PlanFilePath(plan)))
                out.failedFiles << PlanFilePath(plan);
        }
    }

    if (list) {
        const int chosen = choice.entry.isEmpty() ? -1 : list->IndexOfName(choice.entry);
        // The chosen entry gets the plan freshly loaded here, so the loop below skips reloading
        // it.
        if (chosen >= 0 && !plan.isEmpty() && list->Items(chosen).Tariff) {
            list->Items(chosen).Tariff->AssignPlan(plan);
            list->SaveAssignments();
        }
        // Every connection priced by that plan takes its new day and currency: the file read
        // again, and the currency code alone in memory.
        const QString code = CurrencyCode(choice.amount.currency).trimmed();
        for (int i = 0; i < list->Count(); ++i) {
            TTarif *tariff = list->Items(i).Tariff.get();
            if (!tariff || !samePlan(tariff->PlanName(), plan))
                continue;
            if (planChanged && i != chosen)
                tariff->AssignPlan(tariff->PlanName());
            if (choice.writeCurrency && tariff->Loaded())
                tariff->SetCurrencies(code, code, 1.0);
        }
    }

    // Money texts follow the plan's currency; levels and allowances their new values.
    ConnectionHooks &h = Hooks();
    if (h.recomputeStatistics)
        h.recomputeStatistics(Clock::now());
    if (h.refreshAllocatedCost)
        h.refreshAllocatedCost();
    return out;
}
