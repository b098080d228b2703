// The window's commands for the spectrometers as a set, the instruments, the library and the
// stored switches of the "设置" menu: what the operator is told, what is stored and which real
// window or page each one brings up.
#include "TrainWidgetProbe.h"
#include "DeviceSessionProbe.h"
#include "MicroscopeWidgetProbe.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ChildWidget.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "ui/devices/DiscoverNetworkDeviceDialog.h"
#include "ui/widgets/NoWheelComboBox.h"

#include "ui/mainwindow/OperatePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "ui/quantitative/PlsLearnDlg.h"
#include "ui/quantitative/PlsPred.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ui/accessories/PowerControl.h"
#include "SerialDeviceSimulator.h"
#include "ui/identification/SearchResultWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "records/SpectrumRecord.h"
#include "ui/identification/TrainWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/app/VirtualKeyboardDialog.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "accessories/lasers/LaserSerialPort.h"
#include "LibraryTestSupport.h"
#include "imaging/stage/MovingPlatform.h"
#include "accessories/lasers/SerialLaser.h"
#include "SimulatedUsbBus.h"
#include "imaging/stage/StepperMotor.h"
#include "accessories/lasers/UsbLaser.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "identification/train/TrainTestThread.h"
#include "app/WorkbenchState.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cmath>

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUuid>
#include "MainWindowProbe.h"

namespace {

// Triggers the window's commands and checks what each leaves behind: the prompts shown, the values
// stored, and the pages, dialogs or devices affected. Prompts go to a scripted prompter that
// records them, so the tests clear its list before a command and then read the entries. Most tests
// need only the plain window; a second fixture attaches simulated spectrometers first, and serial
// and USB instruments are played by simulators. Tests that swap the prompter or an environment
// variable put the earlier one back at their end.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A prompter whose keypad is answered: with a text (accepted) or cancelled (empty).
class KeypadPrompter : public ScriptedPrompter
{
public:
    QString keypadText;
    int execDialog(QDialog *dialog) override
    {
        // The answer is written into the keypad before the base class handles the dialog, because
        // the command reads these two fields once the call has returned.
        if (auto *keypad = qobject_cast<VirtualKeyboardDialog *>(dialog)) {
            keypad->accepted = !keypadText.isEmpty();
            keypad->result = keypadText;
        }
        // Handed on for keypads and other dialogs alike, so each one still appears in the recorded
        // prompts.
        return ScriptedPrompter::execDialog(dialog);
    }
};

// Compares the whole title and returns the first match, or -1 as QTabWidget::indexOf does, so
// callers can test for >= 0.
int tabIndexOf(QTabWidget *tabs, const QString &title)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title)
            return i;
    return -1;
}

using InstrumentCommandsTest = MainWindowTest;

TEST_F(InstrumentCommandsTest, TheLaserTimeBoxCountsMinutesAndHours)
{
    MainWindow *w = open();
    // Both times are held in seconds. 7200 s stored and 5400 s in this session make 3.5 hours,
    // told as 3 whole hours, while the session itself is told as 90 minutes. Used and remaining
    // hours in the text add up to 5000.
    ConfigManager::getInstance()->setLaserTime(7200);
    MainWindowProbe(w).workbenchState().setLaserUseSeconds(5400);
    prompter.prompts.clear();
    w->action("laserUsedTimeAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("激光器使用时间"));
    EXPECT_EQ(prompter.prompts[0].text,
              u("本次使用时间:   90   分钟\n\n\n激光器总共使用时间:   3   小时\n\n\n激光器剩余使用时间:   4997   小时"));
}

TEST_F(InstrumentCommandsTest, TheKeypadDelayIsRaisedToFiftyAndACancelStoresNothing)
{
    KeypadPrompter keypad;
    // Installed before the window opens. The prompter is a local object, so the fixture's own must
    // be back in place before this test ends.
    Prompter::setInstance(&keypad);
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    // A start value that none of the rows below stores, so a cancel that wrote something would
    // show.
    store->setLaserDelayOpen(300);
    keypad.keypadText.clear();
    w->action("laserDelayOpenAct")->trigger();
    EXPECT_EQ(store->getLaserDelayOpen(), 300);
    ASSERT_EQ(keypad.prompts.size(), 1);
    EXPECT_EQ(keypad.prompts[0].title, u("延时设置"));
    // 20 lies under the minimum and is raised to 50, 120 is kept, and a text that is no number
    // ends at 50 as well. The "abc" row follows the 120 on purpose of order: the 50 has to be
    // written anew and cannot be left over from the first row.
    const struct
    {
        const char *typed;
        int stored;
    } cases[] = {{"20", 50}, {"120", 120}, {"abc", 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        keypad.keypadText = QString::fromLatin1(c.typed);
        w->action("laserDelayOpenAct")->trigger();
        EXPECT_EQ(store->getLaserDelayOpen(), c.stored);
    }
    // Needed before keypad goes out of scope, since the prompter instance would otherwise point at
    // a destroyed object.
    Prompter::setInstance(&prompter);
}

TEST_F(InstrumentCommandsTest, EveryWorkingModeIsStoredWithTheRestartBox)
{
    MainWindow *w = open();
    // findChild gives null for an unknown name. Only the last action is checked for null; a
    // missing one among the others shows in the comparison with the group's list.
    auto mode = [w](const char *name) { return w->findChild<QAction *>(QString::fromLatin1(name)); };
    QAction *libsTriggerOutAct = mode("libsTriggerOutAct"), *libsTriggerInAct = mode("libsTriggerInAct"),
            *sequentialCollectAct = mode("sequentialCollectAct"), *singleSpectrometerAct = mode("singleSpectrometerAct"),
            *multiDeviceCollectAct = mode("multiDeviceCollectAct");
    ASSERT_NE(multiDeviceCollectAct, nullptr);
    QActionGroup *group = multiDeviceCollectAct->actionGroup();
    ASSERT_NE(group, nullptr);
    // Compares the order as well as the members, so moving an action within the group fails here.
    ASSERT_EQ(group->actions(), (QList<QAction *>{libsTriggerOutAct, libsTriggerInAct, sequentialCollectAct,
                                                  singleSpectrometerAct, multiDeviceCollectAct}));
    EXPECT_TRUE(group->isExclusive());
    // The first five rows are the group's actions with the number each stores. The last passes an
    // action from outside the group, which is stored as 1.
    const struct
    {
        QAction *action;
        int stored;
    } cases[] = {{libsTriggerOutAct, 1}, {libsTriggerInAct, 2}, {sequentialCollectAct, 0},
                 {singleSpectrometerAct, 3}, {multiDeviceCollectAct, 4}, {w->action("aboutAct"), 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        // 9 is not a result of any row, so the check below proves that this very call wrote the
        // value.
        ConfigManager::getInstance()->setSpecParallelMode(9);
        prompter.prompts.clear();
        // Triggering the foreign action would run its own command, so it is handed to the slot
        // directly.
        if (c.action->actionGroup() == group)
            c.action->trigger();
        else
            w->multiSpecModeTriggered(c.action);
        EXPECT_EQ(ConfigManager::getInstance()->getSpecParallelMode(), c.stored);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, u("成功"));
        EXPECT_EQ(prompter.prompts[0].text, u("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
    }
    // The menu shows all five, "多台设备采集" last.
    EXPECT_EQ(w->menu("multiSpectrometerMenu")->actions().last(), multiDeviceCollectAct);
    EXPECT_TRUE(w->menu("multiSpectrometerMenu")->actions().contains(singleSpectrometerAct));
}

// The spectrometers read one spectrum at a time: switching the mode on is refused with its
// reason and leaves it off; a mode stored on switches off.
TEST_F(InstrumentCommandsTest, TheMultiSpectrumModeIsRefusedOnAndSwitchesOff)
{
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    // The mode is held twice, in the stored configuration and as a count in the acquisition
    // thread; both have to end at 0.
    CollectThread *thread = DeviceSessionProbe::thread(panelsOf(w).devicePanel->session());
    store->setMultiSpectrum(0);
    prompter.prompts.clear();
    // Triggering a checkable action flips its mark first, so the command sees it switched on.
    // After the refusal the mark has to be taken off again.
    w->action("multiSpectrumAct")->trigger();
    EXPECT_EQ(store->getMultiSpectrum(), 0);
    EXPECT_FALSE(w->action("multiSpectrumAct")->isChecked());
    EXPECT_EQ(CollectThreadProbe::multiSpectrumCount(*thread).load(), 0);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("一机多光谱模式不可用：光谱仪每次读取只给出一条光谱，无法分成多条。"));
    // The command refuses to switch the mode on, so the state of a mode stored earlier is set by
    // hand in the configuration, the thread and the mark. The trigger below then flips the mark to
    // off.
    store->setMultiSpectrum(2);
    thread->setMultiSpectrumCount(2);
    w->action("multiSpectrumAct")->setChecked(true);
    w->action("multiSpectrumAct")->trigger();
    EXPECT_EQ(store->getMultiSpectrum(), 0);
    EXPECT_FALSE(w->action("multiSpectrumAct")->isChecked());
    EXPECT_EQ(CollectThreadProbe::multiSpectrumCount(*thread).load(), 0);
}

TEST_F(InstrumentCommandsTest, TheFirmwareUpgradeIsRefusedDuringAPeriodicRunAndOpensOtherwise)
{
    MainWindow *w = open();
    // Any run is simulated by the page's mode alone: with 9 the upgrade is refused, with 0 further
    // down it opens.
    panelsOf(w).periodCollectWidget->collectMode = 9;
    prompter.prompts.clear();
    w->action("spectrumFirmwareUpgradesAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("光谱仪固件升级"));
    EXPECT_EQ(prompter.prompts[0].text, u("正在周期性采集，请先停止采集后再进行操作"));
    panelsOf(w).periodCollectWidget->collectMode = 0;
    prompter.prompts.clear();
    w->action("spectrumFirmwareUpgradesAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    // The kind tells a dialog that was run from a message box, so this shows the upgrade dialog
    // itself came up.
    EXPECT_EQ(prompter.prompts[0].kind, "dialog");
}

TEST_F(InstrumentCommandsTest, AFailedTemperatureReadIsToldAsAFailure)
{
    MainWindow *w = open();
    prompter.prompts.clear();
    // This test attaches no spectrometer of its own, and the box keeps the same title as for a
    // successful reading; only the text tells of the failure.
    w->action("temperatureAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("当前环境温度"));
    EXPECT_EQ(prompter.prompts[0].text, u("获取温度失败！"));
}

TEST_F(InstrumentCommandsTest, ThePowerSupplyTabComesAndGoesWithItsMark)
{
    MainWindow *w = open();
    // The new tab is appended, so the old count is also its index.
    const int tabs = panelsOf(w).leftTabWidget->count();
    prompter.prompts.clear();
    w->action("powerControlAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("注意"));
    EXPECT_EQ(prompter.prompts[0].text, u("本功能仅适用于 IT6322A 可编程电源设备！！！"));
    ASSERT_EQ(panelsOf(w).leftTabWidget->count(), tabs + 1);
    EXPECT_EQ(panelsOf(w).leftTabWidget->tabText(tabs), u("IT6322控制"));
    // A QPointer becomes null when its object is deleted. The check after the second trigger thus
    // shows that the page was destroyed and not merely taken out of the tab bar.
    QPointer<PowerControl> first = qobject_cast<PowerControl *>(panelsOf(w).leftTabWidget->widget(tabs));
    ASSERT_FALSE(first.isNull());
    w->action("powerControlAct")->trigger();
    EXPECT_EQ(panelsOf(w).leftTabWidget->count(), tabs);
    EXPECT_TRUE(first.isNull());
    // A third trigger has to build a fresh page, as the first one no longer exists.
    w->action("powerControlAct")->trigger();
    ASSERT_EQ(panelsOf(w).leftTabWidget->count(), tabs + 1);
    EXPECT_NE(qobject_cast<PowerControl *>(panelsOf(w).leftTabWidget->widget(tabs)), nullptr);
}

TEST_F(InstrumentCommandsTest, TheQuitSwitchesThePowerSupplysOutputsOff)
{
    SerialDeviceSimulator supply;
    ASSERT_TRUE(supply.start(QJsonObject(), "tests/accessories/it6322a_supply_device.py"));
    const QByteArray previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    // Set before the window and the supply page are made, so the simulated port is there when the
    // page lists its ports.
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", supply.portName().toLocal8Bit());
    MainWindow *w = open();
    w->action("powerControlAct")->trigger();
    auto *panel = qobject_cast<PowerControl *>(panelsOf(w).leftTabWidget->widget(panelsOf(w).leftTabWidget->count() - 1));
    ASSERT_NE(panel, nullptr);
    auto *ports = panel->findChild<QComboBox *>();
    // findText gives -1 for a port that is not listed; the connection check below would then fail.
    ports->setCurrentIndex(ports->findText(supply.portName()));
    panel->linkDevice();
    ASSERT_TRUE(panel->isConnected());
    // The connection switches the outputs on, once its set-points are zero.
    ASSERT_TRUE(waitFor([&] { return supply.requests().contains("APP:OUT 1,1,1"); }));

    // The application's quit, from its event loop: an exit asked for outside one would end every
    // later nested loop of this process at once.
    QTimer::singleShot(0, w, &MainWindow::quit);
    // Ends the loop with -1 if the quit never arrives, so a hang becomes a failed check on the
    // exit code and not a test that runs on for good.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(TestSupport::waitCeilingMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Compares the last request in the list, so the wait lasts until the switching off has reached
    // the simulator.
    ASSERT_TRUE(waitFor([&] { return supply.requests().endsWith("APP:OUT 0,0,0"); }));
    const QStringList requests = supply.requests();
    // Takes what was sent after the last switching on. Voltages and currents go to zero before the
    // outputs are switched off, and the exact list also rules out any other request in between.
    EXPECT_EQ(requests.mid(requests.lastIndexOf("APP:OUT 1,1,1") + 1),
              (QStringList{"APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 0,0,0"}));
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
}

TEST_F(InstrumentCommandsTest, TheToolsMenuHoldsTheInstrumentsAndTheStationOpensAnotherWindowEachTime)
{
    MainWindow *w = open();
    EXPECT_EQ(w->menu("toolsMenu")->actions(),
              (QList<QAction *>{w->action("powerControlAct"), w->action("constantTempStationAct"), w->action("pulseBoardAct")}));
    // Counts by class name among the application's top-level widgets, so closed and hidden
    // stations are left out.
    const auto stations = [] {
        int n = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("ConstantTempStationWidget") && top->isVisible())
                ++n;
        return n;
    };
    // The count is compared with the one before, as windows from elsewhere in the process could
    // already stand.
    const int before = stations();
    w->action("constantTempStationAct")->trigger();
    w->action("constantTempStationAct")->trigger();
    // Two triggers give two windows: the command makes a new one each time and does not raise the
    // old one.
    EXPECT_EQ(stations(), before + 2);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("ConstantTempStationWidget"))
            top->close();
    w->action("pulseBoardAct")->trigger();
    ASSERT_NE(MainWindowProbe(w).triggerBoardManager(), nullptr);
    EXPECT_TRUE(MainWindowProbe(w).triggerBoardManager()->isVisible());
    // Without a parent widget it stands as a window of its own, and no parent widget will delete
    // it. That is why the test does so on the next line.
    EXPECT_EQ(MainWindowProbe(w).triggerBoardManager()->parentWidget(), nullptr);
    delete MainWindowProbe(w).triggerBoardManager();
}

TEST_F(InstrumentCommandsTest, TheSettingsSwitchesStoreTheirMarks)
{
    // Stored before open(), because the entry's text is expected to show OFF from the start.
    ConfigManager::getInstance()->setIntegralTimeUnitSelfAdaption(false);
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    EXPECT_EQ(w->action("integralTimeUnitSelfAdaptionAct")->text(), u("积分时间单位自动调节(OFF)"));
    w->action("integralTimeUnitSelfAdaptionAct")->trigger();
    EXPECT_EQ(w->action("integralTimeUnitSelfAdaptionAct")->text(), u("积分时间单位自动调节(ON)"));
    EXPECT_TRUE(store->getIntegralTimeUnitSelfAdaption());

    // This switch and the stray-light one below start out checked, so the first trigger switches
    // them off.
    EXPECT_TRUE(w->action("laser532PowerAdjustAct")->isChecked());
    w->action("laser532PowerAdjustAct")->trigger();
    EXPECT_FALSE(store->get532LaserPowerAdjust());

    EXPECT_TRUE(w->action("strayLightCorrectionAct")->isChecked());
    w->action("strayLightCorrectionAct")->trigger();
    EXPECT_FALSE(store->getStrayLightCorrection());
    // The second trigger shows that the switch works in both directions and leaves it on.
    w->action("strayLightCorrectionAct")->trigger();
    EXPECT_TRUE(store->getStrayLightCorrection());

    // "颜色测量参数" changes its mark and nothing stored.
    prompter.prompts.clear();
    EXPECT_FALSE(w->action("colorDataAct")->isChecked());
    w->action("colorDataAct")->trigger();
    EXPECT_TRUE(w->action("colorDataAct")->isChecked());
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // A fixed count: adding or removing an entry of this menu means changing the number here.
    EXPECT_EQ(w->menu("settingsMenu")->actions().size(), 8);
}

TEST_F(InstrumentCommandsTest, AStoredWorkingModeOutsideTheGroupChecksNone)
{
    // The group's actions store 0 to 4, so 5 belongs to none of them. An exclusive group may still
    // start without a checked action, and that is what is expected.
    ConfigManager::getInstance()->setSpecParallelMode(5);
    MainWindow *w = open();
    QActionGroup *modes = w->findChild<QAction *>("singleSpectrometerAct")->actionGroup();
    ASSERT_NE(modes, nullptr);
    // Makes sure the loop below really looks at five actions; over an empty group it would pass
    // without checking anything.
    ASSERT_EQ(modes->actions().size(), 5);
    for (QAction *action : modes->actions())
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
}

TEST_F(InstrumentCommandsTest, TheTrainingTabStandsInARamanStartOnly)
{
    ConfigManager::getInstance()->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    TrainWidget *training = w->findChild<TrainWidget *>();
    ASSERT_NE(training, nullptr);
    const int at = panelsOf(w).rightTabWidget->indexOf(training);
    ASSERT_GE(at, 0);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(at), u("训练"));
    // The place matters too: directly to the right of the PCA page.
    EXPECT_EQ(at, panelsOf(w).rightTabWidget->indexOf(panelsOf(w).pcaWidget) + 1);
}

TEST_F(InstrumentCommandsTest, TheTrainingTabFollowsTheModeSwitches)
{
    ConfigManager::getInstance()->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    // The page is fetched once and followed through both switches. Only its tab goes and comes
    // back; the widget has to stay alive for the pointer to be used again.
    TrainWidget *training = w->findChild<TrainWidget *>();
    ASSERT_NE(training, nullptr);
    ASSERT_TRUE(triggerRunningModeAction(w, RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(training), -1);
    ASSERT_TRUE(triggerRunningModeAction(w, RUNNING_MODE_RAMAN));
    const int at = panelsOf(w).rightTabWidget->indexOf(training);
    ASSERT_GE(at, 0);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(at), u("训练"));
}

TEST_F(InstrumentCommandsTest, NoTrainingTabInATransmissionStart)
{
    ConfigManager::getInstance()->setRunningMode(RUNNING_MODE_TRANSMISSION);
    MainWindow *w = open();
    TrainWidget *training = w->findChild<TrainWidget *>();
    // The page exists in this mode as well; it is only absent from the tabs, which the -1 below
    // shows.
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(training), -1);
}

TEST_F(InstrumentCommandsTest, AddingBeforeAnyAcquisitionIsRefused)
{
    MainWindow *w = open();
    prompter.prompts.clear();
    // Only the live record stands at the start, without values.
    w->action("addToDatabaseAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("警告"));
    EXPECT_EQ(prompter.prompts[0].text, u("请先进行采集。"));
    // The dialog is made on its first opening: none made, or one neither shown nor filled.
    if (w->addToBaseDialog()) {
        EXPECT_FALSE(w->addToBaseDialog()->isVisible());
        EXPECT_TRUE(w->addToBaseDialog()->spectrum().wavelengths.isEmpty());
    }
}

// A selected record on the Raman-shift axis of 500 to 1500 cm-1 with two lines.
void selectTwoLineRecord(MainWindow *w)
{
    SpectrumArraySet a;
    QVector<double> x, y;
    // 1001 points in steps of 1, from 500 to 1500 inclusive.
    for (int i = 0; i < 1001; ++i) {
        x << 500.0 + i;
        double v = 0.0;
        // Two Lorentzian lines at 700 and 1200 with a height of 20000 and a half width of 6: at
        // 706 the distance d is 1 and the first line gives 10000. They lie so far apart that each
        // adds only about 3 at the other's centre.
        for (double c : {700.0, 1200.0}) {
            const double d = (x.last() - c) / 6.0;
            v += 20000.0 / (1.0 + d * d);
        }
        y << v;
    }
    // All axes hold the same x, so the record has usable values whichever axis type a test stores.
    a.wavelengths = a.processedWavelengths = a.ramanShifts = a.processedRamanShifts = x;
    a.wavenumbers = a.processedWavenumbers = x;
    a.rawSpectra = a.darkSubtractedSpectra = a.resampledSpectra = a.processedSpectra = y;
    a.darkSpectra = a.resampledDarkSpectra = QVector<double>(x.size(), 0.0);
    SpectrumRecord record;
    record[RecordKey::Id] = QUuid::createUuid();
    record[RecordKey::Name] = "two lines";
    record[RecordKey::PlotColor] = QColor(Qt::red);
    // The arrays are stored before the tree item becomes current, so whatever reacts to the
    // selection finds them under the record's id.
    panelsOf(w).dataSource->append(a, record);
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")
        ->setCurrentItem(panelsOf(w).dataSourcePanel->addSpectrumItem(record, true));
}

TEST_F(InstrumentCommandsTest, TheLibrarySearchWantsTheAxisOfTheModeUnlessServing)
{
    // The first two rows pair a mode with the wrong axis and expect the refusal text; the last
    // pairs the Raman mode with axis type 2, where the search is not refused.
    const struct
    {
        int mode;
        int axis;
        const char *refusal; // nullptr: the search runs
    } cases[] = {
        {RUNNING_MODE_RAMAN, 1, "您现在X轴不是拉曼模式，请切换X轴为拉曼坐标"},
        {RUNNING_MODE_REFLECTION, 2, "您现在X轴不是波长，请切换X轴为波长"},
        {RUNNING_MODE_RAMAN, 2, nullptr},
    };
    for (const auto &c : cases) {
        // Puts mode and axis into one number, with the axis as the last digit.
        SCOPED_TRACE(c.mode * 10 + c.axis);
        // The running mode is stored before the window opens, the axis type only after the record
        // has been selected. The search therefore has to look at the axis when it is called.
        store->setRunningMode(c.mode);
        MainWindow *w = open();
        selectTwoLineRecord(w);
        store->setXAxisType(c.axis);
        prompter.prompts.clear();
        const bool searched = w->librarySearch();
        if (c.refusal) {
            EXPECT_FALSE(searched);
            ASSERT_EQ(prompter.prompts.size(), 1);
            EXPECT_EQ(prompter.prompts[0].title, u("问题"));
            EXPECT_EQ(prompter.prompts[0].text, u(c.refusal));

            // Serving a controller, the search runs on whatever axis is set.
            MainWindowProbe(w).remoteManager().simulateConnectedPeer(RemoteRoleServer, &remotePeer);
            prompter.prompts.clear();
            w->librarySearch();
            // Only the axis refusal is ruled out. The search may show other prompts, which this
            // test leaves open.
            for (const ScriptedPrompter::Prompt &p : prompter.prompts)
                EXPECT_NE(p.title, u("问题"));
            // The simulated peer is taken away before the window is reset for the next row.
            MainWindowProbe(w).remoteManager().simulateConnectedPeer(RemoteRoleNone, nullptr);
        } else {
            for (const ScriptedPrompter::Prompt &p : prompter.prompts)
                EXPECT_NE(p.title, u("问题"));
        }
        // Each row needs its own window, since the mode is taken up when it opens.
        MainWindow::resetInstance();
    }
}

TEST_F(InstrumentCommandsTest, TheDetectionCommandShowsTheSearchPage)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    selectTwoLineRecord(w);
    store->setXAxisType(2);
    // Starts from the first tab, so the change to the search page can be seen.
    panelsOf(w).rightTabWidget->setCurrentIndex(0);
    prompter.prompts.clear();
    // Enabled by hand because no acquisition has run in this test, and triggering a disabled
    // action does nothing.
    w->action("detectionAct")->setEnabled(true);
    w->action("detectionAct")->trigger();
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentWidget(), panelsOf(w).searchResultWidget);
    for (const ScriptedPrompter::Prompt &p : prompter.prompts)
        EXPECT_FALSE(p.text.contains(u("本版本暂不可用")));
}

TEST_F(InstrumentCommandsTest, ANewDeviceReimportsItsBlackbodyCalibrationIntoTheOperationsPage)
{
    MainWindow *w = open();
    auto *status = panelsOf(w).operatePanel->findChild<QLabel *>("blackbodyStatusLabel");
    ASSERT_NE(status, nullptr);
    // Cleared first, so the text below must come from this import and not from the window's start.
    status->clear();
    // The device's folder holds no calibration file: the page says so.
    DevicePanelProbe::modeHost(*panelsOf(w).devicePanel).reimportBlackbodyCalibration();
    EXPECT_EQ(status->text(), u("导入失败 原因：未生成校准文件"));
}

TEST_F(InstrumentCommandsTest, TheConfigSlotRunsTheKeptPlotSettingsDialog)
{
    MainWindow *w = open();
    prompter.prompts.clear();
    // Calls the slot directly. The recorded title is compared with the page the window already
    // holds, which ties the dialog shown to the kept one.
    w->config();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "dialog");
    EXPECT_EQ(prompter.prompts[0].title, panelsOf(w).plotSettingWidget->windowTitle());
    EXPECT_TRUE(panelsOf(w).plotSettingWidget->isModal());
}

TEST_F(InstrumentCommandsTest, ThePlsAndCameraSettingsCommandsRunTheirDialogs)
{
    MainWindow *w = open();
    // The dialogs are looked up before any command runs, so they must already exist as children of
    // the window. Comparing titles afterwards shows that the right one was run.
    const struct
    {
        QAction *action;
        QDialog *dialog;
    } cases[] = {{w->action("plsLearnAct"), w->findChild<PlsLearnDlg *>()},
                 {w->action("plsPredAct"), w->findChild<PlsPred *>()},
                 {w->action("cameraSettingsAct"), panelsOf(w).cameraSettingsWidget}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action->text().toStdString());
        // Checked before the trigger, because the comparisons below read the dialog's title and
        // modality.
        ASSERT_NE(c.dialog, nullptr);
        prompter.prompts.clear();
        c.action->trigger();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "dialog");
        EXPECT_EQ(prompter.prompts[0].title, c.dialog->windowTitle());
        EXPECT_TRUE(c.dialog->isModal());
    }
}

TEST_F(InstrumentCommandsTest, TheNearestZPositionNeedsTheStage)
{
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    store->setMaxZPosition(12.5);
    // Answering No ends the command after the question, so one prompt is expected. With Yes
    // further down a second follows, which tells that the stage is not connected.
    prompter.buttonAnswers = {QMessageBox::No};
    prompter.prompts.clear();
    w->action("maxZPositionAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("Z轴最大位置设置"));
    prompter.buttonAnswers = {QMessageBox::Yes};
    prompter.prompts.clear();
    w->action("maxZPositionAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, u("Z轴最大位置设置"));
    EXPECT_EQ(prompter.prompts[1].text, u("平台未连接，未保存Z轴位置"));
    // The value set at the top must have survived both answers: without a stage there is no
    // position to store in its place.
    EXPECT_DOUBLE_EQ(store->getMaxZPosition(), 12.5);
}

TEST_F(InstrumentCommandsTest, TheStageKindsPlaceTheirPages)
{
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    // Starts with no stage. The one-axis action stores 1 and the two-axis action 2; triggering the
    // two-axis action again while it is in force returns to 0.
    store->setMotorAxisType(0);
    w->action("singleMotorAct")->trigger();
    EXPECT_EQ(store->getMotorAxisType(), 1);
    EXPECT_TRUE(w->action("singleMotorAct")->isChecked());
    EXPECT_GE(tabIndexOf(panelsOf(w).leftTabWidget, u("显微镜")), 0);
    EXPECT_GE(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).slopeGraphWidget), 0);
    // The right-hand page depends on the kind: the slope graph for one axis, the gray map for two.
    // The other page must be out of the tabs, while the microscope page on the left serves both.
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).widgetGray), -1);
    // The pages the stage brings are the ones shown, not left out of sight at the tab bars' ends.
    EXPECT_EQ(panelsOf(w).leftTabWidget->currentWidget(), static_cast<QWidget *>(panelsOf(w).microscopeWidget));
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentWidget(), static_cast<QWidget *>(panelsOf(w).slopeGraphWidget));
    w->action("twoMotorAct")->trigger();
    EXPECT_EQ(store->getMotorAxisType(), 2);
    EXPECT_EQ(panelsOf(w).leftTabWidget->currentWidget(), static_cast<QWidget *>(panelsOf(w).microscopeWidget));
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentWidget(), static_cast<QWidget *>(panelsOf(w).widgetGray));
    // Choosing the other kind takes the mark off the first.
    EXPECT_FALSE(w->action("singleMotorAct")->isChecked());
    EXPECT_GE(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).widgetGray), 0);
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).slopeGraphWidget), -1);
    w->action("twoMotorAct")->trigger();
    EXPECT_EQ(store->getMotorAxisType(), 0);
    // Without a stage the pages are removed again from both tab bars.
    EXPECT_EQ(panelsOf(w).leftTabWidget->indexOf(panelsOf(w).microscopeWidget), -1);
    EXPECT_EQ(panelsOf(w).rightTabWidget->indexOf(panelsOf(w).widgetGray), -1);
}

TEST_F(InstrumentCommandsTest, TheFirmwareUpgradeIsRefusedWhileAcquiring)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    // Waits until the start-up acquisition work is over and a device is listed, as the run below
    // is started on the session's thread by hand.
    ASSERT_TRUE(waitFor([&] {
        return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning();
    }));
    // A continuous run as the window's command starts it.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    // The task is set before the thread starts, so the thread begins as a continuous run. The
    // state set just above is the window's side of the same run.
    DeviceSessionProbe::thread(panel->session())->setTask(CollectThread::TaskContinuous);
    DeviceSessionProbe::thread(panel->session())->start();
    // Confirms that the run is really going; otherwise the refusal below would prove nothing.
    ASSERT_TRUE(panel->session().status().acquisitionRunning());
    prompter.prompts.clear();
    w->action("spectrumFirmwareUpgradesAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("光谱仪固件升级"));
    EXPECT_EQ(prompter.prompts[0].text, u("正在采集光谱，请先停止采集后再进行操作"));
    // The run was started by the test, so the test ends it. First the thread has to stop, then the
    // window's state has to return to idle, before the fixture takes the window down.
    panel->stopCollect();
    ASSERT_TRUE(panel->waitForCollectStop(60000));
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).workbenchState().isIdle(); }));
}

// The one- and two-axis entries of the window reach the stage panel: each saves the axes of its
// kind and drives only those back (the stepper controllers played on a pseudo-terminal).
TEST_F(InstrumentCommandsTest, TheOneAndTwoAxisEntriesSaveAndReturnTheirAxes)
{
    const QByteArray previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    SerialDeviceSimulator controllers;
    // Fast moves: the homing at the stage's start-up takes no time worth waiting for.
    ASSERT_TRUE(controllers.start(QJsonObject{{"speed", 2000000}}, "tests/imaging/stepper_controller_device.py"));
    // The port and the motor settings are in place before open(), so the window's stage finds the
    // simulated controllers.
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", controllers.portName().toLocal8Bit());
    store->setMotorGeneration(1);
    store->setMotorCom(controllers.portName());
    store->setMotorXPos(0);
    store->setMotorYPos(0);
    // The reply ceiling and the scale of the fixed waits hold for the whole process; both are set
    // back at the end of the test, after the window has gone.
    StepperMotor::setReplyCeiling(30000);
    FixedWaits::setScale(0.1);
    MainWindow *w = open();
    MovingPlatform *stage = &MainWindowProbe(MainWindow::getInstance()).movingPlatform();
    const QString saved = u("提示|焦点位置保存成功。（在更改物品之后，请重新保存焦点位置。）");
    // Exact comparison of floats is sound here, because all positions used are whole numbers that
    // a float holds exactly.
    auto standsAt = [&](double x, double y) {
        return waitFor([&] { return stage->getPosition(0) == float(x) && stage->getPosition(1) == float(y); });
    };
    // With one axis only X is saved and driven: Y stays stored as the 0 set above, and after the
    // return it still stands at the 20 it was moved to. With two axes both come back, so Y is
    // stored as 600 and returns from 20 to 600.
    const struct
    {
        const char *what;
        const char *kind;
        const char *save;
        const char *back;
        double x, y;
        double storedY;   // "motory" after the save
        double returnedY; // Y after the return from (10, 20)
    } cases[] = {
        {"one axis", "singleMotorAct", "button1SavefocusAct", "button1ComeBackSaveAct",
         300, 400, 0, 20},
        {"two axes", "twoMotorAct", "button2SavefocusAct", "button2ComeBackSaveAct",
         500, 600, 600, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The second row triggers the other kind and so replaces the first. Triggering the same
        // kind twice would switch the stage off.
        w->action(c.kind)->trigger();
        ASSERT_TRUE(w->action(c.kind)->isChecked());
        panelsOf(w).microscopeWidget->startPlatformInit();
        // The scan button's text serves as the sign that the stage has finished its
        // initialisation; moves given earlier could mix with the homing.
        ASSERT_TRUE(waitFor([&] { return MicroscopeWidgetProbe::scanButton(*panelsOf(w).microscopeWidget)->text() == u("开始显微平台扫描"); }));
        stage->moveTo(0, float(c.x));
        stage->moveTo(1, float(c.y));
        ASSERT_TRUE(standsAt(c.x, c.y));
        prompter.prompts.clear();
        w->action(c.save)->trigger();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title + "|" + prompter.prompts[0].text, saved);
        EXPECT_EQ(store->getMotorXPos(), c.x);
        EXPECT_EQ(store->getMotorYPos(), c.storedY);
        // The stage is moved away from the saved point first, so the return command has a visible
        // way to go.
        stage->moveTo(0, 10);
        stage->moveTo(1, 20);
        ASSERT_TRUE(standsAt(10, 20));
        w->action(c.back)->trigger();
        EXPECT_TRUE(standsAt(c.x, c.returnedY))
            << stage->getPosition(0) << ", " << stage->getPosition(1);
    }
    // The entries stand in the microscope menu.
    for (QAction *a : {w->action("button1SavefocusAct"), w->action("button1ComeBackSaveAct"), w->action("button2SavefocusAct"), w->action("button2ComeBackSaveAct")})
        EXPECT_EQ(a->associatedWidgets(), QList<QWidget *>{w->menu("microscopeMenu")}) << a->text().toStdString();
    // The window goes first, while the shortened waits and the simulated port are still in force;
    // only then are the process-wide settings put back.
    MainWindow::resetInstance();
    FixedWaits::setScale(1.0);
    StepperMotor::setReplyCeiling(0);
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
}

// A library of the Raman mode with two narrow bands, enough for a long training run.
void addTrainingRecords(DbManager *library)
{
    QVector<double> x;
    // 1801 points in steps of 1, from 200 to 2000 inclusive.
    for (int i = 0; i < 1801; ++i)
        x << 200.0 + i;
    for (int r = 0; r < 2; ++r) {
        QVector<double> y;
        // The bands lie at 400 and 900, each 5000 high and falling to 2500 at a distance of 5, so
        // the two records are easy to tell apart.
        const double centre = 400.0 + 500.0 * r;
        for (double v : x)
            y << 5000.0 / (1.0 + std::pow((v - centre) / 5.0, 2));
        QVariantMap record = LibraryTestSupport::storedSpectrum(QString("band%1").arg(r), 1, 4);
        // The lengths count values and not bytes, and must match the arrays stored below. Both the
        // original and the processed fields get the same spectrum.
        record["orglength"] = x.size();
        record["prelength"] = x.size();
        record["orgwavelength"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(x));
        record["orgintensity"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(y));
        record["prewavelength"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(x));
        record["preintensity"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(y));
        ASSERT_TRUE(library->insertSpectrum(record));
    }
}

TEST_F(InstrumentCommandsTest, AConfirmedCloseStopsARunningTrainingAndWritesNoModel)
{
    const QByteArray previousAppDir = qgetenv("TARVEX_APP_DIR");
    // Points the program's own folder at a temporary one, set before the window opens, so the
    // training leaves its files there.
    qputenv("TARVEX_APP_DIR", TestSupport::makeTempDir("training-app").toLocal8Bit());
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    addTrainingRecords(w->dbManager(2));
    TrainWidget *training = w->findChild<TrainWidget *>();
    ASSERT_NE(training, nullptr);
    training->thread()->modelPath = TestSupport::makeTempDir("training-model") + "/Raman.modelx";
    // So many epochs keep the run going until the close; a short one could end by itself and write
    // its model.
    TrainWidgetProbe::epochsEdit(*training)->setText("100000");
    TrainWidgetProbe::startButton(*training)->click();
    // The page's log shows that the training proper has begun. Closing earlier would only test a
    // thread that was still preparing.
    ASSERT_TRUE(waitFor([&] { return TrainWidgetProbe::display(*training)->toPlainText().contains("begin training"); }));
    ASSERT_TRUE(training->thread()->isRunning());

    prompter.prompts.clear();
    prompter.buttonAnswers = {QMessageBox::Yes};
    // close() returns false because the close event is not accepted, even though the operator
    // answered Yes. The training must nevertheless have ended by the time the call returns.
    EXPECT_FALSE(w->close());
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts[0].title, u("关闭?"));
    // The close has waited for the run before the devices went.
    EXPECT_FALSE(training->thread()->isRunning());
    // A run that was stopped must not leave a model behind at the path set above.
    EXPECT_FALSE(QFileInfo::exists(training->thread()->modelPath));
    qputenv("TARVEX_APP_DIR", previousAppDir);
}

// The application's quit switches the serial and USB lasers off through their own quit hooks.
TEST_F(InstrumentCommandsTest, TheApplicationsQuitSwitchesTheSerialAndUsbLasersOff)
{
    // The program's USB laser driver lives as long as the process, and so does the bus under it.
    static auto *const usbBus = new SimulatedUsbBus;
    constexpr std::uint16_t usbVendor = 0x2E8A;
    const QByteArray previousVendor = qgetenv("VELTRAUSBLASER_VENDOR_ID");
    // The vendor id is changed only while the driver is made and is put back right after.
    qputenv("VELTRAUSBLASER_VENDOR_ID", "2E8A");
    // Has to come before the first use of UsbLaser::instance(), since the driver takes over its
    // bus when it is made. A return of false here would mean something earlier in the process had
    // already made it.
    ASSERT_TRUE(UsbLaser::setInstanceBus(usbBus));
    SimLaser &usbSim = usbBus->addDevice(usbVendor, 0x1050);
    usbSim.answer(0xAE, std::vector<std::uint8_t> {0x00});
    usbSim.answer(0xA1, std::vector<std::uint8_t> {0x01});
    usbSim.answer(0xA2, std::vector<std::uint8_t> {0x01});
    UsbLaser &usbLaser = UsbLaser::instance();
    // Made: a later bus changes nothing under it.
    EXPECT_FALSE(UsbLaser::setInstanceBus(nullptr));
    // qgetenv gives a null array for a variable that was not set, so it is removed again and not
    // left behind as an empty one.
    if (previousVendor.isNull())
        qunsetenv("VELTRAUSBLASER_VENDOR_ID");
    else
        qputenv("VELTRAUSBLASER_VENDOR_ID", previousVendor);
    ASSERT_EQ(usbLaser.enumerateDevices(), 1);
    ASSERT_EQ(usbLaser.openDevice(0), 1);
    ASSERT_EQ(usbLaser.setLaserEnable(0, true), 1);
    // Marks the end of the log before the quit, so that opening and enabling are not compared
    // below.
    const std::size_t usbMark = usbBus->log.size();

    const QByteArray previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    SerialDeviceSimulator module;
    ASSERT_TRUE(module.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", module.portName().toLocal8Bit());
    SerialLaser &serialLaser = SerialLaser::instance();
    ASSERT_EQ(serialLaser.enumerateDevices(), 1);
    ASSERT_EQ(serialLaser.openDevice(0), 1);
    ASSERT_EQ(serialLaser.setLaserEnable(0, true), 1);

    SerialDeviceSimulator laser532;
    ASSERT_TRUE(laser532.start(QJsonObject(), "tests/accessories/laser532_device.py"));
    // Several ports are joined with a colon. The first one stays listed, as its laser is already
    // open.
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", (module.portName() + ":" + laser532.portName()).toLocal8Bit());
    LaserSerialPort &portLaser = LaserSerialPort::instance();
    // Neither call reports 99, so the 0 expected below must have been written by the scan.
    int state = 99;
    portLaser.scanPorts(&state, laser532.portName().toStdString());
    ASSERT_EQ(state, 0);
    portLaser.setEmission(&state, true);

    MainWindow *w = open();
    // Waits until the window's start-up timer has gone, so the quit meets a window that has
    // finished starting.
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    QTimer::singleShot(0, w, &MainWindow::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(TestSupport::waitCeilingMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);

    // Keeps the last of the two watched requests for each laser. Both lasers were switched on
    // above, so the last one must now be the request sent when they are switched off, whatever
    // else was sent between.
    QString lastModule, last532;
    for (const QString &r : module.requests())
        if (r == "bda1be" || r == "bda2be")
            lastModule = r;
    for (const QString &r : laser532.requests())
        if (r == "81100001018111" || r == "81100000008111")
            last532 = r;
    EXPECT_EQ(lastModule, "bda2be");
    EXPECT_EQ(last532, "81100000008111");
    // Beyond the emission being off, the ports must have been released as well.
    EXPECT_FALSE(serialLaser.isDeviceOpen(0));
    EXPECT_FALSE(portLaser.isPortOpen());
    // Emission off with its answer read, then the handle released, and nothing else at quit.
    const std::vector<std::string> usbAtQuit = {
        "out A2", "in 64", "close " + std::to_string(usbSim.bus) + ":" + std::to_string(usbSim.address)};
    // The exact list is compared, so an additional or reordered transfer at quit fails here.
    EXPECT_EQ(usbBus->logSince(usbMark), usbAtQuit);
    EXPECT_FALSE(usbLaser.isDeviceOpen(0));
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
}

// Simulated spectrometers opened before the window, listed in its device combo in a chosen order.
class SimulatedInstrumentCommandsTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        // Control and manager are dropped after the base set-up, so that the devices are opened
        // through objects made anew for this test.
        SpectrometerControl::setInstance(nullptr);
        SpectrometerManager::resetInstance();
        // Cuts the fixed pauses to a hundredth; TearDown puts the scale back, as it holds for the
        // whole process.
        FixedWaits::setScale(0.01);
    }
    void TearDown() override
    {
        FixedWaits::setScale(1.0);
        // The base class tears down first, and the manager is dropped after it, so nothing of this
        // test's devices stays for the next.
        SimulatedSdkWindowTest::TearDown();
        SpectrometerManager::resetInstance();
    }
    // Opens a device at the USB index and answers its key.
    QString attach(int index, const char *serial, float temperature = 25.0f)
    {
        ZelSimDeviceScript device;
        // The serial is part of the channel's identity, so devices attached with different serials
        // get keys of their own.
        device.channels = {{"SIM", QByteArray("SIB~") + serial}};
        device.pixelCount = 16;
        device.temperature = temperature;
        sdk->attachUsbDevice(index, device);
        QStringList keys;
        EXPECT_EQ(SpectrometerManager::getInstance()->openSpectrometer(index, keys), 0);
        // value(0) gives an empty string when no key came back, so a failed open is reported by
        // the check above and does not end in an index out of range.
        return keys.value(0);
    }
    // The panel's start-up scan would reopen the devices during the commands' pauses.
    static void holdStartupScan(MainWindow *w)
    {
        // A timer id of 0 means that no scan is pending, and there is nothing to stop.
        if (const int timer = DevicePanelProbe::startupScanTimer(*panelsOf(w).devicePanel))
            panelsOf(w).devicePanel->killTimer(timer);
    }
    void list(MainWindow *w, const QStringList &keys)
    {
        holdStartupScan(w);
        auto *combo = childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
        // Signals are blocked while the list is rebuilt, so no handler reacts to the cleared list,
        // to a half-filled one or to the new index.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(keys);
        combo->setCurrentIndex(0);
    }
};

TEST_F(SimulatedInstrumentCommandsTest, TheVersionsBoxShowsBothFirmwareVersions)
{
    const QString key = attach(0, "1");
    // The versions are set on the simulated device before the window asks for them.
    sdk->presetSetting(0, 0, "Stm32Version", QByteArray("1.2.3"));
    sdk->presetSetting(0, 0, "FpgaVersion", QByteArray("4.5"));
    MainWindow *w = open();
    list(w, {key});
    prompter.prompts.clear();
    w->action("helpAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("设备版本号"));
    EXPECT_EQ(prompter.prompts[0].text, u("STM 版本号: 1.2.3\n\nFPGA 版本号: 4.5"));
}

TEST_F(SimulatedInstrumentCommandsTest, TheTemperatureBoxShowsTheReading)
{
    // A reading with a fraction shows that the box does not cut it to whole degrees.
    const QString key = attach(0, "1", 25.5f);
    MainWindow *w = open();
    list(w, {key});
    prompter.prompts.clear();
    w->action("temperatureAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("当前环境温度"));
    EXPECT_EQ(prompter.prompts[0].text, u("当前环境温度: 25.5℃"));
}

TEST_F(SimulatedInstrumentCommandsTest, StoredSettingsReachEachOpenListedDeviceInComboOrder)
{
    const QString first = attach(0, "1");
    const QString second = attach(1, "2");
    const QString third = attach(2, "3");
    MainWindow *w = open();
    ConfigManager *store = ConfigManager::getInstance();
    // Listed in the combo's order, third, first, second, which differs from the order of opening.
    // The USB indices read 2, 0, 1 in that order, and each device has its own set of numbers so
    // that exchanged settings show.
    const struct
    {
        QString key;
        int index;
        quint64 us;
        int hard;
        int soft;
        int boxcar;
    } devices[] = {{third, 2, 30000, 3, 4, 1}, {first, 0, 10000, 2, 5, 2}, {second, 1, 20000, 4, 6, 3}};
    for (const auto &d : devices) {
        // Settings are stored under the device's key, so they follow the device and not its place
        // in the list.
        store->setUsIntegration(d.us, d.key);
        store->setAvgCountHard(d.hard, d.key);
        store->setAvgCount(d.soft, d.key);
        store->setBoxcar(d.boxcar, d.key);
    }
    // A listed key whose device has gone is left alone.
    list(w, {third, QStringLiteral("SIM-gone"), first, second});
    // Cleared after the listing, so calls made while the window opened do not count for the order.
    sdk->clearCallLog();
    w->applyStoredDeviceSettings();

    QList<int> order;
    for (const SdkCall &call : sdk->callLog())
        // The acquisition thread may set a device again once it is listed; the first time counts.
        if (call.method == "setIntegrationTimeMicrosec" && !order.contains(call.index))
            order << call.index;
    // The indices of the combo's order. The listed key without a device adds no call and does not
    // stop the devices after it.
    EXPECT_EQ(order, (QList<int>{2, 0, 1}));
    for (const auto &d : devices) {
        SCOPED_TRACE(d.key.toStdString());
        const SPECTROMETER_DEVICE_INFO info = SpectrometerManager::getInstance()->getDeviceInfo(d.key);
        EXPECT_EQ(info.integrationTimeUs, d.us);
        EXPECT_EQ(info.hardAverage, d.hard);
        EXPECT_EQ(info.softAverage, d.soft);
        EXPECT_EQ(info.boxcarWidth, d.boxcar);
        // Besides the manager's own record the simulated device is asked, which shows that the
        // time really reached it.
        EXPECT_EQ(sdk->deviceIntegrationTime(d.index), d.us);
    }
}

// The operator connects the two network spectrometers in the dialog, as its connect button does.
class NetworkPrompter : public ScriptedPrompter
{
public:
    QStringList addresses;
    int execDialog(QDialog *dialog) override
    {
        // The devices are opened while the dialog is supposedly on screen, so the command finds
        // them connected when execDialog returns. Other dialogs pass through unchanged.
        if (qobject_cast<DiscoverNetworkDeviceDialog *>(dialog)) {
            SpectrometerManager *manager = SpectrometerManager::getInstance();
            for (const QString &address : addresses) {
                const int index = manager->addTCPIPv4Device("SIMNET", address.toLatin1().constData(), 5000);
                QStringList keys;
                manager->openSpectrometer(index, keys);
            }
        }
        return ScriptedPrompter::execDialog(dialog);
    }
};

TEST_F(SimulatedInstrumentCommandsTest, TwoNetworkDevicesAreListedByTheirFirstWavelength)
{
    // The device connected first starts at 500 nm and the second at 300 nm, so an order by first
    // wavelength differs from the order of connecting.
    const struct
    {
        const char *address;
        const char *serial;
        double firstNm;
    } devices[] = {{"10.0.0.1", "A1", 500.0}, {"10.0.0.2", "B2", 300.0}};
    NetworkPrompter network;
    for (const auto &d : devices) {
        ZelSimDeviceScript device;
        device.channels = {{"SIM", QByteArray("SIB~") + d.serial}};
        device.pixelCount = 16;
        // Constant and slope of the wavelength scale: with 16 pixels the first device covers 500
        // to 506 nm and the second 300 to 306 nm.
        device.wavelengthPolynomial = {d.firstNm, 0.4};
        sdk->attachNetworkDevice(QString::fromLatin1(d.address), 5000, device);
        network.addresses << QString::fromLatin1(d.address);
    }
    Prompter::setInstance(&network);
    MainWindow *w = open();
    // Stops the start-up scan, so the devices counted below come from the command alone.
    holdStartupScan(w);
    w->action("addNetworkDeviceAct")->trigger();
    Prompter::setInstance(&prompter);

    EXPECT_EQ(MainWindowProbe(w).workbenchState().deviceCount(), 2);
    // The window's state and the acquisition thread each keep a count, and the two must agree.
    EXPECT_EQ(CollectThreadProbe::deviceCount(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).load(), 2);
    const std::shared_ptr<DataSyncManager> sync = SpectrometerManager::getInstance()->getDataSyncManager();
    ASSERT_TRUE(sync);
    const QStringList keys = sync->getDeviceKeys();
    ASSERT_EQ(keys.size(), 2);
    // B2 was connected second but starts at the shorter wavelength, so it leads. The panel's list
    // has to follow the same order.
    EXPECT_EQ(SpectrometerManager::getInstance()->getDeviceInfo(keys[0]).serialNumber, QString("B2"));
    EXPECT_EQ(panelsOf(w).devicePanel->listedDeviceKeys(), keys);
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    EXPECT_TRUE(w->action("continueCollectAct")->isEnabled());
    ASSERT_EQ(network.prompts.size(), 1);
    EXPECT_EQ(network.prompts[0].kind, "dialog");
}

TEST_F(SimulatedInstrumentCommandsTest, NoNetworkDeviceConnectedEnablesNothing)
{
    MainWindow *w = open();
    holdStartupScan(w);
    // The scripted prompter returns from the dialog without connecting anything, as when the
    // operator simply closes it.
    w->action("addNetworkDeviceAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().deviceCount(), 0);
    EXPECT_FALSE(w->action("singleCollectAct")->isEnabled());
    EXPECT_FALSE(w->action("continueCollectAct")->isEnabled());
    EXPECT_TRUE(panelsOf(w).devicePanel->listedDeviceKeys().isEmpty());
}

TEST_F(SimulatedInstrumentCommandsTest, TheStrayLightSwitchChangesTheNextSpectrumAtOnce)
{
    const QString key = attach(0, "1");
    MainWindow *w = open();
    list(w, {key});
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    // Half of every value strays into its own pixel: the corrected value is ⌊x − x/2 + ½⌋.
    manager->setStrayLightMatrix(key, std::make_shared<const StrayLightMatrix>(StrayLightMatrix::Storage::Identity(16, 16) * 0.5, 16));
    // Pixel i receives 10i + 1, an odd number, so that halving always leaves a fraction and the
    // rounding is tested too. The first pixel's 11 becomes 5.5 and then 6; the last one's 161
    // becomes 80.5 and then 81.
    QVector<double> raw, corrected;
    for (int i = 1; i <= 16; ++i) {
        raw << 10.0 * i + 1.0;
        corrected << 5.0 * i + 1.0; // (10i + 1) / 2 = 5i + 0.5, raised by a half and floored
    }
    // The first step triggers nothing and checks the correction as stored. The other two flip the
    // switch, and the spectrum must change with the very next read.
    const struct
    {
        const char *what;
        bool trigger;
        bool checked;
        // A reference, so the vectors above have to outlive the table and be filled before it is
        // used.
        const QVector<double> &expected;
    } steps[] = {
        {"stored on", false, true, corrected},
        {"switched off", true, false, raw},
        {"switched on again", true, true, corrected},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.trigger)
            w->action("strayLightCorrectionAct")->trigger();
        EXPECT_EQ(w->action("strayLightCorrectionAct")->isChecked(), step.checked);
        EXPECT_EQ(store->getStrayLightCorrection(), step.checked);
        // The same raw frame is queued for each step, so only the switch can make the outcome
        // differ.
        sdk->queueFrames(0, {raw});
        QVector<double> out;
        manager->getFormattedSpectrum(key, out);
        // Whole numbers on both sides, so an exact comparison is enough.
        EXPECT_EQ(out, step.expected);
    }
}

} // namespace

