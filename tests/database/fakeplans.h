#pragma once

#include "database/connectionplans.h"

// A connection registry stand-in: plan names, the first plan's day and currencies, the live one.
class FakePlans : public ConnectionPlans {
public:
    QStringList names;
    int firstDay = 0;
    QString currencyMC = QStringLiteral("EUR");
    QString currencyMA = QStringLiteral("RON");
    std::optional<LiveConnectionFigures> live;

    QStringList planNames() const override { return names; }
    int firstPlanInvoicingDay() const override { return firstDay; }
    QString firstPlanCurrencyMC() const override { return currencyMC; }
    QString firstPlanCurrencyMA() const override { return currencyMA; }
    std::optional<LiveConnectionFigures> liveConnection() const override { return live; }
};
