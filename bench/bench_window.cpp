// bench/window: the real window in Raman mode on the simulated spectrometer, a continuous
// acquisition at 1 ms integration (tarvex_window_run, a process of its own with the program's
// start-up). Reported per frame that reached the record store: the blocks allocated and the
// processor time, and the cores the whole process kept busy (processor time / wall time).
#include "BenchPaths.h"
#include "ProgramHome.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char *const WindowSourceDir = benchSourceDir();

void runWindow(benchmark::State &state)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("tarvex_window_run");
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("tarvex_window_run is not built");
        return;
    }
    double frames = 0, seconds = 0, allocations = 0, cpu = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const QProcessEnvironment env = programHome(root.path(), WindowSourceDir);
        QProcess run;
        run.setProcessEnvironment(env);
        run.setStandardErrorFile(QProcess::nullDevice());
        run.start(program, {"3000", "5000"});
        if (!run.waitForFinished(120000)) {
            run.kill();
            run.waitForFinished();
            state.SkipWithError("the window run did not end");
            return;
        }
        const QStringList said = QString::fromLocal8Bit(run.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (said.size() < 8 || said[0] != "frames") {
            state.SkipWithError(("the window run said: " + said.join(' ')).toLocal8Bit().constData());
            return;
        }
        frames += said[1].toDouble();
        seconds += said[3].toDouble();
        allocations += said[5].toDouble();
        cpu += said[7].toDouble();
    }
    if (frames <= 0)
        return;
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["allocations_per_frame"] = allocations / frames;
    state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
    state.counters["cores"] = cpu / seconds;
}

} // namespace

static void BM_WindowRamanContinuous1ms(benchmark::State &state)
{
    runWindow(state);
}
BENCHMARK(BM_WindowRamanContinuous1ms)->Unit(benchmark::kSecond)->Iterations(1);
