/*
 * Sums the cost, traffic and online time of listed connections and formats the total labels. The
 * first add() takes the currencies and decimal counts. Each later add() compares the currencies
 * case-insensitively and sets a mismatch flag that stays set. Every add() ends in
 * addInSameCurrencies(), which does the summing, and the text methods only read the sums.
 */
#include "database/listtotals.h"

#include "common/format.h"
#include "database/connectionrecord.h"

#include <QLocale>

void ListTotals::add(const TConnectionRecord &r)
{
    add(r.costMC, r.costMA, r.traficTotal, r.durata, r.monedaCalcul, r.monedaAfisare, r.zecimaleMC,
        r.zecimaleMA);
}

void ListTotals::add(double mc, double ma, qint64 bytes, TDateTime durata, const QString &curMC,
                     const QString &curMA, int decMC, int decMA)
{
    // Only the first row sets the currencies and the decimal counts; later rows never change them.
    if (count == 0) {
        currencyMC = curMC;
        currencyMA = curMA;
        decimalsMC = decMC;
        decimalsMA = decMA;
    } else {
        // Once set, a flag stays set, and later rows skip the comparison.
        if (!mismatchMC && curMC.compare(currencyMC, Qt::CaseInsensitive) != 0)
            mismatchMC = true;
        if (!mismatchMA && curMA.compare(currencyMA, Qt::CaseInsensitive) != 0)
            mismatchMA = true;
    }
    addInSameCurrencies(mc, ma, bytes, durata);
}

namespace {
QString amount(double value, int decimals)
{
    return QLocale().toString(value, 'f', qBound(0, decimals, 15));
}
} // namespace

QString ListTotals::displayText() const
{
    // Example: "12.50 RON". A mismatch in display currency gives "12.50 (?)".
    return amount(costMA, decimalsMA) +
           (mismatchMA ? QStringLiteral(" (?)") : QLatin1Char(' ') + currencyMA);
}

QString ListTotals::calculationText() const
{
    // A mismatch shows the amount with "(?)". A different calculation currency, compared here with
    // case sensitivity, shows as "(3.12 EUR)". When both currencies are the same the text is
    // empty.
    if (mismatchMC)
        return QLatin1Char('(') + amount(costMC, decimalsMC) + QStringLiteral(" (?))");
    if (currencyMC != currencyMA)
        return QLatin1Char('(') + amount(costMC, decimalsMC) + QLatin1Char(' ') + currencyMC +
               QLatin1Char(')');
    return {};
}

QString ListTotals::trafficText() const
{
    // The traffic total in bytes, shown as megabytes with two decimals.
    return FormatMB(traffic, 2);
}

QString ListTotals::durationText() const
{
    return FormatDuration(duration);
}
