// Speeds of the connection table on a generated history of 1,000,000 connections over ten years.
// The table is generated once into $WIREPENNY_BENCH_DIR (default: the temporary folder) and
// reused by later runs.
#include "common/messagebox.h"
#include "database/connectiondb.h"
#include "database/connectionplans.h"
#include "database/stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1'000'000;
const TDateTime kFirstDay = dt::encodeDate(2015, 1, 1);
const TDateTime kLastDay = dt::encodeDate(2024, 12, 31);

QString benchFile()
{
    QString folder = QString::fromLocal8Bit(qgetenv("WIREPENNY_BENCH_DIR"));
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/wirepenny-bench");
    return folder + QStringLiteral("/WirepennyDB.dat");
}

void generate(ConnectionDatabase &db)
{
    if (db.count() >= kRecords)
        return;
    QElapsedTimer timer;
    timer.start();
    QRandomGenerator random(42);
    const double step = (kLastDay + 1 - kFirstDay) / kRecords;
    const QString users[] = {QStringLiteral("ana"), QStringLiteral("mihai"), QStringLiteral("ion")};
    const QString connections[] = {QStringLiteral("Dial Home"), QStringLiteral("ISDN Work")};
    QList<TConnectionRecord> batch;
    for (int i = db.count(); i < kRecords; ++i) {
        TConnectionRecord r;
        r.user = users[i % 3];
        r.conexiune = connections[i % 2];
        r.vitezaConectare = 56000;
        r.momentConectare = kFirstDay + i * step;
        r.durata = random.bounded(3600) * dt::kSecond;
        r.momentDeconectare = r.momentConectare + r.durata;
        r.fisierTarif = QStringLiteral("Default");
        r.impulsuri = random.bounded(60);
        r.costMC = r.impulsuri * 0.02;
        r.costMA = r.costMC * 4.97;
        r.monedaCalcul = QStringLiteral("EUR");
        r.monedaAfisare = QStringLiteral("RON");
        r.zecimaleMC = 2;
        r.zecimaleMA = 2;
        r.bytesPrimiti = random.bounded(20'000'000);
        r.bytesTransmisi = random.bounded(2'000'000);
        r.traficTotal = r.bytesPrimiti + r.bytesTransmisi;
        r.vitezaMedie = r.traficTotal / 1800;
        r.vitezaMaxima = 7000;
        r.ipClient = QStringLiteral("10.0.%1.%2").arg(i % 250).arg(i % 199);
        r.ipServer = QStringLiteral("10.0.0.1");
        r.motivDeconectare = ReasonNormalDisconnect;
        r.timestamp = r.momentDeconectare;
        batch.append(r);
        if (batch.size() == 20000) {
            db.insertAll(batch);
            batch.clear();
        }
    }
    db.insertAll(batch);
    std::fprintf(stderr, "generated %d records in %.1f s\n", kRecords, timer.elapsed() / 1000.0);
}

// One plan, invoicing day 31: periods are calendar months.
class OnePlan : public ConnectionPlans {
public:
    QStringList planNames() const override { return {QStringLiteral("Default")}; }
    int firstPlanInvoicingDay() const override { return 31; }
    QString firstPlanCurrencyMC() const override { return QStringLiteral("EUR"); }
    QString firstPlanCurrencyMA() const override { return QStringLiteral("RON"); }
    std::optional<LiveConnectionFigures> liveConnection() const override { return {}; }
};

ConnectionDatabase &table()
{
    static ConnectionDatabase db(benchFile());
    static const bool ready = [] {
        QDir().mkpath(QFileInfo(benchFile()).absolutePath());
        db.open();
        generate(db);
        return true;
    }();
    (void)ready;
    return db;
}

// A different month of the ten years at each iteration.
std::pair<TDateTime, TDateTime> month(int i)
{
    const int year = 2015 + (i / 12) % 10;
    const int m = 1 + i % 12;
    return {dt::encodeDate(year, m, 1), dt::encodeDate(year, m, dt::daysInMonth(year, m))};
}

template <typename Sum> void runSum(benchmark::State &state, Sum sum)
{
    ConnectionDatabase &db = table();
    int i = 0;
    for (auto _ : state) {
        const auto [from, to] = month(i++ * 7);
        benchmark::DoNotOptimize(sum(db, from, to));
    }
    state.SetLabel("one month of ~8,300 records");
}

void BM_SumCostMA(benchmark::State &state)
{
    runSum(state,
           [](ConnectionDatabase &db, TDateTime f, TDateTime t) { return db.SumCostMA(f, t); });
}
void BM_SumDuration(benchmark::State &state)
{
    runSum(state,
           [](ConnectionDatabase &db, TDateTime f, TDateTime t) { return db.SumDuration(f, t); });
}
void BM_SumTraffic(benchmark::State &state)
{
    runSum(state,
           [](ConnectionDatabase &db, TDateTime f, TDateTime t) { return db.SumTraffic(f, t); });
}
void BM_SumPositiveDuration(benchmark::State &state)
{
    runSum(state, [](ConnectionDatabase &db, TDateTime f, TDateTime t) {
        return db.SumPositiveDuration(f, t);
    });
}

void BM_ComputeMonth(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    OnePlan plans;
    TStats stats;
    int i = 0;
    for (auto _ : state) {
        const auto [from, to] = month(i++ * 7);
        stats.Compute(&db, &plans, true, to + 0.5);
        benchmark::DoNotOptimize(stats.PeriodCostMA);
    }
    state.counters["records"] = stats.PeriodCount;
}

// What the record writer does: a new record, then its first rewrite, each one transaction.
void BM_InsertThenUpdate(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    TConnectionRecord r;
    r.user = QStringLiteral("bench");
    r.conexiune = QStringLiteral("Dial Home");
    r.momentConectare = kLastDay + 0.5;
    QList<int> ids;
    for (auto _ : state) {
        r.id = db.insert(r);
        r.costMA += 1;
        db.update(r);
        ids.append(r.id);
    }
    for (int id : ids)
        db.remove(id);
}

// Open with the quick check; the full check goes on in the background and is not waited for.
void BM_Open(benchmark::State &state)
{
    table();
    for (auto _ : state) {
        ConnectionDatabase db(benchFile());
        if (db.open() != DbOpenResult::Opened)
            state.SkipWithError("open failed");
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

// The full check that runs in the background after open.
void BM_FullIntegrityCheck(benchmark::State &state)
{
    table();
    for (auto _ : state) {
        SQLite::Database db(benchFile().toStdString(), SQLite::OPEN_READONLY);
        benchmark::DoNotOptimize(db.execAndGet("PRAGMA integrity_check(1)").getString());
    }
}

} // namespace

BENCHMARK(BM_SumCostMA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumDuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumPositiveDuration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertThenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MessageSeam::activate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
