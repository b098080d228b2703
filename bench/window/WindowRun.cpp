// tarvex_window_run: the real window (the program's own start-up) on the simulated spectrometer
// in Raman mode, a continuous acquisition at 1 ms integration. After a warm-up it counts, over a
// measured span, the frames that reached the record store, the blocks allocated (operator new and
// the C allocator) and the processor time of the whole process, and prints one line:
//   frames <n> seconds <wall> allocations <n> cpu_seconds <s> mode <running mode> state <collect state>
// then ends at once (the benchmark's temporary folders are thrown away with it).
// Arguments: [warm-up ms] [measured ms]; bench_window.cpp runs it.
#include "AllocationCounter.h"
#include "MainWindowProbe.h"
#include "WindowRunStart.h"
#include "ScriptedPrompter.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "startup/ProgramStart.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct Span
{
    long long frames = 0;
    unsigned long long allocations = 0;
    double cpu = 0.0;
    QElapsedTimer wall;
};

} // namespace

int main(int argc, char *argv[])
{
    static ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    const int warmupMs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int measuredMs = argc > 2 ? std::atoi(argv[2]) : 5000;
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_RAMAN);
    static long long frames = 0;
    static Span span;
    return ProgramStart::run(1, argv, [=](MainWindow *window) {
        const WindowPanelsProbe panels = panelsOf(window);
        QObject::connect(panels.dataSource, &DataSource::lastAcquisitionChanged, [] { ++frames; });
        whenSpectrometerListed(window, panels.devicePanel, [=] {
            panels.devicePanel->setIntegrationTimeUS(1000);
            windowAction(window, "continueCollectAct")->trigger();
            QTimer::singleShot(warmupMs, window, [=] {
                if (frames == 0) {
                    std::fprintf(stdout, "failed: no frame reached the record store\n");
                    std::fflush(stdout);
                    _exit(1);
                }
                span.frames = frames;
                span.cpu = cpuSeconds();
                span.allocations = allocationCount();
                span.wall.start();
                QTimer::singleShot(measuredMs, window, [=] {
                    const WorkbenchState &workbench = MainWindowProbe(window).workbenchState();
                    const double wall = double(span.wall.nsecsElapsed()) * 1e-9;
                    const unsigned long long allocations = allocationCount() - span.allocations;
                    const double cpu = cpuSeconds() - span.cpu;
                    std::fprintf(stdout, "frames %lld seconds %.6f allocations %llu cpu_seconds %.6f mode %d state %d\n",
                                 frames - span.frames, wall, allocations, cpu, workbench.runningMode(),
                                 workbench.collectState());
                    std::fflush(stdout);
                    _exit(0);
                });
            });
        });
    });
}
