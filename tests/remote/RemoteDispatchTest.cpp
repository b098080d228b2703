// The server dispatch of the remote manager over a recording workbench: for each request and
// workbench state, the workbench calls in order and the answer frame, read by a controller on
// 127.0.0.1; a sample of the answers decoded by the independent Python peer.
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "FrameClient.h"
#include "RecordingRemoteHost.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "remote/TcpServer.h"
#include "remote/HeartBeatThread.h"
#include "TestSupport.h"
#include "veltraRemote.pb.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs a real manager as server and a real controller over a loopback socket, with the recording
// host standing in for the workbench. The tests reach the manager from both ends: requests through
// the controller, and workbench events by direct calls on the manager.
class RemoteDispatch : public ::testing::Test
{
protected:
    // The order matters: the configuration is set before listening starts, and the hosts are
    // installed before a controller can connect, so the connection events already reach the
    // recording host.
    void SetUp() override
    {
        ConfigManager::getInstance()->setRemoteListenAddress("127.0.0.1");
        ConfigManager::getInstance()->setRemoteAllowedPeers(QString());
        // The scale is static and outlives the fixture, so TearDown puts 1.0 back for the tests
        // that run after this one.
        FixedWaits::setScale(0.01);
        manager = new RemoteManager;
        manager->setHosts(RemoteHosts::of(host));
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the chosen
        // number is read back right after.
        ASSERT_TRUE(manager->startListen(0));
        port = manager->tcpServer()->serverPort();
        ASSERT_TRUE(controller.connectTo(port));
        // The controller's connect can succeed before the manager has handled the new connection,
        // so the test waits until the manager itself reports the server role and the link.
        ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isServer() && manager->isConnected(); }));
        // Drops whatever setup recorded, so a test compares only its own calls. The status texts
        // are kept, because the status line test reads the one written while connecting.
        host.calls.clear();
    }
    void TearDown() override
    {
        controller.close();
        // The manager goes first, while the host it was given is still alive: host is a member and
        // is destroyed only after TearDown.
        delete manager;
        manager = nullptr;
        FixedWaits::setScale(1.0);
    }

    // The answer to the request, or none: a probe request (17) follows, so its answer coming
    // first shows that the request sent nothing.
    FrameClient::Frame answerTo(int id, const google::protobuf::MessageLite *request)
    {
        // A null request sends the bare id without a message, which is how the table expresses a
        // request with no fields.
        if (request)
            controller.send(id, *request);
        else
            controller.send(id);
        // This relies on answers leaving in the order of the requests on the one connection. For
        // example, request 15 is followed by 17, and if the first frame read is 17, then 15 was
        // silent.
        controller.send(17);
        FrameClient::Frame first = controller.next();
        // The default frame has id -1, the value the table uses for no answer. Request 17 itself
        // is excepted, since its own answer and the probe's carry the same id and both must be
        // read.
        if (first.id == 17 && id != 17)
            return {};
        // Reading the probe's answer as well leaves the stream empty, so the next call does not
        // take a leftover 17 for its first frame.
        FrameClient::Frame probe = controller.next();
        EXPECT_EQ(probe.id, 17) << "after request " << id;
        return first;
    }

    // Tests change this object in place or assign a fresh value to it. Its address stays the same,
    // so the pointers the manager holds remain valid.
    RecordingRemoteHost host;
    RemoteManager *manager = nullptr;
    // Kept so that further controllers, a second FrameClient or the Python peer, can connect to
    // the same listener.
    quint16 port = 0;
    FrameClient controller;
};

// Returns the message under its common base, so that requests of different types fit in one table
// column. M has to be named by the caller, because it cannot be deduced from a lambda; without a
// fill the fields keep their defaults.
template <typename M>
std::shared_ptr<google::protobuf::MessageLite> dispatchRequest(std::function<void(M &)> fill = nullptr)
{
    auto m = std::make_shared<M>();
    if (fill)
        fill(*m);
    return m;
}

// One row of the dispatch table: the request, the state it meets, and what must come out on both
// sides, the calls to the workbench and the frame to the controller.
struct DispatchCase
{
    const char *name;
    int id;
    std::shared_ptr<google::protobuf::MessageLite> request; // null: no fields
    // Runs after the loop has reset host, stage and axis type, so a row names only what differs
    // from that start. It gets the manager too, because stage readiness is held there.
    std::function<void(RecordingRemoteHost &, RemoteManager &)> state;
    // Compared as a whole list, so an extra call, a missing one or a changed order fails the row.
    // An empty list demands that the workbench is left alone.
    QStringList calls;
    // Usually the request's own id, but not always: unknown ids are answered under 0, and a scan
    // that does not start is answered under 37.
    int answerId;     // -1: no answer
    int code;         // -1: no head
    // Compared only when both answerId and code are at least 0.
    QString text;
};

// Rows for the same id stand together and differ in state, so each pair shows what decides the
// outcome. A new row needs no cleanup of its own for host, stage readiness or axis type.
std::vector<DispatchCase> dispatchCases()
{
    using H = RecordingRemoteHost;
    using R = RemoteManager;
    auto none = [](H &, R &) {};
    auto stageReady = [](H &, R &r) { r.setStageReady(true); };
    // The sign of the distance picks the button and its magnitude becomes the fixed distance. On
    // axis 2, 7 gives distance 7 and Y前, while -500 gives 500 and Y后; 0 counts with the negative
    // side.
    auto move = [](int platform, int axis, int distance) {
        return dispatchRequest<Veltra::MotorMoveDistanceReq>([=](Veltra::MotorMoveDistanceReq &m) {
            // The casts take plain integers, so rows can also send values the manager does not
            // drive. Platform 0 is answered with success and no call, while axis 4 on platform 1
            // is answered with code 1.
            m.set_platform(Veltra::EMotorPlatform(platform));
            m.set_operatingaxis(Veltra::EMotorAxis(axis));
            m.set_distance(distance);
        });
    };
    // Axes count from 1 in the request and from 0 at the stage: axis 2 is expected as
    // homeStageAxis(1).
    auto axisReq = [](int platform, int axis) {
        return dispatchRequest<Veltra::MotorResetToZeroReq>([=](Veltra::MotorResetToZeroReq &m) {
            m.set_platform(Veltra::EMotorPlatform(platform));
            m.set_operatingaxis(Veltra::EMotorAxis(axis));
        });
    };
    // The same shift applies to stopping: axis 3, which is Z, is expected as stopStageAxis(2).
    auto stopReq = [](int platform, int axis) {
        return dispatchRequest<Veltra::MotorStopReq>([=](Veltra::MotorStopReq &m) {
            m.set_platform(Veltra::EMotorPlatform(platform));
            m.set_operatingaxis(Veltra::EMotorAxis(axis));
        });
    };
    // Modes 1 and 2 reach the workbench unchanged, while 7 arrives as 0, so an unknown mode closes
    // the laser instead of being refused.
    auto laserMode = [](int mode) {
        return dispatchRequest<Veltra::SetLaserModeReq>([=](Veltra::SetLaserModeReq &m) { m.set_mode(Veltra::ELaserMode(mode)); });
    };
    const QString notInMode = QString::fromUtf8("当前模式不支持该操作。");
    return {
        {"integration time", 1, dispatchRequest<Veltra::SetIntegralTimeReq>([](auto &m) { m.set_time(250000); }), none,
         {"setIntegrationTimeUs(250000)"}, 1, 0, "succsss"},
        {"laser power", 2, dispatchRequest<Veltra::SetLaserPowerReq>([](auto &m) { m.set_power(400); }), none,
         {"setLaserPower(400)"}, 2, 0, "succsss"},
        {"laser open", 3, laserMode(1), none, {"pressLaserButton(1)"}, 3, 0, "succsss"},
        {"laser auto", 3, laserMode(2), none, {"pressLaserButton(2)"}, 3, 0, "succsss"},
        {"laser mode 7 closes", 3, laserMode(7), none, {"pressLaserButton(0)"}, 3, 0, "succsss"},
        {"hardware average", 4, dispatchRequest<Veltra::SetHardAverageCountReq>([](auto &m) { m.set_avg(5); }), none,
         {"setHardwareAverage(5)"}, 4, 0, "succsss"},
        {"software average", 5, dispatchRequest<Veltra::SetSoftAverageCountReq>([](auto &m) { m.set_avg(3); }), none,
         {"setSoftwareAverage(3)"}, 5, 0, "succsss"},
        {"boxcar", 7, dispatchRequest<Veltra::SetBoxcarReq>([](auto &m) { m.set_boxcar(2); }), none, {"setBoxcar(2)"}, 7, 0,
         "succsss"},
        {"running mode", 8, dispatchRequest<Veltra::SetRunModeReq>([](auto &m) { m.set_mode(Veltra::e_reflex); }), none,
         {"changeRunningMode(21)"}, 8, 0, "success"},
        {"single started: the spectrum answers later", 6, nullptr, [](H &h, R &) { h.singleAnswer = {true, {}}; },
         {"singleCollect()"}, -1, -1, {}},
        {"single refused with the workbench's text", 6, nullptr,
         [](H &h, R &) { h.singleAnswer = {false, QString::fromUtf8("没有找到合适的光谱仪器设备")}; },
         {"singleCollect()"}, 6, 1, QString::fromUtf8("没有找到合适的光谱仪器设备")},
        {"single refused without text", 6, nullptr, none, {"singleCollect()"}, 6, 1, "faild"},
        {"continuous started", 34, nullptr, [](H &h, R &) { h.continueAnswer = {true, {}}; }, {"continueCollect()"},
         -1, -1, {}},
        {"continuous while busy", 34, nullptr, [](H &h, R &) { h.state = 1; }, {}, 34, 1, "faild"},
        {"continuous refused", 34, nullptr,
         [](H &h, R &) { h.continueAnswer = {false, QString::fromUtf8("激光器波长不正确")}; }, {"continueCollect()"}, 34,
         1, QString::fromUtf8("激光器波长不正确")},
        {"stop while idle", 35, nullptr, none, {}, 35, 0, ""},
        {"stop a continuous run", 35, nullptr, [](H &h, R &) { h.state = 2; }, {"stopContinueCollect()"}, 35, 0, ""},
        {"dark save where the mode has none", 9, nullptr, none, {}, 9, 1, notInMode},
        {"bright save where the mode has none", 10, nullptr, none, {}, 10, 1, notInMode},
        {"dark save: the window answers", 9, nullptr, [](H &h, R &) { h.lightShown = true; }, {"saveDarkReference()"},
         -1, -1, {}},
        {"bright save: the window answers", 10, nullptr, [](H &h, R &) { h.lightShown = true; },
         {"saveLightReference()"}, -1, -1, {}},
        {"pixels without a device", 17, nullptr, none, {}, 17, 0, "success"},
        {"status without a device", 18, nullptr, none, {}, 18, 1, "faild"},
        {"status with a device", 18, nullptr, [](H &h, R &) { h.ready = true; }, {}, 18, 0, "success"},
        {"home before the stage is ready", 20, axisReq(1, 2), none, {}, 20, 1, "faild"},
        {"home Y", 20, axisReq(1, 2), stageReady, {"homeStageAxis(1)"}, 20, 0, "success"},
        {"home refused by the stage", 20, axisReq(1, 1), [](H &h, R &r) { r.setStageReady(true); h.stageAccepts = false; },
         {"homeStageAxis(0)"}, 20, 1, "faild"},
        {"home axis 4", 20, axisReq(1, 4), stageReady, {}, 20, 1, "faild"},
        {"home another platform", 20, axisReq(0, 1), stageReady, {}, 20, 0, "success"},
        {"stop Z", 21, stopReq(1, 3), stageReady, {"stopStageAxis(2)"}, 21, 0, "success"},
        {"stop before ready", 21, stopReq(1, 3), none, {}, 21, 1, "faild"},
        {"move before ready", 24, move(1, 2, -500), none, {}, 24, 1, "faild"},
        {"move Y back", 24, move(1, 2, -500), stageReady, {"setStageFixedDistance(500)", "pressStageJog(Y后)"}, 24, 0,
         "success"},
        {"move 0: the second button", 24, move(1, 2, 0), stageReady, {"setStageFixedDistance(0)", "pressStageJog(Y后)"},
         24, 0, "success"},
        {"move X left", 24, move(1, 1, 300), stageReady, {"setStageFixedDistance(300)", "pressStageJog(X左)"}, 24, 0,
         "success"},
        {"move Z down", 24, move(1, 3, -1), stageReady, {"setStageFixedDistance(1)", "pressStageJog(Z下)"}, 24, 0,
         "success"},
        {"move another platform", 24, move(0, 2, -500), stageReady, {}, 24, 0, "success"},
        {"move axis 4", 24, move(1, 4, 10), stageReady, {}, 24, 1, "faild"},
        {"move refused by the panel", 24, move(1, 2, 7), [](H &h, R &r) { r.setStageReady(true); h.jogAccepts = false; },
         {"setStageFixedDistance(7)", "pressStageJog(Y前)"}, 24, 1, "faild"},
        {"motor status", 29, nullptr, none, {}, 29, 0, "success"},
        {"processing settings", 30, dispatchRequest<Veltra::SetPrehandlingReq>([](auto &m) {
             // The setters stand in the order of the recorded arguments, with flags written as 1
             // or 0. The numeric values all differ, so two swapped numbers would change the
             // expected string.
             m.set_interpenable(true);
             m.set_interpbegin(200);
             m.set_interpend(3100);
             m.set_baselineenable(true);
             m.set_baselinelamda(100000);
             m.set_baselineorder(2);
             m.set_smoothenable(false);
             m.set_smoothlamda(20);
             m.set_smoothorder(3);
         }),
         none, {"applyPrehandling(1,200,3100,1,100000,2,0,20,3)"}, 30, 0, "success"},
        {"wavelengths without a device", 31, nullptr, none, {}, 31, 1, "faild"},
        {"wavelengths of the device", 31, nullptr, [](H &h, R &) { h.deviceAxis = {500.0, 600.0}; }, {}, 31, 0,
         "success"},
        {"Raman shift without an excitation", 32, nullptr,
         [](H &h, R &) {
             // The device axis is present on purpose: the refusal then comes from the wavelength
             // text, which is no number, and not from a missing device as in the row for request
             // 31.
             h.deviceAxis = {500.0, 600.0};
             h.wavelengthText = "abc";
         },
         {}, 32, 1, "faild"},
        {"lamp outside reflection", 43, dispatchRequest<Veltra::SetLampSwitchReq>([](auto &m) { m.set_open(true); }), none, {}, 43,
         1, QString::fromUtf8("仅支持反射模式")},
        {"lamp on in reflection", 43, dispatchRequest<Veltra::SetLampSwitchReq>([](auto &m) { m.set_open(true); }),
         [](H &h, R &) { h.mode = 21; }, {"switchLamp(1)"}, 43, 0, "success"},
        {"lamp off in reflection", 43, nullptr, [](H &h, R &) { h.mode = 21; }, {"switchLamp(0)"}, 43, 0, "success"},
        {"segmented integration", 45, dispatchRequest<Veltra::SubsectionIntegralReq>([](auto &m) {
             // Both fields reach the workbench in one call, the flag as 1 and the limit as the
             // plain 3000.
             m.set_open(true);
             m.set_max_slice_us(3000);
         }),
         none, {"setSegmentedIntegration(1,3000)"}, 45, 0, "success"},
        {"processed spectrum without one", 46, nullptr, none, {}, 46, 1, QString::fromUtf8("不存在有效的图谱")},
        {"processed spectrum", 46, nullptr, [](H &h, R &) { h.processed = {1.0, 2.0}; }, {}, 46, 0, "success"},
        {"identification outside Raman and reflection", 33, nullptr, [](H &h, R &) { h.mode = 11; }, {}, 33, -1, {}},
        {"identification that does not start answers now", 33,
         dispatchRequest<Veltra::DetectionSpectrumReq>([](auto &m) {
             // These become setDetectionParameters(1,80,5,12,3): algorithm, threshold, result
             // count, tolerance, mixture count. The row expects an answer at once because the
             // fake's startDetection reports no start unless told otherwise.
             m.set_algorithm(Veltra::e_Reverse);
             m.set_thresholdvalue(80);
             m.set_maxresultcount(5);
             m.set_tolerancerange(12);
             m.set_mixturecount(3);
         }),
         [](H &, R &) { ConfigManager::getInstance()->setXAxisType(1); },
         {"switchPlotAxis(2)", "setDetectionParameters(1,80,5,12,3)", "selectFirstRecordOnly()",
          "showProcessedSpectra()", "startDetection()"},
         33, -1, {}},
        {"identification in reflection", 33, nullptr,
         [](H &h, R &) {
             // With the same axis type 1 as the row before, reflection expects no switchPlotAxis
             // call. The null request turns into five zeros, and because the detection starts,
             // nothing is answered yet.
             h.mode = 21;
             h.detectionStarts = true;
             ConfigManager::getInstance()->setXAxisType(1);
         },
         {"setDetectionParameters(0,0,0,0,0)", "selectFirstRecordOnly()", "showProcessedSpectra()",
          "startDetection()"},
         -1, -1, {}},
        {"scan that does not start", 36, dispatchRequest<Veltra::HyperspectralCollectReq>([](auto &m) {
             // The parameters are handed over and the records removed before the start is tried,
             // so these calls are expected even though the scan then fails.
             m.set_scanareax(1.5f);
             m.set_scanareay(2.0f);
             m.set_scanpointx(3);
             m.set_scanpointy(4);
         }),
         none, {"setHyperScanParams(1.5,2,3,4)", "removeRecordsAsking()", "startHyperScan()"}, 37, 1, "faild"},
        {"stop without a requested scan", 37, nullptr, none, {}, -1, -1, {}},
        {"map without a scan", 38, nullptr, none, {"makeNewestScanCurrent()", "renderMap(0,0,0,0,0,0,0,0,0)"}, 38, -1,
         {}},
        {"heartbeat", 44, dispatchRequest<Veltra::HeartBeatReq>([](auto &m) { m.set_active(false); }), none, {}, 44, 0,
         "success"},
        {"unanswered 15", 15, nullptr, none, {}, -1, -1, {}},
        {"unanswered 16", 16, nullptr, none, {}, -1, -1, {}},
        {"unanswered 19", 19, nullptr, none, {}, -1, -1, {}},
        {"unanswered 22", 22, nullptr, none, {}, -1, -1, {}},
        {"unanswered 23", 23, nullptr, none, {}, -1, -1, {}},
        {"reserved 25", 25, nullptr, none, {}, -1, -1, {}},
        {"reserved 26", 26, nullptr, none, {}, -1, -1, {}},
        {"reserved 27", 27, nullptr, none, {}, -1, -1, {}},
        {"unanswered 28", 28, nullptr, none, {}, -1, -1, {}},
        {"id 0", 0, nullptr, none, {}, 0, 404, "undefined command"},
        {"id 47", 47, nullptr, none, {}, 0, 404, "undefined command"},
        {"id 100", 100, nullptr, none, {}, 0, 404, "undefined command"},
        {"negative id", -3, nullptr, none, {}, 0, 404, "undefined command"},
    };
}

// Walks the table over a single connection and a single manager, so the rows also show that a
// request leaves the link usable for the next.
TEST_F(RemoteDispatch, EachRequestDrivesTheWorkbenchAndAnswersUnderItsId)
{
    for (const DispatchCase &c : dispatchCases()) {
        SCOPED_TRACE(c.name);
        // Fresh values in the same object: this clears the calls and the state of the previous row
        // while the manager keeps its pointers. The manager's and the configuration's state live
        // elsewhere and are reset separately below.
        host = RecordingRemoteHost();
        manager->setStageReady(false);
        ConfigManager::getInstance()->setXAxisType(0);
        c.state(host, *manager);
        // answerTo returns only after the probe has been answered, so the request has already been
        // dispatched when the calls are compared.
        const FrameClient::Frame answer = answerTo(c.id, c.request.get());
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(answer.id, c.answerId);
        // Without a frame there is nothing to decode, and a code of -1 marks answers whose message
        // is not checked for a head; for these rows the id and the calls are the whole test.
        if (c.answerId < 0 || c.code < 0)
            continue;
        const ReplyHead head = replyHead(answer);
        EXPECT_TRUE(head.present);
        EXPECT_EQ(head.code, c.code);
        EXPECT_EQ(head.text, c.text);
    }
}

// The hosts can be exchanged on a live connection, so the test installs one neighbour, then all of
// them, without reconnecting.
TEST_F(RemoteDispatch, ANeighbourLeftOutStandsAbsentWhileTheInstalledOneIsReached)
{
    // Only the device panel is installed; a null neighbour counts as left out.
    RemoteHosts devicePanelOnly;
    devicePanelOnly.device = &host;
    devicePanelOnly.window = nullptr;
    manager->setHosts(devicePanelOnly);
    EXPECT_EQ(&manager->windowHost(), RemoteWindowHost::none());

    Veltra::SetIntegralTimeReq time;
    time.set_time(250000);
    const FrameClient::Frame timeAnswer = answerTo(1, &time);
    EXPECT_EQ(host.calls, QStringList{"setIntegrationTimeUs(250000)"});
    EXPECT_EQ(timeAnswer.id, 1);
    EXPECT_EQ(replyHead(timeAnswer).code, 0);

    // The running mode goes to the window's acquisition, absent here: nothing reaches the fake,
    // and the controller still hears the answer it always gets.
    host.calls.clear();
    // The enum value travels as its number: e_reflex is expected as 21 at the workbench.
    Veltra::SetRunModeReq mode;
    mode.set_mode(Veltra::e_reflex);
    const FrameClient::Frame modeAnswer = answerTo(8, &mode);
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(' ').toStdString();
    EXPECT_EQ(modeAnswer.id, 8);
    EXPECT_EQ(replyHead(modeAnswer).code, 0);
    EXPECT_EQ(replyHead(modeAnswer).text, QString("success"));

    // Installed again as a whole, the same request reaches the window's acquisition.
    manager->setHosts(RemoteHosts::of(host));
    // The cast yields the address of the window part of the fake, which can differ from the
    // address of the whole object when a class has several bases.
    EXPECT_EQ(&manager->windowHost(), static_cast<RemoteWindowHost *>(&host));
    answerTo(8, &mode);
    EXPECT_EQ(host.calls, QStringList{"changeRunningMode(21)"});
}

// The table checks only codes and texts; here the payloads are decoded and compared with values
// set in the host or the manager.
TEST_F(RemoteDispatch, AnswersCarryTheWorkbenchValues)
{
    // 17 and 18 tell the open device, not a constant.
    host.pixels = 1024;
    host.ready = true;
    Veltra::GetSpectrumPixelRsp pixel;
    const FrameClient::Frame p = answerTo(17, nullptr);
    ASSERT_TRUE(pixel.ParseFromArray(p.payload.constData(), p.payload.size()));
    EXPECT_EQ(pixel.pixel(), 1024u);
    Veltra::GetSpectrumStatusRsp status;
    const FrameClient::Frame s = answerTo(18, nullptr);
    ASSERT_TRUE(status.ParseFromArray(s.payload.constData(), s.payload.size()));
    EXPECT_TRUE(status.ready());

    // The stage status is the manager's.
    manager->setStageReady(true);
    // Readiness is set on the manager and not on the host, so this answer does not depend on
    // host.ready, which was set for request 18.
    Veltra::GetMotorStatusRsp motor;
    const FrameClient::Frame m = answerTo(29, nullptr);
    ASSERT_TRUE(motor.ParseFromArray(m.payload.constData(), m.payload.size()));
    EXPECT_TRUE(motor.ready());

    // 46: the processed intensity.
    host.processed = {3.5, -1.25, 8.0};
    Veltra::GetTheProcessedSpectrumRsp processed;
    const FrameClient::Frame q = answerTo(46, nullptr);
    ASSERT_TRUE(processed.ParseFromArray(q.payload.constData(), q.payload.size()));
    ASSERT_EQ(processed.spectrum_size(), 3);
    // -1.25 has an exact binary form, so plain equality holds after the trip over the wire.
    EXPECT_EQ(processed.spectrum(1), -1.25);
}

// Changes the laser, then the device, then removes the device, all on one connection, so a value
// cached from an earlier request would be caught.
TEST_F(RemoteDispatch, WavelengthsFollowTheDeviceAndTheRamanShiftItsExcitation)
{
    // The device gives its axis at each request.
    host.deviceAxis = {540.0, 560.0, 580.0};
    host.wavelengthText = "532";
    Veltra::CollectRamanShiftRsp first;
    FrameClient::Frame f = answerTo(32, nullptr);
    ASSERT_TRUE(first.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(first.ramanshift_size(), 3);
    // 1e7/532 - 1e7/540 = 278.4739626844894 cm-1
    EXPECT_NEAR(first.ramanshift(0), 278.4739626844894, 1e-9);

    // A laser change: the next request computes anew.
    host.wavelengthText = "785";
    Veltra::CollectRamanShiftRsp second;
    f = answerTo(32, nullptr);
    ASSERT_TRUE(second.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(second.ramanshift_size(), 3);
    // The excitation now lies above the axis, so the shift is negative: 12738.85 - 18518.52 is
    // about -5779.67. Such points are kept, which is why three values are still expected.
    EXPECT_NEAR(second.ramanshift(0), 1e7 / 785.0 - 1e7 / 540.0, 1e-9);

    // A device change: the new axis.
    host.deviceAxis = {800.0};
    Veltra::CollectWavelengthsRsp axis;
    f = answerTo(31, nullptr);
    ASSERT_TRUE(axis.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(axis.wavelengths_size(), 1);
    EXPECT_EQ(axis.wavelengths(0), 800.0);

    // No device: the axis of the last spectrum answered.
    host.deviceAxis.clear();
    // The call is expected to send no frame of its own here, otherwise answerTo would read that
    // one first. It still leaves its axis behind in the manager for the next request.
    manager->onSingleCollectFinish({400.0, 410.0}, {1.0, 1.0}, {5.0, 6.0});
    f = answerTo(31, nullptr);
    // Parsing clears the message first, so reusing axis gives two values and not the earlier one
    // plus two.
    ASSERT_TRUE(axis.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(axis.wavelengths_size(), 2);
    EXPECT_EQ(axis.wavelengths(1), 410.0);
}

// No request is pending here: the workbench reports a finished spectrum, and its collect state
// alone decides the id under which it goes out, or that it stays in.
TEST_F(RemoteDispatch, FinishedSpectraGoOutByCollectState)
{
    const QVector<double> x{500.0, 501.0}, dark{10.0, 11.0}, light{100.0, 120.0};
    struct Row
    {
        // State 1 answers the single request 6, state 2 the continuous request 34 and state 12 the
        // scan request 36; in states 0 and 3 nothing is sent.
        int state;
        int answerId;
    } rows[] = {{1, 6}, {2, 34}, {12, 36}, {0, -1}, {3, -1}};
    host.scanX = 4;
    host.scanY = 2;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        host.state = row.state;
        manager->onSingleCollectFinish(x, dark, light);
        // The same probe as in answerTo, sent by hand because the frame under test is set off by
        // the manager call and not by a request.
        controller.send(17);
        FrameClient::Frame f = controller.next();
        if (row.answerId < 0) {
            EXPECT_EQ(f.id, 17);
            // The frame just read was the probe's answer, so nothing is left over for the next
            // row.
            continue;
        }
        ASSERT_EQ(f.id, row.answerId);
        // Takes the probe's answer out of the stream before the payload is checked, so the next
        // row starts clean.
        EXPECT_EQ(controller.next().id, 17);
        if (row.answerId == 36) {
            Veltra::HyperspectralCollectRsp point;
            ASSERT_TRUE(point.ParseFromArray(f.payload.constData(), f.payload.size()));
            // A point and the end of the scan share id 36; this flag tells them apart, and it is
            // true only in the closing frame that the scan test below reads.
            EXPECT_FALSE(point.isfinished());
            EXPECT_EQ(point.indexx(), 4);
            EXPECT_EQ(point.indexy(), 2);
            ASSERT_EQ(point.lightspectrum_size(), 2);
            EXPECT_EQ(point.darkspectrum(1), 11.0);
        } else {
            Veltra::CollectSpectrumRsp spectrum;
            ASSERT_TRUE(spectrum.ParseFromArray(f.payload.constData(), f.payload.size()));
            EXPECT_EQ(spectrum.head().code(), 0);
            EXPECT_EQ(spectrum.head().msg(), "success");
            ASSERT_EQ(spectrum.wavelength_size(), 2);
            EXPECT_EQ(spectrum.lightspectrum(1), 120.0);
        }
    }
    // Every row passes the same vectors, so this shows that the manager keeps the dark spectrum
    // and the axis, not which state stored them.
    EXPECT_EQ(manager->backgroundSpectrum(), dark);
    EXPECT_EQ(manager->lastWavelengths(), x);
}

// Follows the serving flag through both ways out: a stop answered under 37 and a natural end
// answered under 36. The test itself plays the workbench by reporting the end of the scan.
TEST_F(RemoteDispatch, ARequestedScanRunsUntilItEndsOrIsStopped)
{
    Veltra::HyperspectralCollectReq scan;
    scan.set_scanpointx(2);
    scan.set_scanpointy(2);
    // Lets the fake accept the scan. A started scan is not answered at once; its first frames come
    // from points or from its end.
    host.scanAnswer = {true, {}};
    EXPECT_FALSE(answerTo(36, &scan).id >= 0);
    EXPECT_TRUE(manager->isScanServing());
    // A second request while it runs does nothing.
    host.calls.clear();
    EXPECT_EQ(answerTo(36, &scan).id, -1);
    EXPECT_TRUE(host.calls.isEmpty());
    // The stop request toggles the scan; the answer comes when it has stopped.
    EXPECT_EQ(answerTo(37, nullptr).id, -1);
    EXPECT_EQ(host.calls, QStringList{"stopHyperScan()"});
    // The stop request has only asked the workbench to stop. This report is what releases the
    // answer and clears the serving flag.
    manager->hyperSpectrumCollectInterrupt();
    FrameClient::Frame stopped = controller.next();
    EXPECT_EQ(stopped.id, 37);
    EXPECT_EQ(replyHead(stopped).code, 0);
    EXPECT_FALSE(manager->isScanServing());

    // A scan that runs to its end.
    EXPECT_EQ(answerTo(36, &scan).id, -1);
    // Accepted because the interrupt had cleared the flag; had it stayed set, the second scan
    // request would have been ignored as the repeated one was.
    manager->hyperSpectrumCollectFinish();
    FrameClient::Frame finished = controller.next();
    ASSERT_EQ(finished.id, 36);
    Veltra::HyperspectralCollectRsp end;
    ASSERT_TRUE(end.ParseFromArray(finished.payload.constData(), finished.payload.size()));
    EXPECT_TRUE(end.isfinished());
    EXPECT_FALSE(manager->isScanServing());
}

// Checks the whole path of request 38: the fields passed to the renderer, the encoding of the
// picture it returns, and the answer when there is no picture.
TEST_F(RemoteDispatch, TheMapImageIsEncodedAsAsked)
{
    // The sides differ, so exchanged width and height would be noticed.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    host.map = image;
    for (const auto &kind : {std::make_pair(Veltra::e_PNG, QByteArray("png")), std::make_pair(Veltra::e_JPEG, QByteArray("jpeg"))}) {
        Veltra::GetHyperspectralImgReq req;
        req.set_imgtype(kind.first);
        req.set_calcmode(Veltra::e_pealArea);
        // In renderMap(1,100,200,0,0,0,0,0,2) the range follows the calculation mode and the
        // smoothing level comes last; the fields left unset arrive as zeros.
        req.set_startpos(100);
        req.set_endpos(200);
        req.set_smoothlevel(2);
        host.calls.clear();
        const FrameClient::Frame f = answerTo(38, &req);
        ASSERT_EQ(f.id, 38);
        EXPECT_EQ(host.calls, QStringList({"makeNewestScanCurrent()", "renderMap(1,100,200,0,0,0,0,0,2)"}));
        Veltra::GetHyperspectralImgRsp rsp;
        ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
        EXPECT_EQ(rsp.width(), 4u);
        EXPECT_EQ(rsp.height(), 3u);
        // A named copy, because the buffer works on this array and needs it alive until the image
        // has been read.
        QByteArray bytes(rsp.imgdata().data(), int(rsp.imgdata().size()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The buffer has no file name, so the format is recognised from the encoded bytes
        // themselves.
        EXPECT_EQ(reader.format(), kind.second);
        EXPECT_EQ(reader.read().size(), QSize(4, 3));
    }
    // Without a map: an empty image.
    host.map = QImage();
    const FrameClient::Frame f = answerTo(38, nullptr);
    Veltra::GetHyperspectralImgRsp rsp;
    ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
    EXPECT_EQ(rsp.width(), 0u);
    EXPECT_EQ(rsp.height(), 0u);
    EXPECT_TRUE(rsp.imgdata().empty());
}

TEST_F(RemoteDispatch, HeartbeatAndDetectionResults)
{
    Veltra::HeartBeatReq beat;
    beat.set_active(true);
    EXPECT_EQ(answerTo(44, &beat).id, 44);
    ASSERT_NE(manager->tcpServer()->heartBeatThread(), nullptr);
    // The answer to 44 is not taken as proof that the thread runs; that is polled for separately.
    EXPECT_TRUE(RemoteTest::waitFor([&] { return manager->tcpServer()->heartBeatThread()->isRunning(); }));
    beat.set_active(false);
    EXPECT_EQ(answerTo(44, &beat).id, 44);

    // The result is sent without a pending request. False is the expected return value even though
    // the frame does arrive, so callers cannot read it as nothing having been sent.
    EXPECT_FALSE(manager->replyDetectionResult({{{"name", QString::fromUtf8("乙醇")}, {"purity", 0.5}, {"fcorr", 0.96}}}));
    const FrameClient::Frame f = controller.next();
    ASSERT_EQ(f.id, 33);
    Veltra::DetectionSpectrumRsp rsp;
    ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(rsp.results_size(), 1);
    EXPECT_EQ(QString::fromStdString(rsp.results(0).name()), QString::fromUtf8("乙醇"));
    // The field is a float, and 0.96 has no exact binary form, so the comparison allows for
    // rounding.
    EXPECT_FLOAT_EQ(rsp.results(0).fcorr(), 0.96f);
}

TEST_F(RemoteDispatch, TheConnectionStateReachesTheStatusLine)
{
    EXPECT_TRUE(host.statusTexts.last().startsWith(QString::fromUtf8("连接成功:127.0.0.1:")));
    // The port shown is the controller's own end of the connection, not the one the server listens
    // on.
    EXPECT_EQ(host.statusTexts.last(),
              QString::fromUtf8("连接成功:127.0.0.1:") + QString::number(controller.localPort()));
    controller.close();
    // The list is checked for being empty first because last() needs an element.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return !host.statusTexts.isEmpty() && host.statusTexts.last() == QString::fromUtf8("连接中断"); }));
    EXPECT_EQ(manager->role(), int(RemoteRoleNone));
    EXPECT_FALSE(manager->isConnected());
    // The server still listens: the next controller is served.
    FrameClient again;
    // Uses the port from SetUp, which shows that losing a controller does not close the listener.
    ASSERT_TRUE(again.connectTo(port));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isServer() && manager->isConnected(); }));
    again.send(18);
    EXPECT_EQ(again.next().id, 18);
    again.close();
}

// The other role: the manager connects outwards, so the server fixture is not used. It goes
// through a failed attempt and then a successful one with the same manager.
TEST(RemoteClientState, AFailedConnectionIsToldAndAnEstablishedOneStartsTheStage)
{
    // Declared before the manager, so it is still alive when the manager is destroyed.
    RecordingRemoteHost host;
    auto link = std::make_unique<RemoteManager>();
    RemoteManager *manager = link.get();
    manager->setHosts(RemoteHosts::of(host));
    // A port nobody listens on: the one a closed listener just had.
    quint16 closedPort = 0;
    {
        // The system hands out a free port, and the end of the block closes the listener again,
        // which leaves a number that was valid a moment ago and now refuses connections.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Attached before the attempt, so the signal cannot be missed.
    QSignalSpy failed(manager, &RemoteManager::connectServerFiald);
    manager->connectToServer("127.0.0.1", closedPort);
    ASSERT_TRUE(RemoteTest::waitFor([&] { return failed.count() == 1; }));
    // The attempt first sets an empty text and then the failure, so both entries are expected in
    // this order.
    EXPECT_EQ(host.statusTexts, QStringList({QString(), QString::fromUtf8("连接失败")}));
    EXPECT_EQ(host.criticalBoxes, QStringList{QString::fromUtf8("错误|连接失败")});
    EXPECT_EQ(manager->role(), int(RemoteRoleNone));

    // A bare listener is enough: the system completes the connection without the peer accepting or
    // answering anything.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    host.statusTexts.clear();
    manager->connectToServer("127.0.0.1", peer.serverPort());
    ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isClient() && manager->isConnected(); }));
    EXPECT_EQ(host.statusTexts.last(), QString::fromUtf8("连接成功:127.0.0.1:") + QString::number(peer.serverPort()));
    // The calls were not cleared after the failed attempt, so exactly these two entries also show
    // that a failure starts nothing on the stage.
    EXPECT_EQ(host.calls, QStringList({"enablePeriodicCollectStart()", "startStageInit()"}));
    // The peer never replies, so true can only mean that the request was handed on, not that it
    // was answered.
    EXPECT_TRUE(manager->collectSpectrum());
    EXPECT_TRUE(manager->setRunMode(21));
    // Destroys the manager while it is still connected and while peer, spy and host are all alive;
    // left to the end of the scope, the peer would have gone first.
    link.reset();
}

// The other tests decode with the same protobuf classes as the server side; this one has a
// separate implementation read the frames, so an error shared by both ends would not cancel out.
TEST_F(RemoteDispatch, ASampleOfAnswersReadsTheSameInPython)
{
    controller.close();
    // The manager must have noticed the disconnect before the Python peer takes the controller's
    // place.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return !manager->isConnected(); }));
    host.pixels = 2048;
    host.deviceAxis = {540.0, 560.5, 611.25};
    host.wavelengthText = "532";
    manager->setStageReady(true);
    // Builds one step of the peer's script. Without a type the msg and fields entries are left
    // out, and the request goes as an id alone.
    auto send = [](int id, const char *type = nullptr, QJsonObject fields = {}) {
        QJsonObject s{{"op", "send"}, {"id", id}};
        if (type) {
            s.insert("msg", type);
            s.insert("fields", fields);
        }
        return s;
    };
    // Each send is followed by a read, so the six frames come back in request order: 1, 17, 24,
    // 32, 47 and 43, at indexes 0 to 5.
    const QJsonArray steps{
        QJsonObject{{"op", "connect"}},
        send(1, "SetIntegralTimeReq", {{"time", 1000}}),
        QJsonObject{{"op", "read"}},
        send(17),
        QJsonObject{{"op", "read"}},
        send(24, "MotorMoveDistanceReq", {{"platform", 1}, {"operatingAxis", 2}, {"distance", -500}}),
        QJsonObject{{"op", "read"}},
        send(32),
        QJsonObject{{"op", "read"}},
        send(47),
        QJsonObject{{"op", "read"}},
        send(43, "SetLampSwitchReq", {{"open", true}}),
        QJsonObject{{"op", "read"}},
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    // Stops here on a wrong count, because the checks below index the list directly.
    ASSERT_EQ(frames.size(), 6);
    auto head = [](const QJsonObject &f) { return f.value("fields").toObject().value("head").toObject(); };
    EXPECT_EQ(frames[0].value("id").toInt(), 1);
    EXPECT_EQ(head(frames[0]).value("msg").toString(), QString("succsss"));
    EXPECT_EQ(frames[1].value("fields").toObject().value("pixel").toInt(), 2048);
    EXPECT_EQ(head(frames[2]).value("msg").toString(), QString("success"));
    // Only requests 1 and 24 drive the workbench. Reads such as 17 and 32 leave no entry, and
    // neither does the lamp request, which is refused outside reflection.
    EXPECT_EQ(host.calls, QStringList({"setIntegrationTimeUs(1000)", "setStageFixedDistance(500)", "pressStageJog(Y后)"}));
    // The Raman shift against numpy.
    const std::vector<double> expected = TestSupport::pythonNumbers(
        "import numpy as np\n"
        "l = np.array([540.0, 560.5, 611.25])\n"
        "print(' '.join(repr(v) for v in 1e7/532.0 - 1e7/l))\n");
    const QJsonArray shift = frames[3].value("fields").toObject().value("ramanshift").toArray();
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(shift.size(), int(expected.size()));
    for (int i = 0; i < shift.size(); ++i)
        EXPECT_NEAR(shift[i].toDouble(), expected[size_t(i)], 1e-9);
    // The answer to an unknown command has id 0 and carries code and msg directly in its fields,
    // not inside a head, so the helper above is not used for it.
    EXPECT_EQ(frames[4].value("id").toInt(), 0);
    EXPECT_EQ(frames[4].value("fields").toObject().value("code").toInt(), 404);
    EXPECT_EQ(frames[4].value("fields").toObject().value("msg").toString(), QString("undefined command"));
    EXPECT_EQ(head(frames[5]).value("code").toInt(), 1);
    EXPECT_EQ(head(frames[5]).value("msg").toString(), QString::fromUtf8("仅支持反射模式"));
}

} // namespace
