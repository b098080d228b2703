// The client role of the remote manager against an independent Python server on 127.0.0.1: the
// requests it recorded when the connection came up and before each acquisition, and what the
// server's replies did to a recording workbench.
#include "app/FixedWaits.h"
#include "RecordingRemoteHost.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "remote/TcpClient.h"
#include "veltraRemote.pb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Takes the extra fields by value, so the caller's object stays untouched. An "op" already among
// them is replaced, because insert() overwrites an existing key.
QJsonObject clientStep(const QString &op, QJsonObject more = {})
{
    more.insert("op", op);
    return more;
}

// A malformed literal fails the test and prints its text. Without that check it would quietly
// become an empty object, which is also a legitimate expectation here for a message without
// fields.
QJsonObject clientJson(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// A reply the Python server sends: the message and its fields as JSON.
QJsonObject clientReply(int id, const char *message, const char *fields = "{}")
{
    // Omitted fields are sent as an empty object, as for the reply with id 35 that closes each
    // case further down.
    return clientStep("reply", {{"id", id}, {"msg", message}, {"fields", clientJson(fields)}});
}

// Holds one emission of remoteSingleCollectFinish by value, so a test can look at it after later
// replies have arrived.
struct Spectrum
{
    QVector<double> x;
    QVector<double> dark;
    QVector<double> light;
    // The tests expect 1 for replies under ids 6 and 36 and 2 for replies under id 34.
    int code;
};

// A Qt message handler is a plain function pointer and cannot capture the fixture, so the lines
// live in a function-local static. It outlasts a single test, so whoever counts lines must clear
// it first.
QStringList &loggedLines()
{
    static QStringList lines;
    return lines;
}

// While installed, this swallows messages of other categories instead of passing them on. The
// category pointer is tested first because comparing needs a real string.
void keepRemoteLines(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category) == "tarvex.remote")
        loggedLines() << text;
}

class RemoteClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controlled instance is a real peer that answers: the client keeps its full
        // connection time-out (shortened, a busy machine missed it).
        FixedWaits::setScale(1.0);
        // Created here and deleted in TearDown(), before the fixture's members are destroyed. The
        // host and the lists written by the lambdas below therefore outlive the manager that
        // refers to them.
        manager = new RemoteManager;
        manager->setHosts(RemoteHosts::of(host));
        QObject::connect(manager, &RemoteManager::remoteSingleCollectFinish,
                         [this](QVector<double> x, QVector<double> dark, QVector<double> light, int code) {
                             spectra.push_back({x, dark, light, code});
                         });
        // Also the clock of the reply test: it waits for this counter to learn that a group of
        // replies has been handled.
        QObject::connect(manager, &RemoteManager::continueCollectStoped, [this] { ++continuousStops; });
        QObject::connect(manager, &RemoteManager::hyperspectralCollectStoped, [this] { ++scanStops; });
        QObject::connect(manager, &RemoteManager::detectionSpecFinish,
                         [this](QList<QMap<QString, QVariant>> r) { detections.append(r); });
    }
    void TearDown() override
    {
        // Must happen here and not after the fixture is gone: the connected lambdas capture this
        // and write into its members.
        delete manager;
        manager = nullptr;
        FixedWaits::setScale(1.0);
    }

    // Returns false when the server reports no port or the connection does not come up in time.
    // True means only that the connection stands; the requests sent at its start may still be on
    // their way, so callers wait for those frames themselves.
    bool connectTo(RemoteTest::PythonPeer &peer)
    {
        const QJsonObject port = peer.waitEvent("port");
        if (port.isEmpty())
            return false;
        manager->connectToServer("127.0.0.1", port.value("port").toInt());
        // Both conditions are needed, since a listening manager has a role of its own that does
        // not count as a client.
        return RemoteTest::waitFor([&] { return manager->isClient() && manager->isConnected(); });
    }

    // Reduces frames to their message ids in order of arrival, so that a whole sequence can be
    // compared at once.
    static QList<int> ids(const QList<QJsonObject> &frames)
    {
        QList<int> out;
        for (const QJsonObject &f : frames)
            out << f.value("id").toInt();
        return out;
    }

    RecordingRemoteHost host;
    RemoteManager *manager = nullptr;
    std::vector<Spectrum> spectra;
    int continuousStops = 0;
    int scanStops = 0;
    QList<QList<QMap<QString, QVariant>>> detections;
};

// Every setting that is sent has a value different from the empty cache, so the first acquisition
// has to transmit it. Interpolation and baseline are on and smoothing is off, which lets the
// expected frame show set and unset enables side by side.
RemoteSettingSources startingSources()
{
    RemoteSettingSources s;
    s.integrationTimeUs = 100000;
    s.laserAutoOn = true;
    s.laserPower = 300;
    s.softwareAverageText = "4";
    s.hardwareAverageText = "2";
    s.boxcarText = "3";
    s.autoProcessing = true;
    s.interpGroupOn = true;
    s.interpBeginText = "200";
    s.interpEndText = "3200";
    s.baselineGroupOn = true;
    s.baselineLambdaText = "100000";
    s.baselineOrder = 2.0;
    s.smoothGroupOn = false;
    s.smoothLambdaText = "50";
    s.smoothOrder = 0.5;
    return s;
}

} // namespace

// Each request must report failure, and a failed attempt must leave no mark in the record of sent
// settings. Otherwise a later connection would skip values the server has not received.
TEST_F(RemoteClient, WithoutAClientConnectionNothingIsSent)
{
    host.sources = startingSources();
    EXPECT_FALSE(manager->collectSpectrum());
    EXPECT_FALSE(manager->continueCollectSpectrum());
    EXPECT_FALSE(manager->stopContinueCollectSpectrum());
    EXPECT_FALSE(manager->setRunMode(1));
    EXPECT_FALSE(manager->detectionSpectrum(0, 80, 10, 5, 2));
    EXPECT_FALSE(manager->hyperspectralCollect(1.0f, 1.0f, 2, 2));
    EXPECT_FALSE(manager->setBackgroundSpectrum({1.0, 2.0}));
    manager->syncSettingsToServer();
    EXPECT_TRUE(manager->backgroundSpectrum().isEmpty());
    // Nothing was taken as sent either.
    EXPECT_EQ(manager->sentSettings().integrationTimeUs, 0u);
    // 2 is the value the record starts with, so it shows that the attempt above did not touch the
    // laser mode, just as 0 does for the integration time.
    EXPECT_EQ(manager->sentSettings().laserMode, 2);
    // A server's role is not a client's.
    ASSERT_TRUE(manager->startListen(0));
    EXPECT_FALSE(manager->collectSpectrum());
}

// Expects six start-up requests plus one marker, which the hook sends from inside
// enablePeriodicCollectStart(). Its place in the sequence shows when the button was enabled
// relative to the requests.
TEST_F(RemoteClient, TheConnectionAsksForTheServersStateInOrder)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{clientStep("accept"), clientStep("capture", {{"count", 7}}), clientStep("expect_close")}));
    // This and the hook must be set before connecting, because the manager uses both while the
    // connection comes up.
    host.mode = 21;
    // Marks on the wire the moment the start button is enabled.
    host.onPeriodicStart = [this] { manager->tcpClient()->sendGetLaserChannel(); };
    ASSERT_TRUE(connectTo(peer)) << peer.errors().toStdString();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.eventsOf("frame").size() == 7; }));
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    // 15 is the marker: the button is enabled after request 18 has gone out and before 17. The
    // other six are what a connection sends without the hook.
    EXPECT_EQ(ids(frames), QList<int>({18, 15, 17, 8, 31, 32, 29}));
    EXPECT_EQ(frames[3].value("fields").toObject(), clientJson(R"({"mode":21})"));
    EXPECT_EQ(frames[6].value("fields").toObject(), clientJson(R"({"platform":1})"));
    EXPECT_EQ(host.calls, QStringList({"enablePeriodicCollectStart()", "startStageInit()"}));
    // The server's last step waits for the connection to end, so the client has to go before
    // finish() can succeed.
    manager->dropClient();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
}

// The cases run one after another on the same manager, and their changes to the sources
// accumulate. Each expectation depends on what earlier cases changed and sent, so a case cannot be
// moved or removed alone.
TEST_F(RemoteClient, SettingsGoOutOnlyWhenChangedAndBeforeTheAcquisitionRequest)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{clientStep("accept"), clientStep("expect_close")}));
    host.sources = startingSources();
    ASSERT_TRUE(connectTo(peer)) << peer.errors().toStdString();
    // Waits until the start-up requests are in, so that the frames counted from here on belong to
    // the cases.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.eventsOf("frame").size() == 6; }));

    // A case edits the sources, triggers one action and lists the exact frames that must follow,
    // in order.
    struct Case
    {
        const char *name;
        std::function<void(RemoteSettingSources &)> change;
        std::function<bool(RemoteManager &)> run;
        // Fields equal to their default are absent: a false enable is left out, and an average of
        // 0 appears as [5,{}].
        const char *expected; // [[id, fields], ...]
    };
    const auto collect = [](RemoteManager &m) { return m.collectSpectrum(); };
    const std::vector<Case> cases = {
        {"first request after start: laser auto is not sent, every non-zero value is",
         [](RemoteSettingSources &) {}, collect,
         R"([[1,{"time":100000}],[2,{"power":300}],[5,{"avg":4}],[4,{"avg":2}],[7,{"boxcar":3}],
             [30,{"interpEnable":true,"interpBegin":200,"interpEnd":3200,"baselineEnable":true,
                  "baselineLamda":100000,"baselineOrder":2.0,"smoothLamda":50,"smoothOrder":0.5}],[6,{}]])"},
        {"nothing changed", [](RemoteSettingSources &) {}, collect, R"([[6,{}]])"},
        {"smoothing lambda changed with automatic processing off: all enables false, all nine values",
         [](RemoteSettingSources &s) {
             // The interpolation and baseline groups are still on from the start and smoothing is
             // switched on here, yet no enable appears in the frame. Automatic processing being
             // off overrides all three, while the numbers still go out with the new 60.
             s.autoProcessing = false;
             s.smoothGroupOn = true;
             s.smoothLambdaText = "60";
         },
         collect,
         R"([[30,{"interpBegin":200,"interpEnd":3200,"baselineLamda":100000,"baselineOrder":2.0,
                  "smoothLamda":60,"smoothOrder":0.5}],[6,{}]])"},
        {"the baseline order alone, compared exactly", [](RemoteSettingSources &s) { s.baselineOrder = 2.5; }, collect,
         R"([[30,{"interpBegin":200,"interpEnd":3200,"baselineLamda":100000,"baselineOrder":2.5,
                  "smoothLamda":60,"smoothOrder":0.5}],[6,{}]])"},
        {"laser open, an average that is no integer counts 0; continuous",
         [](RemoteSettingSources &s) {
             // Closing auto and opening the laser yields mode 1. The average goes from the sent 4
             // to 0, so it counts as a change and is transmitted. "4x" stays in the sources, and
             // later cases send no average because 0 is then already known.
             s.laserAutoOn = false;
             s.laserOpenOn = true;
             s.softwareAverageText = "4x";
         },
         [](RemoteManager &m) { return m.continueCollectSpectrum(); }, R"([[3,{"mode":1}],[5,{}],[34,{}]])"},
        {"the stop of a continuous run synchronises nothing", [](RemoteSettingSources &s) { s.laserPower = 10; },
         [](RemoteManager &m) { return m.stopContinueCollectSpectrum(); }, R"([[35,{}]])"},
        {"identification by algorithm; algorithm 4 sends nothing", [](RemoteSettingSources &) {},
         [](RemoteManager &m) {
             // The refused call comes first: a stray frame from it would push the four expected
             // ones out of position. With the same arguments, each algorithm sends just the
             // parameters it uses: 1 carries 3 and 5, 0 carries 80 and 3, 2 carries the 2, and 3
             // carries the 80.
             EXPECT_FALSE(m.detectionSpectrum(4, 80, 3, 5, 2));
             return m.detectionSpectrum(1, 80, 3, 5, 2) && m.detectionSpectrum(0, 80, 3, 5, 2)
                 && m.detectionSpectrum(2, 80, 3, 5, 2) && m.detectionSpectrum(3, 80, 3, 5, 2);
         },
         R"([[33,{"algorithm":1,"maxResultCount":3,"toleranceRange":5}],[33,{"thresholdValue":80,"maxResultCount":3}],
             [33,{"algorithm":2,"mixtureCount":2}],[33,{"algorithm":3,"thresholdValue":80}]])"},
        {"a scan synchronises first (the power changed above)", [](RemoteSettingSources &) {},
         [](RemoteManager &m) { return m.hyperspectralCollect(2.5f, 1.25f, 11, 6); },
         R"([[2,{"power":10}],[36,{"scanAreaX":2.5,"scanAreaY":1.25,"scanPointX":11,"scanPointY":6}]])"},
        {"running mode", [](RemoteSettingSources &) {}, [](RemoteManager &m) { return m.setRunMode(21); },
         R"([[8,{"mode":21}]])"},
        {"laser off", [](RemoteSettingSources &s) { s.laserOpenOn = false; }, collect, R"([[3,{}],[6,{}]])"},
    };
    // Index of the first frame not yet compared; it starts behind the six start-up requests.
    int seen = 6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(host.sources);
        EXPECT_TRUE(c.run(*manager));
        const QJsonArray expected = QJsonDocument::fromJson(QByteArray(c.expected)).array();
        // A mistyped expectation would parse to an empty array, and the loop below would then pass
        // without comparing anything.
        ASSERT_FALSE(expected.isEmpty());
        // Waits for at least the expected number. Surplus frames are caught later, as they shift
        // the next case's slice or break the total after the loop.
        ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.eventsOf("frame").size() >= seen + expected.size(); }));
        const QList<QJsonObject> frames = peer.eventsOf("frame").mid(seen, expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(frames[i].value("id").toInt(), expected[i].toArray()[0].toInt()) << i;
            EXPECT_EQ(frames[i].value("fields").toObject(), expected[i].toArray()[1].toObject())
                << i << " " << QJsonDocument(frames[i].value("fields").toObject()).toJson(QJsonDocument::Compact).toStdString();
        }
        seen += expected.size();
    }
    manager->dropClient();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    // Checked after the server has finished, so an unexpected frame from the last case would be
    // counted too.
    EXPECT_EQ(peer.eventsOf("frame").size(), seen);

    // A new connection with unchanged values: the cache outlived the first one.
    RemoteTest::PythonPeer second;
    // The six start-up requests are sent again, but the acquisition adds just its own frame,
    // making seven. Had the cache been emptied with the first connection, setting frames such as 1
    // and 30 would stand before the 6.
    ASSERT_TRUE(second.startServer(QJsonArray{clientStep("accept"), clientStep("expect_close")}));
    ASSERT_TRUE(connectTo(second)) << second.errors().toStdString();
    EXPECT_TRUE(manager->collectSpectrum());
    ASSERT_TRUE(RemoteTest::waitFor([&] { return second.eventsOf("frame").size() >= 7; }));
    manager->dropClient();
    ASSERT_TRUE(second.finish()) << second.errors().toStdString();
    EXPECT_EQ(ids(second.eventsOf("frame")), QList<int>({18, 17, 8, 31, 32, 29, 6}));
}

// Cases share one connection and build on each other: wavelengths, saved background and collected
// spectra carry over. The indices into spectra count every spectrum handed on so far, so inserting
// a case that produces one shifts all later indices.
TEST_F(RemoteClient, RepliesReachTheWorkbenchByTheirId)
{
    // The before step prepares the manager while the server is held back; calls must then match
    // exactly, and check looks at the values the signals or getters delivered.
    struct Case
    {
        const char *name;
        std::function<void()> before;
        QJsonArray replies;
        QStringList calls;
        std::function<void()> check;
        // Stops of a continuous run the replies give besides the marker.
        int stops = 0;
    };
    const std::vector<Case> cases = {
        {"a point before any wavelengths has an empty x axis", [] {},
         {clientReply(36, "HyperspectralCollectRsp", R"({"indexX":3,"indexY":4,"lightSpectrum":[2.0],"darkSpectrum":[1.0]})")},
         {"scanPointCollected(3,4)", "setCollectState(12)"},
         [&] {
             // The server script does not answer the wavelength request made at connection, so
             // nothing is stored yet and the point comes without an axis. The same kind of reply
             // near the end of the table gets 500.0, 500.5 and 501.0 from the wavelengths case.
             ASSERT_EQ(spectra.size(), 1u);
             EXPECT_TRUE(spectra[0].x.isEmpty());
             EXPECT_EQ(spectra[0].dark, QVector<double>{1.0});
             EXPECT_EQ(spectra[0].light, QVector<double>{2.0});
             EXPECT_EQ(spectra[0].code, 1);
         }},
        {"pixel count", [] {}, {clientReply(17, "GetSpectrumPixelRsp", R"({"pixel":2048})")}, {},
         [&] { EXPECT_EQ(manager->serverPixelCount(), 2048); }},
        {"ready", [] {}, {clientReply(18, "GetSpectrumStatusRsp", R"({"ready":true})")}, {"enableRemoteAcquisition()"}, [] {}},
        {"not ready", [] {}, {clientReply(18, "GetSpectrumStatusRsp", R"({})")},
         {QString::fromUtf8("showInformation(问题,光谱仪未连接)")}, [] {}},
        {"stage status", [] {}, {clientReply(29, "GetMotorStatusRsp", R"({"ready":true})")}, {},
         [&] { EXPECT_TRUE(manager->isStageReady()); }},
        {"wavelengths replace the old ones", [] {},
         {clientReply(31, "CollectWavelengthsRsp", R"({"wavelengths":[1.0]})"),
          clientReply(31, "CollectWavelengthsRsp", R"({"wavelengths":[500.0,500.5,501.0]})")},
         {}, [&] { EXPECT_EQ(manager->lastWavelengths(), QVector<double>({500.0, 500.5, 501.0})); }},
        {"Raman shift", [] {}, {clientReply(32, "CollectRamanShiftRsp", R"({"ramanshift":[100.0,200.0]})")}, {},
         [&] { EXPECT_EQ(manager->serverRamanShift(), QVector<double>({100.0, 200.0})); }},
        {"identification results with UTF-8 names", [] {},
         {clientReply(33, "DetectionSpectrumRsp",
                R"({"results":[{"name":"苯甲酸","purity":0.75,"fcorr":98.5},{"name":"乙醇","purity":0.25,"fcorr":90.0}]})")},
         {},
         [&] {
             // The numbers, such as 0.75 and 98.5, are exactly representable as float, so plain
             // equality holds after the trip through JSON and the message.
             ASSERT_EQ(detections.size(), 1);
             ASSERT_EQ(detections[0].size(), 2);
             EXPECT_EQ(detections[0][0].value("name").toString(), QString::fromUtf8("苯甲酸"));
             EXPECT_EQ(detections[0][0].value("purity").toFloat(), 0.75f);
             EXPECT_EQ(detections[0][0].value("fcorr").toFloat(), 98.5f);
             EXPECT_EQ(detections[0][1].value("name").toString(), QString::fromUtf8("乙醇"));
             EXPECT_EQ(detections[0][1].value("fcorr").toFloat(), 90.0f);
         }},
        {"a dark starting 0.0 without a saved background is handed on", [] {},
         {clientReply(6, "CollectSpectrumRsp", R"({"wavelength":[1.0,2.0,3.0],"darkSpectrum":[0.0,5.0,6.0],"lightSpectrum":[10.0,20.0,30.0]})")},
         {},
         [&] {
             // Second spectrum overall. A first dark value of 0.0 leads to a replacement only if a
             // background is saved, and none is at this point.
             ASSERT_EQ(spectra.size(), 2u);
             EXPECT_EQ(spectra[1].x, QVector<double>({1.0, 2.0, 3.0}));
             EXPECT_EQ(spectra[1].dark, QVector<double>({0.0, 5.0, 6.0}));
             EXPECT_EQ(spectra[1].light, QVector<double>({10.0, 20.0, 30.0}));
             EXPECT_EQ(spectra[1].code, 1);
         }},
        {"a dark starting 0.0 gives way to the saved background",
         [&] { EXPECT_TRUE(manager->setBackgroundSpectrum({7.0, 8.0, 9.0})); },
         {clientReply(6, "CollectSpectrumRsp", R"({"wavelength":[1.0,2.0,3.0],"darkSpectrum":[0.0,5.0,6.0],"lightSpectrum":[10.0,20.0,30.0]})")},
         {}, [&] { EXPECT_EQ(spectra.at(2).dark, QVector<double>({7.0, 8.0, 9.0})); }},
        {"a dark starting 1.0 is kept", [] {},
         {clientReply(34, "ContinueCollectSpectrumRsp", R"({"wavelength":[1.0,2.0,3.0],"darkSpectrum":[1.0,5.0,6.0],"lightSpectrum":[10.0,20.0,30.0]})")},
         {},
         [&] {
             // Here a background of 7, 8, 9 is saved, but the first dark value is 1.0, so the
             // server's own dark wins.
             EXPECT_EQ(spectra.at(3).dark, QVector<double>({1.0, 5.0, 6.0}));
             EXPECT_EQ(spectra.at(3).code, 2);
         }},
        {"an empty dark gives way to the saved background", [] {},
         {clientReply(34, "ContinueCollectSpectrumRsp", R"({"wavelength":[1.0,2.0,3.0],"lightSpectrum":[10.0,20.0,30.0]})")},
         {}, [&] { EXPECT_EQ(spectra.at(4).dark, QVector<double>({7.0, 8.0, 9.0})); }},
        {"an empty dark without a background is handed on empty",
         [&] { EXPECT_TRUE(manager->setBackgroundSpectrum({})); },
         {clientReply(6, "CollectSpectrumRsp", R"({"wavelength":[1.0,2.0,3.0],"lightSpectrum":[10.0,20.0,30.0]})")},
         {}, [&] { EXPECT_TRUE(spectra.at(5).dark.isEmpty()); }},
        {"a refused single acquisition ends the local one", [] {},
         {clientReply(6, "CollectSpectrumRsp", R"({"head":{"code":1,"msg":"光谱仪忙"}})")},
         {"collectFinished()", QString::fromUtf8("showToast(光谱仪忙)")}, [&] { EXPECT_EQ(spectra.size(), 6u); }},
        {"a refused continuous acquisition stops the local run", [] {},
         {clientReply(34, "ContinueCollectSpectrumRsp", R"({"head":{"code":1,"msg":"faild"}})")}, {"showToast(faild)"},
         [&] { EXPECT_EQ(spectra.size(), 6u); }, 1},
        {"a scan point is drawn on the stored wavelengths", [] {},
         {clientReply(36, "HyperspectralCollectRsp", R"({"indexX":1,"indexY":2,"lightSpectrum":[4.0,5.0,6.0],"darkSpectrum":[1.0,1.0,1.0]})")},
         {"scanPointCollected(1,2)", "setCollectState(12)"},
         [&] {
             // Still one more than the six before: the two refused acquisitions in between handed
             // on no spectrum.
             ASSERT_EQ(spectra.size(), 7u);
             EXPECT_EQ(spectra[6].x, QVector<double>({500.0, 500.5, 501.0}));
             EXPECT_EQ(spectra[6].light, QVector<double>({4.0, 5.0, 6.0}));
         }},
        {"the scan finished", [] {}, {clientReply(36, "HyperspectralCollectRsp", R"({"isFinished":true})")},
         {"finishHyperCollect()"}, [] {}},
        {"the scan stopped", [] {}, {clientReply(37, "StopHyperspectralCollectRsp")}, {}, [&] { EXPECT_EQ(scanStops, 1); }},
        {"the 404 under id 0, a heartbeat and an image answer are only logged",
         [] { loggedLines().clear(); },
         {clientReply(0, "VeltraRspHead", R"({"code":404,"msg":"undefined command"})"), clientReply(44, "HeartBeatRsp"),
          clientReply(38, "GetHyperspectralImgRsp")},
         {},
         [&] {
             // One line for each of the three replies. The filter is case sensitive, so the
             // lower-case text carried by the 404 reply does not match by itself.
             EXPECT_EQ(loggedLines().filter("Undefined command").size(), 3);
             EXPECT_EQ(spectra.size(), 7u);
         }},
    };

    // The script must be complete before the server starts, so it is built from the whole table:
    // take the six start-up requests, then hold at a wait_go in front of each case's replies.
    QJsonArray steps{clientStep("accept"), clientStep("capture", {{"count", 6}})};
    for (const Case &c : cases) {
        steps.append(clientStep("wait_go"));
        for (const QJsonValue &r : c.replies)
            steps.append(r);
        // The stop of a continuous run marks the end of each case's replies.
        steps.append(clientReply(35, "StopContinueCollectSpectrumRsp"));
    }
    steps.append(clientStep("expect_close"));
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(steps));
    ASSERT_TRUE(connectTo(peer)) << peer.errors().toStdString();
    ASSERT_TRUE(RemoteTest::waitFor([&] { return peer.eventsOf("frame").size() == 6; }));

    // Debug lines of this category have to be enabled first, because Qt drops disabled ones before
    // they reach a message handler.
    QLoggingCategory::setFilterRules("tarvex.remote.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(keepRemoteLines);
    int markers = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes what the connection itself recorded, such as enablePeriodicCollectStart(),
        // so the first case starts from an empty list.
        host.calls.clear();
        c.before();
        // Taken before the server is released, so that every stop caused by this case is counted.
        const int stopsBefore = continuousStops;
        peer.proceed();
        // Replies arrive in the order sent, so once the marker's stop is seen, the case's own
        // replies have been handled. The refused continuous run gives a stop itself: with 4
        // before, the wait is for 4 + 1 + 1 = 6.
        ASSERT_TRUE(RemoteTest::waitFor([&] { return continuousStops == stopsBefore + 1 + c.stops; }));
        ++markers;
        EXPECT_EQ(host.calls, c.calls);
        c.check();
    }
    // The previous handler and the default filter rules come back before the connection is
    // dropped, so later messages take their normal way.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    manager->dropClient();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    EXPECT_EQ(markers, int(cases.size()));
}

// Ends the connection through disconnectFromServer(), the operator's path, and looks at the whole
// history of status texts, not just at the final one.
TEST_F(RemoteClient, ADeliberateDisconnectClearsTheConnectionMessage)
{
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(QJsonArray{clientStep("accept"), clientStep("expect_close")}));
    ASSERT_TRUE(connectTo(peer)) << peer.errors().toStdString();
    // Guards the next line, since last() must not be called on an empty list.
    ASSERT_FALSE(host.statusTexts.isEmpty());
    EXPECT_TRUE(host.statusTexts.last().startsWith(QString::fromUtf8("连接成功:")));
    manager->disconnectFromServer();
    // The operator ended it: no "连接中断" (connection lost) stays in the status bar.
    EXPECT_EQ(host.statusTexts.last(), QString());
    // Compares whole entries over the full list, so the message may not even have appeared briefly
    // before being cleared.
    EXPECT_FALSE(host.statusTexts.contains(QString::fromUtf8("连接中断")));
    EXPECT_FALSE(manager->isConnected());
    // The server's script ends with waiting for the close, so success here shows that the
    // disconnect reached the other side.
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
}
