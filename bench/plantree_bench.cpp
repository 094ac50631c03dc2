// The plan tree over 300 plans in 20 provider groups: building it from the plan list, and
// from the folder (reading every file) as the windows do when they open.
#include "common/inifile.h"
#include "tariff/plantree.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int kGroups = 20;
constexpr int kPlans = 300;

// Plan summaries as the plan manager reads them, with names and descriptions that need the
// collator (mixed case, numbers).
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        for (int i = 0; i < kPlans; ++i) {
            IniFile ini(dir.filePath(QStringLiteral("plan %1.wp5").arg(i)));
            ini.writeString(QStringLiteral("FormatWPT"), QStringLiteral("Versiune"),
                            QStringLiteral("1.0"));
            ini.writeString(QStringLiteral("Info"), QStringLiteral("Provider"),
                            (i % 2 ? QStringLiteral("provider %1") : QStringLiteral("Provider %1"))
                                .arg((i * 7) % kGroups));
            ini.writeString(QStringLiteral("Info"), QStringLiteral("Descriere"),
                            (i % 3 ? QStringLiteral("Night %1") : QStringLiteral("day %1"))
                                .arg((i * 37) % 1000));
            ini.writeString(QStringLiteral("Info"), QStringLiteral("Realizator"),
                            QStringLiteral("Bench"));
            ini.save();
        }
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

void BM_PlanTreeFromList(benchmark::State &state)
{
    VWPTFileInfoRoot groups;
    ListPlanFiles(folder().dir.path(), groups);
    if (groups.size() != kGroups)
        state.SkipWithError("unexpected group count");
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPlanTree(groups));
}
BENCHMARK(BM_PlanTreeFromList)->Unit(benchmark::kMillisecond);

void BM_PlanTreeModelFromList(benchmark::State &state)
{
    VWPTFileInfoRoot groups;
    ListPlanFiles(folder().dir.path(), groups);
    PlanTreeModel model;
    for (auto _ : state) {
        model.setTree(BuildPlanTree(groups));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_PlanTreeModelFromList)->Unit(benchmark::kMillisecond);

void BM_PlanTreeFromFolder(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPlanTree(folder().dir.path()));
}
BENCHMARK(BM_PlanTreeFromFolder)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
