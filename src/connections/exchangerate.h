#pragma once

#include "connections/ratesource.h"

#include <QObject>
#include <QString>

class HttpFetch;
class TConnection;

// The plan that asked for a rate, kept from the request to its completion.
struct RateRequest {
    QString entryName;
    QString planName;
    QString codeMC; // calculation currency
    QString codeMA; // display currency
    double oldRate = 1.0;
};

// Display units per calculation unit from the bank's lei values, or -1 when a currency of the
// plan has no value.
double PlanRateFromBank(const BankRates &rates, const QString &codeMC, const QString &codeMA);

enum class RateOutcome { Changed, Unchanged, Missing };

// Gives the plan that asked its new rate: in memory (and its file) when its connection still
// holds that plan, else to its file only. `newRate` receives the computed rate.
RateOutcome ApplyBankRates(const RateRequest &request, const BankRates &rates,
                           double *newRate = nullptr);

// Fetches the bank's rates ("ServerCurs") in the background for the plan of a connection that
// has come online; a failed fetch changes nothing.
class ExchangeRateUpdater : public QObject {
    Q_OBJECT
public:
    explicit ExchangeRateUpdater(QObject *parent = nullptr);
    ~ExchangeRateUpdater() override;

    void request(TConnection &c);
    // Installs request() as the connect sequence's rate hook; the destructor removes it.
    void install();
    HttpFetch &fetcher() { return *m_fetch; }

signals:
    void finished(RateOutcome outcome);

private:
    HttpFetch *m_fetch;
    bool m_installed = false;
};
