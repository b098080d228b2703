// tarvex_window_run: the real window (the program's own start-up) on the simulated spectrometer
// in Raman mode, a continuous acquisition at 1 ms integration. After a warm-up it counts, over a
// measured span, the frames that reached the record store, the blocks allocated (operator new and
// the C allocator), the processor time of the whole process, the part of it the simulated devices
// took (their SDK calls, and the threads of their own, named "sim ..."), and the plots' redraws
// on screen, and prints one line:
//   frames <n> seconds <wall> allocations <n> cpu_seconds <s> mode <running mode> state <collect state>
//   device_cpu_seconds <s> drawn <plot paints>
// then ends at once (the benchmark's temporary folders are thrown away with it).
// Arguments: [warm-up ms] [measured ms] [checked records]: with checked records, that many
// records (copies of the first frame) are added to the record page and checked once the first
// frame came, so they are drawn beside the live curve; bench_window.cpp runs it.
#include "AllocationCounter.h"
#include "MainWindowProbe.h"
#include "WindowRunStart.h"
#include "ScriptedPrompter.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "records/DataSource.h"
#include "startup/ProgramStart.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/records/DataSourcePanel.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QUuid>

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

// The processor time of this process's threads named "sim ..." (the simulated devices' own).
double simulationThreadsCpuSeconds()
{
    double ticks = 0.0;
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("sim "))
            continue;
        QFile stat("/proc/self/task/" + task + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name's closing parenthesis: utime and stime are the 12th and 13th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toDouble() + fields[12].toDouble();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double deviceCpuSeconds()
{
    return ZelSDKWrapper::simulatedCpuSeconds() + simulationThreadsCpuSeconds();
}

// Counts the paints of the plots (a live frame drawn reaches the screen as one).
class PlotPaints : public QObject
{
public:
    long long count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QCustomPlot *>(watched))
            ++count;
        return false;
    }
};

struct Span
{
    long long frames = 0;
    unsigned long long allocations = 0;
    double cpu = 0.0;
    double deviceCpu = 0.0;
    long long drawn = 0;
    QElapsedTimer wall;
};

// Adds count records, copies of the store's first, each checked on the record page.
void checkRecords(DataSource &store, DataSourcePanel &page, int count)
{
    const SpectrumArraySet arrays = store.arraysAt(0);
    for (int k = 0; k < count; ++k) {
        SpectrumRecord r = store.recordAt(0);
        r[RecordKey::Name] = QString("checked %1").arg(k + 1);
        r[RecordKey::Id] = QUuid::createUuid();
        r[RecordKey::PlotColor] = QColor::fromHsv((k * 37) % 360, 200, 200);
        store.append(arrays, r);
        page.addSpectrumItem(r, true);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    static ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    const int warmupMs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int measuredMs = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int checkedRecords = argc > 3 ? std::atoi(argv[3]) : 0;
    static PlotPaints paints;
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_RAMAN);
    static long long frames = 0;
    static Span span;
    return ProgramStart::run(1, argv, [=](MainWindow *window) {
        const WindowPanelsProbe panels = panelsOf(window);
        QObject::connect(panels.dataSource, &DataSource::lastAcquisitionChanged, [] { ++frames; });
        QCoreApplication::instance()->installEventFilter(&paints);
        whenSpectrometerListed(window, panels.devicePanel, [=] {
            panels.devicePanel->setIntegrationTimeUS(1000);
            windowAction(window, "continueCollectAct")->trigger();
            QTimer::singleShot(warmupMs, window, [=] {
                if (frames == 0) {
                    std::fprintf(stdout, "failed: no frame reached the record store\n");
                    std::fflush(stdout);
                    _exit(1);
                }
                if (checkedRecords > 0)
                    checkRecords(*panels.dataSource, *panels.dataSourcePanel, checkedRecords);
                // The records' first drawing is not a live frame's: the span starts after it.
                QTimer::singleShot(checkedRecords > 0 ? 1000 : 0, window, [=] {
                    span.frames = frames;
                    span.cpu = cpuSeconds();
                    span.deviceCpu = deviceCpuSeconds();
                    span.drawn = paints.count;
                    span.allocations = allocationCount();
                    span.wall.start();
                    QTimer::singleShot(measuredMs, window, [=] {
                        const WorkbenchState &workbench = MainWindowProbe(window).workbenchState();
                        const double wall = double(span.wall.nsecsElapsed()) * 1e-9;
                        const unsigned long long allocations = allocationCount() - span.allocations;
                        const double cpu = cpuSeconds() - span.cpu;
                        std::fprintf(stdout,
                                     "frames %lld seconds %.6f allocations %llu cpu_seconds %.6f mode %d state %d "
                                     "device_cpu_seconds %.6f drawn %lld\n",
                                     frames - span.frames, wall, allocations, cpu, workbench.runningMode(),
                                     workbench.collectState(), deviceCpuSeconds() - span.deviceCpu,
                                     paints.count - span.drawn);
                        std::fflush(stdout);
                        _exit(0);
                    });
                });
            });
        });
    });
}
