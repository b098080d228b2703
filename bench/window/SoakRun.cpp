// tarvex_soak_run: the real window (the program's own start-up) on the simulated spectrometer, a
// continuous acquisition at 1 ms integration with the live plot drawn, and a remote controller on
// 127.0.0.1 that asks for the processed spectrum again as soon as each answer has arrived. It
// prints the resident memory every sample period:
//   sample <seconds> rss_kib <n> frames <n> answers <n>
// and at the end one line with the growth after the first minute:
//   soak minutes <m> frames <n> rss_first_minute_kib <n> rss_end_kib <n> growth_kib <n> bytes_per_frame <x>
// then ends at once. Arguments: [minutes] [sample seconds]; scripts/memory-soak.sh runs it.
#include "MainWindowProbe.h"
#include "ResidentMemory.h"
#include "WindowRunStart.h"
#include "ScriptedPrompter.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "records/DataSource.h"
#include "remote/FrameCodec.h"
#include "remote/RemoteManager.h"
#include "remote/RemoteProtocol.h"
#include "remote/TcpServer.h"
#include "startup/ProgramStart.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The controller: one request for the processed spectrum at a time, the next as soon as the
// answer is whole.
class Controller : public QObject
{
public:
    long long answers = 0;

    void start(quint16 port)
    {
        connect(&socket, &QTcpSocket::connected, this, [this] { ask(); });
        connect(&socket, &QTcpSocket::readyRead, this, [this] { take(); });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

private:
    void ask() { socket.write(FrameCodec::buildFrame(QByteArray(), int(RemoteCommandId::GetTheProcessedSpectrum))); }
    void take()
    {
        buffer += socket.readAll();
        constexpr int header = RemoteFrameFormat::HeaderSize;
        while (buffer.size() >= header) {
            const VELTRA_HEAD head = VELTRA_HEAD::readFrom(buffer.constData());
            const qint64 whole = header + head.length;
            if (buffer.size() < whole)
                return;
            buffer.remove(0, int(whole));
            if (head.commandId == int(RemoteCommandId::GetTheProcessedSpectrum)) {
                ++answers;
                ask();
            }
        }
    }

    QTcpSocket socket;
    QByteArray buffer;
};

} // namespace

int main(int argc, char *argv[])
{
    static ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    const int sampleSeconds = argc > 2 ? std::atoi(argv[2]) : 30;
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    static long long frames = 0;
    static Controller controller;
    return ProgramStart::run(1, argv, [=](MainWindow *window) {
        const WindowPanelsProbe panels = panelsOf(window);
        QObject::connect(panels.dataSource, &DataSource::lastAcquisitionChanged, [] { ++frames; });
        whenSpectrometerListed(window, panels.devicePanel, [=] {
            RemoteManager &remote = MainWindowProbe(window).remoteManager();
            if (!remote.startListen(0) || !remote.tcpServer()) {
                std::fprintf(stdout, "failed: the remote server does not listen\n");
                std::fflush(stdout);
                _exit(1);
            }
            controller.start(remote.tcpServer()->serverPort());
            panels.devicePanel->setIntegrationTimeUS(1000);
            windowAction(window, "continueCollectAct")->trigger();
            auto *clock = new QElapsedTimer;
            clock->start();
            static long long firstMinuteKiB = 0;
            static long long firstMinuteFrames = 0;
            auto *sampler = new QTimer(window);
            sampler->setInterval(sampleSeconds * 1000);
            QObject::connect(sampler, &QTimer::timeout, window, [=] {
                const double seconds = double(clock->elapsed()) / 1000.0;
                const long long rss = residentKiB();
                std::fprintf(stdout, "sample %.0f rss_kib %lld frames %lld answers %lld\n", seconds, rss, frames,
                             controller.answers);
                std::fflush(stdout);
                if (firstMinuteKiB == 0 && seconds >= 60.0) {
                    firstMinuteKiB = rss;
                    firstMinuteFrames = frames;
                }
                if (seconds < minutes * 60.0)
                    return;
                if (frames == 0 || controller.answers == 0) {
                    std::fprintf(stdout, "failed: frames %lld answers %lld\n", frames, controller.answers);
                    std::fflush(stdout);
                    _exit(1);
                }
                const long long growth = rss - firstMinuteKiB;
                const long long counted = frames - firstMinuteFrames;
                std::fprintf(stdout,
                             "soak minutes %.1f frames %lld rss_first_minute_kib %lld rss_end_kib %lld growth_kib %lld "
                             "bytes_per_frame %.1f\n",
                             minutes, frames, firstMinuteKiB, rss, growth,
                             counted > 0 ? double(growth) * 1024.0 / double(counted) : 0.0);
                std::fflush(stdout);
                _exit(0);
            });
            sampler->start();
        });
    });
}
