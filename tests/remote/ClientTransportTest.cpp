// TcpClient against an independent Python server over real TCP on 127.0.0.1:
// every request decoded in Python, requests sent while connecting, replies cut
// over several reads, refused and hanging connections, a server out of step.
#include "app/FixedWaits.h"
#include "remote/FrameCodec.h"
#include "RemoteTestSupport.h"
#include "remote/TcpClient.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One step of the Python peer's script. The arguments are taken by value and extended, and an "op"
// already among them would be replaced.
QJsonObject transportStep(const QString &op, QJsonObject more = {})
{
    more.insert("op", op);
    return more;
}

// Malformed JSON is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The empty object then returned would look like a request without fields, so the
// reported error is what tells the two apart.
QJsonObject parseObject(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// Must stay equal to infoJson in senderCases, which is the expected decoding of this message.
Veltra::DatabaseSpectrumInfo benzoicAcid()
{
    Veltra::DatabaseSpectrumInfo info;
    info.set_name("苯甲酸");
    info.set_categoryid(4);
    info.set_integraltime(2000);
    info.set_laserpower(300);
    info.set_iupacname("benzoic acid");
    info.set_formula("C7H6O2");
    info.set_casno("65-85-0");
    // 122.125 is 122 + 1/8, which a float holds exactly, so the decoded number equals the JSON
    // literal without a tolerance.
    info.set_molecularweight(122.125f);
    return info;
}

// One request: how to send it, the command id expected in its header and the fields Python should
// decode from it. The id is no unique key, as the four detection requests share 33 and differ in
// their fields.
struct SenderCase
{
    const char *name;
    std::function<bool(TcpClient &)> send;
    int id;
    QJsonObject fields;
};

// The order of the list matters. Requests are sent in this order, frames are matched to rows by
// position, and the captured files read further down carry the zero-based position in their names.
// A row inserted before SetPrehandling or HyperspectralCollect shifts those names, and any new row
// changes the count of 46.
std::vector<SenderCase> senderCases()
{
    using C = TcpClient;
    using namespace Veltra;
    // The keys are compared with the names Python reports, so their capitals count, as in
    // categoryID and IUPACname, although the generated C++ setters are all lower case. The order
    // of the keys does not matter to QJsonObject.
    const char *infoJson = R"({"name":"苯甲酸","categoryID":4,"integralTime":2000,"laserPower":300,"IUPACname":"benzoic acid","formula":"C7H6O2","CASno":"65-85-0","molecularWeight":122.125})";
    // Every member gets a value other than zero, so that each one appears in the decoded fields
    // and a forgotten or swapped one shows.
    HyperspectralImgRequest image;
    image.imgType = e_JPEG;
    image.calcMode = e_pealArea;
    image.startPos = 100;
    image.endPos = 900;
    image.colorRange = e_blue;
    image.display = e_custom;
    image.customMinColorValue = 10;
    image.customMaxColorValue = 60000;
    image.smoothRange = 3;
    image.smoothLevel = 2;
    // Fields holding zero, false or an empty string are expected to be absent: searching
    // categories with (0, 3) leaves only pageindex, and the empty description in
    // DatabaseModifyCategory disappears. The integral time of 6000000000 is above the 32-bit limit
    // of 4294967295, so a narrowed field would be caught.
    return {
        {"SetIntegralTime", [](C &c) { return c.sendSetIntegralTime(6000000000ull); }, 1, parseObject(R"({"time":6000000000})")},
        {"SetLaserPower", [](C &c) { return c.sendSetLaserPower(350); }, 2, parseObject(R"({"power":350})")},
        {"SetLaserMode", [](C &c) { return c.sendSetLaserMode(e_LaserAuto); }, 3, parseObject(R"({"mode":2})")},
        {"SetHardAverageCount", [](C &c) { return c.sendSetHardAverageCount(4); }, 4, parseObject(R"({"avg":4})")},
        {"SetSoftAverageCount", [](C &c) { return c.sendSetSoftAverageCount(8); }, 5, parseObject(R"({"avg":8})")},
        {"CollectSpectrum", [](C &c) { return c.sendCollectSpectrum(); }, 6, {}},
        {"SetBoxcar", [](C &c) { return c.sendSetBoxcar(3); }, 7, parseObject(R"({"boxcar":3})")},
        {"SetRunMode", [](C &c) { return c.sendSetRunMode(e_absorb); }, 8, parseObject(R"({"mode":41})")},
        {"SaveDarkSpectrum", [](C &c) { return c.sendSaveDarkSpectrum(); }, 9, {}},
        {"SaveLightSpectrum", [](C &c) { return c.sendSaveLightSpectrum(); }, 10, {}},
        {"DatabaseAddLastCollectedSpectrum", [](C &c) { return c.sendDatabaseAddLastCollectedSpectrum(benzoicAcid()); }, 11,
         QJsonObject{{"spectrumInfo", parseObject(infoJson)}}},
        {"DatabaseDeleteSpectrum", [](C &c) { return c.sendDatabaseDeleteSpectrum({3, 9, -1}); }, 12, parseObject(R"({"spectrumID":[3,9,-1]})")},
        {"DatabaseModifySpectrumInfo", [](C &c) { return c.sendDatabaseModifySpectrumInfo(12, benzoicAcid()); }, 13,
         QJsonObject{{"spectrumID", 12}, {"newInfo", parseObject(infoJson)}}},
        {"DatabaseSearchSpectrum", [](C &c) { return c.sendDatabaseSearchSpectrum(20, 40); }, 14, parseObject(R"({"pagesize":20,"pageindex":40})")},
        {"GetLaserChannel", [](C &c) { return c.sendGetLaserChannel(); }, 15, {}},
        {"SwitchedLaserChannel", [](C &c) { return c.sendSwitchedLaserChannel(2); }, 16, parseObject(R"({"laserIndex":2})")},
        {"GetSpectrumPixel", [](C &c) { return c.sendGetSpectrumPixel(); }, 17, {}},
        {"GetSpectrumStatus", [](C &c) { return c.sendGetSpectrumStatus(); }, 18, {}},
        {"GetLaserStatus", [](C &c) { return c.sendGetLaserStatus(1); }, 19, parseObject(R"({"laserIndex":1})")},
        {"MotorResetToZero", [](C &c) { return c.sendMotorResetToZero(e_microscopeScan, e_Z_Axis); }, 20, parseObject(R"({"platform":1,"operatingAxis":3})")},
        {"MotorStop", [](C &c) { return c.sendMotorStop(e_microscopeScan, e_X_Axis); }, 21, parseObject(R"({"platform":1,"operatingAxis":1})")},
        {"GetMotorPosition", [](C &c) { return c.sendGetMotorPosition(e_moreChannelLaser, e_Y_Axis); }, 22, parseObject(R"({"operatingAxis":2})")},
        {"MotorMoveToPosition", [](C &c) { return c.sendMotorMoveToPosition(e_microscopeScan, e_X_Axis, -1500); }, 23,
         parseObject(R"({"platform":1,"operatingAxis":1,"absolutePosition":-1500})")},
        {"MotorMoveDistance", [](C &c) { return c.sendMotorMoveDistance(e_microscopeScan, e_Y_Axis, 250); }, 24,
         parseObject(R"({"platform":1,"operatingAxis":2,"distance":250})")},
        {"GetPhotoSwitchStatus", [](C &c) { return c.sendGetPhotoSwitchStatus(); }, 28, {}},
        {"GetMotorStatus", [](C &c) { return c.sendGetMotorStatus(e_microscopeScan); }, 29, parseObject(R"({"platform":1})")},
        {"SetPrehandling", [](C &c) { return c.sendSetPrehandling(true, 200, 3200, false, 100000, 2.0, true, 50, 0.5); }, 30,
         parseObject(R"({"interpEnable":true,"interpBegin":200,"interpEnd":3200,"baselineLamda":100000,"baselineOrder":2.0,"smoothEnable":true,"smoothLamda":50,"smoothOrder":0.5})")},
        {"CollectWavelengths", [](C &c) { return c.sendCollectWavelengths(); }, 31, {}},
        {"CollectRamanShift", [](C &c) { return c.sendCollectRamanShift(); }, 32, {}},
        {"DetectionSpectrumHQI", [](C &c) { return c.sendDetectionSpectrumHQI(80, 10); }, 33, parseObject(R"({"thresholdValue":80,"maxResultCount":10})")},
        {"DetectionSpectrumReverse", [](C &c) { return c.sendDetectionSpectrumReverse(5, 3); }, 33,
         parseObject(R"({"algorithm":1,"maxResultCount":3,"toleranceRange":5})")},
        {"DetectionSpectrumMixture", [](C &c) { return c.sendDetectionSpectrumMixture(4); }, 33, parseObject(R"({"algorithm":2,"mixtureCount":4})")},
        {"DetectionSpectrumCNN", [](C &c) { return c.sendDetectionSpectrumCNN(70); }, 33, parseObject(R"({"algorithm":3,"thresholdValue":70})")},
        {"ContinueCollectSpectrum", [](C &c) { return c.sendContinueCollectSpectrum(); }, 34, {}},
        {"StopContinueCollectSpectrum", [](C &c) { return c.sendStopContinueCollectSpectrum(); }, 35, {}},
        {"HyperspectralCollect", [](C &c) { return c.sendHyperspectralCollect(2.5f, 1.25f, 11, 6); }, 36,
         parseObject(R"({"scanAreaX":2.5,"scanAreaY":1.25,"scanPointX":11,"scanPointY":6})")},
        {"StopHyperspectralCollect", [](C &c) { return c.sendStopHyperspectralCollect(); }, 37, {}},
        {"GetHyperspectralImg", [image](C &c) { return c.sendGetHyperspectralImg(image); }, 38,
         parseObject(R"({"imgType":1,"calcMode":1,"startPos":100,"endPos":900,"colorRange":3,"display":2,"customMinColorValue":10,"customMaxColorValue":60000,"smoothRange":3,"smoothLevel":2})")},
        {"DatabaseAddCategory", [](C &c) { return c.sendDatabaseAddCategory("矿物", "天然矿物"); }, 39,
         parseObject(R"({"categoryName":"矿物","categoryDescribe":"天然矿物"})")},
        {"DatabaseDeleteCategory", [](C &c) { return c.sendDatabaseDeleteCategory({5}); }, 40, parseObject(R"({"categoryID":[5]})")},
        {"DatabaseModifyCategory", [](C &c) { return c.sendDatabaseModifyCategory(5, "矿石", ""); }, 41, parseObject(R"({"categoryID":5,"newName":"矿石"})")},
        {"DatabaseSearchCategory", [](C &c) { return c.sendDatabaseSearchCategory(0, 3); }, 42, parseObject(R"({"pageindex":3})")},
        {"SetLampSwitch", [](C &c) { return c.sendSetLampSwitch(true); }, 43, parseObject(R"({"open":true})")},
        {"HeartBeat", [](C &c) { return c.sendHeartBeat(true); }, 44, parseObject(R"({"active":true})")},
        {"SubsectionIntegral", [](C &c) { return c.sendSubsectionIntegral(true, 250); }, 45, parseObject(R"({"open":true,"max_slice_us":250})")},
        {"GetTheProcessedSpectrum", [](C &c) { return c.sendGetTheProcessedSpectrum(); }, 46, {}},
    };
}

// Shared by all tests here. The client reports through signals, which the fixture stores in two
// lists, and the tests wait on those lists and then examine them. Each test calls makeClient
// before it uses the client.
class ClientTransportTest : public ::testing::Test
{
protected:
    // A TcpClient for the port, recording its replies and state changes.
    void makeClient(quint16 port)
    {
        // Replaces and destroys an earlier client, but leaves both lists as they are. A test that
        // makes several clients has to clear them itself.
        client = std::make_unique<TcpClient>("127.0.0.1", port);
        // Both signals are connected before any test calls connectToServer, so the first state
        // change is recorded too.
        QObject::connect(client.get(), &TcpClient::serverRsp,
                         [this](VELTRA_HEAD head, QByteArray payload) { replies.append({head, payload}); });
        QObject::connect(client.get(), &TcpClient::connectStateChange,
                         [this](ERemoteType role, QAbstractSocket::SocketState state) {
                             EXPECT_EQ(role, RemoteRoleClient);
                             states.append(state);
                         });
    }
    // Looks at the whole history, not the present state: it succeeds at once if the state was ever
    // recorded since the list was last cleared.
    bool waitState(QAbstractSocket::SocketState state)
    {
        return RemoteTest::waitFor([&] { return states.contains(state); });
    }

    std::unique_ptr<TcpClient> client;
    // Header and payload of each reply, in order of arrival.
    QList<QPair<VELTRA_HEAD, QByteArray>> replies;
    // Repeated states are kept, so tests can count how often one was announced.
    QList<QAbstractSocket::SocketState> states;
};

// Decodes a captured payload without any message definition, so the result shows field numbers and
// raw wire values rather than names. It needs protoc on the search path; if that cannot be started
// the output is empty and the caller's comparison fails.
QString runDecodeRaw(const QString &file)
{
    QProcess protoc;
    // The input file has to be set before the process starts.
    protoc.setStandardInputFile(file);
    protoc.start("protoc", {"--decode_raw"});
    protoc.waitForFinished(60000);
    return QString::fromUtf8(protoc.readAllStandardOutput());
}

} // namespace

TEST_F(ClientTransportTest, EverySenderReturnsFalseBeforeASocketExists)
{
    // The port is never dialled, since this test does not call connectToServer.
    makeClient(1);
    const std::vector<SenderCase> cases = senderCases();
    // Catches a row lost from the table, which the loops over it would not notice.
    EXPECT_EQ(cases.size(), 46u);
    for (const SenderCase &c : cases)
        EXPECT_FALSE(c.send(*client)) << c.name;
    EXPECT_FALSE(client->isConnected());
}

TEST_F(ClientTransportTest, EveryRequestIsDecodedInPythonWithItsIdAndFields)
{
    const QString saveDir = TestSupport::makeTempDir("requests");
    const std::vector<SenderCase> cases = senderCases();
    RemoteTest::PythonPeer peer;
    // The peer runs its steps in order: it takes one connection, reads exactly as many frames as
    // there are rows, saving the payloads, and then waits for the client to close.
    ASSERT_TRUE(peer.startServer(QJsonArray{transportStep("accept"),
                                            transportStep("capture", {{"count", int(cases.size())}, {"save_dir", saveDir}}),
                                            transportStep("expect_close")}));
    // The server reports the port it listens on, so the client can only be made after this event.
    // An empty object means the event did not come.
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty()) << peer.errors().toStdString();
    makeClient(quint16(port.value("port").toInt()));
    client->connectToServer();
    ASSERT_TRUE(waitState(QAbstractSocket::ConnectedState));
    EXPECT_TRUE(client->isConnected());
    // All requests go out back to back, without waiting for one to be answered, so the server must
    // find the frame borders in one continuous stream.
    for (const SenderCase &c : cases)
        EXPECT_TRUE(c.send(*client)) << c.name;
    // Waits until every frame has been decoded before disconnecting, so closing cannot cut off
    // requests still on their way.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.eventsOf("frame").size() == int(cases.size()); }));
    // The last step of the script expects this close, so it has to come before finish.
    client->disconnectFromServer();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    EXPECT_TRUE(waitState(QAbstractSocket::UnconnectedState));

    const QList<QJsonObject> frames = peer.eventsOf("frame");
    // Stops here on a wrong count, because the loop indexes frames by row.
    ASSERT_EQ(frames.size(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(frames[int(i)].value("id").toInt(), cases[i].id);
        EXPECT_TRUE(frames[int(i)].value("magic_ok").toBool());
        EXPECT_TRUE(frames[int(i)].value("reserved_zero").toBool());
        EXPECT_EQ(frames[int(i)].value("fields").toObject(), cases[i].fields)
            << QJsonDocument(frames[int(i)].value("fields").toObject()).toJson(QJsonDocument::Compact).toStdString();
        // An empty set of decoded fields alone would not show stray bytes. A request without
        // fields must be a bare header with payload length 0.
        if (cases[i].fields.isEmpty()) {
            EXPECT_EQ(frames[int(i)].value("length").toInt(), 0);
        }
    }

    // protoc's own decoder on the captured payloads: field numbers, varints, fixed64 doubles, fixed32 floats.
    const QString prehandling = runDecodeRaw(saveDir + "/26-30.bin");
    // Field 4, the baseline switch, is missing because it was sent as false. The doubles appear as
    // their bit patterns: 2.0 is 0x4000000000000000 and 0.5 is 0x3fe0000000000000.
    EXPECT_EQ(prehandling, QString("1: 1\n2: 200\n3: 3200\n5: 100000\n6: 0x4000000000000000\n7: 1\n8: 50\n9: 0x3fe0000000000000\n"));
    const QString scan = runDecodeRaw(saveDir + "/35-36.bin");
    // The scan areas are 32-bit floats: 2.5 is 0x40200000 and 1.25 is 0x3fa00000.
    EXPECT_EQ(scan, QString("1: 0x40200000\n2: 0x3fa00000\n3: 11\n4: 6\n"));
}

TEST_F(ClientTransportTest, ARequestSentWhileConnectingArrivesOnce)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{transportStep("accept"), transportStep("capture", {{"count", 1}}), transportStep("expect_close")}));
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty());
    makeClient(quint16(port.value("port").toInt()));
    client->connectToServer();
    // connectToServer returns before the connection is made. This check makes sure that the next
    // request really is sent too early, as the test intends.
    EXPECT_NE(client->socketState(), QAbstractSocket::ConnectedState);
    // The sender already accepts the request, since a socket exists, and the frame must go out
    // once the connection stands.
    EXPECT_TRUE(client->sendSetBoxcar(5));
    ASSERT_TRUE(waitState(QAbstractSocket::ConnectedState));
    ASSERT_FALSE(peer.waitEvent("frame").isEmpty());
    client->disconnectFromServer();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    // Neither lost nor sent a second time on connecting.
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].value("id").toInt(), 7);
    EXPECT_EQ(frames[0].value("fields").toObject(), parseObject(R"({"boxcar":5})"));
}

TEST_F(ClientTransportTest, ASecondConnectWhileConnectingOrConnectedChangesNothing)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{transportStep("accept"), transportStep("capture", {{"count", 1}}), transportStep("count_accepts")}));
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty());
    makeClient(quint16(port.value("port").toInt()));
    client->connectToServer();
    // The state may be host lookup or connecting, so it is remembered and compared rather than
    // named.
    const QAbstractSocket::SocketState first = client->socketState();
    EXPECT_NE(first, QAbstractSocket::UnconnectedState);
    client->connectToServer();
    EXPECT_EQ(client->socketState(), first);
    ASSERT_TRUE(waitState(QAbstractSocket::ConnectedState));
    // The same call again, now on an established connection, which must stay up.
    client->connectToServer();
    EXPECT_TRUE(client->isConnected());
    // Proves that the connection still carries requests after the repeated calls.
    EXPECT_TRUE(client->sendGetSpectrumPixel());
    ASSERT_FALSE(peer.waitEvent("frame").isEmpty());
    client->disconnectFromServer();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> accepts = peer.eventsOf("accepts");
    ASSERT_EQ(accepts.size(), 1);
    // The server's own count: a second connection would be invisible from the client's state
    // alone.
    EXPECT_EQ(accepts[0].value("count").toInt(), 1);
    // A reconnect on the client's side would have announced the connected state twice.
    EXPECT_EQ(states.count(QAbstractSocket::ConnectedState), 1);
}

TEST_F(ClientTransportTest, RepliesSplitOverReadsAreEmittedOnceAndFramesOfOneReadInOrder)
{
    QJsonObject fields{{"head", QJsonObject{{"msg", "success"}}}};
    QJsonArray light, dark, wavelength;
    for (int i = 0; i < 64; ++i) {
        // Steps of 0.25 and 0.125 are exact in binary, so the values can be compared for equality
        // after passing through JSON and the wire.
        light.append(1000.0 + i * 0.25);
        dark.append(900.0 + i % 5);
        wavelength.append(532.0 + i * 0.125);
    }
    fields.insert("lightSpectrum", light);
    fields.insert("darkSpectrum", dark);
    fields.insert("wavelength", wavelength);
    Veltra::GetSpectrumPixelRsp pixel;
    pixel.mutable_head()->set_msg("success");
    pixel.set_pixel(1024);
    Veltra::GetSpectrumStatusRsp status;
    status.mutable_head()->set_msg("success");
    status.set_ready(true);
    // Two complete frames in one block of bytes, sent in a single step. After handling the first,
    // the client must go on with what is left in its buffer instead of waiting for more data.
    const QByteArray pair = RemoteTest::pythonHeader(pixel.ByteSizeLong(), 17) + QByteArray::fromStdString(pixel.SerializeAsString())
        + RemoteTest::pythonHeader(status.ByteSizeLong(), 18) + QByteArray::fromStdString(status.SerializeAsString());
    RemoteTest::PythonPeer peer;
    // The first reply is cut into pieces with a pause between them, so that the client sees
    // incomplete frames. The joined pair follows directly, with no request of its own.
    ASSERT_TRUE(peer.startServer(QJsonArray{
        transportStep("accept"), transportStep("capture", {{"count", 1}}),
        transportStep("reply", {{"id", 6}, {"msg", "CollectSpectrumRsp"}, {"fields", fields},
                       {"split", QJsonArray{1, 11, 16, 24, 31, 32, 33, 40, 500, 1000}}, {"delay", 0.02}}),
        transportStep("raw", {{"hex", QString::fromLatin1(pair.toHex())}}),
        transportStep("expect_close")}));
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty());
    makeClient(quint16(port.value("port").toInt()));
    client->connectToServer();
    // Sent without waiting for the connected state, so this relies on requests being held while
    // connecting.
    ASSERT_TRUE(client->sendCollectSpectrum());
    // Waits for at least three replies; the exact count is asserted after the peer has finished,
    // so that an extra emission fails the test.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return replies.size() >= 3; }));
    client->disconnectFromServer();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    ASSERT_EQ(replies.size(), 3);
    EXPECT_EQ(replies[0].first.commandId, 6);
    Veltra::CollectSpectrumRsp rsp;
    // The payload has to parse by itself, with the header removed and all pieces joined.
    ASSERT_TRUE(rsp.ParseFromArray(replies[0].second.constData(), replies[0].second.size()));
    ASSERT_EQ(rsp.lightspectrum_size(), 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(rsp.lightspectrum(i), 1000.0 + i * 0.25);
        EXPECT_EQ(rsp.darkspectrum(i), 900.0 + i % 5);
        EXPECT_EQ(rsp.wavelength(i), 532.0 + i * 0.125);
    }
    // Ids 17 and 18 in the order in which they were written.
    EXPECT_EQ(replies[1].first.commandId, 17);
    EXPECT_EQ(replies[2].first.commandId, 18);
}

TEST_F(ClientTransportTest, ConnectingToAClosedPortEndsUnconnected)
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system choose a free port. The probe closes at the end of
        // the block, which leaves a port number where nobody listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    makeClient(closedPort);
    client->connectToServer();
    // True means that the request was taken for sending, not that it was or will be delivered.
    EXPECT_TRUE(client->sendCollectSpectrum()) << "a socket exists, so the sender reports true";
    ASSERT_TRUE(waitState(QAbstractSocket::UnconnectedState));
    // The history matters here: a short connected state before the failure would also be wrong.
    EXPECT_FALSE(states.contains(QAbstractSocket::ConnectedState));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->socketState(), QAbstractSocket::UnconnectedState);
}

TEST_F(ClientTransportTest, AConnectionAttemptThatHangsIsAbandonedAfterTheTimeOut)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{transportStep("hold")}));
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty());
    // The peer must be in its holding state before the client dials, or the attempt might go
    // through instead of hanging.
    ASSERT_FALSE(peer.waitEvent("held").isEmpty());
    // Only the attempt that must expire is shortened: 10 s becomes 100 ms.
    const double scale = FixedWaits::scale();
    // Set before the client is made and connects, so that its time limit is taken from the
    // shortened scale.
    FixedWaits::setScale(0.01);
    makeClient(quint16(port.value("port").toInt()));
    client->connectToServer();
    // Stored rather than asserted at once: a failed ASSERT would leave the test before the scale
    // is restored and shorten the waits of later tests.
    const bool ended = waitState(QAbstractSocket::UnconnectedState);
    FixedWaits::setScale(scale);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(states.contains(QAbstractSocket::ConnectedState));
    // Giving up is announced once, not once for the time-out and again for the closing socket.
    EXPECT_EQ(states.count(QAbstractSocket::UnconnectedState), 1);
    EXPECT_EQ(client->socketState(), QAbstractSocket::UnconnectedState);
    // Tells the holding peer that it may end, so that finish can succeed.
    peer.closeInput();
    EXPECT_TRUE(peer.finish());
}

TEST_F(ClientTransportTest, AServerOutOfStepIsDisconnected)
{
    // Each header breaks one rule. The first announces an empty payload under an allowed id, so
    // only the wrong last letter of the magic can make it fail. The second announces 2^40 bytes,
    // which no longer fits in 32 bits, and the third a length of -1.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"bad magic", RemoteTest::pythonHeader(0, 17, "VELTRAHEAX")},
        {"oversized", RemoteTest::pythonHeader(qint64(1) << 40, 17)},
        {"negative", RemoteTest::pythonHeader(-1, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the unconnected state left by the previous case would satisfy waitState
        // before the new client had done anything.
        states.clear();
        replies.clear();
        RemoteTest::PythonPeer peer;
        ASSERT_TRUE(peer.startServer(QJsonArray{transportStep("accept"), transportStep("raw", {{"hex", QString::fromLatin1(c.bytes.toHex())}}),
                                                transportStep("expect_close")}));
        const QJsonObject port = peer.waitEvent("port");
        ASSERT_FALSE(port.isEmpty());
        makeClient(quint16(port.value("port").toInt()));
        client->connectToServer();
        // The test never calls disconnectFromServer here, and the peer's script waits for a close,
        // so the client itself has to end the connection.
        ASSERT_TRUE(waitState(QAbstractSocket::UnconnectedState));
        ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
        // The server must see the close as well, not just the client's own state change.
        EXPECT_EQ(peer.eventsOf("closed").size(), 1);
        // Nothing of the broken frame may reach the receivers of serverRsp.
        EXPECT_TRUE(replies.isEmpty());
        EXPECT_FALSE(client->isConnected());
    }
}
