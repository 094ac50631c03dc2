// Speeds of the options window and what guards the settings: building and filling the window,
// OK when no password is hashed, the snapshot that Cancel restores, the password check, and
// the presence probe the other programs use.
#include "common/paths.h"
#include "settings/optionsform.h"
#include "settings/optionssnapshot.h"
#include "settings/password.h"
#include "settings/settings.h"
#include "shell/instancechannel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_OptionsWindowBuiltAndFilled(benchmark::State &state)
{
    for (auto _ : state) {
        TOptionsForm form;
        form.showOptions();
        form.reject();
    }
}
BENCHMARK(BM_OptionsWindowBuiltAndFilled)->Unit(benchmark::kMillisecond);

void BM_OptionsOkWithoutHashing(benchmark::State &state)
{
    TOptionsForm form;
    for (auto _ : state) {
        state.PauseTiming();
        form.showOptions();
        state.ResumeTiming();
        benchmark::DoNotOptimize(form.accept_());
    }
}
BENCHMARK(BM_OptionsOkWithoutHashing)->Unit(benchmark::kMillisecond);

void BM_SnapshotAndRestore(benchmark::State &state)
{
    LoadSettings();
    for (auto _ : state) {
        const OptionsSnapshot s = TakeOptionsSnapshot();
        RestoreOptionsSnapshot(s);
    }
}
BENCHMARK(BM_SnapshotAndRestore)->Unit(benchmark::kMicrosecond);

void BM_PasswordVerify(benchmark::State &state)
{
    const QString hash = HashPassword(QStringLiteral("correct horse"));
    if (hash.isEmpty())
        state.SkipWithError("hashing failed");
    LoadSettings();
    SetPassword(QStringLiteral("correct horse"));
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckPassword(QStringLiteral("wrong horse")));
    SetPassword(QString());
}
BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond)->Iterations(5);

// Nobody listens: the answer the watchdog and wpkill get when Wirepenny is not running.
void BM_PresenceProbe(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(InstanceChannel::isRunning(QStringLiteral("TWirepennyMF"), 500));
}
BENCHMARK(BM_PresenceProbe)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("WIREPENNY_HOME", home.path().toLocal8Bit());
    // The offscreen platform's notes on what it cannot do would bury the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
