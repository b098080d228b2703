#include "BenchTeardown.h"

#include "app/BlasThreads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // OpenBLAS started on one thread, as in the program (no pool spinning beside the
    // timings); the peers and other processes started see the environment as given.
    BlasThreads::restoreEnvironmentAtStart();
    // Benchmarks never touch the operator's settings.
    QTemporaryDir sandbox;
    qputenv("XDG_DATA_HOME", (sandbox.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (sandbox.path() + "/config").toLocal8Bit());
    // Headless unless a display is named (the 3-D drawing: xcb under xvfb-run).
    const QByteArray platform = qgetenv("TARVEX_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Libraries, connections and other Qt resources kept by the benchmarks end
    // here, while the application object they belong to still exists.
    runBenchTeardown();
    benchmark::Shutdown();
    return 0;
}
