/*
 * Turns the bank's rates into a plan's exchange rate and stores it. ExchangeRateUpdater copies the
 * plan of a connection into a RateRequest and fetches the rates from the "ServerCurs" address. On
 * reply, ApplyBankRates either updates the tariff in memory, when the connection still holds that
 * plan with those currencies, or writes the plan file. The outcome is then reported through
 * finished.
 */
#include "connections/exchangerate.h"

#include "common/httpfetch.h"
#include "common/inifile.h"
#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QUrl>

double PlanRateFromBank(const BankRates &rates, const QString &codeMC, const QString &codeMA)
{
    const double r = BankRateOf(rates, codeMC);
    const double s = BankRateOf(rates, codeMA);
    // The negated tests also reject NaN. For example, 4.9 for the calculation currency and 4.5 for
    // the display currency give 4.9 / 4.5, about 1.089.
    if (!(r > 0) || !(s > 0))
        return -1;
    return r / s;
}

RateOutcome ApplyBankRates(const RateRequest &request, const BankRates &rates, double *newRate)
{
    const double rate = PlanRateFromBank(rates, request.codeMC, request.codeMA);
    // Written before the check, so the caller also receives -1 when the outcome is Missing.
    if (newRate)
        *newRate = rate;
    if (!(rate > 0))
        return RateOutcome::Missing;

    // The connection that asked may have gone offline or changed its plan meanwhile; then only
    // the file of the plan that asked takes the rate.
    if (TConnections *list = ConnectionList()) {
        TConnection &c = list->FindByName(request.entryName);
        if (&c != &TConnections::Placeholder() && c.Tariff && c.Tariff->Loaded() &&
            c.Tariff->PlanName() == request.planName && c.Tariff->CurrencyMC() == request.codeMC &&
            c.Tariff->CurrencyMA() == request.codeMA)
            return c.Tariff->UpdateRate(BankRateOf(rates, request.codeMC),
                                        BankRateOf(rates, request.codeMA))
                       ? RateOutcome::Changed
                       : RateOutcome::Unchanged;
    }
    // The two rates are compared in the text form IniFile writes, so a rate that would be written
    // identically leaves the file alone.
    if (IniFile::formatReal(rate) == IniFile::formatReal(request.oldRate))
        return RateOutcome::Unchanged;
    // A failed write is reported as Unchanged.
    return WritePlanRate(request.planName, rate) ? RateOutcome::Changed : RateOutcome::Unchanged;
}

ExchangeRateUpdater::ExchangeRateUpdater(QObject *parent)
    : QObject(parent), m_fetch(new HttpFetch(this))
{
}

ExchangeRateUpdater::~ExchangeRateUpdater()
{
    if (m_installed)
        Hooks().requestExchangeRate = nullptr;
}

void ExchangeRateUpdater::install()
{
    m_installed = true;
    // The hook captures this object; the destructor clears the hook again when install() was
    // called.
    Hooks().requestExchangeRate = [this](TConnection &c) { request(c); };
}

void ExchangeRateUpdater::request(TConnection &c)
{
    if (!c.Tariff || !c.Tariff->Loaded())
        return;
    // The plan is copied at request time, so the reply is matched against what was asked even if
    // the connection has changed since.
    RateRequest asked;
    asked.entryName = c.EntryName;
    asked.planName = c.Tariff->PlanName();
    asked.codeMC = c.Tariff->CurrencyMC();
    asked.codeMA = c.Tariff->CurrencyMA();
    asked.oldRate = c.Tariff->Rate();
    const QUrl url(Settings().getString(QStringLiteral("ServerCurs")));
    m_fetch->get(url, [this, asked](const HttpFetch::Result &result) {
        const RateOutcome outcome =
            result.ok ? ApplyBankRates(asked, ReadBankRates(result.body)) : RateOutcome::Missing;
        emit finished(outcome);
    });
}
