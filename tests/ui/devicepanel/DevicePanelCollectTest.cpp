// The device panel's acquisition commands: their checks and refusals, what a start hands the
// acquisition thread and in which order, the background and bright-reference commands, stop, the
// locking of the controls, and single and continuous acquisitions on the simulated SDK.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "measurement/CollectConfiguration.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/IntegrationTime.h"
#include "TestSupport.h"
#include "DeviceSessionProbe.h"
#include "PanelHookHosts.h"
#include "acquisition/Fastsave.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A thread whose procedures only note that they ran; a single read may hang until released.
class QuietThread : public CollectThread
{
public:
    // Built on the view and sink of the panel's own host, so it stands where the session's thread
    // would. With `hang` each procedure stops in `note` until one permit is released.
    explicit QuietThread(AcquisitionThreadHost &host, bool hang = false)
        : CollectThread(&host.view, &host.sink, LaserDrivers {}), hang(hang)
    {
    }
    // Written on the acquisition thread without a lock, so a test reads it only once the thread
    // has ended.
    QStringList ran;
    QSemaphore started;
    QSemaphore release;

protected:
    // The entry is appended before `started` is released, so a test that has acquired `started`
    // knows the procedure was entered. The hang comes last, otherwise the test would wait for a
    // thread that waits for the test.
    void note(const QString &what)
    {
        ran << what;
        started.release();
        if (hang)
            release.acquire();
    }
    void collectSingle() override { note("single"); }
    void collectSingleWithLaser(int laser) override { note(QString("singleWithLaser(%1)").arg(laser)); }
    void collectDark() override { note("dark"); }
    void collectContinuous() override { note("continuous"); }
    void collectContinuousWithLaser(bool) override { note("continuousWithLaser"); }
    void collectSuperSpeedUsb() override { note("superSpeed"); }
    void collectSuperSpeedNetwork() override { note("superSpeed"); }

private:
    const bool hang;
};

// Stands for the window around the panel. `ultraFast`, `server` and `lastRaw` are answers the
// panel asks for, and the other fields record what it told the window. The hooks capture the
// fixture and not this value, so a test may assign a fresh `WindowState` at any time.
struct WindowState
{
    int ultraFast = 0;
    bool server = false;
    QVector<double> lastRaw;
    // Each entry is the text, a slash and the display time in milliseconds.
    QStringList tips;
    QList<int> progress;
    // Each entry is "command,code,text", for example "9,2," followed by the message for a refused
    // background.
    QStringList replies;
    // Keyed by the caption of the action, so only the last state of each is kept; `operations`
    // keeps every call in order.
    QMap<QString, bool> actions;
    QList<QPair<int, bool>> operations;
    int finished = 0;
};

// Fixture for the command tests. `makePanel` builds a panel on the shared `state` and hooks it to
// `window`; a test drives the commands and then reads the state, the window record, the prompts
// and the thread. By default the thread is a `QuietThread`, so a start hands over its settings and
// task but no frame ever comes back.
class DevicePanelCollectTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("panelcollect");
        Prompter::setInstance(&prompter);
        // With the manual interface the starts are not refused for want of a laser. The refusal
        // test switches to USB to get that refusal.
        store()->setLaser(LaserInterfaceManual);
    }
    // The order matters: a hanging thread is let go and awaited first, then the panel is destroyed
    // while the thread it points to still exists, and only then the thread. The prompter and the
    // settings outlast both.
    void TearDown() override
    {
        if (thread) {
            // Far more permits than one hang needs, so the thread gets through even if several
            // procedures still stop in `note`.
            thread->release.release(100);
            thread->wait(20000);
        }
        panel.reset();
        thread.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    ConfigManager *store() const { return sandbox->store(); }

    // A panel wired to the window state; with a quiet thread in place of its own unless real.
    DevicePanel &makePanel(bool real = false, bool hang = false)
    {
        // The mode a window chose from these settings at its start; the running code is the test's.
        const int code = state.runningMode();
        // Choosing the stored mode may replace the running code, so the code set by the test is
        // put back afterwards.
        state.chooseRunningMode(store()->getRunningMode());
        state.setRunningMode(code);
        panel = std::make_unique<DevicePanel>(state);
        if (!real) {
            panel->skipStartupScan();
            // The quiet thread needs the panel's thread host, so it can only be made after the
            // panel. The session gets a bare pointer and the fixture keeps the ownership, which is
            // why the tests reset `panel` before `thread`.
            thread = std::make_unique<QuietThread>(*DeviceSessionProbe::threadHost(panel->session()), hang);
            DeviceSessionProbe::thread(panel->session()) = thread.get();
        }
        DevicePanel &p = *panel;
        // Installed while the functions are still empty. The hosts refer to `hooks`, so the ones
        // assigned below take effect all the same.
        hookHosts.install(*panel);
        hooks.windowShowTip = [this](const QString &text, int ms) { window.tips << QString("%1/%2").arg(text).arg(ms); };
        hooks.windowUpdateProgress = [this](int v) { window.progress << v; };
        // The asking hooks read the record when they are called, so a test can change `lastRaw`,
        // `server` or `ultraFast` after the panel is made.
        hooks.lastRawSpectrum = [this] { return window.lastRaw; };
        hooks.remoteServerConnected = [this] { return window.server; };
        hooks.remoteReply = [this](int command, int code, const QString &text) {
            window.replies << QString("%1,%2,%3").arg(command).arg(code).arg(text);
        };
        hooks.ultraFastState = [this] { return window.ultraFast; };
        hooks.setWindowActionEnabled = [this](const QString &text, bool on) { window.actions[text] = on; };
        hooks.setOperationWidgetsEnabled = [this](int mode, bool on) { window.operations.append({mode, on}); };
        hooks.windowCollectFinished = [this] { ++window.finished; };
        return p;
    }
    // The window's part of the state as a fresh window has it.
    void resetState()
    {
        // `state` belongs to the fixture and outlives each panel, so tests that build several
        // panels call this between them.
        state.setCollectState(COLLECT_IDLE);
        state.setRunningMode(RUNNING_MODE_SPECTROMETER);
    }
    void waitThread()
    {
        // A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    WindowState window;
    // The workbench state the window would share with the panel.
    WorkbenchState state;
    PanelHooks hooks;
    // Takes `hooks` in its initialiser and so has to be declared after it.
    PanelHookHosts hookHosts{hooks};
    std::unique_ptr<DevicePanel> panel;
    // Members are destroyed in reverse order, which would take the thread before the panel that
    // points to it; `TearDown` therefore resets both by hand.
    std::unique_ptr<QuietThread> thread;
};

// Turns the steps into texts, so that a whole configuration can be compared as one line and a
// mismatch shows which step is out of place.
QStringList described(const QVector<CollectStep> &steps)
{
    QStringList out;
    for (const CollectStep &s : steps)
        out << describeCollectStep(s);
    return out;
}

} // namespace

TEST(LaserLevel, BoundsAreStrictAndTheLevelNeverWraps)
{
    // With the adjustment on, a wavelength between 390 and 450 or between 500 and 550 multiplies
    // the power by 5: 100 at 532 gives 500. Between 600 and 650 the factor is 16 with or without
    // it: 30 gives 480. The bounds themselves keep the plain power. Text that is no number or does
    // not fit 16 bits, like "70000", gives 0, and a product that is too large stops at 65535:
    // 20000 * 5 would be 100000.
    const struct { double x; const char *power; bool adjust; int level; } cases[] = {
        {532, "100", true, 500}, {532, "100", false, 100}, {500, "100", true, 100}, {550, "100", true, 100},
        {420, "10", true, 50},   {390, "10", true, 10},    {450, "10", true, 10},   {633, "30", false, 480},
        {633, "30", true, 480},  {600, "30", false, 30},   {650, "30", false, 30},  {785, "350", true, 350},
        {785, "abc", true, 0},   {785, "70000", true, 0},  {633, "65535", false, 65535}, {532, "20000", true, 65535},
        {785, "", false, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(int(laserLevel(c.x, QString(c.power), c.adjust)), c.level) << c.x << " " << c.power;
}

TEST_F(DevicePanelCollectTest, LaserPowerReadsTheFieldsAndTheAdjustSetting)
{
    DevicePanel &p = makePanel();
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(80);
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("532");
    store()->set532LaserPowerAdjust(true);
    // 80 * 5 = 400 with the adjustment on; with it off the 80 passes unchanged.
    EXPECT_EQ(p.getLaserPower(), 400);
    store()->set532LaserPowerAdjust(false);
    EXPECT_EQ(p.getLaserPower(), 80);
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("633");
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(20);
    // 20 * 16 = 320 although the adjustment is off, because that setting does not govern the range
    // around 633.
    EXPECT_EQ(p.getLaserPower(), 320);
}

TEST_F(DevicePanelCollectTest, ConfigurationOrderOfEveryStart)
{
    // Read for the selected spectrometer.
    store()->setSubsectionIntegralState(2, "A");
    store()->setMaximumTimeSlice(300, "A");
    // The stored slice of 300 appears as 300000 and the 5 set in the unit box's second entry as
    // 5000; the 2 between them is the stored subsection state.
    const QString common = "setIntegrationTime(5000,2,300000)|setBoxcar(3)|setAverage(4)|setSoftAverage(6)";
    // The order of the steps is part of the expectation. Single, period and background set the
    // laser mode before wavelength and power, the continuous kinds after them, and every start
    // sets the task last. Ultrafast differs from continuous only in its task number.
    const struct { const char *command; QString steps; int task; } cases[] = {
        {"single", common + "|laserMode=1|setLaserWavelength(633)|setLaserPower(320)|setTask(1)", 1},
        {"period", common + "|laserMode=1|setLaserWavelength(633)|setLaserPower(320)|setTask(1)", 1},
        {"continuous", common + "|setLaserWavelength(633)|setLaserPower(320)|laserMode=1|setTask(2)", 2},
        {"ultrafast", common + "|setLaserWavelength(633)|setLaserPower(320)|laserMode=1|setTask(17)", 17},
        // The background hands the power box as it is.
        {"background", common + "|laserMode=1|setLaserWavelength(633)|setLaserPower(20)|setTask(3)", 3},
    };
    for (const auto &c : cases) {
        window = WindowState {};
        resetState();
        DevicePanel &p = makePanel();
        // The per-key settings above belong to "A", so the list must hold it before a start can
        // pick them up.
        p.updateSpecDevice({"A"});
        childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(1);
        childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(5);
        childNamed<NoWheelSpinBox>(p, "boxcarSpin")->setValue(3);
        childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->setValue(4);
        childNamed<NoWheelSpinBox>(p, "softAverageSpin")->setValue(6);
        DevicePanelProbe::setExcitationWavelength(p, 633);
        // The power step depends on this field: at 633 the 20 in the power box is handed over as
        // 20 * 16 = 320, except by the background.
        childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("633");
        childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(20);
        // A shutter makes the background command start a dark read. Without one it would store the
        // last raw spectrum and return false, and there would be no configuration to compare.
        childNamed<NoWheelComboBox>(p, "shutterCombo")->setCurrentIndex(1);
        // Continuous and ultrafast call the same `continueCollect`; only the window's answer about
        // the ultrafast state separates them.
        window.ultraFast = QString(c.command) == "ultrafast" ? BatchRunning : 0;
        bool started = false;
        const QString command(c.command);
        if (command == "single")
            started = p.singleCollect();
        else if (command == "period")
            started = p.periodCollect("ignored", 9);
        else if (command == "background")
            started = p.darkCollect(-1);
        else
            started = p.continueCollect();
        ASSERT_TRUE(started) << c.command;
        // The thread's fields are compared below, so it has to be idle first.
        waitThread();
        EXPECT_EQ(described(DevicePanelProbe::lastCollectConfiguration(p)).join('|').toStdString(), c.steps.toStdString()) << c.command;
        EXPECT_EQ(CollectThreadProbe::taskType(*DeviceSessionProbe::thread(p.session())).load(), c.task) << c.command;
        EXPECT_EQ(CollectThreadProbe::laserMode(*DeviceSessionProbe::thread(p.session())).load(), int(CollectThread::LaserAuto));
        EXPECT_EQ(CollectThreadProbe::laserWavelength(*DeviceSessionProbe::thread(p.session())).load(), 633.0);
        EXPECT_EQ(CollectThreadProbe::laserPower(*DeviceSessionProbe::thread(p.session())).load(), command == "background" ? 20 : 320);
        EXPECT_TRUE(prompter.prompts.isEmpty()) << c.command;
        // The quiet thread delivers no frame that would end the run, so the progress timer is
        // still going and is stopped by hand.
        p.stopProgressTimer();
        panel.reset();
        thread.reset();
    }
}

TEST_F(DevicePanelCollectTest, StartsSetStateModeAndIndicators)
{
    DevicePanel &p = makePanel();
    p.updateSpecDevice({"A"});
    // Exactly one millisecond is the shortest time that still shows the busy indicator; the second
    // start uses 999 us to get just below it. Only the store is changed after the selection, so
    // the start has to go by the stored time.
    store()->setUsIntegration(1000, "A");
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    // A code of -1 leaves the running mode as it is.
    ASSERT_TRUE(p.singleCollect(-1));
    waitThread();
    EXPECT_EQ(state.collectState(), int(COLLECT_SINGLE));
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_TRANSMISSION));
    EXPECT_TRUE(childNamed<WaitingSpinner>(*p.window(), "waitingSpinner")->isSpinning());
    EXPECT_NE(p.progressTimer(), 0);
    // No frame comes to stop the spinner. Stopping it here keeps the check after the next start
    // from seeing a leftover of this one.
    childNamed<WaitingSpinner>(*p.window(), "waitingSpinner")->stop();
    p.stopProgressTimer();

    // Below a millisecond no busy indicator; a code replaces the running mode.
    store()->setUsIntegration(999, "A");
    ASSERT_TRUE(p.singleCollect(RUNNING_MODE_REFLECTION));
    waitThread();
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_REFLECTION));
    EXPECT_FALSE(childNamed<WaitingSpinner>(*p.window(), "waitingSpinner")->isSpinning());
    p.stopProgressTimer();

    // Continuous: the automatic files start again; high-speed mode locks the time controls.
    DevicePanelProbe::setContinuousOutputFolder(p, "x", 4);
    // Planted leftovers of an earlier run: the folder, the file count and this path must all be
    // empty again after the start.
    DeviceSessionProbe::fastSaveBasePath(p.session()) = "old.csv";
    p.workbenchState().setTriggerMode(TriggerHighSpeed);
    ASSERT_TRUE(p.continueCollect(-1));
    waitThread();
    EXPECT_EQ(state.collectState(), int(COLLECT_CONTINUOUS));
    EXPECT_TRUE(p.files().continuousOutputFolder().isEmpty());
    EXPECT_EQ(DevicePanelProbe::continuousOutputFileCount(p), 0);
    EXPECT_TRUE(DeviceSessionProbe::fastSaveBasePath(p.session()).isEmpty());
    // A continuous run shows no busy indicator, whatever the integration time.
    EXPECT_FALSE(childNamed<WaitingSpinner>(*p.window(), "waitingSpinner")->isSpinning());
    for (QWidget *w : std::initializer_list<QWidget *>{childNamed<NoWheelSpinBox>(p, "integrationSpin"), childNamed<NoWheelComboBox>(p, "integrationUnitCombo"), childNamed<NoWheelSpinBox>(p, "hardAverageSpin"), childNamed<NoWheelSpinBox>(p, "boxcarSpin")})
        EXPECT_FALSE(w->isEnabled());

    // Stop in high-speed mode: time and boxcar back, hardware average stays locked.
    window.progress.clear();
    // The stop puts the task back to `TaskScan`, ends the timer, returns the state to idle and
    // reports 100 to the window exactly once.
    EXPECT_TRUE(p.stopCollect());
    EXPECT_EQ(CollectThreadProbe::taskType(*DeviceSessionProbe::thread(p.session())).load(), int(CollectThread::TaskScan));
    EXPECT_EQ(p.progressTimer(), 0);
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(window.progress, QList<int>({100}));
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "integrationSpin")->isEnabled());
    EXPECT_TRUE(childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->isEnabled());
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "boxcarSpin")->isEnabled());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->isEnabled());
}

// A file that could not be written is told once a run: the next single or continuous run tells
// its first failure again, and every failure is counted.
TEST_F(DevicePanelCollectTest, AFailedFileIsToldOnceARunAndAgainInTheNext)
{
    DevicePanel &p = makePanel();
    p.updateSpecDevice({"A"});
    const QString dir = TestSupport::makeTempDir("panelcollect-files");
    // A plain file where the folder should be: neither the file nor a run's folder can be made.
    QFile blocker(dir + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir + "/blocked/x.csv";
    // Filtered by the failure text, because the starts may show tips of their own in the same
    // list.
    const auto failuresTold = [this] { return window.tips.filter("保存文件失败").size(); };

    // The same file fails twice, and only the first failure reaches the operator.
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_EQ(failuresTold(), 1) << qPrintable(window.tips.join(" | "));

    // Starting a run is what makes the next failure be told again; the number of tips goes from 1
    // to 2 and not to 3.
    ASSERT_TRUE(p.singleCollect(-1));
    waitThread();
    p.stopProgressTimer();
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_EQ(failuresTold(), 2) << qPrintable(window.tips.join(" | "));

    ASSERT_TRUE(p.continueCollect(-1));
    waitThread();
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_FALSE(p.saveSpectrumCsv(0, path, false));
    EXPECT_EQ(failuresTold(), 3) << qPrintable(window.tips.join(" | "));
    EXPECT_TRUE(p.stopCollect());
    // Two failures before any run and two in each of the two runs make 6, so a start resets the
    // telling but not the count.
    EXPECT_EQ(p.files().failedFiles(), 6);
    // Nothing was written beside the blocker.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"blocked"}));
}

TEST_F(DevicePanelCollectTest, RefusalsLeaveStateAndModeAsTheyWere)
{
    // `Collecting` and `Periodic` test different things: in the first the thread is really busy
    // while the collect state says idle, in the second only the state says so and the thread is at
    // rest.
    enum Setup { NoDevice, NoLaserRaman, SerialClosed, Collecting, Periodic };
    const struct { const char *command; Setup setup; const char *title; const char *text; } cases[] = {
        {"single", NoDevice, "未发现设备", "没有找到合适的光谱仪器设备"},
        {"continuous", NoDevice, "未发现设备", "没有找到合适的光谱仪器设备"},
        {"period", NoDevice, "未发现设备", "没有找到合适的光谱仪器设备"},
        {"single", NoLaserRaman, "未发现设备", "没有找到合适的激光器设备"},
        {"continuous", NoLaserRaman, "未发现设备", "没有找到合适的激光器设备"},
        {"period", NoLaserRaman, "未发现设备", "没有找到合适的激光器设备"},
        {"single", SerialClosed, "提示", "串口没有打开"},
        {"continuous", SerialClosed, "提示", "串口没有打开"},
        {"period", SerialClosed, "提示", "串口没有打开"},
        {"single", Collecting, "错误", "正在连续采集光谱，请先停止采集后再进行操作"},
        {"continuous", Collecting, "错误", "正在采集光谱，请先停止采集后再进行操作"},
        {"continuous", Periodic, "错误", "正在周期采集光谱，请先停止采集后再进行操作"},
        {"period", Collecting, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        window = WindowState {};
        resetState();
        prompter.prompts.clear();
        const bool collecting = c.setup == Collecting;
        // Only the busy case needs a thread that hangs; in the others it is never started.
        DevicePanel &p = makePanel(false, collecting);
        // The start-up scan is skipped, so without this call the device list stays empty.
        if (c.setup != NoDevice)
            p.updateSpecDevice({c.setup == SerialClosed ? "COM3" : "A"});
        if (c.setup == NoLaserRaman) {
            state.setRunningMode(RUNNING_MODE_RAMAN);
            {
                // The row as the laser list leaves it (a chosen row would rescan in Raman mode).
                const QSignalBlocker rowOnly(childNamed<NoWheelComboBox>(p, "laserInterfaceCombo"));
                childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceUsb);
            }
            // The interface is set both in the row and in the store, since blocking the row's
            // signals also keeps the panel from storing it.
            store()->setLaser(LaserInterfaceUsb);
        }
        if (collecting) {
            thread->setTask(CollectThread::TaskSingle);
            thread->start();
            // The thread must be inside its read before the command is given, or the command might
            // find it not yet running and be accepted.
            ASSERT_TRUE(thread->started.tryAcquire(1, 20000));
        }
        state.setCollectState(c.setup == Periodic ? COLLECT_PERIODIC : COLLECT_IDLE);
        // Taken after the whole setup, so the comparison covers only what the command itself
        // changes.
        const int stateBefore = state.collectState();
        const int modeBefore = state.runningMode();
        const QString command(c.command);
        // The code passed in differs from the mode set beforehand, so a refusal that had already
        // switched the mode would be noticed.
        const bool result = command == "single" ? p.singleCollect(RUNNING_MODE_TRANSMISSION)
                            : command == "continuous" ? p.continueCollect(RUNNING_MODE_TRANSMISSION)
                                                      : p.periodCollect(QString(), 9);
        EXPECT_FALSE(result) << c.command << " " << c.setup;
        EXPECT_EQ(state.collectState(), stateBefore) << c.command << " " << c.setup;
        EXPECT_EQ(state.runningMode(), modeBefore) << c.command << " " << c.setup;
        EXPECT_EQ(p.progressTimer(), 0) << c.command << " " << c.setup;
        // A case without a title must be silent: a period tick that meets a running acquisition is
        // passed over without a box.
        if (c.title) {
            ASSERT_EQ(prompter.prompts.size(), 1) << c.command << " " << c.setup;
            EXPECT_EQ(prompter.prompts[0].title, QString(c.title));
            EXPECT_EQ(prompter.prompts[0].text, QString(c.text));
        } else {
            EXPECT_TRUE(prompter.prompts.isEmpty()) << c.command;
        }
        if (collecting) {
            // The hanging read must end before the panel and the thread are destroyed.
            thread->release.release();
            ASSERT_TRUE(thread->wait(20000));
        }
        panel.reset();
        thread.reset();
    }
}

TEST_F(DevicePanelCollectTest, ExcitationTextIsResetInRamanModeAndPeriodTicksRefuseSilently)
{
    DevicePanel &p = makePanel();
    p.updateSpecDevice({"A"});
    state.setRunningMode(RUNNING_MODE_RAMAN);
    {
        // The row as the laser list leaves it (a chosen row would rescan in Raman mode).
        const QSignalBlocker rowOnly(childNamed<NoWheelComboBox>(p, "laserInterfaceCombo"));
        childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceManual);
    }
    {
        // A text the field holds (typing it would be refused at once by the wavelength check).
        const QSignalBlocker heldText(childNamed<QLineEdit>(p, "laserWavelengthEdit"));
        childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("78x");
    }
    // A field that is no number does not refuse the start in Raman mode. It is replaced by 785,
    // the operator gets a tip for 1000 ms, and the acquisition runs.
    ASSERT_TRUE(p.singleCollect());
    waitThread();
    p.stopProgressTimer();
    EXPECT_EQ(childNamed<QLineEdit>(p, "laserWavelengthEdit")->text(), QString("785"));
    EXPECT_EQ(window.tips, QStringList({"激光器中心波长异常,已恢复为默认/1000"}));

    // A period tick refuses without a word: an empty wavelength in any mode, or continuous state.
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    // Checked beforehand so that a side effect of the refusal shows: a tick without a wavelength
    // switches the automatic integration off.
    childNamed<QCheckBox>(p, "autoIntegrationCheck")->setChecked(true);
    {
        const QSignalBlocker heldText(childNamed<QLineEdit>(p, "laserWavelengthEdit"));
        childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("");
    }
    EXPECT_FALSE(p.periodCollect(QString(), 9));
    EXPECT_FALSE(childNamed<QCheckBox>(p, "autoIntegrationCheck")->isChecked());
    // With a valid wavelength back, the continuous state is the only reason left for the second
    // refusal.
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("785");
    state.setCollectState(COLLECT_CONTINUOUS);
    EXPECT_FALSE(p.periodCollect(QString(), 9));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(p.progressTimer(), 0);
}

TEST_F(DevicePanelCollectTest, BackgroundByThreadStateShutterAndLastSpectrum)
{
    // Stored for the whole test. The last block expects both times, in the order of the listed
    // keys.
    store()->setUsIntegration(3000, "A");
    store()->setUsIntegration(7000, "B");
    // While collecting: the next frame becomes the dark.
    {
        // The hanging thread holds its acquisition open, so the command meets a run in progress.
        DevicePanel &p = makePanel(false, true);
        p.updateSpecDevice({"A", "B"});
        thread->setTask(CollectThread::TaskContinuous);
        thread->start();
        ASSERT_TRUE(thread->started.tryAcquire(1, 20000));
        state.setRunningMode(RUNNING_MODE_TRANSMISSION);
        // No new start is made. The task of the running thread is changed so that a coming frame
        // is taken as the dark, and the command counts as started.
        EXPECT_TRUE(p.darkCollect(-1));
        EXPECT_EQ(CollectThreadProbe::taskType(*DeviceSessionProbe::thread(p.session())).load(), int(CollectThread::TaskDarkNextFrame));
        EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_TRANSMISSION));
        EXPECT_EQ(p.lastReferenceResult(), DevicePanel::ReferenceStarted);
        // One time is kept for each listed spectrometer, hence two for A and B.
        EXPECT_EQ(p.modeGathering().darkIntegrationTimes.size(), 2);
        thread->release.release();
        ASSERT_TRUE(thread->wait(20000));
        panel.reset();
        thread.reset();
    }
    // No shutter, an acquisition made: its raw spectrum is the dark everywhere.
    {
        window = WindowState {};
        resetState();
        DevicePanel &p = makePanel();
        p.updateSpecDevice({"A"});
        window.lastRaw = {4.0, 5.0, 6.0};
        // False here means only that no acquisition was started. Whether the background was stored
        // or refused is told by `lastReferenceResult`.
        EXPECT_FALSE(p.darkCollect(-1));
        EXPECT_EQ(p.session().spectra().darkSpectrum(), window.lastRaw);
        // The fast save holds a background of its own, which must be updated together with the
        // session's.
        EXPECT_EQ(DeviceSessionProbe::fastSave(p.session())->background(), window.lastRaw);
        EXPECT_EQ(p.lastReferenceResult(), DevicePanel::ReferenceStored);
        EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
        EXPECT_FALSE(p.session().status().acquisitionRunning());
        EXPECT_TRUE(prompter.prompts.isEmpty());

        // None made: a box, or as a server one reply and no box.
        window.lastRaw.clear();
        // With no raw spectrum to take, the command refuses with a box, because no remote server
        // is connected yet.
        EXPECT_FALSE(p.darkCollect(-1));
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("失败"));
        EXPECT_EQ(prompter.prompts[0].text, QString("请先采集图谱后才能保存背景"));
        EXPECT_EQ(p.lastReferenceResult(), DevicePanel::ReferenceRefused);
        window.server = true;
        // The count of boxes stays at 1 from the call before; with a server connected the refusal
        // goes out as a reply instead.
        EXPECT_FALSE(p.darkCollect(-1));
        EXPECT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(window.replies, QStringList({"9,2,请先采集图谱后才能保存背景"}));
        EXPECT_EQ(p.lastReferenceResult(), DevicePanel::ReferenceRefusedAndReplied);

        // The bright reference likewise, with its own reply.
        window.replies.clear();
        // The return value 0 says that no acquisition was started, both for this refusal and for
        // the stored reference below. The reply carries command 10, where the background uses 9.
        EXPECT_EQ(p.signalLightCollect(12), 0);
        EXPECT_EQ(window.replies, QStringList({"10,2,请先采集图谱后才能保存背景"}));
        window.lastRaw = {1.0, 2.0};
        EXPECT_EQ(p.signalLightCollect(12), 0);
        EXPECT_EQ(p.lastReferenceResult(), DevicePanel::ReferenceStored);
        panel.reset();
        thread.reset();
    }
    // A shutter: a dark read; the times are the stored ones of every listed device.
    {
        window = WindowState {};
        resetState();
        DevicePanel &p = makePanel();
        p.updateSpecDevice({"A", "B"});
        childNamed<NoWheelComboBox>(p, "shutterCombo")->setCurrentIndex(ShutterGpio1);
        state.setRunningMode(RUNNING_MODE_REFLECTION);
        // The code passed in becomes the running mode, in place of the one set just before.
        EXPECT_TRUE(p.darkCollect(RUNNING_MODE_REFLECTION + 1));
        waitThread();
        EXPECT_EQ(thread->ran, QStringList({"dark"}));
        EXPECT_EQ(state.collectState(), int(COLLECT_SINGLE));
        EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_REFLECTION + 1));
        // 3000 us for A and 7000 us for B come from the store, although the panel itself has only
        // the first key's time in force.
        EXPECT_EQ(p.modeGathering().darkIntegrationTimes, QVector<double>({3000.0, 7000.0}));
    }
}

TEST_F(DevicePanelCollectTest, BrightReferenceWhileCollectingTakesTheNextFrame)
{
    DevicePanel &p = makePanel(false, true);
    p.updateSpecDevice({"A"});
    thread->setTask(CollectThread::TaskContinuous);
    thread->start();
    ASSERT_TRUE(thread->started.tryAcquire(1, 20000));
    // A running acquisition makes the command return 1 and take over the code without a second
    // start; the -1 below returns 1 too and keeps that code.
    EXPECT_EQ(p.signalLightCollect(RUNNING_MODE_TRANSMISSION + 2), 1);
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_TRANSMISSION + 2));
    EXPECT_EQ(p.signalLightCollect(-1), 1);
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_TRANSMISSION + 2));
}

TEST_F(DevicePanelCollectTest, ControlsLockAndUnlockByState)
{
    DevicePanel &p = makePanel();
    p.updateSpecDevice({"A"});
    // Called directly and without a start, so the checks see only the locking.
    p.collect().disableCollectControls();
    for (QWidget *w : std::initializer_list<QWidget *>{childNamed<NoWheelComboBox>(p, "deviceCombo"), childNamed<NoWheelComboBox>(p, "laserDeviceCombo"), childNamed<QLineEdit>(p, "laserWavelengthEdit"), childNamed<NoWheelSpinBox>(p, "boxcarSpin"),
                                                       childNamed<NoWheelSpinBox>(p, "hardAverageSpin"), childNamed<NoWheelComboBox>(p, "shutterCombo"), childNamed<QCheckBox>(p, "autoIntegrationCheck"),
                                                       childNamed<NoWheelSpinBox>(p, "exposureSpin"), childNamed<QCheckBox>(p, "xenonFlashCountBox")})
        EXPECT_FALSE(w->isEnabled());
    // The default is true, so the check also fails if the action was never touched.
    EXPECT_FALSE(window.actions.value("串口光谱仪扫描", true));
    EXPECT_EQ(window.operations, (QList<QPair<int, bool>>{{11, false}, {21, false}, {31, true}}));

    // Cleared so that the comparison further down sees only the calls of the unlocking.
    window.operations.clear();
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    p.workbenchState().setTriggerMode(TriggerHighSpeed);
    DevicePanelProbe::setLaserReady(p, false);
    // Unlocking does not free everything. In high-speed mode the boxcar and the time stay locked
    // while the hardware average opens, and with no laser ready the automatic laser choice stays
    // locked as well.
    p.collect().enableCollectControls();
    EXPECT_TRUE(childNamed<NoWheelComboBox>(p, "deviceCombo")->isEnabled());
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "hardAverageSpin")->isEnabled());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "boxcarSpin")->isEnabled());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "integrationSpin")->isEnabled());
    EXPECT_FALSE(childNamed<QRadioButton>(p, "laserAutoRadio")->isEnabled());
    EXPECT_FALSE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());
    EXPECT_FALSE(childNamed<QGroupBox>(p, "tungstenLampGroup")->isEnabled());
    // The default is false here, so an action the panel never enabled fails the check.
    EXPECT_TRUE(window.actions.value("保存背景"));
    EXPECT_TRUE(window.actions.value("单次"));
    EXPECT_TRUE(window.actions.value("保存明光谱"));
    EXPECT_EQ(window.operations, (QList<QPair<int, bool>>{{11, true}}));

    p.workbenchState().setTriggerMode(TriggerNormal);
    DevicePanelProbe::setLaserReady(p, true);
    childNamed<QCheckBox>(p, "subsectionIntegralCheck")->setChecked(true);
    // After clearing, an entry exists only if the unlocking below sets it. In Raman mode the
    // single action must not be touched at all, which `contains` can tell apart from being
    // disabled.
    window.actions.clear();
    state.setRunningMode(RUNNING_MODE_RAMAN);
    p.collect().enableCollectControls();
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "boxcarSpin")->isEnabled());
    EXPECT_TRUE(childNamed<QRadioButton>(p, "laserAutoRadio")->isEnabled());
    EXPECT_TRUE(childNamed<NoWheelSpinBox>(p, "exposureSpin")->isEnabled());
    EXPECT_FALSE(window.actions.contains("单次"));
}

TEST_F(DevicePanelCollectTest, ANetworkSpectrometerInHighSpeedModesKeepsSingleDisabled)
{
    ZelSimDeviceScript script;
    script.channels = { { "LX8840", "NET~NET0001" } };
    // The simulated SDK answers for the address; nothing goes on the network.
    sdk->attachNetworkDevice("127.0.0.1", 8888, script);
    manager->addTCPIPv4Device("LX8840", "127.0.0.1", 8888);
    QStringList keys;
    // Adding the address only registers the device; its key is looked up after the opening, by the
    // kind and not by the position in the list.
    manager->openAllSpectrometers(keys);
    QString networkKey;
    for (const QString &key : manager->getDeviceKeys())
        if (manager->getDeviceInfo(key).kind == SpectrometerKindNetwork)
            networkKey = key;
    ASSERT_FALSE(networkKey.isEmpty());
    DevicePanel &p = makePanel();
    p.updateSpecDevice({networkKey});
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    // The normal mode comes last, so the loop also shows that the action is enabled again once the
    // high-speed modes are left.
    for (int mode : {int(TriggerHighSpeedExternal), int(TriggerHighSpeed), int(TriggerNormal)}) {
        p.workbenchState().setTriggerMode(mode);
        p.collect().enableCollectControls();
        EXPECT_EQ(window.actions.value("单次"), mode == TriggerNormal) << mode;
    }
}

TEST_F(DevicePanelCollectTest, RememberedSpectrometerOfAMode)
{
    DevicePanel &p = makePanel();
    p.updateSpecDevice({"A", "B"});
    state.setRunningMode(RUNNING_MODE_RAMAN);
    // A nonzero result means that nothing was selected; here no row has been remembered yet.
    EXPECT_NE(p.raman().selectModeSpectrometer(), 0);
    // The first value is the row for Raman mode and the second the one used in reflection mode; -1
    // stands for none.
    p.raman().setModeSpectrometerRows(1, -1);
    EXPECT_EQ(p.raman().selectModeSpectrometer(), 0);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "deviceCombo")->currentIndex(), 1);
    // Two spectrometers occupy rows 0 and 1, so row 2 lies past the end and is refused.
    p.raman().setModeSpectrometerRows(2, -1);
    EXPECT_NE(p.raman().selectModeSpectrometer(), 0);
    state.setRunningMode(RUNNING_MODE_REFLECTION);
    // Reflection uses the second value, 0, so the impossible Raman row beside it does no harm.
    p.raman().setModeSpectrometerRows(2, 0);
    EXPECT_EQ(p.raman().selectModeSpectrometer(), 0);
    EXPECT_EQ(childNamed<NoWheelComboBox>(p, "deviceCombo")->currentIndex(), 0);
}

TEST_F(DevicePanelCollectTest, SingleAndContinuousOnTheSimulatedSpectrometer)
{
    ZelSimDeviceScript script;
    sdk->attachUsbDevice(0, script);
    // Keeps the panel's own thread and its start-up scan, so frames really come from the simulated
    // device.
    DevicePanel &p = makePanel(true);
    QSignalSpy listed(&p, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(listed.wait(20000));
    waitThread();
    QSignalSpy arrived(&p, &DevicePanel::spectrumArrived);

    // Three singles: one spectrum each, whatever the reconnections.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p.singleCollect()) << i;
        EXPECT_EQ(state.collectState(), int(COLLECT_SINGLE));
        ASSERT_TRUE(arrived.wait(20000)) << i;
        waitThread();
        // Delivers what is still queued after the thread has ended. A second spectrum from the
        // same single would raise the count here.
        QCoreApplication::processEvents();
        EXPECT_EQ(arrived.size(), i + 1);
        EXPECT_EQ(window.finished, i + 1);
        EXPECT_EQ(p.progressTimer(), 0);
    }

    // Continuous: frames until stopped.
    arrived.clear();
    ASSERT_TRUE(p.continueCollect());
    EXPECT_EQ(state.collectState(), int(COLLECT_CONTINUOUS));
    // Several frames can arrive during one wait, so the count decides and not the number of waits.
    while (arrived.size() < 3)
        ASSERT_TRUE(arrived.wait(20000));
    EXPECT_TRUE(p.session().status().acquiring());
    p.stopCollect();
    // The stop only asks the thread to end, so the session can be checked for rest once it has.
    waitThread();
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
    EXPECT_FALSE(p.session().status().acquiring());
}

TEST_F(DevicePanelCollectTest, AStopEndsAFiftySecondSingleOfTheShippedSceneWithinARead)
{
    // The scene as shipped: a read lasts its integration time.
    QString error;
    ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
        << error.toStdString();
    DevicePanel &p = makePanel(true);
    QSignalSpy listed(&p, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(listed.wait(20000));
    waitThread();
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(IntegrationTime::Seconds);
    // 50 with the unit of seconds is 50000000 us, which the assertion below confirms before the
    // long read is started.
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(50);
    // A soft average of 1 makes the acquisition a single read, on which the call count at the end
    // relies.
    childNamed<NoWheelSpinBox>(p, "softAverageSpin")->setValue(1);
    ASSERT_EQ(p.getIntegrationTimeUs(), 50000000u);
    QSignalSpy arrived(&p, &DevicePanel::spectrumArrived);
    QSignalSpy progress(&p, &DevicePanel::collectProgress);
    // Counted from here, since the start-up may already have read the device.
    const int before = sdk->callCount("getFormattedSpectrum", 0);

    ASSERT_TRUE(p.singleCollect());
    // Waits until the read has been entered, so that the stop interrupts it and does not merely
    // prevent it.
    ASSERT_TRUE(TestSupport::waitFor([&] { return sdk->callCount("getFormattedSpectrum", 0) > before; }));
    // The first tick, 200 ms in: 49.8 s of the read are left, shown as 50.
    ASSERT_TRUE(progress.wait(20000));
    EXPECT_EQ(progress.at(0).at(1).toInt(), 50);

    EXPECT_TRUE(p.stopCollect());
    // Ended long before its 50 s; waited for on the event, not timed.
    ASSERT_TRUE(p.session().waitForAcquisitionEnd(15000));
    // The finish reaches the window through the event loop, after the thread has ended. Even a
    // stopped run must report it, and exactly once.
    ASSERT_TRUE(TestSupport::waitFor([&] { return window.finished == 1; }));
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());  // no lost device reported
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(p.progressTimer(), 0);
    EXPECT_FALSE(childNamed<WaitingSpinner>(*p.window(), "waitingSpinner")->isSpinning());
    // One more call than before: the interrupted read is not tried again.
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum", 0), before + 1);

    // The next acquisition reads a whole frame.
    childNamed<NoWheelComboBox>(p, "integrationUnitCombo")->setCurrentIndex(IntegrationTime::Milliseconds);
    childNamed<NoWheelSpinBox>(p, "integrationSpin")->setValue(20);
    // A stop must not linger: if it did, this short read of 20 ms would be cut off as well and no
    // spectrum would arrive.
    ASSERT_TRUE(p.singleCollect());
    ASSERT_TRUE(arrived.wait(20000));
    waitThread();
}

TEST_F(DevicePanelCollectTest, APanelWithoutNeighboursRunsASingleOnTheSimulatedSpectrometer)
{
    // No window: every neighbour is the one that stands for an absent page, and the running mode
    // and collect state are the stored ones.
    ZelSimDeviceScript script;
    sdk->attachUsbDevice(0, script);
    store()->setRunningMode(RUNNING_MODE_SPECTROMETER);
    // Made without `makePanel`, so neither the shared state nor any hook is connected.
    panel = std::make_unique<DevicePanel>();
    DevicePanel &p = *panel;
    QSignalSpy listed(&p, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(listed.wait(20000));
    waitThread();
    WaitingSpinner *spinner = childNamed<WaitingSpinner>(*p.window(), "waitingSpinner");
    ASSERT_NE(spinner, nullptr);

    // The busy indicator runs from the start to the processed frame.
    QSignalSpy frames(DeviceSessionProbe::thread(p.session()), &CollectThread::singleSpecFinished);
    ASSERT_TRUE(p.singleCollect());
    // The spinner must already turn when the start returns, before the event loop has run.
    EXPECT_TRUE(spinner->isSpinning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spinner->isSpinning(); }, 20000));
    // The thread has to be at rest and its queued signals delivered before the frames are counted.
    waitThread();
    QCoreApplication::processEvents();
    ASSERT_EQ(frames.size(), 1);
    const QVector<double> wavelengths = frames.first().at(0).value<QVector<double>>();
    const QVector<double> spectrum = frames.first().at(2).value<QVector<double>>();
    EXPECT_FALSE(spectrum.isEmpty());
    EXPECT_EQ(spectrum.size(), wavelengths.size());
    EXPECT_EQ(p.progressTimer(), 0);
}

namespace {
// The last laser switch the simulated SDK was given, "" when none.
QString lastLaserSwitch(ZelSDKWrapper *sdk)
{
    // Goes through the whole log and keeps the latest match. The log therefore has to be cleared
    // before the stretch under test, or an older switch would be taken for a new one.
    QString last;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "setLaserSwitch")
            last = call.args;
    return last;
}
} // namespace

TEST_F(DevicePanelCollectTest, TheSpectrometerLaserIsOffAfterStopAndAfterALostDevice)
{
    store()->setLaser(LaserInterfaceOnBoard);
    ZelSimDeviceScript script;
    sdk->attachUsbDevice(0, script);
    DevicePanel &p = makePanel(true);
    QSignalSpy listed(&p, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(listed.wait(20000));
    waitThread();
    QCoreApplication::processEvents();
    // A precondition for the rest: in automatic mode the run itself switches the laser.
    ASSERT_TRUE(childNamed<QRadioButton>(p, "laserAutoRadio")->isChecked());

    // Stopped by the operator.
    QSignalSpy arrived(&p, &DevicePanel::spectrumArrived);
    // Drops the switches made during the start-up scan.
    sdk->clearCallLog();
    ASSERT_TRUE(p.continueCollect());
    ASSERT_TRUE(arrived.wait(20000));
    EXPECT_EQ(lastLaserSwitch(sdk), QString("on=1"));
    p.stopCollect();
    waitThread();
    // Read after the thread has ended, so that a switch-off made on its way out is in the log.
    EXPECT_EQ(lastLaserSwitch(sdk), QString("on=0"));

    // The spectrometer goes away during the run.
    sdk->clearCallLog();
    arrived.clear();
    ASSERT_TRUE(p.continueCollect());
    ASSERT_TRUE(arrived.wait(20000));
    // Taken away after a frame has arrived, so the loss falls into a run whose laser is already
    // on.
    sdk->detachUsbDevice(0);
    waitThread();
    QCoreApplication::processEvents();
    // Weaker than the check after a stop: it asks only that the switch-on is not the last word,
    // and leaves open what follows it.
    EXPECT_NE(lastLaserSwitch(sdk), QString("on=1"));

    // A refused start never switches it on.
    sdk->clearCallLog();
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("785");
    // Emptying the box leaves no device to acquire from, so both starts are refused.
    childNamed<NoWheelComboBox>(p, "deviceCombo")->clear();
    EXPECT_FALSE(p.continueCollect());
    EXPECT_FALSE(p.singleCollect());
    // Empty means that the laser was not switched at all, not even off.
    EXPECT_TRUE(lastLaserSwitch(sdk).isEmpty());
}
