#include "PanoramaCameraProbe.h"
#include "CameraFixture.h"
#include "CameraOnStage.h"
#include "ui/imaging/PanoramaCamera.h"
#include "imaging/camera/PanoramaCameraThread.h"
#include "imaging/camera/PanoramaHost.h"
#include "ScriptedPrompter.h"
#include "SerialDeviceSimulator.h"
#include "app/WorkbenchCodes.h"
#include "imaging/stage/StepperMotor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The panorama's neighbours: a field of view, a file name and the stage panel's bar.
class PanoramaRecordingHost : public PanoramaHost
{
public:
    bool ruler = true;
    double fovX = 1.0;
    double fovY = 0.75;
    QString fileName;
    std::vector<int> progress;

    bool rulerSet() override { return ruler; }
    double fieldOfViewX() override { return fovX; }
    double fieldOfViewY() override { return fovY; }
    QString askFileName() override { return fileName; }
    void showCollectProgress(int percent) override { progress.push_back(percent); }
};

const QString panoramaWarningTitle = QString::fromUtf8("警告");
// A size or a move that stops the panorama is told under the window's own title.
const QString panoramaTitle = QString::fromUtf8("全景图保存");
QString panoramaTitleOf(const QString &text)
{
    return text == QString::fromUtf8("全景图大小无效！") || text.startsWith(QString::fromUtf8("平台移动失败"))
               ? panoramaTitle
               : panoramaWarningTitle;
}

} // namespace

// The panorama window and its thread over the simulated controller and camera: the camera sees
// the scene from where the controller's X and Y stand (1000 px per mm), in focus.
class PanoramaCameraTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        Prompter::setInstance(&prompter);
        folder = TestSupport::makeTempDir("panorama");
        host.fileName = folder + "/tiles.png";
        sandbox->store()->setMotorAxisType(3);
        sandbox->store()->setControllerAddress("192.168.0.11");
        ASSERT_TRUE(ZMotionSim::loadScenario(scenario.toUtf8()));
        stage = theStage();
        ASSERT_EQ(stage->open(), 1);
        ZMotionSim::placeAxis(0, 5000);
        ZMotionSim::placeAxis(1, 7000);
        ZMotionSim::clearLog();
        ToupcamSim::setFrameSize(2048, 1536);
        ToupcamSim::setFrameRate(200);
        ToupcamSim::setFocus(0.0, 20.0, 1000.0);
        bindCameraSceneToControllerStage();
        // Each pause of a grab lasts until three new frames were announced: the second, rendered
        // wholly after the pause began, has then been pulled, so a grab sees the scene where the
        // stage now stands. Without a camera there are none to wait for.
        ownCamera->grabPause = [](int) {
            if (ToupcamSim::openHandles() == 0)
                return;
            const int seen = ToupcamSim::framesAnnounced();
            TestSupport::waitFor([seen] { return ToupcamSim::framesAnnounced() >= seen + 3; });
        };
        window = std::make_unique<PanoramaCamera>(&host, *theStage(), *ownCamera);
    }
    void TearDown() override
    {
        window.reset();
        Prompter::setInstance(nullptr);
        CameraFixture::TearDown();
    }
    void openTheCamera()
    {
        camera()->openCamera(0);
        ASSERT_TRUE(camera()->isCameraOpen());
    }
    // Presses OK and waits until the thread's run ended and its signals arrived.
    void takePanorama()
    {
        window->show();
        PanoramaCameraProbe::okButton(*window)->click();
        ASSERT_TRUE(TestSupport::waitFor([this] { return !window->captureThread().saving.load(); }));
        window->captureThread().wait();
        QCoreApplication::processEvents();
    }
    static QStringList stageMoves()
    {
        QStringList out;
        for (const QString &command : ZMotionSim::commands()) {
            if (command.startsWith("pPOS"))
                out << command;
        }
        return out;
    }

    QString scenario = R"({"address":"192.168.0.11","resolution":[1000,1000,1000],"defaultSpeed":[20000,20000,2000]})";
    ScriptedPrompter prompter;
    PanoramaRecordingHost host;
    QString folder;
    MovingPlatform *stage = nullptr;
    std::unique_ptr<PanoramaCamera> window;
};

TEST_F(PanoramaCameraTest, WindowLayout)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("全景图保存"));
    EXPECT_EQ(PanoramaCameraProbe::xSizeEdit(*window)->text(), "20");
    EXPECT_EQ(PanoramaCameraProbe::ySizeEdit(*window)->text(), "20");
    EXPECT_EQ(PanoramaCameraProbe::okButton(*window)->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(PanoramaCameraProbe::cancelButton(*window)->text(), QString::fromUtf8("取消"));
    QStringList labels;
    for (QLabel *label : window->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, QStringList({QString::fromUtf8("拍摄全景大小(mm) X:"), QString::fromUtf8("拍摄全景大小(mm) Y:")}));
    window->show();
    PanoramaCameraProbe::cancelButton(*window)->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->tilesX, 0);
    EXPECT_EQ(window->tilesY, 0);
}

TEST_F(PanoramaCameraTest, WorkedExampleWalksTheStageAndWritesTheImage)
{
    openTheCamera();
    PanoramaCameraProbe::xSizeEdit(*window)->setText("2");
    PanoramaCameraProbe::ySizeEdit(*window)->setText("1.5");
    takePanorama();
    EXPECT_EQ(window->tilesX, 2);
    EXPECT_EQ(window->tilesY, 2);
    EXPECT_EQ(window->panoramaPath, host.fileName);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.progress, (std::vector<int>{25, 50, 75, 100}));
    // X -1.0 mm, back to X0, Y +0.75 mm, X -1.0 mm, back to X0, then X0 and Y0 (1000 units per mm).
    EXPECT_EQ(stageMoves(), QStringList({"pPOSX=4000", "pPOSX=5000", "pPOSY=7750", "pPOSX=4000", "pPOSX=5000",
                                         "pPOSX=5000", "pPOSY=7000"}));
    EXPECT_TRUE(TestSupport::waitFor([this] { return !stage->isMoving(); }));
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(0), 5.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(1), 7.0);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("成功"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("全景图保存成功"));

    QImageReader reader(host.fileName);
    EXPECT_EQ(reader.format(), "png");
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(image.size(), QSize(2048, 1536));
    // Each tile shows the scene at its own place. One column to the left is X - 1 mm, 1000 px of
    // scene or 500 px of a half-size tile; a row down is Y + 0.75 mm, 375 px of tile.
    const QImage t00 = image.copy(0, 0, 1024, 768), t01 = image.copy(1024, 0, 1024, 768);
    const QImage t10 = image.copy(0, 768, 1024, 768), t11 = image.copy(1024, 768, 1024, 768);
    EXPECT_NE(t00, t01);
    EXPECT_NE(t00, t10);
    EXPECT_EQ(t01.copy(500, 0, 524, 768), t00.copy(0, 0, 524, 768));
    EXPECT_EQ(t10.copy(0, 0, 1024, 393), t00.copy(0, 375, 1024, 393));
    EXPECT_EQ(t11.copy(500, 0, 524, 393), t00.copy(0, 375, 524, 393));
    EXPECT_FALSE(window->captureThread().saving.load());
}

TEST_F(PanoramaCameraTest, SuffixChoosesTheFormat)
{
    openTheCamera();
    const struct
    {
        const char *name;
        QByteArray format;
    } cases[] = {{"x.PNG", "png"}, {"x.JPG", "jpeg"}, {"png/x.jpg", "jpeg"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).mkpath("png");
        host.fileName = folder + "/" + c.name;
        PanoramaCameraProbe::xSizeEdit(*window)->setText("1");
        PanoramaCameraProbe::ySizeEdit(*window)->setText("0.75");
        takePanorama();
        QImageReader reader(host.fileName);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), QSize(2048, 1536));
    }
}

TEST_F(PanoramaCameraTest, RefusalsStartNothing)
{
    const QString invalidSize = QString::fromUtf8("全景图大小无效！");
    const struct
    {
        const char *name;
        bool ruler, running, camera;
        double fovX;
        const char *x, *y;
        bool fileGiven;
        const char *kind;
        QString text;
        bool staysOpen;
    } cases[] = {
        {"no camera", true, false, false, 1.0, "2", "1.5", true, "warning", QString::fromUtf8("摄像头未打开！"), false},
        {"no field of view set", false, false, true, 1.0, "2", "1.5", true, "information",
         QString::fromUtf8("请先在标尺中设置当前画幅长宽！"), true},
        {"a capture running", true, true, true, 1.0, "2", "1.5", true, "warning", QString::fromUtf8("全景图正在保存中！"), true},
        {"no file name", true, false, true, 1.0, "2", "1.5", false, "warning", QString::fromUtf8("文件打开失败！"), true},
        {"under half a field of view", true, false, true, 1.0, "0.4", "1.5", true, "warning", invalidSize, true},
        {"a field of view of 0", true, false, true, 0.0, "2", "1.5", true, "warning", invalidSize, true},
        {"a negative field of view", true, false, true, -1.0, "2", "1.5", true, "warning", invalidSize, true},
        {"a size that is no number", true, false, true, 1.0, "2", "abc", true, "warning", invalidSize, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.camera && !camera()->isCameraOpen())
            openTheCamera();
        prompter.prompts.clear();
        ZMotionSim::clearLog();
        host.ruler = c.ruler;
        host.fovX = c.fovX;
        host.fileName = c.fileGiven ? folder + "/refused.png" : QString();
        PanoramaCameraProbe::xSizeEdit(*window)->setText(c.x);
        PanoramaCameraProbe::ySizeEdit(*window)->setText(c.y);
        window->captureThread().saving.store(c.running);
        window->show();
        PanoramaCameraProbe::okButton(*window)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, c.kind);
        EXPECT_EQ(prompter.prompts[0].title, panoramaTitleOf(c.text));
        EXPECT_EQ(prompter.prompts[0].text, c.text);
        EXPECT_EQ(window->isVisible(), c.staysOpen);
        EXPECT_FALSE(window->captureThread().isRunning());
        EXPECT_TRUE(stageMoves().isEmpty());
        EXPECT_TRUE(host.progress.empty());
        EXPECT_FALSE(QFile::exists(folder + "/refused.png"));
        window->captureThread().saving.store(false);
    }
}

// The controller refuses every X move: the return to X0 at the end of the first row fails.
class PanoramaRefusedMoveTest : public PanoramaCameraTest
{
protected:
    PanoramaRefusedMoveTest()
    {
        scenario = R"({"address":"192.168.0.11","resolution":[1000,1000,1000],"defaultSpeed":[20000,20000,2000],
                       "refuse":["RUNTASK 2, MOVEX"]})";
    }
};

TEST_F(PanoramaRefusedMoveTest, SendsTheStageBackAndWritesNoFile)
{
    openTheCamera();
    PanoramaCameraProbe::xSizeEdit(*window)->setText("2");
    PanoramaCameraProbe::ySizeEdit(*window)->setText("1.5");
    takePanorama();
    EXPECT_FALSE(QFile::exists(host.fileName));
    // X -1.0 mm (refused: the run ends after the first tile), then the way back to X0 and Y0.
    EXPECT_EQ(stageMoves(), QStringList({"pPOSX=4000", "pPOSX=5000", "pPOSY=7000"}));
    EXPECT_TRUE(TestSupport::waitFor([this] { return !stage->isMoving(); }));
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(0), 5.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(1), 7.0);
    EXPECT_EQ(host.progress, (std::vector<int>{25}));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, panoramaTitle);
    // The controller's own refusal, by its code.
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("平台移动失败，全景图未保存：移动平台控制器拒绝了命令(错误码2001)"));
    EXPECT_FALSE(window->captureThread().saving.load());
}

TEST_F(PanoramaCameraTest, UnwritableFileGivesNoSuccess)
{
    openTheCamera();
    host.fileName = folder + "/missing/x.png";
    PanoramaCameraProbe::xSizeEdit(*window)->setText("1");
    PanoramaCameraProbe::ySizeEdit(*window)->setText("0.75");
    takePanorama();
    EXPECT_FALSE(QFile::exists(host.fileName));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_FALSE(window->captureThread().saving.load());
}

// The window goes while its panorama walks the stage: its destructor waits for the run, which
// takes no further tile and goes back to where it began, so nothing reads the stage or the
// camera after they are gone, and the stage stands at its start.
TEST_F(PanoramaCameraTest, WindowGoingMidWalkEndsTheRunAndSendsTheStageBack)
{
    openTheCamera();
    std::atomic<int> grabs{0};
    const auto pause = ownCamera->grabPause;
    ownCamera->grabPause = [&grabs, pause](int ms) {
        ++grabs;
        pause(ms);
    };
    // 10 x 10 tiles: the run is still walking when the window goes.
    PanoramaCameraProbe::xSizeEdit(*window)->setText("10");
    PanoramaCameraProbe::ySizeEdit(*window)->setText("7.5");
    window->show();
    PanoramaCameraProbe::okButton(*window)->click();
    ASSERT_TRUE(TestSupport::waitFor([&grabs] { return grabs.load() >= 3; }));
    window.reset();
    EXPECT_TRUE(TestSupport::waitFor([this] { return !stage->isMoving(); }));
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(0), 5.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::positionMm(1), 7.0);
    // The way back was the last the controller was told.
    const QStringList moves = stageMoves();
    ASSERT_GE(moves.size(), 2);
    EXPECT_EQ(moves.mid(moves.size() - 2), QStringList({"pPOSX=5000", "pPOSY=7000"}));
}

// Once its thread is ending, the rig refuses the tile steps but still goes to a place.
TEST_F(PanoramaCameraTest, EndingRigRefusesTileStepsOnly)
{
    std::atomic<bool> ending{true};
    StagePanoramaRig rig(*stage, *ownCamera, &ending);
    EXPECT_FALSE(rig.moveByDistance(0, -1.0));
    EXPECT_TRUE(stageMoves().isEmpty());
    EXPECT_TRUE(rig.moveTo(0, 4000));
    EXPECT_EQ(stageMoves(), QStringList({"pPOSX=4000"}));
    ending.store(false);
    EXPECT_TRUE(rig.moveByDistance(0, 1.0));
    EXPECT_EQ(stageMoves().size(), 2);
}

// The two-axis stage on its stepper line: from X = 1 mm the walk goes by X -1 mm a tile and comes
// back; from X's home the first tile step would leave the travel, and the operator is told so.
class PanoramaStepperStageTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        Prompter::setInstance(&prompter);
        StepperMotor::setReplyCeiling(30000);
        previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        folder = TestSupport::makeTempDir("panorama");
        ToupcamSim::setFrameSize(64, 48);
        ToupcamSim::setFrameRate(200);
    }
    void TearDown() override
    {
        window.reset();
        dropStage();
        device.stop();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
        StepperMotor::setReplyCeiling(0);
        Prompter::setInstance(nullptr);
        CameraFixture::TearDown();
    }
    void openStage(int x)
    {
        ASSERT_TRUE(device.start(QJsonObject{{"speed", 100000000}, {"positions", QJsonObject{{"1", x}, {"2", 0}}}},
                                 "tests/imaging/stepper_controller_device.py"));
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", device.portName().toLocal8Bit());
        sandbox->store()->setMotorAxisType(MOTOR_AXIS_TWO);
        sandbox->store()->setMotorGeneration(1);
        sandbox->store()->setMotorCom(device.portName());
        ASSERT_EQ(theStage()->open(), 1);
        ASSERT_TRUE(theStage()->isConnected());
        camera()->openCamera(0);
        ASSERT_TRUE(camera()->isCameraOpen());
        window = std::make_unique<PanoramaCamera>(&host, *theStage(), *ownCamera);
    }
    void takePanorama()
    {
        PanoramaCameraProbe::xSizeEdit(*window)->setText("2");
        PanoramaCameraProbe::ySizeEdit(*window)->setText("1.5");
        window->show();
        PanoramaCameraProbe::okButton(*window)->click();
        ASSERT_TRUE(TestSupport::waitFor([this] { return !window->captureThread().saving.load(); }));
        window->captureThread().wait();
        QCoreApplication::processEvents();
    }

    QByteArray previousPorts;
    SerialDeviceSimulator device;
    ScriptedPrompter prompter;
    PanoramaRecordingHost host;
    QString folder;
    std::unique_ptr<PanoramaCamera> window;
};

TEST_F(PanoramaStepperStageTest, MovesOnTheStepperLineOrNamesWhyNot)
{
    struct Case
    {
        int startX;
        QString told;
        bool written;
    };
    const Case cases[] = {
        {3200, QString::fromUtf8("成功|全景图保存成功"), true},
        {0, QString::fromUtf8("全景图保存|平台移动失败，全景图未保存：目标位置超出移动平台行程：X轴目标-3200步，行程0–160000步"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.startX);
        host.fileName = folder + QString("/from%1.png").arg(c.startX);
        prompter.prompts.clear();
        openStage(c.startX);
        takePanorama();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title + "|" + prompter.prompts[0].text, c.told);
        EXPECT_EQ(QFile::exists(host.fileName), c.written);
        // Back where it began either way.
        EXPECT_FLOAT_EQ(theStage()->getPosition(0), float(c.startX));
        EXPECT_FLOAT_EQ(theStage()->getPosition(1), 0.0f);
        window.reset();
        replaceCamera();
        dropStage();
        device.stop();
    }
}

// A panorama without a stage would be one picture many times: it is refused with the reason.
TEST_F(PanoramaStepperStageTest, NoStageChosenIsTold)
{
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_NONE);
    camera()->openCamera(0);
    ASSERT_TRUE(camera()->isCameraOpen());
    window = std::make_unique<PanoramaCamera>(&host, *theStage(), *ownCamera);
    host.fileName = folder + "/nostage.png";
    takePanorama();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("平台移动失败，全景图未保存：未选择移动平台类型"));
    EXPECT_FALSE(QFile::exists(host.fileName));
}
