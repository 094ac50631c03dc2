// Speed promised for the meter: one metered second of an online connection (traffic sample,
// line check every other second, idle, alarm, traffic and ping rules), display excluded.
#include "common/clock.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "dialup/simulated/simulateddialup.h"
#include "limits/connectionlimits.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
void BM_MeterSecond(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("WIREPENNY_HOME", dir.path().toLocal8Bit());
    MessageSeam::activate();
    Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0));
    SimulatedDialupService sim(dir.filePath(QStringLiteral("pb.dat")));
    sim.setTickInterval(0);
    bool ok = false;
    sim.control({QStringLiteral("up"), QStringLiteral("Demo ISP")}, &ok);
    ResetHooks();
    InstallConnectionLimits(); // the per-second rules run as in the program
    Hooks().service = &sim;
    Hooks().timersByHand = true;
    TConnections list;
    SetConnectionList(&list);
    list.Reload();
    TConnection &c = list.FindByName(QStringLiteral("Demo ISP"));
    c.Handle = sim.activeConnections().first().handle;
    c.StartMetering();
    // Every rule armed, none reached.
    c.IdleDisconnect = true;
    c.IdleMinutes = 1000000;
    c.OnIdle = [](TConnection &) {};
    c.AlarmEnabled = true;
    c.AlarmMoment = Clock::now() + 1000;
    c.TrafficLimitEnabled = true;
    c.TrafficLimitKind = 2;
    c.TrafficLimit = ~quint64(0);
    c.PingEnabled = true;
    c.PingInterval = 7;
    for (auto _ : state) {
        Clock::advance(1);
        c.MeterSecond();
    }
    benchmark::DoNotOptimize(c.BytesReceived);
    state.counters["online"] = c.Online ? 1 : 0;
    SetConnectionList(nullptr);
    ResetHooks();
    Clock::useSystem();
}
BENCHMARK(BM_MeterSecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
