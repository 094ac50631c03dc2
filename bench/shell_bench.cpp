#include "shell/crashhandler.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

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
    QTemporaryDir home;
    qputenv("WIREPENNY_HOME", home.path().toLocal8Bit());
    const auto begin = std::chrono::steady_clock::now();
    CrashHandler::install(argc, argv);
    const auto spent = std::chrono::steady_clock::now() - begin;
    std::printf("First crash handler installation: %.1f us (target under 1000 us)\n",
                std::chrono::duration<double, std::micro>(spent).count());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
