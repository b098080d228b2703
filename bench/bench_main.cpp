#include "BenchTeardown.h"

#include "app/BlasThreads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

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
    // The OpenBLAS kernel our products ran: a comparison with a numpy peer holds only on the same one.
    benchmark::AddCustomContext("openblas_kernel", BlasThreads::kernelName());
    for (const char *name : {"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE", "OPENBLAS_NUM_THREADS"}) {
        const char *value = std::getenv(name);
        benchmark::AddCustomContext(name, value ? value : "(unset)");
    }
    benchmark::RunSpecifiedBenchmarks();
    // Libraries, connections and other Qt resources kept by the benchmarks end
    // here, while the application object they belong to still exists.
    runBenchTeardown();
    benchmark::Shutdown();
    return 0;
}
