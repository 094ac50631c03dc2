/*
 * Test doubles and a fixture for the TTarif tests. FakeOwner stands in for a connection: it
 * returns fields the test sets and counts the impulses charged to it. FakeSums answers period
 * totals with fixed numbers and records each query. TarifTest resets the plan folder, the message
 * capture and the period sums before each test, and puts the clock back on the system time after
 * it.
 */
#pragma once

#include "common/clock.h"
#include "common/messagebox.h"
#include "tariff/planwriter.h"
#include "tariff/tarif.h"
#include "tariff/tariffenv.h"

#include <gtest/gtest.h>

// A connection as the cost engine sees it.
struct FakeOwner : TariffOwner {
    QString plan;
    bool online = true;
    TDateTime start = 0;
    quint64 traffic = 0;
    double throughput = 0;
    // Incremented by each ImpulseCharged call.
    int charged = 0;
    QString Name() const override { return QStringLiteral("Dial"); }
    QString AssignedPlan() const override { return plan; }
    bool IsOnline() const override { return online; }
    TDateTime StartMoment() const override { return start; }
    quint64 TrafficBytes() const override { return traffic; }
    double AverageThroughput() const override { return throughput; }
    void ImpulseCharged() override { ++charged; }
};

struct FakeSums : PeriodSums {
    double duration = 0;
    qint64 traffic = 0;
    // Mutable because the queries are const; holds the bounds and the exclusion of the last query
    // of either kind.
    mutable TDateTime from = 0, to = 0;
    mutable int excluded = 0;
    double SumPositiveDuration(TDateTime f, TDateTime t, int excludeId) const override
    {
        from = f;
        to = t;
        excluded = excludeId;
        return duration;
    }
    qint64 SumTraffic(TDateTime f, TDateTime t, int excludeId) const override
    {
        from = f;
        to = t;
        excluded = excludeId;
        return traffic;
    }
};

class TarifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearPlanFolder();
        MessageSeam::activate();
        SetPeriodSums(nullptr);
    }
    void TearDown() override
    {
        MessageSeam::deactivate();
        SetPeriodSums(nullptr);
        Clock::useSystem();
    }
    // Monday 8 January 2024 at the given time.
    static TDateTime monday(int h, int m = 0, int s = 0, int ms = 0)
    {
        return dt::encodeDateTime(2024, 1, 8, h, m, s, ms);
    }
    static TDateTime secs(double n) { return n * dt::kSecond; }
};
