// Money, VAT, included amounts and the exchange rate of TTarif.
#include "common/filebounds.h"
#include "database/invoicing.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"
#include "tariff/tariftexts.h"

#include <QLocale>
#include <cmath>

// VAT is added only when IncludeTVA is set: with TVA 19, 10.0 becomes 10.0 * 119 / 100 = 11.9.
double TTarif::WithVAT(double amount) const
{
    return m_plan.IncludeTVA ? amount * (double(m_plan.TVA) + 100.0) / 100.0 : amount;
}

// Applies the rate first and then VAT: cost 2.0, rate 4.5 and TVA 19 give 2.0 * 4.5 * 1.19 =
// 10.71.
double TTarif::ToDisplay(double amount) const
{
    return WithVAT(amount * m_plan.Paritate);
}

namespace {
// The default QLocale supplies the separators, and MoneyDecimals turns the plan's decimals setting
// into the count printed.
QString formatMoney(double amount, int decimals, bool withUnit, const QString &code)
{
    QString text = QLocale().toString(amount, 'f', MoneyDecimals(decimals));
    if (withUnit)
        text += QLatin1Char(' ') + code;
    return text;
}
} // namespace

QString TTarif::FormatMC(bool withUnit, double amount) const
{
    return formatMoney(amount, m_plan.ZecimaleMC, withUnit, m_plan.MonedaCalcul);
}

QString TTarif::FormatMA(bool withUnit, double amount) const
{
    return formatMoney(amount, m_plan.ZecimaleMA, withUnit, m_plan.MonedaAfisare);
}

QString TTarif::RateText(TDateTime moment)
{
    if (!m_loaded)
        return TariffTexts::text("ID_UNDEFINED_TARIFF_PLAN");
    const TPalier &band = BandAt(moment);
    // BandAt unloads the plan when the moment falls in a gap, so the flag is checked again before
    // the band is read.
    if (!m_loaded)
        return TariffTexts::text("ID_UNDEFINED_TARIFF_PLAN");
    const double value = band.ValoareImpuls;
    // A period below 1 second is shown as 1, as it is priced.
    const QString per = QString::number(std::max(1, band.PerTaxare)) + QLatin1Char(' ') +
                        TariffTexts::text("ID_SEC");
    if (m_plan.MonedaCalcul != m_plan.MonedaAfisare)
        return FormatMC(true, WithVAT(value)) + QStringLiteral(" (") +
               FormatMA(true, ToDisplay(value)) + QStringLiteral(")/") + per;
    return FormatMC(true, ToDisplay(value)) + QLatin1Char('/') + per;
}

int TTarif::InvoicingDay() const
{
    return m_loaded && m_plan.ZiFacturare > 0 ? m_plan.ZiFacturare : 31;
}

int TTarif::keptRecordId() const
{
    return m_owner ? m_owner->KeptRecordId() : 0;
}

TDateTime TTarif::IncludedTimeAvailable(TDateTime moment) const
{
    double used = 0;
    if (const PeriodSums *sums = CurrentPeriodSums())
        used = sums->SumPositiveDuration(InvoicingPeriodStart(moment), dt::dateOf(moment),
                                         keptRecordId());
    // Used time above the included time gives 0 rather than a negative remainder. Without period
    // sums nothing counts as used.
    return used > m_plan.TimpInclus ? 0.0 : m_plan.TimpInclus - used;
}

double TTarif::IncludedKBAvailable(TDateTime moment) const
{
    double usedKB = 0;
    if (const PeriodSums *sums = CurrentPeriodSums())
        usedKB = double(sums->SumTraffic(InvoicingPeriodStart(moment), dt::dateOf(moment),
                                         keptRecordId())) /
                 1024.0;
    const double included = double(m_plan.KBInclusi);
    return included >= usedKB ? included - usedKB : 0.0;
}

bool TTarif::UpdateRate(double r, double s)
{
    // An infinite or empty value from a rate source must not become the plan's rate.
    if (!(r > 0) || !(s > 0) || !std::isfinite(r) || !std::isfinite(s))
        return false;
    // Display units per calculation unit: r 4.9 and s 4.5 make one calculation unit worth 4.9 /
    // 4.5 ≈ 1.089 display units. The quotient of two finite positives can still overflow or
    // underflow, hence the second check.
    const double rate = r / s;
    if (!std::isfinite(rate) || !(rate > 0))
        return false;
    // An unchanged rate leaves the plan file untouched.
    if (rate == m_plan.Paritate)
        return false;
    m_plan.Paritate = rate;
    WritePlanRate(m_planName, rate);
    return true;
}

// Changes only the plan held in memory; nothing is written to the plan file.
void TTarif::SetCurrencies(const QString &codeMC, const QString &codeMA, double rate)
{
    m_plan.MonedaCalcul = codeMC;
    m_plan.MonedaAfisare = codeMA;
    m_plan.Paritate = rate;
}

void TTarif::SetIncluded(TDateTime time, qint64 kb)
{
    m_plan.TimpInclus = time;
    m_plan.KBInclusi = kb;
}
