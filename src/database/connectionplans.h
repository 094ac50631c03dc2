#pragma once

#include "common/datetime.h"

#include <QString>
#include <QStringList>
#include <optional>

// The figures of the connection that is online now, as the statistics need them.
struct LiveConnectionFigures {
    TDateTime start = 0;
    // Its record when that is kept up to date in the table while online (safe recording): the
    // "ID", or minus the slot it waits in; else 0. The statistics leave that record out and
    // count the live figures.
    int recordId = 0;
    double costMC = 0;
    double costMA = 0;
    TDateTime duration = 0;
    qint64 trafficBytes = 0;
    QString currencyMC;
    QString currencyMA;
    int decimalsMC = 0;
    int decimalsMA = 0;
};

// What the invoicing calendar and the statistics need to know about the dial-up connections.
// The connection registry implements it; tests use a small fake.
class ConnectionPlans {
public:
    virtual ~ConnectionPlans() = default;
    // The plan name of every connection, in registry order; empty for a connection without one.
    virtual QStringList planNames() const = 0;
    // "Zi facturare" of the first connection's plan as read (0 when the plan is not loaded).
    virtual int firstPlanInvoicingDay() const = 0;
    // Calculation and display currency codes of the first connection's plan.
    virtual QString firstPlanCurrencyMC() const = 0;
    virtual QString firstPlanCurrencyMA() const = 0;
    // The connection online now, if any.
    virtual std::optional<LiveConnectionFigures> liveConnection() const = 0;
};

// The process-wide provider; null until the connection registry installs itself (then there are
// no connections and no plans). The caller keeps ownership.
void SetConnectionPlans(const ConnectionPlans *plans);
const ConnectionPlans *CurrentConnectionPlans();
