// Speeds of the small windows: one second of the online status window (displays, labels, a
// graph point, drawn offscreen) and opening the connection manager over 50 entries with the
// assignment tree of 300 plans in 20 groups.
#include "common/inifile.h"
#include "common/paths.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/managerconexiuniform.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"
#include "shell/livedisplay.h"
#include "tariff/planfile.h"
#include "windows/osform.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each iteration plays one second of a connection. It derives the displayed strings from a running
// counter, hands them to the form through showPlanTick and showTraffic, and with argument 1 also
// draws the whole window. For example, at second 75 stepLeft is "45 sec." and duration is
// "00:1:15", because the minute and second are inserted without padding.
void BM_OnlineStatusSecond(benchmark::State &state)
{
    TOSForm form;
    form.show();
    // The image is made once, with the form's size, so the loop measures drawing and not
    // allocation.
    QImage image(form.size(), QImage::Format_ARGB32_Premultiplied);
    PlanTickView view;
    TrafficView traffic;
    qint64 second = 0;
    for (auto _ : state) {
        ++second;
        // Both costs grow by 0.01 each second, so the digits change on every pass.
        view.connectionCostDigits = displayDigits(0.01 * double(second), 2);
        view.totalCostDigits = displayDigits(12.5 + 0.01 * double(second), 2);
        view.stepLeft = QStringLiteral("%1 sec.").arg(60 - second % 60);
        view.duration = QStringLiteral("00:%1:%2").arg(second / 60 % 60).arg(second % 60);
        form.showPlanTick(view, view.duration);
        // The per-second figures cycle (sent 1000 to 1699, received 4000 to 6999), and the totals
        // keep growing across iterations.
        traffic.sentLast = 1000 + second % 700;
        traffic.receivedLast = 4000 + second % 3000;
        traffic.sentTotal += traffic.sentLast;
        traffic.receivedTotal += traffic.receivedLast;
        traffic.secondsOnline = second;
        form.showTraffic(traffic);
        if (state.range(0))
            form.render(&image);
    }
}
// 1: with drawing the whole window; 0: the updates alone.
BENCHMARK(BM_OnlineStatusSecond)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

constexpr int kEntries = 50;
constexpr int kGroups = 20;
constexpr int kPlans = 300;

// Builds a home in a temporary folder: 300 plans, a simulated phone book with 50 entries, and the
// assignment of each entry to a plan. It then installs the service and the list the manager reads.
struct ManagerSetUp {
    QTemporaryDir dir;
    std::unique_ptr<SimulatedDialupService> sim;
    TConnections list;
    ManagerSetUp()
    {
        // Set before Paths::planFolder and ConnectionAssignmentsPath are asked for below.
        qputenv("WIREPENNY_HOME", dir.path().toUtf8());
        const QString plans = Paths::planFolder();
        QDir().mkpath(plans);
        // The group is i % 20, so each of the 20 providers gets 15 plans.
        for (int i = 0; i < kPlans; ++i) {
            IniFile ini(plans + QStringLiteral("/plan %1.wp5").arg(i));
            ini.writeString(QStringLiteral("FormatWPT"), QStringLiteral("Versiune"),
                            QStringLiteral("1.0"));
            ini.writeString(QStringLiteral("Info"), QStringLiteral("Provider"),
                            QStringLiteral("Provider %1").arg(i % kGroups));
            ini.writeString(QStringLiteral("Info"), QStringLiteral("Descriere"),
                            QStringLiteral("Plan %1").arg(i));
            ini.save();
        }
        sim = std::make_unique<SimulatedDialupService>(dir.filePath(QStringLiteral("pb.dat")));
        // Entries already in the phone book are deleted, so the list holds exactly the 50 created
        // below.
        for (const QString &name : sim->entries())
            sim->deleteEntry(name);
        IniFile assignments(ConnectionAssignmentsPath());
        // Entry i is assigned "plan 5i", which gives plans 0, 5, … 245, all among the 300 written
        // above.
        for (int i = 0; i < kEntries; ++i) {
            DialupEntry e;
            e.deviceName = QStringLiteral("Simulated modem");
            e.deviceType = QStringLiteral("modem");
            const QString name = QStringLiteral("Entry %1").arg(i);
            sim->createEntry(name, e, {});
            assignments.writeString(QStringLiteral("Conexiuni"), name,
                                    QStringLiteral("plan %1").arg(i * 5));
        }
        assignments.save();
        // Reload runs only after both the service hook and the list are installed.
        Hooks().service = sim.get();
        SetConnectionList(&list);
        list.Reload();
    }
    // The hook and the list pointer point into this object's members, so they are cleared before
    // those members are destroyed.
    ~ManagerSetUp()
    {
        SetConnectionList(nullptr);
        Hooks().service = nullptr;
    }
};

void BM_ConnectionManagerOpen(benchmark::State &state)
{
    ManagerSetUp setUp;
    // Checks that Reload saw all 50 entries; otherwise the figures would describe a different
    // setup.
    if (setUp.list.Count() != kEntries)
        state.SkipWithError("unexpected entry count");
    for (auto _ : state) {
        // The manager with its rows, and the assignment window of one row with its plan tree.
        TManagerConexiuniForm manager;
        // Row 25 (kEntries / 2) is "Entry 25", assigned "plan 125". The manager is passed as the
        // parent.
        TProprietatiConexiuneForm assignment(manager.model()->rows()[kEntries / 2], {}, &manager);
        benchmark::DoNotOptimize(assignment.selectedPlan());
    }
}
BENCHMARK(BM_ConnectionManagerOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is made, so the windows can be built and drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
