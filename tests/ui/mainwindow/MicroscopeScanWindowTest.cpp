// The stage panel in the real window over the SDK stand-in spectrometer and the simulated motion
// controller: a whole grid scan whose files Python reads back, the autofocus entry, and a scan a
// Python controller asks for over 127.0.0.1.
#include "CameraOnStage.h"
#include "MicroscopeWidgetProbe.h"
#include "records/DataSource.h"
#include "MainWindowFixture.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/mainwindow/wiring/WindowMicroscopeHost.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraGroup.h"
#include "imaging/stage/PlatformThread.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "remote/TcpServer.h"
#include "platform/toupcam/ToupcamSim.h"
#include "platform/zmotion/ZMotionSim.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The scan file against the records: header, the axis line equal to the records' x values, one
// point line per point equal to its record's intensities, and the point files beside it.
const char *const scanFileOracle = R"(
import sys, os, glob
path, time, rows, columns, axis_type = sys.argv[1:6]
expected_axis = sys.argv[6]
expected = sys.argv[7].split(';')
names = sys.argv[8].split(';')
lines = open(path, encoding='utf-8').read().split('\n')
if lines and lines[-1] == '':
    lines = lines[:-1]
problems = []
want_header = ['##ROW:' + rows, '##COLUMN:' + columns,
               '##X_AXIS:RAMAN' if axis_type == '2' else '##X_AXIS:WAVELENGTH', '##BEGIN']
if lines[:4] != want_header:
    problems.append('header %s' % lines[:4])
label = {'2': '拉曼位移,', '0': '像素,', '3': '波数,'}.get(axis_type, '波长,')
axis = lines[4] if len(lines) > 4 else ''
if not axis.startswith(label) or not axis.endswith(','):
    problems.append('axis line %r' % axis[:20])
elif axis[len(label):-1] != expected_axis:
    problems.append('axis values differ from the records')
n = len(axis.split(',')) - 2
points = lines[5:]
if len(points) != len(expected):
    problems.append('%d point lines' % len(points))
for i, line in enumerate(points):
    fields = line.split(',')
    if not line.endswith(',') or len(fields) - 2 != n:
        problems.append('point %d has %d values for %d x' % (i, len(fields) - 2, n))
    elif i < len(expected) and ','.join(fields[1:-1]) != expected[i]:
        problems.append('point %d differs from its record' % i)
files = sorted(os.path.basename(f) for f in glob.glob(os.path.join(os.path.dirname(path), 'DATA-%s-X*-Y*.csv' % time)))
want = sorted('DATA-%s-%s' % (time, name) for name in names)
if len(files) != len(want) or not all(any(f.startswith(w + '.') or f.startswith(w + '_') or f == w + '.csv' for f in files) for w in want):
    problems.append('point files %s' % files)
print('ok' if not problems else '; '.join(problems))
)";

QJsonObject peerStep(const QString &op, QJsonObject more = {})
{
    more.insert("op", op);
    return more;
}

QStringList sixDigits(const QVector<double> &values)
{
    QStringList out;
    for (double v : values)
        out << QString::number(v, 'g', 6);
    return out;
}

class MicroscopeScanWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        ZelSimDeviceScript device;
        device.pixelCount = 64;
        device.wavelengthPolynomial = {500.0, 2.0};
        sdk->attachUsbDevice(0, device);
        ZMotionSim::reset();
        ToupcamSim::reset();
        ASSERT_TRUE(ZMotionSim::loadScenario(R"({"address":"192.168.0.11","resolution":[1000,1000,1000],
                                                 "defaultSpeed":[200000,200000,2000]})"));
        store->setControllerAddress("192.168.0.11");
        store->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
        store->setXAxisType(1);
        // A served scan writes below the program's folder: a temporary one here.
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("microscope-app");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
    }
    void TearDown() override
    {
        SimulatedSdkWindowTest::TearDown();
        ZMotionSim::reset();
        ToupcamSim::reset();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    // The window with its spectrometer idle and its stage up.
    MicroscopeWidget *openWithStage()
    {
        MainWindow *w = open();
        DevicePanel *panel = panelsOf(w).devicePanel;
        EXPECT_TRUE(waitFor([&] {
            return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0
                   && !panel->session().status().acquisitionRunning();
        }));
        MicroscopeWidget *stage = panelsOf(w).microscopeWidget;
        EXPECT_TRUE(waitFor([stage] {
            return MicroscopeWidgetProbe::scanButton(*stage)->text() == QString::fromUtf8("开始显微平台扫描") && MicroscopeWidgetProbe::scanButton(*stage)->isEnabled()
                   && !MainWindowProbe(MainWindow::getInstance()).movingPlatform().isMoving();
        }));
        return stage;
    }

    bool scanOver(MicroscopeWidget *stage)
    {
        return waitFor([&] {
            return !stage->isScanning() && MicroscopeWidgetProbe::scanButton(*stage)->isEnabled()
                   && MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE
                   && !panelsOf(window).devicePanel->session().status().acquisitionRunning()
                   && !MainWindowProbe(MainWindow::getInstance()).movingPlatform().isMoving();
        });
    }

    // The records of the scan's points in visiting order: their intensities and the x values of
    // the first, as the scan file must carry them.
    void pointRecords(MicroscopeWidget *stage, int countX, int countY, QStringList *lines, QString *axis,
                      QStringList *names)
    {
        DataSource *store = panelsOf(window).dataSource;
        for (int y = 1; y <= countY; ++y) {
            for (int x = 0; x < countX; ++x) {
                const QList<QUuid> ids = store->getGroupMemberIds(stage->scanGroupId(), QString::number(y),
                                                                  QString::number(x + 1));
                ASSERT_EQ(ids.size(), 1) << x << "," << y;
                const int index = store->indexOfId(ids.first());
                *lines << sixDigits(store->getYDataList(-1).value(index)).join(',');
                if (axis->isEmpty())
                    *axis = sixDigits(store->getXAxisList(-1).value(index)).join(',');
                *names << QString("X%1-Y%2").arg(x).arg(y);
            }
        }
    }

    QString checkScanFile(MicroscopeWidget *stage, const QString &folder, int countX, int countY)
    {
        QStringList lines;
        QString axis;
        QStringList names;
        pointRecords(stage, countX, countY, &lines, &axis, &names);
        bool ok = false;
        const QString said = TestSupport::runPython(
            scanFileOracle,
            {folder + "/ALL_" + stage->scanTime() + ".mic", stage->scanTime(), QString::number(countX),
             QString::number(countY), QString::number(store->getXAxisType()), axis, lines.join(';'), names.join(';')},
            &ok);
        return ok ? said.trimmed() : QString("python failed");
    }

    QByteArray previousAppDir;
    QString appDir;
};

TEST_F(MicroscopeScanWindowTest, AWholeScanVisitsTheGridAndWritesItsFiles)
{
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    ZMotionSim::placeAxis(0, 500);
    ZMotionSim::placeAxis(1, 800);
    MicroscopeWidgetProbe::areaXEdit(*stage)->setText("2");
    MicroscopeWidgetProbe::areaYEdit(*stage)->setText("1");
    MicroscopeWidgetProbe::countXEdit(*stage)->setText("3");
    MicroscopeWidgetProbe::countYEdit(*stage)->setText("2");
    QList<int> progress;
    QObject::connect(MicroscopeWidgetProbe::progressBar(*stage), &QProgressBar::valueChanged, [&progress](int v) { progress << v; });
    const QString folder = TestSupport::makeTempDir("microscope-scan");
    prompter.pathAnswers << folder;
    ZMotionSim::clearLog();
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    EXPECT_TRUE(stage->isScanning());
    ASSERT_TRUE(scanOver(stage));
    EXPECT_EQ(stage->progress(), 100);
    EXPECT_EQ(progress.mid(progress.indexOf(16)), (QList<int>{16, 33, 50, 66, 83, 100}));
    // One step of 1 mm (1000 units) back along X per point, each row from its start, then home.
    EXPECT_EQ(ZMotionSim::commands().filter("pPOS"),
              (QStringList{"pPOSX=-500", "pPOSX=-1500", "pPOSY=1800", "pPOSX=500", "pPOSX=-500", "pPOSX=-1500",
                           "pPOSX=500", "pPOSY=800"}));
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(0), 500.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(1), 800.0);
    EXPECT_EQ(checkScanFile(stage, folder, 3, 2), QString("ok"));
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*stage)->text(), QString::fromUtf8("开始显微平台扫描"));
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("高光谱采集成功"));
}

TEST_F(MicroscopeScanWindowTest, TheStagePanelStartsTheCameraThroughTheStageThreadWithTheCrosshairOn)
{
    ToupcamSim::setFrameSize(160, 120);
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    ToupCameraThread *camera = &MainWindowProbe(window).cameraThread();
    ASSERT_TRUE(waitFor([camera] { return camera->isFinished() && camera->isCameraOpen(); }));
    // One camera opened: by the stage's thread in its camera mode, or at once when that thread was
    // still watching the stage's first move (a busy machine can stretch it past the camera's start).
    EXPECT_EQ(ToupcamSim::openHandles(), 1);
    PlatformThread *thread = MainWindowProbe(MainWindow::getInstance()).movingPlatform().platformThread;
    // The stage's thread marks its mode after the start it asked for returns, and the camera's own
    // thread can open the camera and end before that.
    EXPECT_TRUE(waitFor([thread] {
        return !thread->isRunning() && thread->mode.load() != int(PlatformThread::StartCamera);
    }));
    EXPECT_TRUE(thread->mode.load() == int(PlatformThread::CameraStarted)
                || thread->mode.load() == int(PlatformThread::WaitForStage));
    CameraPreview *small = panelsOf(window).cameraGroup->preview();
    EXPECT_TRUE(small->overlay().crosshairVisible);
    ASSERT_NE(panelsOf(window).bigCameraWidget, nullptr);
    EXPECT_TRUE(panelsOf(window).bigCameraWidget->preview()->overlay().crosshairVisible);
    // The camera hands frames to the small preview while it is on screen: its page shown.
    window->show();
    for (QWidget *page = small; page && page != window; page = page->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(page);
    ASSERT_TRUE(waitFor([small] { return small->isVisible(); }));
    EXPECT_TRUE(waitFor([small] { return small->showingFrames && !small->keptFrame.isNull(); }));
    // A move after the start is reported again.
    QSignalSpy finished(thread, &PlatformThread::signal_moveFinish);
    ASSERT_EQ(MainWindowProbe(MainWindow::getInstance()).movingPlatform().moveBy(0, 10.0f), 0);
    EXPECT_TRUE(waitFor([&] { return finished.count() >= 1; }));
}

// A stage thread still watching a move when the camera is asked for starts nothing itself: the
// camera starts beside it, and the move is still reported.
TEST_F(MicroscopeScanWindowTest, ACameraStartWhileTheStageMovesLeavesTheMoveReported)
{
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(closePanelCamera());
    MovingPlatform *platform = &MainWindowProbe(MainWindow::getInstance()).movingPlatform();
    PlatformThread *thread = platform->platformThread;
    // The panel's start has ended and its camera is closed: what opens now is the start below.
    ToupCameraThread *camera = &MainWindowProbe(window).cameraThread();
    ASSERT_TRUE(camera->isFinished());
    ASSERT_FALSE(camera->isCameraOpen());
    // X keeps moving until it is let go: the stage's thread is watching it meanwhile.
    ZMotionSim::setNeverStops(0, true);
    QSignalSpy finished(thread, &PlatformThread::signal_moveFinish);
    ASSERT_EQ(platform->moveBy(0, 100.0f), 0);
    ASSERT_TRUE(thread->isRunning());
    EXPECT_TRUE(panelsOf(window).microscopeHost->startCamera());
    EXPECT_NE(thread->mode.load(), int(PlatformThread::StartCamera));
    EXPECT_TRUE(waitFor([camera] { return camera->isFinished() && camera->isCameraOpen(); }));
    EXPECT_EQ(ToupcamSim::openHandles(), 1);
    EXPECT_EQ(finished.count(), 0);
    ZMotionSim::setNeverStops(0, false);
    EXPECT_TRUE(waitFor([&] { return finished.count() == 1; }));
}

TEST_F(MicroscopeScanWindowTest, TheAutofocusEntryFocusesOnlyWithACamera)
{
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    ToupCameraThread *camera = &MainWindowProbe(window).cameraThread();
    ASSERT_TRUE(closePanelCamera());
    auto lastSaid = [this] { return prompter.prompts.isEmpty() ? QString() : prompter.prompts.last().title + "|" + prompter.prompts.last().text; };
    // No camera open: nothing to judge the focus by, and Z stays.
    ZMotionSim::placeAxis(2, 0);
    ZMotionSim::clearLog();
    window->action("buttonAutofocusAct")->trigger();
    EXPECT_EQ(lastSaid(), QString::fromUtf8("结果|对焦失败"));
    EXPECT_TRUE(ZMotionSim::commands().filter("pPOSZ").isEmpty());

    // The camera sees the scene blurred by the distance of Z from the focus at 0.1 mm.
    ToupcamSim::setFrameSize(160, 120);
    ToupcamSim::setFrameRate(200);
    bindCameraSceneToControllerStage();
    ToupcamSim::setFocus(0.1, 150.0, 1000.0);
    camera->grabPause = [](int) {
        const int seen = ToupcamSim::framesAnnounced();
        TestSupport::waitFor([seen] { return ToupcamSim::framesAnnounced() >= seen + 2; });
    };
    camera->openCamera(0);
    ASSERT_EQ(ToupcamSim::openHandles(), 1);
    window->action("buttonAutofocusAct")->trigger();
    EXPECT_EQ(lastSaid(), QString::fromUtf8("结果|对焦完成"));
    ASSERT_TRUE(waitFor([] { return !MainWindowProbe(MainWindow::getInstance()).movingPlatform().isMoving(); }));
    EXPECT_LE(std::fabs(ZMotionSim::positionMm(2) - 0.1), 0.004 + 1e-9) << ZMotionSim::positionMm(2);

    // A stage without Z is told so.
    store->setMotorAxisType(MOTOR_AXIS_TWO);
    window->action("buttonAutofocusAct")->trigger();
    EXPECT_EQ(lastSaid(), QString::fromUtf8("错误|只有显微镜平台Z轴支持！"));
}

TEST_F(MicroscopeScanWindowTest, APythonControllerScansIntoTheScansOwnFolderAndStops)
{
    store->setRemoteListenAddress("127.0.0.1");
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    RemoteManager *remote = &MainWindowProbe(MainWindow::getInstance()).remoteManager();
    ASSERT_TRUE(remote->startListen(0));
    const quint16 port = remote->tcpServer()->serverPort();
    const QJsonObject twoByOne{{"scanAreaX", 1.0}, {"scanAreaY", 0.0}, {"scanPointX", 2}, {"scanPointY", 1}};
    const QJsonObject tenByOne{{"scanAreaX", 9.0}, {"scanAreaY", 0.0}, {"scanPointX", 10}, {"scanPointY", 1}};
    const QJsonArray steps{
        peerStep("connect"),
        peerStep("send", {{"id", 36}, {"msg", "HyperspectralCollectReq"}, {"fields", twoByOne}}),
        peerStep("read", {{"count", 3}}),
        peerStep("mark", {{"text", "first scan"}}),
        peerStep("wait_go"),
        peerStep("send", {{"id", 36}, {"msg", "HyperspectralCollectReq"}, {"fields", tenByOne}}),
        peerStep("read"),
        peerStep("send", {{"id", 37}}),
        peerStep("read_until", {{"id", 37}}),
        peerStep("wait_go"),
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_FALSE(peer.waitEvent("mark", 120000).isEmpty()) << peer.errors().toStdString();
    ASSERT_TRUE(scanOver(stage));
    QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].value("id").toInt(), 36) << i;
        const QJsonObject fields = frames[i].value("fields").toObject();
        EXPECT_EQ(fields.value("isFinished").toBool(), i == 2) << i;
        if (i < 2) {
            EXPECT_EQ(fields.value("indexX").toInt(), i) << i;
            EXPECT_EQ(fields.value("indexY").toInt(), 1) << i;
            EXPECT_EQ(fields.value("lightSpectrum").toArray().size(), 64) << i;
        }
    }
    // The scan's own folder below the program's, with its scan file and point files.
    EXPECT_TRUE(stage->scanFolder().startsWith(appDir + "/remoteScan/")) << stage->scanFolder().toStdString();
    EXPECT_EQ(checkScanFile(stage, stage->scanFolder(), 2, 1), QString("ok"));

    // A stop in the middle of the next scan is confirmed with reply 37, and no final reply.
    peer.proceed();
    ASSERT_TRUE(waitFor([&] {
        const QList<QJsonObject> now = peer.eventsOf("frame");
        return (!now.isEmpty() && now.last().value("id").toInt() == 37) || !peer.errors().isEmpty();
    }, 120000)) << peer.errors().toStdString();
    ASSERT_TRUE(scanOver(stage));
    frames = peer.eventsOf("frame").mid(3);
    ASSERT_GE(frames.size(), 2);
    EXPECT_EQ(frames.last().value("id").toInt(), 37);
    for (int i = 0; i + 1 < frames.size(); ++i) {
        EXPECT_EQ(frames[i].value("id").toInt(), 36) << i;
        EXPECT_FALSE(frames[i].value("fields").toObject().value("isFinished").toBool()) << i;
    }
    EXPECT_LT(frames.size() - 1, 10);
    EXPECT_FALSE(stage->isScanning());
    peer.proceed();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
}

TEST_F(MicroscopeScanWindowTest, APythonServerRunsTheClientsScan)
{
    MicroscopeWidget *stage = openWithStage();
    ASSERT_NE(stage, nullptr);
    QJsonArray axis;
    QJsonArray light[2];
    QJsonArray dark;
    for (int i = 0; i < 8; ++i) {
        axis.append(600.0 + 2.5 * i);
        light[0].append(1000.0 + 10.0 * i);
        light[1].append(2000.0 - 5.0 * i);
        dark.append(100.0);
    }
    auto reply = [](int id, const char *message, const QJsonObject &fields) {
        return peerStep("reply", {{"id", id}, {"msg", message}, {"fields", fields}});
    };
    const QJsonObject ok{{"msg", "success"}};
    const QJsonArray steps{
        peerStep("accept"),
        peerStep("capture_until", {{"id", 29}}),
        reply(18, "GetSpectrumStatusRsp", {{"head", ok}, {"ready", true}}),
        reply(17, "GetSpectrumPixelRsp", {{"head", ok}, {"pixel", 8}}),
        reply(31, "CollectWavelengthsRsp", {{"head", ok}, {"wavelengths", axis}}),
        reply(29, "GetMotorStatusRsp", {{"head", ok}, {"ready", true}}),
        // A complete scan of two points.
        peerStep("capture_until", {{"id", 36}}),
        reply(36, "HyperspectralCollectRsp", {{"indexX", 0}, {"indexY", 1}, {"lightSpectrum", light[0]}, {"darkSpectrum", dark}}),
        peerStep("wait_go"),
        reply(36, "HyperspectralCollectRsp", {{"indexX", 1}, {"indexY", 1}, {"lightSpectrum", light[1]}, {"darkSpectrum", dark}}),
        peerStep("wait_go"),
        reply(36, "HyperspectralCollectRsp", {{"isFinished", true}}),
        // The server's own refusal of the next scan.
        peerStep("capture_until", {{"id", 36}}),
        reply(37, "StopHyperspectralCollectRsp", {{"head", QJsonObject{{"code", 1}, {"msg", "failed"}}}}),
        // The operator's stop of the last one.
        peerStep("capture_until", {{"id", 36}}),
        peerStep("capture_until", {{"id", 37}}),
        reply(37, "StopHyperspectralCollectRsp", {{"head", ok}}),
        peerStep("wait_go"),
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startServer(steps));
    const QJsonObject port = peer.waitEvent("port");
    ASSERT_FALSE(port.isEmpty()) << peer.errors().toStdString();
    RemoteManager *remote = &MainWindowProbe(MainWindow::getInstance()).remoteManager();
    remote->connectToServer("127.0.0.1", port.value("port").toInt());
    ASSERT_TRUE(waitFor([&] { return remote->isClient() && remote->isConnected(); })) << peer.errors().toStdString();
    // The stage is the controlled instance's now: ready once it said so.
    ASSERT_TRUE(waitFor([&] {
        return remote->isStageReady() && MicroscopeWidgetProbe::scanButton(*stage)->isEnabled()
               && MicroscopeWidgetProbe::scanButton(*stage)->text() == QString::fromUtf8("开始显微平台扫描")
               && remote->lastWavelengths().size() == 8;
    })) << MicroscopeWidgetProbe::scanButton(*stage)->text().toStdString();

    MicroscopeWidgetProbe::areaXEdit(*stage)->setText("1");
    MicroscopeWidgetProbe::areaYEdit(*stage)->setText("0");
    MicroscopeWidgetProbe::countXEdit(*stage)->setText("2");
    MicroscopeWidgetProbe::countYEdit(*stage)->setText("1");
    const QString folder = TestSupport::makeTempDir("client-scan");
    prompter.pathAnswers << folder;
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    ASSERT_TRUE(stage->isScanning());
    ASSERT_TRUE(stage->isRemoteScan());
    DataSource *records = panelsOf(window).dataSource;
    auto pointStored = [&](int column) {
        return records->getGroupMemberIds(stage->scanGroupId(), "1", QString::number(column)).size() == 1;
    };
    // Each point reply becomes the point's record; the progress stays below 100 until the end.
    ASSERT_TRUE(waitFor([&] { return pointStored(1) && stage->progress() == 50; })) << peer.errors().toStdString();
    EXPECT_TRUE(stage->isScanning());
    peer.proceed();
    ASSERT_TRUE(waitFor([&] { return pointStored(2) && stage->progress() == 99; })) << peer.errors().toStdString();
    EXPECT_TRUE(stage->isScanning());
    peer.proceed();
    ASSERT_TRUE(scanOver(stage));
    EXPECT_EQ(stage->progress(), 100);
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("高光谱采集成功"));
    EXPECT_EQ(checkScanFile(stage, folder, 2, 1), QString("ok"));
    // The request as the server read it.
    QJsonObject request;
    for (const QJsonObject &f : peer.eventsOf("frame"))
        if (f.value("id").toInt() == 36)
            request = f.value("fields").toObject();
    EXPECT_EQ(request.value("scanAreaX").toDouble(), 1.0);
    EXPECT_EQ(request.value("scanPointX").toInt(), 2);
    EXPECT_EQ(request.value("scanPointY").toInt(), 1);

    // A reply 37 no stop asked for ends the scan.
    prompter.pathAnswers << folder;
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    ASSERT_TRUE(stage->isScanning());
    ASSERT_TRUE(scanOver(stage)) << peer.errors().toStdString();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*stage)->text(), QString::fromUtf8("开始显微扫描"));
    EXPECT_EQ(stage->progress(), 0);

    // The operator's stop goes to the server, whose confirmation ends the scan.
    prompter.pathAnswers << folder;
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    ASSERT_TRUE(stage->isScanning());
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*stage)->text(), QString::fromUtf8("正在停止扫描"));
    ASSERT_TRUE(scanOver(stage)) << peer.errors().toStdString();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*stage)->text(), QString::fromUtf8("开始显微扫描"));
    EXPECT_EQ(peer.eventsOf("frame").last().value("id").toInt(), 37);
    remote->dropClient();
    peer.proceed();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
}

// The camera's start is still pausing when the window closes.
class MicroscopeCameraShutdownTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ToupcamSim::reset();
    }
    void TearDown() override
    {
        FixedWaits::setScale(1.0);
        MainWindowTest::TearDown();
        ToupcamSim::reset();
    }
};

TEST_F(MicroscopeCameraShutdownTest, AStartStillPausingOpensNothingAfterTheClose)
{
    MainWindow *w = open();
    ToupCameraThread *camera = &MainWindowProbe(w).cameraThread();
    // The camera's pause is made long enough that no busy machine ends it before the close.
    FixedWaits::setScale(100.0);
    camera->start();
    ASSERT_TRUE(camera->isRunning());
    ASSERT_EQ(ToupcamSim::openHandles(), 0);
    w->close();
    FixedWaits::setScale(1.0);
    // The start ended without opening: nothing is left to stream into a closed workbench.
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(ToupcamSim::openHandles(), 0);
    EXPECT_FALSE(camera->isCameraOpen());
}

TEST_F(MicroscopeCameraShutdownTest, TheStagePanelsStartStillPausingOpensNothingAfterTheClose)
{
    // The pause of the panel's own start is made long enough that no busy machine ends it first.
    FixedWaits::setScale(100.0);
    MainWindow *w = open();
    ToupCameraThread *camera = &MainWindowProbe(w).cameraThread();
    ASSERT_TRUE(waitFor([camera] { return camera->isRunning(); }));
    w->close();
    FixedWaits::setScale(1.0);
    EXPECT_FALSE(camera->isRunning());
    EXPECT_FALSE(MainWindowProbe(MainWindow::getInstance()).movingPlatform().platformThread->isRunning());
    EXPECT_EQ(ToupcamSim::openHandles(), 0);
    EXPECT_FALSE(camera->isCameraOpen());
}

} // namespace
