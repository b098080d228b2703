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

namespace {
// Starts program (beside this one, or one folder up) iterations times and times each run to its end.
void runStartup(benchmark::State &state, const QString &relative)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("the program is not built");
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
} // namespace

static void BM_StartupToFirstShownWindow(benchmark::State &state)
{
    runStartup(state, "../TarvexPlus");
}
BENCHMARK(BM_StartupToFirstShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// The side-by-side rows (scripts/bench-peers.sh): the program and a minimal Qt main window,
// started the same way, one after the other.
static void peerStartupProgram(benchmark::State &state)
{
    runStartup(state, "../TarvexPlus");
}
static void peerStartupMinimalWindow(benchmark::State &state)
{
    runStartup(state, "tarvex_minimal_window");
}
BENCHMARK(peerStartupProgram)->Name("peers/startupProgram")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(peerStartupMinimalWindow)->Name("peers/startupMinimalWindow")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
