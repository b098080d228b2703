// Start-up to the first shown window, measured from outside: the program is
// started on the offscreen platform with empty settings and ends itself as
// soon as its window has been shown (TARVEX_QUIT_AFTER_SHOW).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

static void BM_StartupToFirstShownWindow(benchmark::State &state)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../TarvexPlus");
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("TarvexPlus is not built");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir settings; // empty settings for every start
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
        env.insert("XDG_DATA_HOME", settings.path() + "/data");
        env.insert("XDG_CONFIG_HOME", settings.path() + "/config");
        env.insert("TARVEX_APP_DIR", settings.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        process.start(program, QStringList());
        const bool finished = process.waitForFinished(30000);
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed.count());
        if (!finished || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
    }
}
BENCHMARK(BM_StartupToFirstShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
