// bench/window: the real window in Raman mode on the simulated spectrometer, a continuous
// acquisition at 1 ms integration (tarvex_window_run, a process of its own with the program's
// start-up). Reported per frame that reached the record store: the blocks allocated and the
// processor time, and the cores the whole process kept busy (processor time / wall time); and
// apart, the program's own part (the process less the simulated devices: their SDK calls and
// their own threads), whose goal is at most half a core, and the simulated devices' part; the
// plots' redraws a second ("drawn_per_s"). Arg: records checked beside the live curve (0 or
// 1,000; goal with 1,000: at least 50 redraws a second).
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
    double frames = 0, seconds = 0, allocations = 0, cpu = 0, device = 0, drawn = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const QProcessEnvironment env = programHome(root.path(), WindowSourceDir);
        QProcess run;
        run.setProcessEnvironment(env);
        run.setStandardErrorFile(QProcess::nullDevice());
        run.start(program, {"3000", "5000", QString::number(state.range(0))});
        if (!run.waitForFinished(120000)) {
            run.kill();
            run.waitForFinished();
            state.SkipWithError("the window run did not end");
            return;
        }
        const QStringList said = QString::fromLocal8Bit(run.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        if (said.size() < 16 || said[0] != "frames") {
            state.SkipWithError(("the window run said: " + said.join(' ')).toLocal8Bit().constData());
            return;
        }
        frames += said[1].toDouble();
        seconds += said[3].toDouble();
        allocations += said[5].toDouble();
        cpu += said[7].toDouble();
        device += said[13].toDouble();
        drawn += said[15].toDouble();
    }
    if (frames <= 0)
        return;
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["allocations_per_frame"] = allocations / frames;
    state.counters["cpu_us_per_frame"] = cpu / frames * 1e6;
    state.counters["cores"] = cpu / seconds;
    state.counters["program_cores"] = (cpu - device) / seconds;
    state.counters["program_cpu_us_per_frame"] = (cpu - device) / frames * 1e6;
    state.counters["device_cores"] = device / seconds;
    state.counters["drawn_per_s"] = drawn / seconds;
}

} // namespace

static void BM_WindowRamanContinuous1ms(benchmark::State &state)
{
    runWindow(state);
}
BENCHMARK(BM_WindowRamanContinuous1ms)->Arg(0)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);
