#include "limits/limitsources.h"

#include "common/clock.h"
#include "database/connectiondb.h"
#include "database/connectionplans.h"
#include "database/invoicing.h"

#include <QLocale>

namespace {
struct Sources {
    const LimitStatistics *statistics = nullptr;
    LimitWindows *windows = nullptr;
    OnlineConnectionSource online;
};

Sources &sources()
{
    static Sources s;
    return s;
}
} // namespace

quint64 LimitConnection::TrafficCounter(int mode) const
{
    switch (mode) {
    case 0:
        return BytesReceived();
    case 1:
        return BytesSent();
    default:
        return BytesReceived() + BytesSent();
    }
}

void SetLimitStatistics(const LimitStatistics *statistics)
{
    sources().statistics = statistics;
}

const LimitStatistics &CurrentLimitStatistics()
{
    static const DatabaseLimitStatistics fallback;
    return sources().statistics ? *sources().statistics : fallback;
}

void SetLimitWindows(LimitWindows *windows)
{
    sources().windows = windows;
}

LimitWindows *CurrentLimitWindows()
{
    return sources().windows;
}

void SetOnlineConnectionSource(OnlineConnectionSource source)
{
    sources().online = std::move(source);
}

LimitConnection *OnlineLimitConnection()
{
    LimitConnection *c = sources().online ? sources().online() : nullptr;
    return c && c->IsOnline() ? c : nullptr;
}

double DatabaseLimitStatistics::TodayCostMA() const
{
    const ConnectionDatabase *db = SharedDatabase();
    const TDateTime today = dt::dateOf(Clock::now());
    return db ? db->SumCostMA(today, today) : 0.0;
}

double DatabaseLimitStatistics::PeriodCostMA() const
{
    const ConnectionDatabase *db = SharedDatabase();
    const TDateTime now = Clock::now();
    return db ? db->SumCostMA(InvoicingPeriodStart(now), dt::dateOf(now)) : 0.0;
}

QString DatabaseLimitStatistics::MoneyText(double amount) const
{
    const ConnectionPlans *plans = CurrentConnectionPlans();
    const QString currency = plans ? plans->firstPlanCurrencyMA() : QString();
    QString text = QLocale().toString(amount, 'f', 2);
    if (!currency.isEmpty())
        text += QLatin1Char(' ') + currency;
    return text;
}
