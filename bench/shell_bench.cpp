#include "shell/crashhandler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>

// What the crash handler adds to the program's start: its first installation (folder, header,
// the backtrace library, the alternate stack, the handlers), measured once in a fresh process,
// and a later installation (folder and header only), measured as usual.
static void BM_CrashHandlerReinstall(benchmark::State &state)
{
    char name[] = "wirepenny";
    char *argv[] = {name, nullptr};
    for (auto _ : state)
        CrashHandler::install(1, argv);
}
BENCHMARK(BM_CrashHandlerReinstall)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fresh home is the very first start, which also makes the crash folder; with
    // WIREPENNY_BENCH_HOME naming a home used before, a later start.
    QTemporaryDir fresh;
    const QByteArray kept = qgetenv("WIREPENNY_BENCH_HOME");
    qputenv("WIREPENNY_HOME", kept.isEmpty() ? fresh.path().toLocal8Bit() : kept);
    // The processor time as well: on a busy machine the wall clock also counts the moments the
    // scheduler gave to others.
    timespec cpuBegin{}, cpuEnd{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBegin);
    const auto begin = std::chrono::steady_clock::now();
    CrashHandler::install(argc, argv);
    const auto spent = std::chrono::steady_clock::now() - begin;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    const double cpu =
        (cpuEnd.tv_sec - cpuBegin.tv_sec) * 1e6 + (cpuEnd.tv_nsec - cpuBegin.tv_nsec) / 1e3;
    std::printf("First crash handler installation: %.1f us, %.1f us of processor time (target "
                "under 1000 us)\n",
                std::chrono::duration<double, std::micro>(spent).count(), cpu);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
