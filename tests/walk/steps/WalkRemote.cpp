// The workbench as a remote-control server: a controller on 127.0.0.1 connects, the status bar
// shows it, and its requests act on the device panel and are answered from the spectrometer.
#include "../WalkDriver.h"

#include "remote/FrameCodec.h"
#include "remote/RemoteManager.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "remote/TcpServer.h"
#include "veltraRemote.pb.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>
#include "MainWindowProbe.h"

namespace {

// The controller: frames out, frames cut from the stream with the shared codec.
class RemoteWalkController
{
public:
    // The handler is connected before the connection starts, so no early bytes are missed.
    // connectToHost returns at once, so callers wait on connected(). The lambda keeps this, so the
    // object must stay at one address.
    explicit RemoteWalkController(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            // TCP keeps no message boundaries: one readyRead can bring half a frame or several.
            // The codec holds the remainder, and the loop takes frames until it has no complete
            // one left.
            codec.append(socket.readAll());
            VELTRA_HEAD head;
            QByteArray payload;
            while (codec.takeFrame(&head, &payload) == FrameCodec::FrameTaken)
                frames.append({head.commandId, payload});
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(int id, const google::protobuf::MessageLite &request)
    {
        socket.write(FrameCodec::buildFrame(request, id));
        socket.flush();
    }
    // For requests without parameters: the frame carries an empty payload and the id alone selects
    // the action.
    void send(int id)
    {
        socket.write(FrameCodec::buildFrame(QByteArray(), id));
        socket.flush();
    }
    // The next answer (a Failure naming the request when none comes).
    QPair<int, QByteArray> next(const QString &request)
    {
        // The wait must come first because takeFirst needs a non-empty list. Answers are taken in
        // arrival order, so a caller pairs each send with one next; an answer left over would be
        // taken for the following request's.
        Walk::expect(request, "an answer frame", [&] { return !frames.isEmpty(); }, [] { return QString("none"); });
        return frames.takeFirst();
    }
    void close() { socket.disconnectFromHost(); }

    QTcpSocket socket;
    FrameCodec codec;
    QList<QPair<int, QByteArray>> frames;
};

// Shared by the three steps: the first creates it, the second sends through it, the last closes
// and destroys it.
std::unique_ptr<RemoteWalkController> remoteController;

// Gives an empty string while the label does not exist, so a polling condition can compare it
// without a null check.
QString remoteStatusOf(Walk::Driver &d)
{
    return MainWindowProbe(d.window).statusLine().remoteStatusLabel() ? MainWindowProbe(d.window).statusLine().remoteStatusLabel()->text() : QString();
}

} // namespace

void walkRemote(Walk::Driver &d)
{
    using namespace Walk;
    d.step("remote: a controller connects to the listening workbench", [&](QJsonObject &s) {
        RemoteManager *remote = &MainWindowProbe(d.window).remoteManager();
        // Port 0 leaves the choice of a free port to the system; the number is then read back from
        // the server for the controller to use.
        if (!remote->startListen(0))
            throw Failure("listening for a controller", "a listening server on 127.0.0.1",
                          remote->tcpServer() ? remote->tcpServer()->listenError() : QString("no server"));
        const quint16 port = remote->tcpServer()->serverPort();
        remoteController = std::make_unique<RemoteWalkController>(port);
        // Both sides are checked, since the socket can report connected before the workbench has
        // shown it. The text is compared by prefix, which leaves the port after it open.
        expect("the controller's connection", "the status bar shows \"连接成功:127.0.0.1:…\"",
               [&] { return remoteController->connected() && remoteStatusOf(d).startsWith(QString::fromUtf8("连接成功:127.0.0.1:")); },
               [&] { return "\"" + remoteStatusOf(d) + "\""; });
        s["remoteStatus"] = remoteStatusOf(d);
        s["port"] = int(port);
    });

    d.step("remote: the controller sets the integration time and reads the spectrometer", [&](QJsonObject &s) {
        // Stops here with a clear message if the first step left no live connection, before the
        // pointer is dereferenced.
        if (!remoteController || !remoteController->connected())
            throw Failure("the remote requests", "a connected controller", "none");
        Veltra::SetIntegralTimeReq time;
        time.set_time(30000);
        remoteController->send(1, time);
        Veltra::SetIntegralTimeRsp timeRsp;
        const auto t = remoteController->next("SetIntegralTimeReq");
        timeRsp.ParseFromArray(t.second.constData(), t.second.size());
        // The answer is already taken, so its id and message are fixed during this wait; the
        // panel's value is read afresh on each check.
        expect("SetIntegralTimeReq 30000 µs", "answer 1 {0, \"succsss\"} and the panel at 30000 µs",
               [&] { return t.first == 1 && timeRsp.head().msg() == "succsss"
                            && panelsOf(d.window).devicePanel->getIntegrationTimeUs() == 30000; },
               [&] { return QString("answer %1 \"%2\", panel %3 µs").arg(t.first).arg(QString::fromStdString(timeRsp.head().msg()))
                                .arg(panelsOf(d.window).devicePanel->getIntegrationTimeUs()); });

        const QString key = panelsOf(d.window).devicePanel->selectedDeviceKey();
        // The device manager's own length is the reference for the next two answers. A negative
        // length, such as -1, becomes 0.
        const int pixels = qMax(0, SpectrometerManager::getInstance()->getFormattedSpectrumLength(key));
        remoteController->send(17);
        const auto p = remoteController->next("GetSpectrumPixelReq");
        Veltra::GetSpectrumPixelRsp pixel;
        pixel.ParseFromArray(p.second.constData(), p.second.size());
        expect("GetSpectrumPixelReq", QString("the device's %1 pixels").arg(pixels),
               [&] { return p.first == 17 && int(pixel.pixel()) == pixels; },
               [&] { return QString("%1 pixels").arg(pixel.pixel()); });

        remoteController->send(31);
        const auto w = remoteController->next("CollectWavelengthsReq");
        Veltra::CollectWavelengthsRsp axis;
        axis.ParseFromArray(w.second.constData(), w.second.size());
        expect("CollectWavelengthsReq", "one wavelength per pixel",
               [&] { return w.first == 31 && axis.wavelengths_size() == pixels; },
               [&] { return QString("%1 wavelengths").arg(axis.wavelengths_size()); });

        // An id the server does not handle still gets an answer. It comes under id 0 rather than
        // 47, and its payload is a bare head, so it is parsed as VeltraRspHead.
        remoteController->send(47);
        const auto u = remoteController->next("request 47");
        Veltra::VeltraRspHead head;
        head.ParseFromArray(u.second.constData(), u.second.size());
        expect("request 47", "the 404 answer under id 0", [&] { return u.first == 0 && head.code() == 404; },
               [&] { return QString("id %1 code %2").arg(u.first).arg(head.code()); });
        s["pixels"] = pixels;
        s["remoteStatus"] = remoteStatusOf(d);
    });

    d.step("remote: the controller leaves", [&](QJsonObject &s) {
        if (remoteController)
            remoteController->close();
        // Waiting before reset and dropServer shows that the label changed because the controller
        // left, not because the server was torn down.
        expect("the controller's disconnection", "the status bar shows \"连接中断\"",
               [&] { return remoteStatusOf(d) == QString::fromUtf8("连接中断"); }, [&] { return "\"" + remoteStatusOf(d) + "\""; });
        s["remoteStatus"] = remoteStatusOf(d);
        remoteController.reset();
        MainWindowProbe(d.window).remoteManager().dropServer();
    });
}

static Walk::WalkSteps registeredRemote("47-remote", &walkRemote);
