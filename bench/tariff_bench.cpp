// Speeds promised for the cost engine: pricing a long connection, one meter step, band lookup.
#include "common/clock.h"
#include "common/inifile.h"
#include "common/messagebox.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// A plan whose every day has `bands` equal bands, alternating between two values, with
// 1-second periods; plus `specials` special days that do not fall on the benchmark's dates.
QString writePlan(const QTemporaryDir &dir, int bands, int specials)
{
    const QString path = dir.filePath(QStringLiteral("bench.wp5"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("FormatWPT"), QStringLiteral("Versiune"), QStringLiteral("1.0"));
    ini.writeString(QStringLiteral("Info"), QStringLiteral("Descriere"), QStringLiteral("bench"));
    auto writeBands = [&](const QString &section) {
        ini.writeInteger(section, QStringLiteral("Nr. paliere"), bands);
        for (int b = 0; b < bands; ++b) {
            const QString s = section + QLatin1Char('_') + QString::number(b);
            ini.writeReal(s, QStringLiteral("Inceput"), double(b) / bands);
            ini.writeReal(s, QStringLiteral("Sfarsit"),
                          b + 1 == bands ? 0.0 : double(b + 1) / bands);
            ini.writeReal(s, QStringLiteral("Valoare impuls"), b % 2 ? 0.02 : 0.01);
            ini.writeInteger(s, QStringLiteral("Per. taxare"), 1);
        }
    };
    for (const QString &day : PlanKeys::daySections())
        writeBands(day);
    ini.writeInteger(QStringLiteral("Zile speciale"), QStringLiteral("Nr"), specials);
    for (int i = 0; i < specials; ++i) {
        const QString s = QStringLiteral("ZiSpeciala_") + QString::number(i);
        ini.writeReal(s, QStringLiteral("Data"), dt::encodeDate(2020, 6, 1 + i));
        ini.writeBool(s, QStringLiteral("Fiecare an"), i % 2 == 0);
        writeBands(s);
    }
    ini.save();
    return path;
}

struct Fixture {
    QTemporaryDir dir;
    TTarif plan;
    explicit Fixture(int bands, int specials)
    {
        MessageSeam::activate();
        plan.LoadFile(writePlan(dir, bands, specials));
    }
};

const TDateTime kStart = dt::encodeDateTime(2024, 1, 8, 17, 0, 0, 250);

void BM_CostBetween10Hours(benchmark::State &state)
{
    Fixture f(24, 0); // a band change every hour: ten of them, and midnight
    const TDateTime end = kStart + 10 * dt::kHour;
    qint64 impulses = f.plan.ImpulsesBetween(kStart, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.plan.CostBetween(kStart, end, 0));
    state.SetItemsProcessed(state.iterations() * impulses);
    state.counters["impulses"] = double(impulses);
}
BENCHMARK(BM_CostBetween10Hours)->Unit(benchmark::kMillisecond);

// The same one billing period at a time: the reference the fast pricing is checked against.
void BM_CostBetween10HoursByWalk(benchmark::State &state)
{
    Fixture f(24, 0);
    const TDateTime end = kStart + 10 * dt::kHour;
    qint64 impulses = f.plan.ImpulsesBetween(kStart, end);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.plan.CostBetweenByWalk(kStart, end, 0));
    state.SetItemsProcessed(state.iterations() * impulses);
    state.counters["impulses"] = double(impulses);
}
BENCHMARK(BM_CostBetween10HoursByWalk)->Unit(benchmark::kMillisecond);

void BM_MeterTick(benchmark::State &state)
{
    Fixture f(24, 0);
    Clock::setManual(kStart);
    f.plan.Start();
    for (auto _ : state) {
        Clock::advance(1);
        f.plan.Tick();
    }
    benchmark::DoNotOptimize(f.plan.Cost());
    f.plan.Stop();
    Clock::useSystem();
}
BENCHMARK(BM_MeterTick);

void BM_CostForTraffic1e17Bytes(benchmark::State &state)
{
    Fixture f(24, 0);
    quint64 bytes = 100000000000000000ull;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.plan.CostForTraffic(bytes, 0, kStart));
        bytes ^= 1; // not one answer the compiler can keep
    }
}
BENCHMARK(BM_CostForTraffic1e17Bytes)->Unit(benchmark::kNanosecond);

void BM_FindBand20Bands10SpecialDays(benchmark::State &state)
{
    Fixture f(20, 10);
    // Moments spread over one day, seconds apart, so every band is found.
    TDateTime moments[997];
    for (int i = 0; i < 997; ++i)
        moments[i] = dt::encodeDate(2024, 1, 8) + (i * 86.0 + 0.3) * dt::kSecond;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.plan.FindBand(moments[i]).ValoareImpuls);
        i = i == 996 ? 0 : i + 1;
    }
}
BENCHMARK(BM_FindBand20Bands10SpecialDays);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
