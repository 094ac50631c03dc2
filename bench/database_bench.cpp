// Speeds of the connection table on a generated history of 1,000,000 connections over ten years.
// The table is generated once into $WIREPENNY_BENCH_DIR (default: the temporary folder) and
// reused by later runs.
#include "common/messagebox.h"
#include "database/connectiondb.h"
#include "database/connectionlistmodel.h"
#include "database/connectionplans.h"
#include "database/listexport.h"
#include "database/recalc.h"
#include "database/stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRecords = 1'000'000;
const TDateTime kFirstDay = dt::encodeDate(2015, 1, 1);
const TDateTime kLastDay = dt::encodeDate(2024, 12, 31);

// Path of the shared table file. It is $WIREPENNY_BENCH_DIR when that is set and not empty,
// otherwise a wirepenny-bench folder under the system temporary path. The file name is the same
// either way, so every benchmark and every later run finds the table generated earlier.
QString benchFile()
{
    QString folder = QString::fromLocal8Bit(qgetenv("WIREPENNY_BENCH_DIR"));
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/wirepenny-bench");
    return folder + QStringLiteral("/WirepennyDB.dat");
}

// Tops the table up to kRecords rows, so a run stopped part way resumes from the current count
// instead of starting over. A table already at or above kRecords is left as it is.
void generate(ConnectionDatabase &db)
{
    if (db.count() >= kRecords)
        return;
    QElapsedTimer timer;
    timer.start();
    // Fixed seed, so durations, impulses and byte counts come out the same for a table generated
    // in one go on any machine.
    QRandomGenerator random(42);
    // The span runs from the start of kFirstDay to the end of kLastDay (hence the + 1) and is cut
    // into kRecords equal steps. Record i starts i steps after kFirstDay, starts grow with i, and
    // the last start still falls on kLastDay.
    const double step = (kLastDay + 1 - kFirstDay) / kRecords;
    const QString users[] = {QStringLiteral("ana"), QStringLiteral("mihai"), QStringLiteral("ion")};
    const QString connections[] = {QStringLiteral("Dial Home"), QStringLiteral("ISDN Work")};
    QList<TConnectionRecord> batch;
    // Starts at the current count, so record i keeps the same moment, user and connection whether
    // it is written in one run or in a resumed one.
    for (int i = db.count(); i < kRecords; ++i) {
        TConnectionRecord r;
        // Users repeat every 3 records and connections every 2, so any month mixes all six user
        // and connection pairs.
        r.user = users[i % 3];
        r.conexiune = connections[i % 2];
        r.vitezaConectare = 56000;
        r.momentConectare = kFirstDay + i * step;
        r.durata = random.bounded(3600) * dt::kSecond;
        r.momentDeconectare = r.momentConectare + r.durata;
        r.fisierTarif = QStringLiteral("Default");
        r.impulsuri = random.bounded(60);
        r.costMC = r.impulsuri * 0.02;
        // costMA follows costMC at a fixed factor. For example, 30 impulses give costMC 0.6 and
        // costMA 2.982.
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
        // Octets come from i modulo 250 and modulo 199. For example, i = 300 gives 10.0.50.101.
        r.ipClient = QStringLiteral("10.0.%1.%2").arg(i % 250).arg(i % 199);
        r.ipServer = QStringLiteral("10.0.0.1");
        r.motivDeconectare = ReasonNormalDisconnect;
        r.timestamp = r.momentDeconectare;
        batch.append(r);
        // Records go to the table 20,000 per insertAll call, not one by one and not all at once.
        if (batch.size() == 20000) {
            db.insertAll(batch);
            batch.clear();
        }
    }
    // Writes whatever the loop left after the last full batch.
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
    // No live connection, so the statistics see only stored records.
    std::optional<LiveConnectionFigures> liveConnection() const override { return {}; }
};

// One ConnectionDatabase serves the whole process. The lambda behind ready runs once, on the first
// call, and creates the folder, opens the file and generates the records. Each benchmark calls
// table() before its timed loop, so generation stays out of the timings.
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
    // Maps i to one of 120 months. For example, i = 0 is January 2015, i = 13 is February 2016,
    // and i = 120 comes back to January 2015.
    const int year = 2015 + (i / 12) % 10;
    const int m = 1 + i % 12;
    // The pair is the month's first day and its last day, taken from daysInMonth.
    return {dt::encodeDate(year, m, 1), dt::encodeDate(year, m, dt::daysInMonth(year, m))};
}

template <typename Sum> void runSum(benchmark::State &state, Sum sum)
{
    ConnectionDatabase &db = table();
    int i = 0;
    for (auto _ : state) {
        // Stepping by 7 shares no factor with 120, so 120 rounds visit every month of the ten
        // years once before repeating. Round 1 reads August 2015 and round 2 reads March 2016, so
        // neighbouring rounds read months far apart.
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
        // The moment passed is midday of the month's last day, so each round computes around a
        // different month.
        stats.Compute(&db, &plans, true, to + 0.5);
        benchmark::DoNotOptimize(stats.PeriodCostMA);
    }
    // PeriodCount is from the last round only.
    state.counters["records"] = stats.PeriodCount;
}

// What the record writer does: a new record, then its first rewrite, each one transaction.
void BM_InsertThenUpdate(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    TConnectionRecord r;
    r.user = QStringLiteral("bench");
    r.conexiune = QStringLiteral("Dial Home");
    // Midday of the last generated day, inside the history's range.
    r.momentConectare = kLastDay + 0.5;
    QList<int> ids;
    for (auto _ : state) {
        r.id = db.insert(r);
        r.costMA += 1;
        db.update(r);
        // The ids are kept so the added rows can be deleted after timing.
        ids.append(r.id);
    }
    // Removal happens after the timed loop. The shared table is reused by later benchmarks and
    // runs, so this keeps it to the generated history and keeps its sums comparable.
    for (int id : ids)
        db.remove(id);
}

// Open with the quick check; the full check goes on in the background and is not waited for.
void BM_Open(benchmark::State &state)
{
    // Makes sure the file exists and is fully generated before it is opened under timing.
    table();
    for (auto _ : state) {
        ConnectionDatabase db(benchFile());
        if (db.open() != DbOpenResult::Opened)
            state.SkipWithError("open failed");
        // Closing is paused, so each round times only the open.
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
        // Opened read-only through SQLiteCpp directly, so no setup or check done by
        // ConnectionDatabase is counted.
        SQLite::Database db(benchFile().toStdString(), SQLite::OPEN_READONLY);
        benchmark::DoNotOptimize(db.execAndGet("PRAGMA integrity_check(1)").getString());
    }
}

// The database list: its columns as on a wide screen (connection, times, duration, cost,
// impulses, traffic, reason).
const QList<int> kListColumns = {1, 2, 3, 4, 5, 6, 7, 16, 19};

// Period filter from the first to the last day of month(i).
RecordFilter monthFilter(int i)
{
    const auto [from, to] = month(i);
    RecordFilter f;
    f.byPeriod = true;
    f.fromDay = from;
    f.toDay = to;
    return f;
}

// Each time on a new list, as the first press of a period button reads: a list reloaded with
// the same filter over an unchanged table keeps its rows (BM_ListReloadAllUnchanged).
void reloadWithTotals(benchmark::State &state, const std::function<RecordFilter(int)> &filterOf)
{
    // The model is kept across rounds so the previous one is destroyed under paused timing, not
    // inside the next timed reload.
    std::unique_ptr<ConnectionListModel> model;
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.reset();
        model = std::make_unique<ConnectionListModel>();
        model->setDatabase(&table());
        model->setColumns(kListColumns);
        state.ResumeTiming();
        // Only the reload and the totals are timed. For the month filter the argument walks months
        // as runSum does; the other filters ignore it.
        model->reload(filterOf(i++ * 7));
        benchmark::DoNotOptimize(model->totals().costMA);
        rows = model->rowCount();
    }
    // rows reports the last round.
    state.counters["rows"] = rows;
    state.counters["bytes/row"] = double(ConnectionListModel::bytesPerRow());
}

void BM_ListReloadMonth(benchmark::State &state)
{
    reloadWithTotals(state, monthFilter);
}
void BM_ListReloadAll(benchmark::State &state)
{
    reloadWithTotals(state, [](int) { return RecordFilter{}; });
}
void BM_ListReloadAllUserPrefix(benchmark::State &state)
{
    reloadWithTotals(state, [](int) {
        RecordFilter f;
        f.user = QStringLiteral("MI");
        return f;
    });
}

// "All" pressed again with nothing changed in the table: the list keeps its rows (argument 1:
// after a sort, which it undoes).
void BM_ListReloadAllUnchanged(benchmark::State &state)
{
    ConnectionListModel model;
    model.setDatabase(&table());
    model.setColumns(kListColumns);
    // The first load happens outside timing; every timed reload is a repeat.
    model.reload(RecordFilter{});
    // Section of column 6: its index in kListColumns is 5, and plus one gives section 6. sortAll's
    // callers use the same offset.
    const int cost = int(kListColumns.indexOf(6)) + 1;
    for (auto _ : state) {
        state.PauseTiming();
        // With argument 1 the rows are sorted, untimed, before each reload, so the timed reload
        // starts from a sorted list.
        if (state.range(0) == 1)
            model.sort(cost, Qt::DescendingOrder);
        state.ResumeTiming();
        model.reload(RecordFilter{});
        benchmark::DoNotOptimize(model.totals().costMA);
    }
    state.counters["rows"] = model.rowCount();
}

// The cells of the first screen of rows after a reload of everything.
void BM_ListFirstPage(benchmark::State &state)
{
    ConnectionListModel model;
    model.setDatabase(&table());
    model.setColumns(kListColumns);
    for (auto _ : state) {
        state.PauseTiming();
        model.reload(RecordFilter{});
        state.ResumeTiming();
        // Thirty rows stand for the first screen. data() with no role reads the display role of
        // each cell in every column.
        for (int row = 0; row < 30; ++row)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.index(row, c).data());
    }
}

void sortAll(benchmark::State &state, int section)
{
    ConnectionListModel model;
    model.setDatabase(&table());
    model.setColumns(kListColumns);
    // One untimed load of every record; the rounds then only sort.
    model.reload(RecordFilter{});
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sort(section, order);
        // Each round flips the order, so no round is asked for the order the rows already have.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["rows"] = model.rowCount();
}
void BM_ListSortAllByCost(benchmark::State &state)
{
    sortAll(state, int(kListColumns.indexOf(6)) + 1);
}
void BM_ListSortAllByConnection(benchmark::State &state)
{
    // Column 1 is first in kListColumns, so this sorts by section 1.
    sortAll(state, int(kListColumns.indexOf(1)) + 1);
}

// The diagram of "All": one bar a year from the first record's year.
void BM_DiagramAllYears(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    for (auto _ : state) {
        // firstMoment is read in every round. For the generated table it gives 2015, so each round
        // makes ten SumCostMA calls.
        const int first = dt::decodeDate(db.firstMoment()).year;
        double total = 0;
        // The last year is fixed at 2024, the generated table's last year.
        for (int y = first; y <= 2024; ++y)
            total += db.SumCostMA(dt::encodeDate(y, 1, 1), dt::encodeDate(y, 12, 31));
        benchmark::DoNotOptimize(total);
    }
}

void BM_CsvExportAll(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    // RecordWalk hands each record of the unfiltered table to the exporter's visitor, reading rows
    // straight from the database rather than through a list model.
    const RecordWalk walk = [&db](const RecordVisitor &visit) {
        db.forEachRecord(RecordFilter{}, [&visit](const TConnectionRecord &r) {
            visit(r);
            return true;
        });
    };
    for (auto _ : state) {
        // Output goes to /dev/null, so the time is reading and formatting, not writing to disk.
        QFile out(QStringLiteral("/dev/null"));
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(WriteListExport(out, ExportFormat::Csv, kListColumns, walk));
    }
}

// "What would it have cost on another plan": every record, nothing written.
void BM_RecalcDryRun(benchmark::State &state)
{
    ConnectionDatabase &db = table();
    QList<int> ids;
    // Gathers the id of every record, untimed, in the order forEachListKey yields them.
    db.forEachListKey(RecordFilter{}, [&ids](const ListKey &k) { ids.append(k.id); });
    // The argument caps how many ids are recalculated: 100,000 or all 1,000,000. A smaller table
    // gives fewer.
    ids.resize(std::min<qsizetype>(ids.size(), state.range(0)));
    RecalcPlan plan;
    // WIREPENNY_BENCH_PLAN is a macro supplied by the build and names the plan file to recalculate
    // with.
    plan.file = QString::fromUtf8(WIREPENNY_BENCH_PLAN);
    double cost = 0;
    for (auto _ : state) {
        const RecalcResult r = RecalculateSelected(db, ids, plan, 31, false);
        if (!r.ok)
            state.SkipWithError("recalculation failed");
        cost = r.after.costMA;
    }
    // Both counters report the last round: how many records it recalculated and its cost after
    // recalculation.
    state.counters["records"] = double(ids.size());
    state.counters["cost"] = cost;
}

} // namespace

// The benchmarks that read up to the whole million records run a fixed, small number of
// iterations.
BENCHMARK(BM_ListReloadMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListReloadAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListReloadAllUserPrefix)->Unit(benchmark::kMillisecond)->Iterations(3);
// Registered twice: argument 0 reloads straight away, argument 1 reloads after a sort.
BENCHMARK(BM_ListReloadAllUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(BM_ListFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListSortAllByCost)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ListSortAllByConnection)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DiagramAllYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecalcDryRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(100000)->Arg(1000000);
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
    // The QCoreApplication lives for the whole run, before any benchmark builds Qt objects.
    QCoreApplication app(argc, argv);
    MessageSeam::activate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
