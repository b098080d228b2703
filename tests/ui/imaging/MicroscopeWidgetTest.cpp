#include "ui/imaging/MicroscopeWidget.h"
#include "MicroscopeWidgetProbe.h"
#include "ui/imaging/MicroscopeHosts.h"
#include "ScriptedPrompter.h"
#include "StageFixture.h"
#include "StepperFixture.h"
#include "app/WorkbenchCodes.h"

#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QGroupBox>
#include <QIntValidator>
#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Compared as whole strings, with the box title put in front by warnings(). This one is expected
// when the stored maximum is 0, the other when a maximum exists but the move would end above it.
const QString zLimitMissing = QString::fromUtf8(
    "为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置\n\n请先手动调节至显微镜最小镜片和镜头之间的距离，然后点击菜单显微镜中保存Z轴最大位置");
const QString zLimitPassed =
    QString::fromUtf8("为了保证显微镜不会把镜片压碎，我们设置了最大Z轴位置\n\n现在已经超过最大距离，禁止移动");

// The remote link as the panel sees it: records what it is asked.
class RecordingRemote : public MicroscopeRemoteHost
{
public:
    // Plain fields, so that a test can change the link's state while the panel is alive: the jog
    // table switches client on and off between rows of one panel.
    bool client = false;
    bool server = false;
    bool ready = false;
    // One answer for both the start and the stop of a remote scan. False plays a link that cannot
    // carry the request.
    bool remoteAccepts = false;
    int statusAsked = 0;
    int served = 0;
    int servedStops = 0;
    // Pairs of axis and signed micrometres in the order they were forwarded, so a 250 step to the
    // right is recorded as {0, -250}.
    QList<QPair<int, int>> forwarded;

    bool remoteClientConnected() const override { return client; }
    bool remoteServerConnected() const override { return server; }
    bool stageReady() const override { return ready; }
    void setStageReady(bool on) override { ready = on; }
    bool forwardJog(int axis, int micrometres) override
    {
        forwarded.append({axis, micrometres});
        return true;
    }
    // True means that the question went out, not that the peer is ready. Readiness stays in the
    // ready field, which a test sets later to play the peer's answer.
    bool askRemoteStageStatus() override
    {
        ++statusAsked;
        return true;
    }
    bool startRemoteScan(float, float, int, int) override { return remoteAccepts; }
    bool stopRemoteScan() override { return remoteAccepts; }
    void servedScanFinished() override { ++served; }
    void servedScanStopped() override { ++servedStops; }
};

// The acquisition as the panel sees it: records what it is asked, and collects a point by handing
// it back to the panel a moment later (as the device panel does after storing it).
class RecordingAcquisition : public MicroscopeAcquisitionHost
{
public:
    // Checked before anything is recorded, so a refused point leaves no entry in visits or
    // positions.
    bool refuseCollect = false;
    // When false the point stays open until the test calls onHyperPointCollected() itself, which
    // is how a stop is placed in the middle of a point.
    bool autoComplete = true;
    int ended = 0;
    QList<QPair<int, int>> visits;
    QList<QPointF> positions;
    QString scanFile;
    QString applicationDir;
    SpectrumRecord group;
    int frames = 0;
    int runningMode = 0;
    // Not owned. It must point to the current panel before a scan starts, because
    // collectScanPoint() reads the grid indices through it; each newly built panel has to be
    // entered again.
    MicroscopeWidget *panel = nullptr;

    int chosenRunningMode() const override { return runningMode; }
    QString applicationFolder() const override { return applicationDir; }
    int laserLevel() const override { return 250; }
    // Just below 121 ms on purpose: the group record is expected to hold "120", so 120999 / 1000
    // must be cut off and not rounded to 121.
    quint64 integrationUs() const override { return 120999; }
    void scanStarted(const SpectrumRecord &g, const QString &file, const QString &) override
    {
        group = g;
        scanFile = file;
    }
    // Notes the grid indices and the stage's demanded position under the same list index, then
    // answers at once. The panel learns of the finished point through a separate call to
    // onHyperPointCollected().
    bool collectScanPoint(const QString &) override
    {
        if (refuseCollect)
            return false;
        visits.append({panel->scanX(), panel->scanY()});
        positions.append(QPointF(ZMotionSim::demandPosition(0), ZMotionSim::demandPosition(1)));
        // A zero timer runs the completion from the event loop, after this call has returned true.
        // Calling the panel directly here would re-enter it while it is still asking for the
        // point.
        if (autoComplete)
            QTimer::singleShot(0, [this] { panel->onHyperPointCollected(); });
        return true;
    }
    void scanEnded() override { ++ended; }
    void setSavedFrames(int n) override { frames = n; }
};

// The camera as the panel sees it: counts its starts, answers the autofocus as told.
class RecordingCamera : public MicroscopeCameraHost
{
public:
    bool focusResult = false;
    int cameraStarts = 0;

    bool startCamera() override
    {
        ++cameraStarts;
        return true;
    }
    bool autoFocus() override { return focusResult; }
};

} // namespace

// Fixture for the panel on the simulated controller. The hosts are members that the panel keeps
// using, so a test can change a flag on them after the build and see the panel react. The panel is
// declared after them and is therefore also destroyed before them.
class MicroscopeWidgetTest : public StageFixture
{
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        Prompter::setInstance(&prompter);
        // Scans served for a peer take their folder from the application folder, so this sends
        // their files into the temporary directory.
        acquisition.applicationDir = folder.path();
    }
    void TearDown() override
    {
        // The panel goes first: it was built on the stage that the base class tears down, and its
        // prompts go through the prompter that is removed next.
        panel.reset();
        Prompter::setInstance(nullptr);
        StageFixture::TearDown();
    }

    // A built panel over a three-axis stage on the simulated controller (1000 units per mm).
    MicroscopeWidget *makePanel(const QJsonObject &scenario = QJsonObject(), bool waitReady = true)
    {
        // Axis type and scenario are set before theStage() is called for the constructor, so the
        // stage and the panel's first connection meet the intended controller.
        config()->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
        EXPECT_TRUE(ZMotionSim::loadScenario(QJsonDocument(scenario).toJson()));
        panel = std::make_unique<MicroscopeWidget>(hosts(), *theStage());
        acquisition.panel = panel.get();
        // A short tick lets a whole scan finish within the wait. Tests that need time before the
        // first tick raise it again.
        panel->setScanTickInterval(1);
        panel->initUi();
        // The ready text on the scan button marks the end of the stage's initialisation. The log
        // is cleared after the axes are idle, so that a test's command list holds its own moves
        // and none from the start-up. With waitReady false the caller sees the panel as it is
        // straight after the build.
        if (waitReady) {
            EXPECT_TRUE(TestSupport::waitFor([this] { return MicroscopeWidgetProbe::scanButton(*panel)->text() == QString::fromUtf8("开始显微平台扫描"); }));
            EXPECT_TRUE(waitIdle(theStage()));
            ZMotionSim::clearLog();
        }
        return panel.get();
    }

    // Gives the shown boxes as "title|text" in order. Other kinds of prompt are left out, so a
    // test can compare the complete list without counting those.
    QStringList warnings() const
    {
        QStringList out;
        for (const auto &p : prompter.prompts)
            if (p.kind == "warning" || p.kind == "information")
                out << p.title + "|" + p.text;
        return out;
    }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    RecordingRemote remote;
    RecordingAcquisition acquisition;
    MicroscopeViewHost view;
    MicroscopeSlopeHost slope;
    RecordingCamera camera;
    MicroscopeHosts hosts() { return {remote, acquisition, view, slope, camera}; }
    std::unique_ptr<MicroscopeWidget> panel;
};

// Looks at the panel before its stage is ready: texts, default values, field limits and the
// controls that are enabled as one group. It skips the wait in makePanel() because the first
// button text and the disabled state disappear once the stage connects.
TEST_F(MicroscopeWidgetTest, LayoutTextsDefaultsAndControlsTogether)
{
    MicroscopeWidget *w = makePanel(QJsonObject(), false);
    EXPECT_EQ(MicroscopeWidgetProbe::cameraGroup(*w)->title(), QString::fromUtf8("摄像头"));
    EXPECT_EQ(MicroscopeWidgetProbe::scanGroup(*w)->title(), QString::fromUtf8("采集"));
    EXPECT_EQ(MicroscopeWidgetProbe::stageGroup(*w)->title(), QString::fromUtf8("移动平台"));
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("移动平台初始化"));
    EXPECT_EQ(MicroscopeWidgetProbe::areaXEdit(*w)->text(), "12");
    EXPECT_EQ(MicroscopeWidgetProbe::areaYEdit(*w)->text(), "3");
    EXPECT_EQ(MicroscopeWidgetProbe::countXEdit(*w)->text(), "5");
    EXPECT_EQ(MicroscopeWidgetProbe::countYEdit(*w)->text(), "1");
    EXPECT_EQ(MicroscopeWidgetProbe::distanceEdit(*w)->text(), "1000");
    EXPECT_TRUE(MicroscopeWidgetProbe::fixedRadio(*w)->isChecked());
    EXPECT_FALSE(MicroscopeWidgetProbe::continuousRadio(*w)->isChecked());
    const auto *count = qobject_cast<const QIntValidator *>(MicroscopeWidgetProbe::countXEdit(*w)->validator());
    ASSERT_NE(count, nullptr);
    // The field itself accepts 0. A count of 0 is turned down later, when the scan is started,
    // with a message about the range 1 to 1000.
    EXPECT_EQ(count->bottom(), 0);
    EXPECT_EQ(count->top(), 1000);
    const auto *area = qobject_cast<const QDoubleValidator *>(MicroscopeWidgetProbe::areaYEdit(*w)->validator());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->top(), 20.0);
    EXPECT_EQ(area->decimals(), 6);
    // The controls that need a working stage. The area and count fields are not among them.
    const QList<QWidget *> controls{MicroscopeWidgetProbe::scanButton(*w), MicroscopeWidgetProbe::leftButton(*w), MicroscopeWidgetProbe::rightButton(*w), MicroscopeWidgetProbe::frontButton(*w), MicroscopeWidgetProbe::backButton(*w),
                                    MicroscopeWidgetProbe::upButton(*w), MicroscopeWidgetProbe::downButton(*w), MicroscopeWidgetProbe::fixedRadio(*w), MicroscopeWidgetProbe::continuousRadio(*w), MicroscopeWidgetProbe::distanceEdit(*w)};
    for (QWidget *c : controls)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // Switched on by hand, since this test does not wait for the stage to become ready.
    w->setStageControlsEnabled(true);
    for (QWidget *c : controls)
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    // Continuous motion runs until the button is released and has no step length, so the distance
    // field is locked in that mode and comes back with the fixed one.
    MicroscopeWidgetProbe::continuousRadio(*w)->setChecked(true);
    EXPECT_FALSE(MicroscopeWidgetProbe::distanceEdit(*w)->isEnabled());
    MicroscopeWidgetProbe::fixedRadio(*w)->setChecked(true);
    EXPECT_TRUE(MicroscopeWidgetProbe::distanceEdit(*w)->isEnabled());
    // The camera is started once, a moment after the build.
    ASSERT_TRUE(TestSupport::waitFor([this] { return camera.cameraStarts == 1; }));
}

TEST_F(MicroscopeWidgetTest, SlopeModePrefillsASingleRow)
{
    // Mode and parameters must be in place before the build, because the fields are filled while
    // the panel is built and are checked without any wait.
    acquisition.runningMode = RUNNING_MODE_CONCENTRATION;
    config()->setConcentrationParam("sample,263,10,10");
    MicroscopeWidget *w = makePanel(QJsonObject(), false);
    // The X fields take 10 and 10 from the parameter string instead of the defaults 5 and 12, and
    // the Y area becomes 1 instead of 3, which leaves one row of ten points.
    EXPECT_EQ(MicroscopeWidgetProbe::countXEdit(*w)->text(), "10");
    EXPECT_EQ(MicroscopeWidgetProbe::countYEdit(*w)->text(), "1");
    EXPECT_EQ(MicroscopeWidgetProbe::areaXEdit(*w)->text(), "10");
    EXPECT_EQ(MicroscopeWidgetProbe::areaYEdit(*w)->text(), "1");
}

// Runs one panel through the ways a jog can go: a fixed step to an absolute target, continuous
// motion between press and release, a distance that is no number, and a step forwarded to the
// peer. A fixed step does its work on the press, so its release must send nothing.
TEST_F(MicroscopeWidgetTest, JogsAsTabled)
{
    MicroscopeWidget *w = makePanel();
    struct Case
    {
        const char *what;
        bool continuous;
        bool client;
        QString distance;
        // The row names its button through a probe function that is applied to the panel inside
        // the loop.
        QPushButton *&(*button)(MicroscopeWidget &);
        QStringList onPress;
        QStringList onRelease;
        QList<QPair<int, int>> forwarded;
    };
    // Fixed moves send an absolute target and then start the axis task: from 0, 500 down gives
    // pPOSZ=-500. For a client the local command list stays empty and the signed step appears in
    // forwarded instead.
    const Case cases[] = {
        {"fixed Y back", false, false, "1000", &MicroscopeWidgetProbe::backButton<MicroscopeWidget>, {"pPOSY=-1000", "RUNTASK 3, MOVEY"}, {}, {}},
        {"fixed X left", false, false, "1000", &MicroscopeWidgetProbe::leftButton<MicroscopeWidget>, {"pPOSX=1000", "RUNTASK 2, MOVEX"}, {}, {}},
        {"fixed Z down", false, false, "500", &MicroscopeWidgetProbe::downButton<MicroscopeWidget>, {"pPOSZ=-500", "RUNTASK 4, MOVEZ"}, {}, {}},
        {"not a number", false, false, "abc", &MicroscopeWidgetProbe::upButton<MicroscopeWidget>, {}, {}, {}},
        {"continuous Z up", true, false, "1000", &MicroscopeWidgetProbe::upButton<MicroscopeWidget>, {"FORWARD AXIS(2) "}, {"CANCEL AXIS(2) "}, {}},
        {"continuous X left", true, false, "1000", &MicroscopeWidgetProbe::leftButton<MicroscopeWidget>, {"REVERSE AXIS(0) "}, {"CANCEL AXIS(0) "}, {}},
        {"client X right", false, true, "250", &MicroscopeWidgetProbe::rightButton<MicroscopeWidget>, {}, {}, {{0, -250}}},
        {"client Y front", false, true, "250", &MicroscopeWidgetProbe::frontButton<MicroscopeWidget>, {}, {}, {{1, 250}}},
    };
    for (const Case &c : cases) {
        // Targets are absolute, so every row has to start from 0. Without this, a second X step of
        // 1000 would ask for a target that includes the first one.
        ZMotionSim::placeAxis(0, 0);
        ZMotionSim::placeAxis(1, 0);
        ZMotionSim::placeAxis(2, 0);
        ZMotionSim::clearLog();
        remote.forwarded.clear();
        remote.client = c.client;
        (c.continuous ? MicroscopeWidgetProbe::continuousRadio(*w) : MicroscopeWidgetProbe::fixedRadio(*w))->setChecked(true);
        // setText() is not filtered by a validator, so "abc" really reaches the jog code, which
        // must drop it without a command and, as checked at the end, without a prompt.
        MicroscopeWidgetProbe::distanceEdit(*w)->setText(c.distance);
        QPushButton *b = c.button(*w);
        // The signals are emitted separately instead of using click(), so that the commands of the
        // press and of the release can be compared on their own.
        Q_EMIT b->pressed();
        EXPECT_EQ(ZMotionSim::commands(), c.onPress) << c.what;
        ZMotionSim::clearLog();
        Q_EMIT b->released();
        const QStringList released = ZMotionSim::commands();
        // Compares just the leading commands, which allows more to follow a CANCEL. For an empty
        // expectation this would hold for any list, hence the separate check below that nothing
        // was sent.
        EXPECT_EQ(released.mid(0, c.onRelease.size()), c.onRelease) << c.what;
        if (c.onRelease.isEmpty()) {
            EXPECT_TRUE(released.isEmpty()) << c.what;
        }
        EXPECT_EQ(remote.forwarded, c.forwarded) << c.what;
        // The axes must have stopped before the next row places them at 0 again.
        EXPECT_TRUE(waitIdle(theStage()));
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Covers the entry by which a jog is asked for by name. pressJogButton() accepts the visible text
// or the object name, performs press and release, and returns whether such a button was found; the
// move then follows the same fixed-step path as a hand on the button.
TEST_F(MicroscopeWidgetTest, AControllersMoveIsTheOperatorsFixedJog)
{
    MicroscopeWidget *w = makePanel();
    MicroscopeWidgetProbe::fixedRadio(*w)->setChecked(true);
    // The distance is written into the visible field, so the step that follows reads it just as if
    // the operator had typed it.
    w->setFixedDistanceText(QStringLiteral("500"));
    EXPECT_EQ(MicroscopeWidgetProbe::distanceEdit(*w)->text(), "500");
    // By the button's text, as the remote protocol names it: 500 micrometres down, the release adds nothing.
    EXPECT_TRUE(w->pressJogButton(QString::fromUtf8("Z下")));
    EXPECT_EQ(ZMotionSim::commands(), QStringList({"pPOSZ=-500", "RUNTASK 4, MOVEZ"}));
    EXPECT_TRUE(waitIdle(theStage()));
    ZMotionSim::clearLog();
    // By the object name.
    w->setFixedDistanceText(QStringLiteral("250"));
    EXPECT_TRUE(w->pressJogButton(QStringLiteral("leftButton")));
    EXPECT_EQ(ZMotionSim::commands(), QStringList({"pPOSX=250", "RUNTASK 2, MOVEX"}));
    EXPECT_TRUE(waitIdle(theStage()));
    ZMotionSim::clearLog();
    // No button of that name: nothing moves.
    EXPECT_FALSE(w->pressJogButton(QStringLiteral("X中")));
    EXPECT_TRUE(ZMotionSim::commands().isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// The constructor alone creates no controls; that is the work of initUi(). Both calls must cope
// with this: the distance is dropped and the jog reports false.
TEST_F(MicroscopeWidgetTest, NoJogBeforeTheControlsAreBuilt)
{
    MicroscopeWidget w(hosts(), *theStage());
    w.setFixedDistanceText(QStringLiteral("500"));
    EXPECT_FALSE(w.pressJogButton(QString::fromUtf8("Z下")));
}

// Checks the height limit on upward jogs, on the guard called directly and on the return to the
// saved position. A missing limit is treated differently by them: a jog goes through, while the
// guard itself refuses and the return leaves Z where it is.
TEST_F(MicroscopeWidgetTest, ZGuardOnEveryMoveTowardTheObjective)
{
    MicroscopeWidget *w = makePanel();
    struct Case
    {
        const char *what;
        double maxZ; // 0: none stored
        bool continuous;
        bool client;
        QStringList commands;
        QString warning;
        int forwarded;
    };
    // Z stands at 100; a fixed step is 1000 µm = 1000 units.
    const Case cases[] = {
        {"none stored, fixed", 0, false, false, {"pPOSZ=1100", "RUNTASK 4, MOVEZ"}, "", 0},
        {"below, fixed", 2000, false, false, {"pPOSZ=1100", "RUNTASK 4, MOVEZ"}, "", 0},
        {"at, fixed", 1100, false, false, {"pPOSZ=1100", "RUNTASK 4, MOVEZ"}, "", 0},
        {"beyond, fixed", 1099, false, false, {}, zLimitPassed, 0},
        {"below, continuous", 2000, true, false, {"FORWARD AXIS(2) "}, "", 0},
        {"beyond, continuous", 50, true, false, {}, zLimitPassed, 0},
        {"below, remote", 2000, false, true, {}, "", 1},
        {"beyond, remote", 1000, false, true, {}, zLimitPassed, 0},
    };
    for (const Case &c : cases) {
        ZMotionSim::placeAxis(2, 100);
        ZMotionSim::clearLog();
        prompter.prompts.clear();
        remote.forwarded.clear();
        // Changed on a living panel: the limit has to be read again for each move and not kept
        // from the build.
        config()->setMaxZPosition(c.maxZ);
        remote.client = c.client;
        (c.continuous ? MicroscopeWidgetProbe::continuousRadio(*w) : MicroscopeWidgetProbe::fixedRadio(*w))->setChecked(true);
        Q_EMIT MicroscopeWidgetProbe::upButton(*w)->pressed();
        EXPECT_EQ(ZMotionSim::commands(), c.commands) << c.what;
        EXPECT_EQ(remote.forwarded.size(), c.forwarded) << c.what;
        EXPECT_EQ(warnings(), c.warning.isEmpty() ? QStringList() : QStringList{QString::fromUtf8("信息|") + c.warning})
            << c.what;
        // A continuous axis runs until the release, so without this waitIdle() below would not see
        // it stop.
        if (c.continuous)
            Q_EMIT MicroscopeWidgetProbe::upButton(*w)->released();
        EXPECT_TRUE(waitIdle(theStage()));
    }
    // Leaves the client role and the continuous mode, so that the returns below move the local
    // stage.
    remote.client = false;
    MicroscopeWidgetProbe::fixedRadio(*w)->setChecked(true);

    // The guard itself: no maximum refuses with the first warning.
    config()->setMaxZPosition(0);
    prompter.prompts.clear();
    // Even a step of 0 is refused while no maximum is stored.
    EXPECT_FALSE(w->checkZMaxPosition(0));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("信息|") + zLimitMissing});

    // The return to the saved position: Z goes back only when the guard lets it.
    ZMotionSim::placeAxis(0, 300);
    ZMotionSim::placeAxis(1, 400);
    ZMotionSim::placeAxis(2, 600);
    // Stores 300, 400, 600. Saving works without a maximum, as the guard concerns moves and this
    // is none.
    w->buttonSavefocusClicked(3);
    ZMotionSim::placeAxis(0, 0);
    ZMotionSim::placeAxis(1, 0);
    ZMotionSim::placeAxis(2, 100);
    ZMotionSim::clearLog();
    prompter.prompts.clear();
    w->buttonComeBackSaveClicked(3);
    // The full list is compared, so it also proves that no Z command was sent. A refused Z does
    // not hold back X and Y.
    EXPECT_EQ(ZMotionSim::commands(), (QStringList{"pPOSX=300", "RUNTASK 2, MOVEX", "pPOSY=400", "RUNTASK 3, MOVEY"}));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("信息|") + zLimitMissing});
    EXPECT_TRUE(waitIdle(theStage()));

    config()->setMaxZPosition(5000);
    ZMotionSim::placeAxis(2, 100);
    ZMotionSim::clearLog();
    prompter.prompts.clear();
    w->buttonComeBackSaveClicked(1);
    // The saved 600 lies below the limit of 5000, so Z now returns as well.
    EXPECT_TRUE(ZMotionSim::commands().contains("pPOSZ=600"));
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_TRUE(waitIdle(theStage()));

    config()->setMaxZPosition(500);
    ZMotionSim::placeAxis(2, 100);
    ZMotionSim::clearLog();
    prompter.prompts.clear();
    w->buttonComeBackSaveClicked(2);
    // The list is joined because contains() on a string list matches whole entries, and any
    // command that mentions pPOSZ has to be caught. The saved 600 is above the limit of 500.
    EXPECT_FALSE(ZMotionSim::commands().join(";").contains("pPOSZ"));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("信息|") + zLimitPassed});
    EXPECT_TRUE(waitIdle(theStage()));
}

// Follows the saved position from the stage into the settings and back, then the reset, the
// autofocus messages and the case without a stage.
TEST_F(MicroscopeWidgetTest, SavedPositionPerStageKind)
{
    MicroscopeWidget *w = makePanel();
    // Z reading 0: the controller did not answer.
    const double storedZ = config()->getMotorZPos();
    ZMotionSim::placeAxis(0, 300);
    ZMotionSim::placeAxis(1, 400);
    ZMotionSim::placeAxis(2, 0);
    // A Z reading of exactly 0 is taken as a failed read. Nothing may be stored then, not even X
    // and Y, although they read 300 and 400.
    w->buttonSavefocusClicked(3);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("错误|连接平台控制器失败！")});
    EXPECT_EQ(config()->getMotorXPos(), 0.0);
    EXPECT_EQ(config()->getMotorZPos(), storedZ);

    prompter.prompts.clear();
    ZMotionSim::placeAxis(2, 700);
    w->buttonSavefocusClicked(2);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("提示|焦点位置保存成功。（在更改物品之后，请重新保存焦点位置。）")});
    EXPECT_EQ(config()->getMotorXPos(), 300.0);
    EXPECT_EQ(config()->getMotorYPos(), 400.0);
    EXPECT_EQ(config()->getMotorZPos(), 700.0);
    // The panel has to offer the saved values itself too, not just write them to the settings.
    EXPECT_EQ(w->savedStartX(), 300.0);
    EXPECT_EQ(w->savedFocusZ(), 700.0f);
    ZMotionSim::placeAxis(0, 10);
    ZMotionSim::placeAxis(1, 20);
    ZMotionSim::clearLog();
    w->buttonComeBackSaveClicked(3);
    // Looks at the four X and Y commands alone; what happens to Z afterwards depends on the height
    // limit and is covered by the guard test.
    EXPECT_EQ(ZMotionSim::commands().mid(0, 4),
              (QStringList{"pPOSX=300", "RUNTASK 2, MOVEX", "pPOSY=400", "RUNTASK 3, MOVEY"}));
    EXPECT_TRUE(waitIdle(theStage()));

    // Reset homes X, then Y.
    ZMotionSim::clearLog();
    w->buttonResetClicked();
    // The filter keeps the homing tasks and drops whatever else the reset sends, while their order
    // still counts.
    EXPECT_EQ(ZMotionSim::commands().filter("HOME"), (QStringList{"RUNTASK 2, HOMEX", "RUNTASK 3, HOMEY"}));
    EXPECT_TRUE(waitIdle(theStage()));

    // Autofocus: the seam's answer is shown; a stage without Z is told it has none.
    prompter.prompts.clear();
    camera.focusResult = true;
    w->buttonAutofocusClicked();
    camera.focusResult = false;
    w->buttonAutofocusClicked();
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("结果|对焦完成"), QString::fromUtf8("结果|对焦失败")}));

    // No stage: nothing stored, still reported.
    config()->setMotorAxisType(MOTOR_AXIS_NONE);
    config()->setMotorXPos(0);
    prompter.prompts.clear();
    w->buttonSavefocusClicked(1);
    w->buttonAutofocusClicked();
    EXPECT_EQ(warnings(), (QStringList{QString::fromUtf8("提示|焦点位置保存成功。（在更改物品之后，请重新保存焦点位置。）"),
                                       QString::fromUtf8("错误|只有显微镜平台Z轴支持！")}));
    EXPECT_EQ(config()->getMotorXPos(), 0.0);
}

// Takes the stage's initialisation through its three ends: connected, given up after a retry, and
// waiting for a peer. The scan button's text shows which state has been reached.
TEST_F(MicroscopeWidgetTest, StageInitReadyUnreachableAndRemote)
{
    // Reachable: ready after the first pause.
    MicroscopeWidget *w = makePanel();
    EXPECT_TRUE(remote.ready);
    EXPECT_TRUE(MicroscopeWidgetProbe::upButton(*w)->isEnabled());
    EXPECT_TRUE(MicroscopeWidgetProbe::scanButton(*w)->isEnabled());

    // Unreachable: one retry, then the final text.
    panel.reset();
    // The old stage has to go after the panel that used it and before the new address is set, so
    // that the next panel gets a stage that connects from the start.
    dropStage();
    ZMotionSim::reset();
    // Differs from the address given in the scenario below, so opening the connection fails.
    config()->setControllerAddress("10.9.9.9");
    w = makePanel(QJsonObject{{"address", "192.168.0.11"}}, false);
    ASSERT_TRUE(TestSupport::waitFor([w] { return MicroscopeWidgetProbe::scanButton(*w)->text() == QString::fromUtf8("显微平台[未连接]"); }));
    EXPECT_FALSE(MicroscopeWidgetProbe::scanButton(*w)->isEnabled());
    EXPECT_FALSE(MicroscopeWidgetProbe::upButton(*w)->isEnabled());
    EXPECT_FALSE(remote.ready);
    // The simulator was reset before this panel was built, so the two entries are the first
    // attempt and its one retry.
    EXPECT_EQ(ZMotionSim::callLog().filter("ZMC_OpenEth").size(), 2);
    // The cycle starts again.
    w->startPlatformInit();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("移动平台初始化"));
    ASSERT_TRUE(TestSupport::waitFor([] { return ZMotionSim::callLog().filter("ZMC_OpenEth").size() == 3; }));

    // A client asks its peer, and is ready once the peer answered.
    panel.reset();
    remote.client = true;
    // The earlier part may have left the flag set. It must be false here, or the panel could count
    // as ready before the peer has answered.
    remote.ready = false;
    w = makePanel(QJsonObject(), false);
    ASSERT_TRUE(TestSupport::waitFor([this] { return remote.statusAsked == 1; }));
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("移动平台初始化"));
    // The test plays the peer's answer. The panel has to notice it by itself, and the last check
    // shows that it did not ask a second time to get there.
    remote.ready = true;
    ASSERT_TRUE(TestSupport::waitFor([w] { return MicroscopeWidgetProbe::scanButton(*w)->text() == QString::fromUtf8("开始显微平台扫描"); }));
    EXPECT_TRUE(MicroscopeWidgetProbe::upButton(*w)->isEnabled());
    EXPECT_EQ(remote.statusAsked, 1);
}

// Runs a grid of 3 by 2 from start to end and checks the order of points, the stage positions, the
// progress, the return to the start and the file header. The high X and Y speeds in the scenario
// keep the moves short.
TEST_F(MicroscopeWidgetTest, AWholeScanVisitsTheGridAndReturns)
{
    MicroscopeWidget *w = makePanel(QJsonObject{{"defaultSpeed", QJsonArray{200000, 200000, 1000}}});
    config()->setXAxisType(2);
    ZMotionSim::placeAxis(0, 500);
    ZMotionSim::placeAxis(1, 800);
    MicroscopeWidgetProbe::areaXEdit(*w)->setText("2");
    MicroscopeWidgetProbe::areaYEdit(*w)->setText("1");
    MicroscopeWidgetProbe::countXEdit(*w)->setText("3");
    MicroscopeWidgetProbe::countYEdit(*w)->setText("2");
    QList<int> progress;
    // valueChanged records the whole sequence of values, which polling from the test could miss.
    QObject::connect(MicroscopeWidgetProbe::progressBar(*w), &QProgressBar::valueChanged, [&progress](int v) { progress << v; });
    // Answers the folder question that the click raises. It is queued beforehand because the
    // question is asked inside click().
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("停止扫描"));
    ASSERT_TRUE(TestSupport::waitFor([w] { return !w->isScanning(); }));
    // X runs fastest and counts from 0, Y counts from 1.
    EXPECT_EQ(acquisition.visits, (QList<QPair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
    // The step is the area divided by the count minus one: X 2 mm / 2 and Y 1 mm / 1, both 1000
    // units. X falls from the start at 500 to -500 and -1500, while Y rises from 800 to 1800.
    EXPECT_EQ(acquisition.positions,
              (QList<QPointF>{{500, 800}, {-500, 800}, {-1500, 800}, {500, 1800}, {-500, 1800}, {-1500, 1800}}));
    // Each value is points * 100 / 6 cut to an integer, so 1 point gives 16 and 5 give 83. Values
    // from before the first point, such as a reset to 0, are skipped by starting at 16.
    EXPECT_EQ(progress.mid(progress.indexOf(16)), (QList<int>{16, 33, 50, 66, 83, 100}));
    EXPECT_EQ(acquisition.frames, 6);
    EXPECT_EQ(acquisition.ended, 1);
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微平台扫描"));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("提示|高光谱采集成功")});
    // isScanning() is already false while the stage may still be driving back, so the end position
    // is read once both axes stand still.
    ASSERT_TRUE(TestSupport::waitFor([] { return ZMotionSim::speed(0) == 0.0 && ZMotionSim::speed(1) == 0.0; }));
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(0), 500.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(1), 800.0);
    // The group record and the scan file's header.
    EXPECT_EQ(acquisition.group.value(RecordKey::Name).toString(), QString::fromUtf8("显微图谱") + w->scanTime());
    EXPECT_EQ(acquisition.group.value(RecordKey::IntgrTime).toString(), "120");
    EXPECT_EQ(acquisition.group.value(RecordKey::GroupId).toUuid(), w->scanGroupId());
    EXPECT_EQ(acquisition.scanFile, folder.path() + "/ALL_" + w->scanTime() + ".mic");
    QFile mic(acquisition.scanFile);
    ASSERT_TRUE(mic.open(QIODevice::ReadOnly));
    // ROW carries the X count and COLUMN the Y count. The file ends after the header because the
    // recording acquisition stores no points.
    EXPECT_EQ(QString::fromUtf8(mic.readAll()), "##ROW:3\n##COLUMN:2\n##X_AXIS:RAMAN\n##BEGIN\n");
    EXPECT_EQ(config()->getLastExportPath(), folder.path());
    EXPECT_TRUE(waitIdle(theStage()));
}

// Goes through the ways a scan ends early or never begins, on one panel. Each part relies on the
// one before having ended completely, since a click during a running scan means stop.
TEST_F(MicroscopeWidgetTest, StopsAndRefusals)
{
    MicroscopeWidget *w = makePanel(QJsonObject{{"defaultSpeed", QJsonArray{200000, 200000, 1000}}});
    MicroscopeWidgetProbe::countXEdit(*w)->setText("3");
    MicroscopeWidgetProbe::countYEdit(*w)->setText("2");
    MicroscopeWidgetProbe::areaXEdit(*w)->setText("2");
    MicroscopeWidgetProbe::areaYEdit(*w)->setText("1");

    // No folder chosen: nothing starts.
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_FALSE(w->isScanning());
    EXPECT_TRUE(acquisition.visits.isEmpty());

    // A stop before the first tick: "开始显微扫描", nothing collected.
    w->setScanTickInterval(200);
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("正在停止扫描"));
    EXPECT_FALSE(MicroscopeWidgetProbe::scanButton(*w)->isEnabled());
    // The stop is completed later from the event loop; the button becoming enabled again marks its
    // end.
    ASSERT_TRUE(TestSupport::waitFor([w] { return MicroscopeWidgetProbe::scanButton(*w)->isEnabled(); }));
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微扫描"));
    EXPECT_TRUE(acquisition.visits.isEmpty());

    // A stop while a point is collected ends when the point arrives.
    w->setScanTickInterval(1);
    acquisition.autoComplete = false;
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    ASSERT_TRUE(TestSupport::waitFor([this] { return acquisition.visits.size() == 1; }));
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("正在停止扫描"));
    // Delivering the open point completes the stop within this very call, so the texts below are
    // checked without a wait.
    w->onHyperPointCollected();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微平台扫描"));
    EXPECT_TRUE(MicroscopeWidgetProbe::scanButton(*w)->isEnabled());
    EXPECT_EQ(w->progress(), 0);

    // A refused acquisition ends the scan at the next tick.
    acquisition.refuseCollect = true;
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    // Waits for both conditions, because the next part clicks the button and a disabled button
    // ignores click().
    ASSERT_TRUE(TestSupport::waitFor([w] { return !w->isScanning() && MicroscopeWidgetProbe::scanButton(*w)->isEnabled(); }));
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微扫描"));
    acquisition.refuseCollect = false;
    acquisition.autoComplete = true;

    // Bad grids: nothing shown locally for a step, a count of 0 is explained.
    prompter.prompts.clear();
    // An area of 0 over two rows gives a step of 0 / 1 = 0. The start is refused without a box
    // here, whereas the served scan shows one for a bad step.
    MicroscopeWidgetProbe::areaYEdit(*w)->setText("0");
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_FALSE(w->isScanning());
    EXPECT_TRUE(warnings().isEmpty());
    MicroscopeWidgetProbe::countXEdit(*w)->setText("0");
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    // The Y area is still 0, so two faults are present. The single message shows that the count is
    // reported and the step stays silent.
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("错误|点数应在(1-1000)之间")});
    EXPECT_TRUE(waitIdle(theStage()));
}

// The file name has a resolution of one second. Two scans with the same time must share a file by
// appending, and the earlier content must survive.
TEST_F(MicroscopeWidgetTest, ScansStartedInOneSecondExtendOneScanFile)
{
    MicroscopeWidget *w = makePanel(QJsonObject{{"defaultSpeed", QJsonArray{200000, 200000, 1000}}});
    config()->setXAxisType(1);
    MicroscopeWidgetProbe::countXEdit(*w)->setText("2");
    MicroscopeWidgetProbe::countYEdit(*w)->setText("1");
    MicroscopeWidgetProbe::areaXEdit(*w)->setText("1");
    QDateTime now;
    // The clock refers to the local variable, so assigning now in the loop moves the panel's time
    // as well.
    w->setClock([&now] { return now; });
    const QString header = "##ROW:2\n##COLUMN:1\n##X_AXIS:WAVELENGTH\n##BEGIN\n";
    struct Case
    {
        QTime at;
        const char *file;
        // How many headers the file holds after the row's scan. The second row has the same second
        // as the first and finds 2, the third opens a new file and starts again at 1.
        int headers;
    };
    const Case cases[] = {
        {QTime(10, 20, 30), "ALL_102030.mic", 1},
        {QTime(10, 20, 30), "ALL_102030.mic", 2},
        {QTime(10, 20, 31), "ALL_102031.mic", 1},
    };
    for (const Case &c : cases) {
        now = QDateTime(QDate(2026, 3, 4), c.at);
        prompter.pathAnswers << folder.path();
        MicroscopeWidgetProbe::scanButton(*w)->click();
        // The scan must be over before the next row, where a click would otherwise stop it instead
        // of starting another.
        ASSERT_TRUE(TestSupport::waitFor([w] { return !w->isScanning() && MicroscopeWidgetProbe::scanButton(*w)->isEnabled(); })) << c.file;
        EXPECT_EQ(acquisition.scanFile, folder.path() + "/" + c.file);
        QFile mic(folder.path() + "/" + c.file);
        ASSERT_TRUE(mic.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_EQ(QString::fromUtf8(mic.readAll()), header.repeated(c.headers)) << c.file;
    }
    EXPECT_EQ(QDir(folder.path()).entryList({"*.mic"}, QDir::Files).size(), 2);
    EXPECT_TRUE(waitIdle(theStage()));
}

// The first point is taken where the stage stands and needs no move, so one visit is recorded
// before the refused X step. The scan then has to end by itself: one message, progress back at 0
// and the acquisition told once that it is over.
TEST_F(MicroscopeWidgetTest, AnXStepTheControllerRefusesStopsTheScan)
{
    // The controller refuses every X move: the scan stops after its first point.
    MicroscopeWidget *w = makePanel(QJsonObject{{"defaultSpeed", QJsonArray{200000, 200000, 1000}},
                                                {"refuse", QJsonArray{"RUNTASK 2, MOVEX"}}});
    MicroscopeWidgetProbe::countXEdit(*w)->setText("2");
    MicroscopeWidgetProbe::countYEdit(*w)->setText("1");
    MicroscopeWidgetProbe::areaXEdit(*w)->setText("1");
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    ASSERT_TRUE(TestSupport::waitFor([w] { return !w->isScanning() && MicroscopeWidgetProbe::scanButton(*w)->isEnabled(); }));
    EXPECT_EQ(acquisition.visits, (QList<QPair<int, int>>{{0, 1}}));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("开始显微平台扫描|平台移动失败，扫描已停止")});
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微平台扫描"));
    EXPECT_EQ(w->progress(), 0);
    EXPECT_EQ(acquisition.ended, 1);
    EXPECT_TRUE(waitIdle(theStage()));
}

// Plays the side that scans on behalf of a peer. The values come in through setHyperScanParams(),
// the folder is chosen without asking, and the result goes back through the served counters
// instead of a success box.
TEST_F(MicroscopeWidgetTest, AServedScanWritesItsOwnFolderAndAnswersThePeer)
{
    MicroscopeWidget *w = makePanel(QJsonObject{{"defaultSpeed", QJsonArray{200000, 200000, 1000}}});
    remote.server = true;
    // Stands for the result of an earlier scan, to show below that a new one leaves it in place.
    QDir(folder.path()).mkpath("remoteScan/keep");
    w->setHyperScanParams(1.5f, 0.0f, 2, 1);
    EXPECT_EQ(MicroscopeWidgetProbe::areaXEdit(*w)->text(), "1.5");
    EXPECT_EQ(MicroscopeWidgetProbe::countXEdit(*w)->text(), "2");
    // Called directly with no folder answer queued: a served scan makes its own folder under
    // remoteScan in the application folder.
    w->buttonStartHyperCollect();
    EXPECT_TRUE(w->isScanning());
    EXPECT_TRUE(w->scanFolder().startsWith(folder.path() + "/remoteScan/"));
    ASSERT_TRUE(TestSupport::waitFor([this] { return remote.served == 1; }));
    EXPECT_EQ(acquisition.visits.size(), 2);
    // Nothing earlier is removed, and no box waits for an operator who is not there.
    EXPECT_TRUE(QDir(folder.path() + "/remoteScan/keep").exists());
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_TRUE(prompter.pathAnswers.isEmpty());

    // A refused step is shown and told.
    w->setHyperScanParams(30.0f, 0.0f, 2, 1);
    w->buttonStartHyperCollect();
    EXPECT_FALSE(w->isScanning());
    EXPECT_EQ(w->lastStartRefusal(), QString::fromUtf8("点间距(X轴)应在(0.001-20)之间"));
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("错误|点间距(X轴)应在(0.001-20)之间")});

    // A stop mid-scan is confirmed to the peer.
    w->setHyperScanParams(2.0f, 0.0f, 3, 1);
    acquisition.autoComplete = false;
    w->buttonStartHyperCollect();
    // Two visits remain from the first served scan, so the third is the first point of this one.
    ASSERT_TRUE(TestSupport::waitFor([this] { return acquisition.visits.size() == 3; }));
    // The same call starts and stops: during a scan it requests the stop, which takes effect when
    // the open point is delivered on the next line.
    w->buttonStartHyperCollect();
    w->onHyperPointCollected();
    EXPECT_EQ(remote.servedStops, 1);
    EXPECT_TRUE(waitIdle(theStage()));
}

// Plays the side that asks a peer to scan. The local acquisition is never asked for a point; the
// panel advances through remotePointArrived() and ends through finishHyperCollect() or
// remoteScanStopped().
TEST_F(MicroscopeWidgetTest, AClientScanRunsOnThePeer)
{
    MicroscopeWidget *w = makePanel();
    remote.client = true;
    MicroscopeWidgetProbe::countXEdit(*w)->setText("2");
    MicroscopeWidgetProbe::countYEdit(*w)->setText("1");
    MicroscopeWidgetProbe::areaXEdit(*w)->setText("1");
    // A link that cannot carry the request: no scan, and the operator hears why.
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    EXPECT_FALSE(w->isScanning());
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("错误|远程高光谱采集不可用")});

    remote.remoteAccepts = true;
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    ASSERT_TRUE(w->isScanning());
    EXPECT_TRUE(acquisition.visits.isEmpty());
    w->remotePointArrived(0, 1);
    // One of two points is 50 percent. The bar is awaited because it follows the arrival a moment
    // later, unlike the indices checked below.
    ASSERT_TRUE(TestSupport::waitFor([w] { return w->progress() == 50; }));
    w->remotePointArrived(1, 1);
    // The point's record is made for the indices the peer sent.
    EXPECT_EQ(w->scanX(), 1);
    EXPECT_EQ(w->scanY(), 1);
    // With both points in, the bar holds at 99; the step to 100 is left to finishHyperCollect(),
    // since the scan counts as running until then.
    ASSERT_TRUE(TestSupport::waitFor([w] { return w->progress() == 99; }));
    w->finishHyperCollect();
    EXPECT_EQ(w->progress(), 100);
    EXPECT_FALSE(w->isScanning());

    // The peer's own end of a scan we did not stop.
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*w)->click();
    ASSERT_TRUE(w->isScanning());
    w->remoteScanStopped();
    EXPECT_FALSE(w->isScanning());
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*w)->text(), QString::fromUtf8("开始显微扫描"));
    EXPECT_TRUE(waitIdle(theStage()));
}

// The two-axis stage on stepper controllers played on a pseudo-terminal.
class MicroscopeStepperTest : public StepperFixture
{
protected:
    // Remembers the port variable before a test overwrites it, because the environment belongs to
    // the whole process and would carry over into later tests.
    void SetUp() override
    {
        StepperFixture::SetUp();
        Prompter::setInstance(&prompter);
        previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    }
    void TearDown() override
    {
        panel.reset();
        // The stage is let go while the simulated device still exists, and after the panel that
        // uses it.
        dropStage();
        Prompter::setInstance(nullptr);
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
        StepperFixture::TearDown();
    }

    QByteArray previousPorts;
    QTemporaryDir folder;
    ScriptedPrompter prompter;
    // Only the acquisition is watched; the other neighbours are absent.
    RecordingAcquisition acquisition;
    MicroscopeRemoteHost remote;
    MicroscopeViewHost view;
    MicroscopeSlopeHost slope;
    MicroscopeCameraHost camera;
    MicroscopeHosts hosts() { return {remote, acquisition, view, slope, camera}; }
    std::unique_ptr<MicroscopeWidget> panel;
};

// The same failure as the refused X step, reached another way: the controller takes the move but
// never reports its end, so the panel has to treat the timeout as a failed move and stop.
TEST_F(MicroscopeStepperTest, AStepperMoveThatTimesOutEndsTheScanWithAMessage)
{
    // The X controller reports itself busy forever: every X move times out.
    ASSERT_TRUE(device.start(QJsonObject{{"status", QJsonObject{{"1", 2}}}}, "tests/imaging/stepper_controller_device.py"));
    // The port has to be known through the environment and the settings before the old stage is
    // dropped, so that the stage made by the next theStage() call opens the pseudo-terminal.
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", device.portName().toLocal8Bit());
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_TWO);
    sandbox->store()->setMotorGeneration(1);
    sandbox->store()->setMotorCom(device.portName());
    dropStage();
    panel = std::make_unique<MicroscopeWidget>(hosts(), *theStage());
    acquisition.panel = panel.get();
    panel->setScanTickInterval(1);
    panel->initUi();
    // The stage connects although its X homing moves never end.
    ASSERT_TRUE(TestSupport::waitFor([this] { return MicroscopeWidgetProbe::scanButton(*panel)->text() == QString::fromUtf8("开始显微平台扫描"); }));
    MicroscopeWidgetProbe::countXEdit(*panel)->setText("2");
    MicroscopeWidgetProbe::countYEdit(*panel)->setText("1");
    MicroscopeWidgetProbe::areaXEdit(*panel)->setText("1");
    prompter.pathAnswers << folder.path();
    MicroscopeWidgetProbe::scanButton(*panel)->click();
    ASSERT_TRUE(TestSupport::waitFor([this] { return !panel->isScanning() && MicroscopeWidgetProbe::scanButton(*panel)->isEnabled(); }));
    // The first point needs no X move. The second does, and that move times out.
    EXPECT_EQ(acquisition.visits.size(), 1);
    QStringList said;
    // Collects prompts of every kind and looks for one among them, since the homing moves that
    // never end may have brought up others before.
    for (const auto &p : prompter.prompts)
        said << p.title + "|" + p.text;
    EXPECT_TRUE(said.contains(QString::fromUtf8("开始显微平台扫描|平台移动失败，扫描已停止"))) << said.join("\n").toStdString();
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*panel)->text(), QString::fromUtf8("开始显微平台扫描"));
    EXPECT_EQ(panel->progress(), 0);
}
