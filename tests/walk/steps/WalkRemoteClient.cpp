// The workbench driving another instance: the operator opens "TCP 我控制其他设备", connects to a
// controlled instance on 127.0.0.1, takes "单次" from it, sees the link end; then sends a result
// to a LIMS with "LIMS上传".
#include "RemoteSettingWidgetProbe.h"
#include "HttpConnectSettingProbe.h"
#include "../WalkDriver.h"

#include "remote/FrameCodec.h"
#include "ui/remote/HttpConnectSetting.h"
#include "remote/RemoteManager.h"
#include "ui/remote/RemoteSettingWidget.h"
#include "veltraRemote.pb.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cmath>
#include <memory>
#include "MainWindowProbe.h"

namespace {

// Another workbench as its server role answers: ready, its pixels, its axes, a spectrum on
// request. The acquisition settings are taken without an answer.
class ControlledInstance
{
public:
    // Sizes both generated arrays and the pixel answer, and is the axis length the client must end
    // up with.
    static constexpr int Pixels = 1024;

    // Builds a linear axis from 790.0 to 892.3 and a single peak on a base of 1000. At i = 400 the
    // axis is 830.0 and the light 31000; at i = 412 the exponent is -1, so the light is about
    // 12036.
    ControlledInstance()
    {
        for (int i = 0; i < Pixels; ++i) {
            axis.append(790.0 + 0.1 * i);
            const double peak = std::exp(-std::pow((i - 400) / 12.0, 2.0));
            light.append(1000.0 + 30000.0 * peak);
        }
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = listener.nextPendingConnection();
            if (!s)
                return;
            // Keeps the latest connection for the later steps, which test it and close it from
            // this side. The server owns the socket; the QPointer turns null if the socket is
            // deleted.
            peer = s;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                codec.append(s->readAll());
                VELTRA_HEAD head;
                QByteArray payload;
                while (codec.takeFrame(&head, &payload) == FrameCodec::FrameTaken) {
                    // Recorded before answering and for unanswered ids too, so the list shows
                    // exactly what the client sent and in which order.
                    requests.append(head.commandId);
                    answer(s, head.commandId);
                }
            });
        });
        // Port 0 takes a free port. A failed listen is not reported here; the step checks
        // isListening before it uses the port.
        listener.listen(QHostAddress::LocalHost, 0);
    }

    // Each answer goes back under the id of its request. Ids without a case, such as 8 and 32 sent
    // on connecting, are left unanswered, so the client has to carry on without a reply to them.
    void answer(QTcpSocket *s, int id)
    {
        switch (id) {
        case 17: {
            Veltra::GetSpectrumPixelRsp r;
            r.set_pixel(Pixels);
            s->write(FrameCodec::buildFrame(r, id));
            break;
        }
        case 18: {
            Veltra::GetSpectrumStatusRsp r;
            r.set_ready(true);
            s->write(FrameCodec::buildFrame(r, id));
            break;
        }
        case 29: {
            Veltra::GetMotorStatusRsp r;
            r.set_ready(false);
            s->write(FrameCodec::buildFrame(r, id));
            break;
        }
        case 31: {
            Veltra::CollectWavelengthsRsp r;
            for (double x : axis)
                r.add_wavelengths(x);
            s->write(FrameCodec::buildFrame(r, id));
            break;
        }
        // The three arrays are filled in one loop, so index i means the same pixel in each. Dark
        // is 1000 except for 0 at pixel 0; at pixel 400 light minus dark is 31000 - 1000 = 30000.
        case 6: {
            Veltra::CollectSpectrumRsp r;
            r.mutable_head()->set_code(0);
            r.mutable_head()->set_msg("success");
            for (int i = 0; i < Pixels; ++i) {
                r.add_wavelength(axis[i]);
                r.add_darkspectrum(i == 0 ? 0.0 : 1000.0);
                r.add_lightspectrum(light[i]);
            }
            s->write(FrameCodec::buildFrame(r, id));
            break;
        }
        default:
            break;
        }
        s->flush();
    }

    // Gives text such as "requests 18,17,8", used both in failure messages and in the step's
    // recorded values.
    QString requestText() const
    {
        QStringList ids;
        for (int id : requests)
            ids << QString::number(id);
        return "requests " + ids.join(",");
    }

    QTcpServer listener;
    QPointer<QTcpSocket> peer;
    FrameCodec codec;
    QList<int> requests;
    QVector<double> axis;
    QVector<double> light;
};

// A LIMS on 127.0.0.1 that answers every request with 200 and keeps what it was sent.
class LimsPeer
{
public:
    LimsPeer()
    {
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = listener.nextPendingConnection();
            if (!s)
                return;
            // One request per connection (the answer closes it): the last one is kept.
            received.clear();
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                // A request may arrive in several pieces, so bytes are collected and the tests
                // below run again on each readyRead until the header and the whole body are there.
                received += s->readAll();
                const int end = received.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Header names are case-insensitive in HTTP, so the search runs on a lower-case
                // copy; received keeps the original bytes.
                const QByteArray head = received.left(end).toLower();
                const int at = head.indexOf("content-length:");
                // 15 is the length of "content-length:". With at = 40 and "content-length: 512",
                // the line ends at 59, so 4 characters from 55 are taken and trimmed to 512.
                // Without the header the length is 0 and the request counts as complete after its
                // headers.
                const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                // The 4 is the blank line's "\r\n\r\n". With end = 200 and length = 512, nothing
                // is answered before 716 bytes are in.
                if (received.size() < end + 4 + length)
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                s->flush();
                // disconnectFromHost lets pending data go out before it closes, so the answer is
                // not cut off.
                s->disconnectFromHost();
            });
        });
        listener.listen(QHostAddress::LocalHost, 0);
    }
    // This and body() split at the first blank line, so they are meaningful once a full request
    // has arrived. The original case is kept; callers lower it where they compare header names.
    QByteArray headers() const { return received.left(received.indexOf("\r\n\r\n")); }
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }

    QTcpServer listener;
    QByteArray received;
};

// Spans the three client steps: created in the first, used for the collection in the second,
// disconnected and destroyed in the third.
std::unique_ptr<ControlledInstance> controlled;

template <typename T>
T *openWindow(const QString &after)
{
    // Searches by type among the top-level widgets and skips hidden ones; if several are visible,
    // the last found is returned. The window still belongs to the application, so callers must not
    // delete it.
    T *found = nullptr;
    Walk::expect(after, "its window shown", [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(top); t && t->isVisible())
                found = t;
        return found != nullptr;
    }, [] { return QString("none"); });
    return found;
}

QString statusOf(Walk::Driver &d)
{
    return MainWindowProbe(d.window).statusLine().remoteStatusLabel() ? MainWindowProbe(d.window).statusLine().remoteStatusLabel()->text() : QString();
}

} // namespace

void walkRemoteClient(Walk::Driver &d)
{
    using namespace Walk;
    d.step("remote client: the operator connects to another workbench", [&](QJsonObject &s) {
        controlled = std::make_unique<ControlledInstance>();
        // A missing port is a condition of the machine, not a wrong result of the workbench, so it
        // is raised as Unavailable instead of Failure.
        if (!controlled->listener.isListening())
            throw Unavailable("no port on 127.0.0.1 for the controlled instance");
        const quint16 port = controlled->listener.serverPort();
        d.press(d.action("tcpClientRemoteAct", "TCP 我控制其他设备"));
        auto *panel = openWindow<RemoteSettingWidget>("TCP 我控制其他设备");
        panel->move(120, 120);
        d.typeInto(RemoteSettingWidgetProbe::serverPortEdit(*panel), QString::number(port));
        QTest::mouseClick(RemoteSettingWidgetProbe::connectButton(*panel), Qt::LeftButton);
        const QString connected = QString::fromUtf8("连接成功:127.0.0.1:") + QString::number(port);
        expect("连接服务器", "\"已连接\" on the button and \"" + connected + "\" in the status bar",
               [&] { return RemoteSettingWidgetProbe::connectButton(*panel)->text() == QString::fromUtf8("已连接") && statusOf(d) == connected; },
               [&] { return "\"" + RemoteSettingWidgetProbe::connectButton(*panel)->text() + "\", \"" + statusOf(d) + "\""; });
        // The first six requests must match in this exact order; later ones are ignored. The axis
        // is checked as well, because a recorded request 31 does not yet mean that the client has
        // taken in its answer.
        expect("the connection", "the requests 18, 17, 8, 31, 32, 29 and the axis taken",
               [&] { return controlled->requests.mid(0, 6) == QList<int>({18, 17, 8, 31, 32, 29})
                            && MainWindowProbe(d.window).remoteManager().lastWavelengths().size() == ControlledInstance::Pixels; },
               [&] { return controlled->requestText(); });
        s["requests"] = controlled->requestText();
        s["button"] = RemoteSettingWidgetProbe::connectButton(*panel)->text();
    });

    d.step("remote client: 单次 brings the controlled instance's spectrum", [&](QJsonObject &s) {
        // Covers both a first step that failed and a socket that has since been deleted.
        if (!controlled || !controlled->peer)
            throw Failure("单次 as a client", "a connected controlled instance", "none");
        // Both counts are taken before the press, so an earlier collect request or commit cannot
        // satisfy the wait.
        const int before = d.commits;
        const int sent = controlled->requests.size();
        d.press(d.action("singleCollectAct", "单次"));
        // The request, the new record and the return to COLLECT_IDLE are all required, so the next
        // step does not cut the link in the middle of a collection.
        expect("单次 as a client", "the collect request answered and a committed record",
               [&] { return controlled->requests.mid(sent).contains(6) && d.commits > before
                            && MainWindowProbe(d.window).workbenchState().collectState() == COLLECT_IDLE; },
               [&] { return controlled->requestText() + "; " + d.stateText(); });
        // Takes what was sent between the press and the first 6: for 1, 3, 6 the index is 2 and
        // two ids remain. The wait above guarantees a 6; without one, indexOf would give -1 and
        // mid the whole list.
        const QList<int> before6 = controlled->requests.mid(sent, controlled->requests.mid(sent).indexOf(6));
        s["settingsSent"] = controlled->requestText();
        s["settingsBeforeCollect"] = int(before6.size());
    });

    d.step("remote client: the controlled instance goes away", [&](QJsonObject &s) {
        // The close comes from the controlled side, so the client has to notice the loss by
        // itself. The instance is destroyed only after the wait has seen it.
        if (controlled && controlled->peer)
            controlled->peer->disconnectFromHost();
        // The panel opened in the first step is looked up again, since that step's pointer was
        // local to it.
        auto *panel = openWindow<RemoteSettingWidget>("the link's end");
        expect("the link's end", "\"连接失败\" in the status bar and \"连接服务器\" on the button",
               [&] {
                   return statusOf(d) == QString::fromUtf8("连接失败")
                       && RemoteSettingWidgetProbe::connectButton(*panel)->text() == QString::fromUtf8("连接服务器");
               },
               [&] { return "\"" + statusOf(d) + "\", \"" + RemoteSettingWidgetProbe::connectButton(*panel)->text() + "\""; }, hangCeilingMs);
        s["remoteStatus"] = statusOf(d);
        panel->close();
        controlled.reset();
    });
}

void walkLimsUpload(Walk::Driver &d)
{
    using namespace Walk;
    d.step("remote client: a result goes to the LIMS", [&](QJsonObject &s) {
        // Local to the step, so it must outlive the whole exchange; the waits below finish before
        // it goes out of scope.
        LimsPeer lims;
        if (!lims.listener.isListening())
            throw Unavailable("no port on 127.0.0.1 for the LIMS");
        d.press(d.action("limsUploadAct", "LIMS上传"));
        auto *dialog = openWindow<HttpConnectSetting>("LIMS上传");
        dialog->move(160, 160);
        const QString address =
            QString("http://127.0.0.1:%1/LIMS/autoEqApi/UploadHkedResult").arg(lims.listener.serverPort());
        // Set rather than typed: a Return in the dialog would send by itself.
        HttpConnectSettingProbe::addressEdit(*dialog)->setText(address);
        // Boxes logged before the click are skipped, so an older one with the same text does not
        // count as this upload's success.
        const int prompts = d.prompter->log.size();
        QTest::mouseClick(HttpConnectSettingProbe::sendButton(*dialog), Qt::LeftButton);
        expect("发送信息", "the box \"发送数据成功\"", [&] {
            for (int i = prompts; i < d.prompter->log.size(); ++i)
                if (d.prompter->log[i].toObject()["text"].toString() == QString::fromUtf8("发送数据成功"))
                    return true;
            return false;
        }, [&] { return QString("%1 boxes since").arg(d.prompter->log.size() - prompts); });
        // The success box has been seen, and the peer answers only after a complete body, so the
        // body can be read now. Text that is not a JSON array gives an empty result, which fails
        // the check below rather than crashing here.
        const QJsonDocument body = QJsonDocument::fromJson(lims.body());
        const QJsonObject result = body.array().first().toObject();
        expect("the LIMS request", "a JSON POST of one result with four data objects and the shown end time",
               [&] {
                   // The path must be the one typed into the address. EndTime is compared with the
                   // dialog's own field, so the dialog has to stay open until the values and
                   // screenshot below are taken.
                   return lims.headers().startsWith("POST /LIMS/autoEqApi/UploadHkedResult")
                       && lims.headers().toLower().contains("content-type: application/json") && body.array().size() == 1
                       && result["data"].toArray().size() == 4 && result["EndTime"].toString() == HttpConnectSettingProbe::endTimeEdit(*dialog)->text();
               },
               [&] { return QString::fromUtf8(lims.headers()) + " / " + QString::fromUtf8(lims.body().left(200)); });
        s["endTime"] = HttpConnectSettingProbe::endTimeEdit(*dialog)->text();
        s["elementValue"] = result["data"].toArray().first().toObject()["ElementValue"].toString();
        s["dialogScreenshot"] = d.screenshot("lims-upload-dialog");
        dialog->close();
    });
}

// Both walks share one registration to fix their order: the upload runs after the client steps,
// which include the collection that commits a record.
static Walk::WalkSteps registeredRemoteClient("53-remote-client", [](Walk::Driver &d) {
    walkRemoteClient(d);
    walkLimsUpload(d);
});
