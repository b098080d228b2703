// tarvex_mode_session_run: the real window on the simulated spectrometers, driven for a long
// mixed session of running-mode changes and acquisitions from the menu and from a remote
// controller on 127.0.0.1, in an order drawn from a fixed seed. After every menu Single and
// Continuous it checks that the command answered: a frame reached the record store, or the
// operator was told something (a message box). A command that does neither within the ceiling,
// or after which the window does not come back ready for the next press (idle, Single and
// "连续" pressable), is the silent Single/Continuous: the run prints the steps before it and
// ends with status 2. A Continuous stopped (by the same button) while its thread was reading but
// before its first frame counts as answered: the operator ended it. Every remote request must be answered too
// (status 3 otherwise).
//   step <n> <what> frames <n> prompts <n>       (every 50 steps)
//   session minutes <m> steps <n> singles <n> continuous <n> remote <n> silent 0
// Arguments: [minutes] [seed]; scripts/mode-session.sh runs it.
#include "MainWindowProbe.h"
#include "ScriptedPrompter.h"
#include "WindowRunStart.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "remote/FrameCodec.h"
#include "remote/RemoteManager.h"
#include "remote/RemoteProtocol.h"
#include "remote/TcpServer.h"
#include "startup/ProgramStart.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "veltraRemote.pb.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

constexpr qint64 AnswerCeilingMs = 30000;

// A remote controller that sends one request and notes the ids of the replies.
class Controller : public QObject
{
public:
    QList<int> replies;

    void start(quint16 port) { socket.connectToHost(QStringLiteral("127.0.0.1"), port); }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(int id, const QByteArray &payload = QByteArray())
    {
        socket.write(FrameCodec::buildFrame(payload, id));
    }
    void take()
    {
        buffer += socket.readAll();
        while (buffer.size() >= RemoteFrameFormat::HeaderSize) {
            const VELTRA_HEAD head = VELTRA_HEAD::readFrom(buffer.constData());
            const qint64 whole = RemoteFrameFormat::HeaderSize + head.length;
            if (buffer.size() < whole)
                return;
            buffer.remove(0, int(whole));
            replies << head.commandId;
        }
    }
    Controller()
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] { take(); });
    }

private:
    QTcpSocket socket;
    QByteArray buffer;
};

void finish(int status, const char *why, const QStringList &history)
{
    std::fprintf(stdout, "%s\n", why);
    for (const QString &line : history)
        std::fprintf(stdout, "  %s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    _exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    static ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
    const unsigned seed = argc > 2 ? unsigned(std::atoi(argv[2])) : 147u;
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    static long long frames = 0;
    static Controller controller;
    static std::mt19937 draw(seed);
    static QStringList history;
    static long long steps = 0, singles = 0, continuous = 0, remoteRequests = 0, stoppedBeforeAFrame = 0;
    return ProgramStart::run(1, argv, [=](MainWindow *window) {
        const WindowPanelsProbe panels = panelsOf(window);
        QObject::connect(panels.dataSource, &DataSource::lastAcquisitionChanged, [] { ++frames; });
        auto *clock = new QElapsedTimer;
        clock->start();
        auto *poll = new QTimer(window);
        poll->setInterval(20);
        // The step under way: done() is polled until true or the ceiling passes.
        struct Step
        {
            QString what;
            std::function<bool()> done;
            QElapsedTimer since;
            int silentStatus = 2;
        };
        auto *current = new Step;
        const QStringList menuModes{"ramanRunningModeAct", "transRunningModeAct", "reflexRunningModeAct",
                                    "radiaRunningModeAct", "absorbRunningModeAct", "normalRunningModeAct"};
        const QList<Veltra::ERunningMode> remoteModes{Veltra::e_normal, Veltra::e_raman, Veltra::e_trans,
                                                      Veltra::e_reflex, Veltra::e_radia, Veltra::e_absorb};
        const auto idle = [=] {
            return !panels.devicePanel->session().status().acquisitionRunning()
                   && MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE;
        };
        // Ready as the operator sees it: idle, with Single and Continuous ("连续") pressable. A step
        // ends only once the window is ready, so no press falls on a greyed command; a window that
        // does not become ready again is the silent press too.
        const auto ready = [=] {
            QAction *single = windowAction(window, "singleCollectAct");
            QAction *continuous = windowAction(window, "continueCollectAct");
            return idle() && single && single->isEnabled() && continuous && continuous->isEnabled()
                   && continuous->text() == QString::fromUtf8("连续");
        };
        const auto begin = [=](const QString &what, std::function<bool()> done, int silentStatus = 2) {
            current->what = what;
            current->done = std::move(done);
            current->since.start();
            current->silentStatus = silentStatus;
            history << QString("%1 %2 (mode %3, frames %4, prompts %5)")
                           .arg(steps)
                           .arg(what)
                           .arg(MainWindowProbe(window).workbenchState().chosenRunningMode())
                           .arg(frames)
                           .arg(prompter.prompts.size());
            while (history.size() > 40)
                history.removeFirst();
        };
        // The next step, drawn.
        const auto next = [=] {
            ++steps;
            if (steps % 50 == 0) {
                std::fprintf(stdout, "step %lld %s frames %lld prompts %d\n", steps,
                             current->what.toLocal8Bit().constData(), frames, int(prompter.prompts.size()));
                std::fflush(stdout);
            }
            const long long framesBefore = frames;
            const int promptsBefore = prompter.prompts.size();
            const auto answered = [=] { return frames > framesBefore || prompter.prompts.size() > promptsBefore; };
            const int kind = int(draw() % 6);
            switch (kind) {
            case 0: {
                const QString name = menuModes[int(draw() % unsigned(menuModes.size()))];
                begin("menu " + name, [=] { return ready(); });
                if (QAction *a = windowAction(window, name))
                    a->trigger();
                break;
            }
            case 1: {
                Veltra::SetRunModeReq request;
                request.set_mode(remoteModes[int(draw() % unsigned(remoteModes.size()))]);
                const std::string bytes = request.SerializeAsString();
                const int before = controller.replies.count(int(RemoteCommandId::SetRunMode));
                ++remoteRequests;
                begin(QString("remote SetRunMode %1").arg(int(request.mode())),
                      [=] { return controller.replies.count(int(RemoteCommandId::SetRunMode)) > before && ready(); }, 3);
                controller.send(int(RemoteCommandId::SetRunMode), QByteArray(bytes.data(), int(bytes.size())));
                break;
            }
            case 2:
                ++singles;
                begin("menu single", [=] { return answered() && ready(); });
                windowAction(window, "singleCollectAct")->trigger();
                break;
            case 3: {
                ++continuous;
                const int runMs = 200 + int(draw() % 600);
                auto *stopped = new bool(false);
                auto *wasOn = new bool(false);
                // Answered: frames came, the operator was told something, or the run was under way
                // when Stop came (a stop before the first frame is the operator's own end).
                begin(QString("menu continuous %1 ms").arg(runMs),
                      [=] { return *stopped && ready() && (answered() || *wasOn); });
                QAction *act = windowAction(window, "continueCollectAct");
                act->trigger();
                QTimer::singleShot(runMs, window, [=] {
                    // Stopped the way the operator stops it: the same button, while it runs.
                    // Under way means a thread reading: a run shown as running with nothing
                    // reading is the silent Continuous, whatever the Stop then does.
                    *wasOn = panels.devicePanel->session().status().acquisitionRunning();
                    if (!idle()) {
                        if (frames == framesBefore)
                            ++stoppedBeforeAFrame;
                        act->trigger();
                    }
                    *stopped = true;
                });
                break;
            }
            case 4: {
                const int before = controller.replies.count(int(RemoteCommandId::CollectSpectrum));
                ++remoteRequests;
                begin("remote CollectSpectrum",
                      [=] { return controller.replies.count(int(RemoteCommandId::CollectSpectrum)) > before && ready(); }, 3);
                controller.send(int(RemoteCommandId::CollectSpectrum));
                break;
            }
            default: {
                const int runMs = 200 + int(draw() % 600);
                const int before = controller.replies.count(int(RemoteCommandId::StopContinueCollectSpectrum));
                ++remoteRequests;
                begin(QString("remote continuous %1 ms").arg(runMs), [=] {
                    return controller.replies.count(int(RemoteCommandId::StopContinueCollectSpectrum)) > before && ready();
                }, 3);
                controller.send(int(RemoteCommandId::ContinueCollectSpectrum));
                QTimer::singleShot(runMs, window, [] { controller.send(int(RemoteCommandId::StopContinueCollectSpectrum)); });
                break;
            }
            }
        };
        auto *started = new bool(false);
        QObject::connect(poll, &QTimer::timeout, window, [=] {
            if (!*started) {
                if (panels.devicePanel->listedDeviceKeys().isEmpty()) {
                    if (clock->elapsed() > 60000)
                        finish(1, "failed: no spectrometer listed", history);
                    return;
                }
                RemoteManager &remote = MainWindowProbe(window).remoteManager();
                if (!remote.tcpServer()) {
                    if (!remote.startListen(0) || !remote.tcpServer())
                        finish(1, "failed: the remote server does not listen", history);
                    controller.start(remote.tcpServer()->serverPort());
                    return;
                }
                if (!controller.connected())
                    return;
                panels.devicePanel->setIntegrationTimeUS(1000);
                *started = true;
                clock->restart();
                next();
                return;
            }
            if (current->done()) {
                if (clock->elapsed() >= qint64(minutes * 60000.0)) {
                    std::fprintf(stdout,
                                 "session minutes %.1f steps %lld singles %lld continuous %lld (stopped before a "
                                 "frame %lld) remote %lld silent 0 frames %lld prompts %d\n",
                                 minutes, steps, singles, continuous, stoppedBeforeAFrame, remoteRequests, frames,
                                 int(prompter.prompts.size()));
                    // What the operator was told, each text once with how often.
                    QMap<QString, int> told;
                    for (const auto &prompt : prompter.prompts)
                        ++told[prompt.kind + ": " + prompt.text];
                    for (auto it = told.cbegin(); it != told.cend(); ++it)
                        std::fprintf(stdout, "  told %dx %s\n", it.value(), it.key().toLocal8Bit().constData());
                    std::fflush(stdout);
                    _exit(0);
                }
                next();
                return;
            }
            if (current->since.elapsed() > AnswerCeilingMs) {
                QAction *continuous = windowAction(window, "continueCollectAct");
                history << QString("no answer to: %1 (collect state %2, acquisition running %3, single %4, "
                                   "continuous \"%5\" %6)")
                               .arg(current->what)
                               .arg(MainWindowProbe(window).workbenchState().collectState())
                               .arg(panels.devicePanel->session().status().acquisitionRunning())
                               .arg(windowAction(window, "singleCollectAct")->isEnabled() ? "enabled" : "greyed")
                               .arg(continuous->text())
                               .arg(continuous->isEnabled() ? "enabled" : "greyed");
                finish(current->silentStatus, "silent: a command did nothing and said nothing", history);
            }
        });
        poll->start();
    });
}
