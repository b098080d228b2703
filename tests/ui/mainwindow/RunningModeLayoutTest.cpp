// The tab layout of the start mode, the mode switch and the display modes of the window.
#include "ChildWidget.h"
#include "MicroscopeWidgetProbe.h"
#include "DevicePanelProbe.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"

#include "app/AppPaths.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/processing/CollectSettingWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "acquisition/Fastsave.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/mainwindow/RunningModeTable.h"
#include "ui/timeseries/SequencePlot.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/tables/PointTableWidget.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

namespace {
// Titles come back in tab order, so comparing with split() checks the order of the pages as well
// as their presence.
QStringList tabTitles(QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Turns one space-separated literal into a list, which keeps the expectation tables to one string
// per tab bar. Runs of spaces yield no empty items, and an empty text yields an empty list. A
// title that itself contains a space would fall apart into two items, so such texts have to be
// compared whole.
QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(' ', Qt::SkipEmptyParts);
}

// One row describes the window opened with `mode` already stored. `left` and `right` list the tab
// titles in their exact order, written for split().
struct StartCase
{
    int mode;
    const char *left;
    const char *right;
    bool databaseMenu;
    bool backgroundAction; // "保存背景" shown; "保存明光谱" and "保存暗光谱" the opposite
};

// Titles must stay in tab order: modes 0 and 1 share most left pages, yet mode 0 ends with "周期
// 数据处理" while mode 1 has "数据处理 辐照度 周期". Mode 1 is the one row with both flags set. A new mode
// needs a row here and one in SwitchCases to be covered by both the start and the switch tests.
const StartCase StartCases[] = {
    {0, "设备 记录 时序 周期 数据处理", "峰位 坐标 控制面板", false, false},
    {1, "设备 记录 时序 数据处理 辐照度 周期", "峰位 坐标 数据库 检测 主成分 训练 控制面板", true, true},
    {11, "设备 记录 时序 周期 数据处理 透反辐", "峰位 坐标 控制面板 颜色测量", false, false},
    {21, "设备 记录 时序 周期 数据处理", "峰位 坐标 控制面板 颜色测量 数据库 检测", false, false},
    {31, "设备 记录 时序 周期 数据处理 透反辐", "峰位 坐标 控制面板 通量计算", false, false},
    {41, "设备 记录 时序 周期 数据处理 透反辐", "峰位 坐标 控制面板 颜色测量", false, false},
    // The concentration mode shows its page "浓度" with or without the one-axis stage.
    {51, "设备 记录 时序 周期 透反辐 数据处理", "峰位 坐标 控制面板 浓度", false, false},
    {61, "设备 记录 时序 周期 数据处理", "峰位 坐标 控制面板 颜色测量", false, false},
    {99, "设备 记录 时序 周期 数据处理", "峰位 坐标 控制面板 颜色测量", false, false},
};

// One row describes the window after a switch from mode 0 to `mode`. Fields that a switch leaves
// alone are not given a fixed value: the menu test compares them with what it read just before the
// switch.
struct SwitchCase
{
    int mode;
    const char *checked; // the checked mode action, empty for none
    // Null means that the switch keeps the former text of the processed-display action.
    const char *processedText;
    int displayBox, radiationBox, radiationCalcBox; // -1: as at start
    // When true, the dark action must be hidden and the light and signal-dark actions visible
    // after the switch. When false, the three are not checked at all, so false does not claim the
    // opposite state.
    bool swapsReferences;
    bool whiteboardSave;
};

// Row 99 is the odd one: it expects no checked action, no new text and no change to the three
// boxes, but it still expects the mode to be stored and the reference actions to be set.
const SwitchCase SwitchCases[] = {
    {0, "仅光谱仪", "处理后谱图", 0, 0, 0, false, false},
    {1, "拉曼", "处理后谱图", 0, 1, 0, true, false},
    {11, "透射", "透射率", 1, 0, 0, false, true},
    {21, "反射", "反射率", 0, 0, 0, false, true},
    {31, "辐射", "辐照度", 0, 1, 1, false, true},
    {41, "吸收", "吸光度", 0, -1, -1, false, false},
    {51, "微量紫外", "浓度值", 1, -1, -1, false, false},
    {61, "激光测量", "处理后图谱", 0, -1, -1, true, false},
    {99, "", nullptr, -1, -1, -1, true, false},
};

// Takes the operator's way through the menu action where there is one. When
// triggerRunningModeAction reports false, the window's reset slot is called directly, so a mode
// without an action can run through the same table.
void invokeModeSlot(MainWindow *w, int mode)
{
    if (!triggerRunningModeAction(w, mode))
        w->resetRunningModeMenu(RUNNING_MODE(mode));
}

// The window's part of a switch alone: the device panel's half of the light presets and its mode
// pages are left out (they are tested with the presets).
void windowPartOnly(MainWindow *w)
{
    panelsOf(w).devicePanel->setModeHost(nullptr);
}

// Marks the device panel so that its part of a switch shows: the tungsten switch shown and the
// laser switching mode unset, which its part hides and sets by the light preset of the mode.
void markPanel(DevicePanel *panel)
{
    childNamed<QRadioButton>(*panel, "tungstenOnRadio")->show();
    DevicePanelProbe::setLaserSwitching(*panel, -1);
}

// Whether the device panel took its part of a switch to `mode`.
bool panelFollowed(DevicePanel *panel, int mode)
{
    // isHidden() reads the widget's own hide flag, which isVisible() would mix with the state of
    // its parents. The expected laser value is looked up by way of the light preset of the mode,
    // so a change to the preset tables needs no edit here.
    return childNamed<QRadioButton>(*panel, "tungstenOnRadio")->isHidden()
           && DevicePanelProbe::laserSwitching(*panel) == panelPresetRows(lightPresetForMode(mode)).laserSwitchMode;
}

// Joins the texts of the checked actions. Two actions checked at once give "a,b", which matches no
// row, and none checked gives the empty string that row 99 expects; one comparison therefore also
// proves that the choice is exclusive.
QString checkedModeAction(MainWindow *w)
{
    QStringList checked;
    for (QAction *a : {w->action("normalRunningModeAct"), w->action("ramanRunningModeAct"), w->action("transRunningModeAct"), w->action("reflexRunningModeAct"),
                       w->action("radiaRunningModeAct"), w->action("absorbRunningModeAct"), w->action("concentrationRunningModeAct"),
                       w->action("lasergaugeRunningModeAct")})
        if (a->isChecked())
            checked << a->text();
    return checked.join(',');
}

using RunningModeTest = MainWindowTest;
}

TEST_F(RunningModeTest, CentralAreaIsBuiltOnceInItsOrder)
{
    // The mode has to be in the store before open(), because the window builds its layout from the
    // stored mode.
    store->setRunningMode(0);
    MainWindow *w = open();
    auto *splitter = qobject_cast<QSplitter *>(w->centralWidget());
    // The lines below dereference the splitter, so a wrong central widget must end the test here
    // instead of crashing it.
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(0), panelsOf(w).leftTabWidget);
    EXPECT_EQ(splitter->widget(1), panelsOf(w).plotTabWidget);
    EXPECT_EQ(splitter->widget(2), panelsOf(w).rightTabWidget);
    EXPECT_EQ(tabTitles(panelsOf(w).plotTabWidget), split("原始谱图 扣除背景 处理后谱图 谱图采集效率"));
    // The time-series and calibration pages carry their type and title although neither is among
    // the four plot tabs checked above. The key "poltPanelType" must be spelled exactly as the
    // window sets it: for an unknown name QObject::property returns an invalid variant, and
    // toInt() turns that into 0.
    const struct { QWidget *page; int type; const char *title; } pages[] = {
        {panelsOf(w).rawPlotPanel, 0, "原始谱图"}, {panelsOf(w).darkPlotPanel, 1, "扣除背景"}, {panelsOf(w).processedPlotPanel, 2, "处理后谱图"},
        {static_cast<QWidget *>(panelsOf(w).collectEfficiencyPanel), 3, "谱图采集效率"},
        {static_cast<QWidget *>(panelsOf(w).sequencePlot), 5, "时序图"},
        {static_cast<QWidget *>(w->nonlinearityPage()), 7, "非线性校准"}};
    for (const auto &p : pages) {
        EXPECT_EQ(p.page->property("poltPanelType").toInt(), p.type);
        EXPECT_EQ(p.page->windowTitle(), QString::fromUtf8(p.title));
    }
    EXPECT_EQ(panelsOf(w).peakTableWidget->minimumWidth(), 170);
    EXPECT_EQ(panelsOf(w).devicePanel->minimumWidth(), 280);
    EXPECT_EQ(panelsOf(w).collectSettingWidget->minimumWidth(), 260);
    EXPECT_EQ(w->iconSize(), QSize(15, 15));
    // One record page, one peak table: the objects the record model already reaches.
    EXPECT_EQ(w->findChildren<DataSourcePanel *>().size(), 1);
    EXPECT_EQ(w->findChildren<PeakTableWidget *>().size(), 1);
    // The record links start on the raw plot, in line with the first plot tab.
    EXPECT_EQ(MainWindowProbe(w).recordLinks().currentPlot(), plotOf(*panelsOf(w).rawPlotPanel));
}

TEST_F(RunningModeTest, StartLayoutOfEachMode)
{
    QFile dark(QDir(AppPaths::applicationDir()).filePath("darkspec.spc"));
    ASSERT_TRUE(dark.open(QIODevice::WriteOnly));
    // Each of the two lines is 6 bytes long, newline included, hence 12. A short write fails here
    // and not later as a puzzling mismatch in the loaded spectrum.
    ASSERT_EQ(dark.write("400,5\n410,6\n"), 12);
    // Closing flushes the data to disk, which must happen before the first window opens and reads
    // the file. The same file serves all the windows of the loop.
    dark.close();
    for (const StartCase &c : StartCases) {
        store->setRunningMode(c.mode);
        MainWindow *w = open();
        const std::string mode = std::to_string(c.mode);
        EXPECT_EQ(tabTitles(panelsOf(w).leftTabWidget), split(c.left)) << mode;
        EXPECT_EQ(tabTitles(panelsOf(w).rightTabWidget), split(c.right)) << mode;
        // The visibility of a menu's action tells whether its entry is offered in the menu bar.
        // The popup itself is closed here, so asking the menu would tell nothing.
        EXPECT_EQ(w->menu("databaseMenu")->menuAction()->isVisible(), c.databaseMenu) << mode;
        EXPECT_EQ(w->menu("multiSpectrometerMenu")->menuAction()->isVisible(), !c.databaseMenu) << mode;
        // "识别检测" on the "DB" tool bar searches the library of the Raman and reflection modes.
        EXPECT_EQ(!w->toolBar("DB")->isHidden(), c.mode == 1 || c.mode == 21) << mode;
        EXPECT_EQ(w->action("darkCollectAct")->isVisible(), c.backgroundAction) << mode;
        EXPECT_EQ(w->action("lightCollectAct")->isVisible(), !c.backgroundAction) << mode;
        EXPECT_EQ(w->action("signalDarkCollectAct")->isVisible(), !c.backgroundAction) << mode;
        EXPECT_FALSE(panelsOf(w).operatePanel->findChild<QPushButton *>("transFileButton")->isEnabled()) << mode;
        EXPECT_EQ(panelsOf(w).operatePanel->findChild<QPushButton *>("radiaFileButton")->isEnabled(), c.mode != 1) << mode;
        // The first entry of the record tree is usable in modes 1 and 51 and greyed out in the
        // other modes of the table.
        EXPECT_EQ(panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0)->child(0)->isDisabled(),
                  c.mode != 1 && c.mode != 51)
            << mode;
        EXPECT_EQ(panelsOf(w).peakTableWidget->findChild<QGroupBox *>("dynamicPeakBox")->isHidden(), c.mode != 61) << mode;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), c.mode);
        // The stage panel is built, waiting for its stage.
        EXPECT_TRUE(panelsOf(w).microscopeWidget->isUiBuilt()) << mode;
        EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*(panelsOf(w).microscopeWidget))->text(), QString::fromUtf8("移动平台初始化")) << mode;
        // The dark spectrum kept on disk is loaded.
        EXPECT_EQ(panelsOf(w).devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark, QVector<double>({5, 6})) << mode;
        // The two status labels, in this order.
        const QList<QLabel *> labels = w->statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_GE(MainWindowProbe(w).statusLine().statusTextLabel()->minimumWidth(), 250);
        EXPECT_GE(MainWindowProbe(w).statusLine().temperatureLabel()->minimumWidth(), 250);
        EXPECT_LT(labels.indexOf(MainWindowProbe(w).statusLine().statusTextLabel()), labels.indexOf(MainWindowProbe(w).statusLine().temperatureLabel()));
        // The window is a single instance. It must go before the next round, or open() would not
        // show a layout built from the next stored mode. The recorded remote calls are cleared for
        // the same reason: one mode's calls must not count for another.
        MainWindow::resetInstance();
        remotePeer.calls.clear();
    }
}

TEST_F(RunningModeTest, StoredMicroscopeStageBringsItsPagesBack)
{
    store->setRunningMode(11);
    // Axis type 3 is the value that the microscope action stores when it is checked, and 0 the
    // value when it is unchecked; both directions are checked below.
    store->setMotorAxisType(3);
    MainWindow *w = open();
    // The stage's two pages are appended after those of the mode, so they are the last on each
    // side.
    EXPECT_EQ(tabTitles(panelsOf(w).leftTabWidget).last(), QString::fromUtf8("显微镜"));
    EXPECT_EQ(tabTitles(panelsOf(w).rightTabWidget).last(), QString::fromUtf8("高光谱"));
    EXPECT_TRUE(w->action("microscopeRunningModeAct")->isChecked());
    EXPECT_TRUE(w->action("microscopeRunningModeAct")->isCheckable());

    // Unchecking stores 0 and removes the pages.
    w->action("microscopeRunningModeAct")->trigger();
    EXPECT_EQ(store->getMotorAxisType(), 0);
    EXPECT_FALSE(tabTitles(panelsOf(w).leftTabWidget).contains(QString::fromUtf8("显微镜")));
    EXPECT_FALSE(tabTitles(panelsOf(w).rightTabWidget).contains(QString::fromUtf8("高光谱")));
    // The button text and the enabled controls are put into a state that the start-up does not
    // produce. Otherwise the checks after the second trigger would pass on what the first start-up
    // had left behind.
    MicroscopeWidgetProbe::scanButton(*(panelsOf(w).microscopeWidget))->setText(QStringLiteral("-"));
    panelsOf(w).microscopeWidget->setStageControlsEnabled(true);
    w->action("microscopeRunningModeAct")->trigger();
    EXPECT_EQ(store->getMotorAxisType(), 3);
    // The stage's start-up begins again.
    EXPECT_EQ(MicroscopeWidgetProbe::scanButton(*(panelsOf(w).microscopeWidget))->text(), QString::fromUtf8("移动平台初始化"));
    EXPECT_FALSE(MicroscopeWidgetProbe::scanButton(*(panelsOf(w).microscopeWidget))->isEnabled());
    EXPECT_FALSE(MicroscopeWidgetProbe::upButton(*(panelsOf(w).microscopeWidget))->isEnabled());
}

TEST_F(RunningModeTest, SpectrometerCooperationMarksFollowTheStoredMode)
{
    // The row with -1 writes nothing and so shows the store's default; it must stay first, because
    // the later rows write to the store and the value outlives each window. Value 5 belongs to no
    // action, so none is checked. The two LIBS modes, 1 and 2, also turn the peak search on.
    const struct { int stored; const char *checked; bool findPeaks; } cases[] = {
        {-1, "单光谱仪工作", false}, {1, "LIBS模式 对外发出触发信号", true},
        {2, "LIBS模式 接受外部触发信号", true}, {5, "", false}, {0, "地物模式 顺序依次采集", false}};
    for (const auto &c : cases) {
        if (c.stored >= 0)
            store->setSpecParallelMode(c.stored);
        MainWindow *w = open();
        QStringList checked;
        // One known action leads to its group and so to all the alternatives, without naming each
        // of them. As in checkedModeAction, joining the texts exposes a second checked action.
        QActionGroup *modes = w->findChild<QAction *>("singleSpectrometerAct")->actionGroup();
        ASSERT_NE(modes, nullptr);
        for (QAction *a : modes->actions())
            if (a->isChecked())
                checked << a->text();
        // These texts contain spaces, so they are compared as whole strings and not through
        // split().
        EXPECT_EQ(checked.join(','), QString::fromUtf8(c.checked)) << c.stored;
        EXPECT_EQ(panelsOf(w).peakTableWidget->findChild<QGroupBox *>("findPeakBox")->isChecked(), c.findPeaks) << c.stored;
        MainWindow::resetInstance();
    }
}

TEST_F(RunningModeTest, ModeSwitchFromTheMenu)
{
    for (const SwitchCase &c : SwitchCases) {
        store->setRunningMode(0);
        MainWindow *w = open();
        // Detaching the mode host and marking the panel must come between open() and the switch:
        // the window needs its host to build the start layout, and the marks only mean something
        // if nothing but the switch follows them.
        windowPartOnly(w);
        markPanel(panelsOf(w).devicePanel);
        remotePeer.calls.clear();
        // The states of the three boxes are read before the switch for the rows with -1. For mode
        // 41, the display box must be hidden (0), while the two radiation boxes must be exactly as
        // they were read here.
        const bool displayBefore = !panelsOf(w).operatePanel->findChild<QGroupBox *>("displayModeBox")->isHidden();
        const bool radiationBefore = !panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationBox")->isHidden();
        const bool calcBefore = !panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationCalcBox")->isHidden();
        const QString processedBefore = w->action("currentReduceDarkModeAct")->text();
        const QStringList leftBefore = tabTitles(panelsOf(w).leftTabWidget);
        const QStringList rightBefore = tabTitles(panelsOf(w).rightTabWidget);
        invokeModeSlot(w, c.mode);
        const std::string mode = std::to_string(c.mode);
        EXPECT_EQ(checkedModeAction(w), QString::fromUtf8(c.checked)) << mode;
        EXPECT_EQ(w->action("currentReduceDarkModeAct")->text(),
                  c.processedText ? QString::fromUtf8(c.processedText) : processedBefore)
            << mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("displayModeBox")->isHidden(), c.displayBox < 0 ? displayBefore : c.displayBox == 1) << mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationBox")->isHidden(), c.radiationBox < 0 ? radiationBefore : c.radiationBox == 1) << mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationCalcBox")->isHidden(), c.radiationCalcBox < 0 ? calcBefore : c.radiationCalcBox == 1)
            << mode;
        // Only the rows that set the flag make a promise about these three actions.
        if (c.swapsReferences) {
            EXPECT_FALSE(w->action("darkCollectAct")->isVisible()) << mode;
            EXPECT_TRUE(w->action("lightCollectAct")->isVisible()) << mode;
            EXPECT_TRUE(w->action("signalDarkCollectAct")->isVisible()) << mode;
        }
        EXPECT_EQ(w->action("whiteboardSaveLocalAct")->isVisible(), c.whiteboardSave) << mode;
        // The new mode must reach both the live state and the store; the store decides which
        // layout the next start shows.
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), c.mode);
        EXPECT_EQ(store->getRunningMode(), c.mode);
        // A later switch leaves the start mode's tabs.
        EXPECT_EQ(tabTitles(panelsOf(w).leftTabWidget), leftBefore);
        EXPECT_EQ(tabTitles(panelsOf(w).rightTabWidget), rightBefore);
        // The slots hand the same mode to the device panel, after the window's part.
        if (c.mode != 99) {
            EXPECT_TRUE(panelFollowed(panelsOf(w).devicePanel, c.mode)) << mode;
        }
        MainWindow::resetInstance();
    }
}

TEST_F(RunningModeTest, ModeSwitchByNameFromAnotherThread)
{
    for (const SwitchCase &c : SwitchCases) {
        store->setRunningMode(0);
        MainWindow *w = open();
        const int target = c.mode;
        // The slot is called by name, so its name and the argument type RUNNING_MODE have to match
        // what the meta-object knows. Qt checks this at run time: on a mismatch the call is
        // refused, and the compiler says nothing.
        QThread *worker = QThread::create([w, target] {
            QMetaObject::invokeMethod(w, "resetRunningModeMenu", Qt::QueuedConnection,
                                      Q_ARG(RUNNING_MODE, RUNNING_MODE(target)));
        });
        worker->start();
        // wait() blocks this thread, so the queued call is still pending when the worker has
        // ended. The thread object may be deleted only after it has finished.
        worker->wait();
        delete worker;
        // The call runs when the event loop of the window's thread delivers it, which is why the
        // mode is waited for before anything else is compared.
        ASSERT_TRUE(waitFor([w, target] { return MainWindowProbe(w).workbenchState().runningMode() == target; })) << target;
        EXPECT_EQ(checkedModeAction(w), QString::fromUtf8(c.checked)) << target;
        if (c.processedText) {
            EXPECT_EQ(w->action("currentReduceDarkModeAct")->text(), QString::fromUtf8(c.processedText));
        }
        MainWindow::resetInstance();
    }
}

TEST_F(RunningModeTest, TheRemoteInstanceIsToldFirstEvenWithoutAChange)
{
    store->setRunningMode(11);
    MainWindow *w = open();
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    remote->simulateConnectedPeer(RemoteRoleClient, &remotePeer);
    // The remote instance is told while the window and the device panel still show the old mode.
    QList<int> seenByRemote;
    QList<bool> panelFollowedFirst;
    remotePeer.onRunModeForwarded = [w, &seenByRemote, &panelFollowedFirst](int mode) {
        seenByRemote << MainWindowProbe(w).workbenchState().runningMode();
        panelFollowedFirst << panelFollowed(panelsOf(w).devicePanel, mode);
    };
    // The panel is marked just before the switch, so the `false` recorded during the forward shows
    // that the panel had not moved yet, and the `true` afterwards that it did.
    markPanel(panelsOf(w).devicePanel);
    remotePeer.calls.clear();
    w->action("reflexRunningModeAct")->trigger();
    EXPECT_EQ(seenByRemote, QList<int>{11});
    EXPECT_EQ(panelFollowedFirst, QList<bool>{false});
    // The device panel's part ends with the library page's search for the new mode: the
    // reflection view of the local library has no laser-power column.
    EXPECT_TRUE(panelFollowed(panelsOf(w).devicePanel, 21));
    // The whole list is compared, so the switch must cause exactly one remote call and no other.
    EXPECT_EQ(remotePeer.calls, (QStringList{"RemoteManager::setRunMode(21)"}));
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->columnCount(), 4);
    // The mode is already 21, but the choice is forwarded once more, giving two calls. A shortcut
    // for an unchanged mode would break this.
    w->action("reflexRunningModeAct")->trigger();
    EXPECT_EQ(remotePeer.calls.count("RemoteManager::setRunMode(21)"), 2);

    // Not connected: no forward, the local switch goes on.
    remote->simulateConnectedPeer(RemoteRoleNone, nullptr);
    // The panel has followed mode 21 by now, so it needs new marks before it can show that it also
    // follows mode 11.
    markPanel(panelsOf(w).devicePanel);
    remotePeer.calls.clear();
    w->action("transRunningModeAct")->trigger();
    EXPECT_TRUE(panelFollowed(panelsOf(w).devicePanel, 11));
    EXPECT_TRUE(remotePeer.calls.isEmpty());
    // Five columns against four for the reflection view: the laser-power column is back.
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->columnCount(), 5);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), 11);
}

TEST_F(RunningModeTest, LeavingRamanWhileShowingRamanShiftGoesToWavelengthEverywhere)
{
    store->setRunningMode(1);
    // Axis type 1 is wavelength and 2 is Raman shift. The test starts on 1 so that the click below
    // has something to change.
    store->setXAxisType(1);
    MainWindow *w = open();
    ASSERT_EQ(w->visualizePanel(), panelsOf(w).processedPlotPanel);
    EXPECT_FALSE(panelsOf(w).processedPlotPanel->findChild<QRadioButton *>("ramanShiftButton")->isHidden());
    panelsOf(w).processedPlotPanel->findChild<QRadioButton *>("ramanShiftButton")->click();
    EXPECT_EQ(store->getXAxisType(), 2);
    // The click went to one panel only, yet the three plots must agree, since the axis type is a
    // single stored setting.
    for (VisualizePanel *p : {panelsOf(w).rawPlotPanel, panelsOf(w).darkPlotPanel, panelsOf(w).processedPlotPanel})
        EXPECT_TRUE(p->findChild<QRadioButton *>("ramanShiftButton")->isChecked());

    // The reflection mode hides the Raman-shift button. If the type stayed at 2, the plots would
    // use an axis that the operator could neither see as chosen nor leave in the usual way.
    w->action("reflexRunningModeAct")->trigger();
    EXPECT_EQ(store->getXAxisType(), 1);
    for (VisualizePanel *p : {panelsOf(w).rawPlotPanel, panelsOf(w).darkPlotPanel, panelsOf(w).processedPlotPanel}) {
        EXPECT_TRUE(p->findChild<QRadioButton *>("wavelengthButton")->isChecked());
        EXPECT_TRUE(p->findChild<QRadioButton *>("ramanShiftButton")->isHidden());
        EXPECT_EQ(plotOf(*p)->xAxis->label(), QString("Wavelength(nm)"));
    }
}

TEST_F(RunningModeTest, DarkSubtractedTabSwitchesOnceAndRedrawsThatStage)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    ASSERT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 1);
    // A record whose stages differ: raw 100.., dark-subtracted 10..
    SpectrumArraySet arrays;
    arrays.wavelengths = {500, 600, 700};
    arrays.processedWavelengths = arrays.wavelengths;
    arrays.ramanShifts = arrays.processedRamanShifts = {1, 2, 3};
    arrays.wavenumbers = arrays.processedWavenumbers = {3, 2, 1};
    // Each stage has its own magnitude, so a single value tells which one a curve was drawn from.
    // The stages also agree with each other: 100 - 90 = 10, 200 - 180 = 20 and 300 - 270 = 30.
    arrays.rawSpectra = {100, 200, 300};
    arrays.darkSubtractedSpectra = {10, 20, 30};
    arrays.processedSpectra = {1, 2, 3};
    arrays.darkSpectra = arrays.resampledDarkSpectra = {90, 180, 270};
    arrays.resampledSpectra = arrays.rawSpectra;
    SpectrumRecord record;
    // The id is kept because the plot holds several graphs at most by index, and the curve of this
    // record is found again through its "id" property.
    const QUuid id = QUuid::createUuid();
    record.insert(RecordKey::Id, id);
    record.insert(RecordKey::Name, "sample");
    record.insert(RecordKey::PlotColor, QColor(Qt::red));
    panelsOf(w).dataSource->append(arrays, record);
    panelsOf(w).dataSourcePanel->addSpectrumItem(record, true);
    store->setXAxisType(1);

    // Once shown, the plot is laid out and later switches replot only for the redraw.
    panelsOf(w).plotTabWidget->setCurrentIndex(1);
    panelsOf(w).plotTabWidget->setCurrentIndex(0);
    ASSERT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 1);
    // Created after the first layout of the plot, so the spy counts only the replots of the
    // switches that follow.
    QSignalSpy replots(plotOf(*panelsOf(w).darkPlotPanel), &QCustomPlot::afterReplot);
    panelsOf(w).plotTabWidget->setCurrentIndex(1); // as a click on the tab
    // This count is the yardstick for the action further down. It is taken before any other check
    // can cause a redraw.
    const int byTab = replots.count();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 2);
    // The fast-save flag follows the display: 1 while the dark-subtracted spectrum is shown and 0
    // for the raw one.
    EXPECT_EQ(DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session())->subtractBackground(), 1);
    EXPECT_EQ(displayModeIcons(MainWindowProbe(w).workbenchState().displayMode()), split("original.png original_reduce_sel.png proceed.png"));
    QCPGraph *curve = nullptr;
    for (int i = 0; i < plotOf(*panelsOf(w).darkPlotPanel)->graphCount(); ++i)
        if (plotOf(*panelsOf(w).darkPlotPanel)->graph(i)->property("id").toUuid() == id)
            curve = plotOf(*panelsOf(w).darkPlotPanel)->graph(i);
    ASSERT_NE(curve, nullptr);
    // The first and last values, 10 and 30, belong to the dark-subtracted stage; the raw stage
    // would give 100 and 300, the processed one 1 and 3.
    EXPECT_EQ(curve->data()->at(0)->value, 10);
    EXPECT_EQ(curve->data()->at(2)->value, 30);

    // The action switches the tab itself without running twice: as many replots as the tab click.
    w->action("originalModeAct")->trigger();
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
    EXPECT_EQ(DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session())->subtractBackground(), 0);
    // Going back to the raw tab may have redrawn the plot, so the count starts anew before the
    // action is measured.
    replots.clear();
    w->action("originalReduceDarkModeAct")->trigger();
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 1);
    EXPECT_EQ(replots.count(), byTab);
    // Without this check the equality above would also hold for two switches that never redrew
    // anything.
    EXPECT_GT(byTab, 0);

    // The processed display leaves the fast-save flag as it was.
    w->action("currentReduceDarkModeAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 3);
    EXPECT_EQ(DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session())->subtractBackground(), 1);
}

TEST_F(RunningModeTest, EfficiencyPageHidesTheRightTabs)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    panelsOf(w).plotTabWidget->setCurrentIndex(3);
    EXPECT_TRUE(panelsOf(w).rightTabWidget->isHidden());
    // The efficiency page is no display stage, so the display mode stays at 1. Tabs 0 to 2 do
    // select a stage, numbered one higher than the tab: tab 2 below gives mode 3.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 1);
    panelsOf(w).plotTabWidget->setCurrentIndex(2);
    EXPECT_FALSE(panelsOf(w).rightTabWidget->isHidden());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), 3);
}

TEST_F(RunningModeTest, ScaleModes)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    // Starting from the processed tab lets the test see whether the display jumps to the raw tab:
    // it must not after a cancelled dialog, and it must after the applied mode.
    panelsOf(w).plotTabWidget->setCurrentIndex(2);
    // Cancelled settings dialog: nothing changes.
    w->action("xyDisplayAct")->trigger();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, QString("dialog"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 1);
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 2);
    // Without asking: applied at once, the raw tab shown.
    MainWindowProbe(w).workbenchState().setAxisRescalePending(false);
    w->xyDisplayMode(false);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 3);
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().axisRescalePending() || panelsOf(w).dataSource->count() > 0);
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
    EXPECT_EQ(scaleModeIcons(MainWindowProbe(w).workbenchState().plotScaleMode()), split("max_display.png fit_display.png xy_display_sel.png"));
    w->action("fitDisplayAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
    // On the efficiency page the fit rescales that panel only.
    panelsOf(w).plotTabWidget->setCurrentIndex(3);
    for (int i = 0; i <= 10; ++i)
        panelsOf(w).collectEfficiencyPanel->addIndex(2.0 + i);  // 2 .. 12 ms
    w->action("fitDisplayAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
    // Fitted with 20 % margins: 2 .. 12 becomes 0 .. 14.
    EXPECT_DOUBLE_EQ(panelsOf(w).collectEfficiencyPanel->plotWidget()->yAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(panelsOf(w).collectEfficiencyPanel->plotWidget()->yAxis->range().upper, 14.0);
    // The time-series page: added once, its default range on "最大化", removed back to the first tab.
    w->setTimeSeriesTabVisible(true);
    w->setTimeSeriesTabVisible(true);
    EXPECT_EQ(tabTitles(panelsOf(w).plotTabWidget).count(QString::fromUtf8("时序图")), 1);
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentWidget()->property("poltPanelType").toInt(), 5);
    // On this page the action sets the range of the time-series plot alone. The scale mode of the
    // window stays at 2, where the fit action left it.
    w->action("maxDisplayAct")->trigger();
    EXPECT_EQ(plotOf(*panelsOf(w).sequencePlot)->yAxis->range(), QCPRange(-10000, 70000));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
    w->setTimeSeriesTabVisible(false);
    EXPECT_FALSE(tabTitles(panelsOf(w).plotTabWidget).contains(QString::fromUtf8("时序图")));
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
}

TEST_F(RunningModeTest, LiveAxisRangesDuringContinuousCollection)
{
    store->setRunningMode(0);
    store->setXAxisType(1);
    MainWindow *w = open();
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    panelsOf(w).devicePanel->setProperty("unused", 0);
    // applyAxisRanges acts on a pending request and uses it up. Without this line the first call
    // would leave the plot as it was, just as the second call does.
    MainWindowProbe(w).workbenchState().setAxisRescalePending(true);
    // With axis type 1 the x range comes from the ends of the first list, 500 and 700. The y range
    // does not follow the 10 to 30 of the last list but takes the fixed span from -10000 to 70000.
    w->applyAxisRanges({500, 600, 700}, {1, 2, 3}, {10, 20, 30});
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().axisRescalePending());
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->xAxis->range().lower, 500);
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->xAxis->range().upper, 700);
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->yAxis->range().lower, -10000);
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->yAxis->range().upper, 70000);
    // Nothing pending: nothing changes.
    w->applyAxisRanges({100, 200}, {1, 2}, {1, 2});
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->xAxis->range().lower, 500);
    // The collect state was set by hand, so it is set back by hand before the fixture takes the
    // window down.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
}

TEST_F(RunningModeTest, AxisTitlesFollowDisplayAndRunningMode)
{
    store->setRunningMode(31);
    // The stored unit serves as the y-axis title of the processed plot in mode 31, so the check
    // uses a text that the test itself has chosen.
    store->setRadiaUnit("uW/cm2/nm");
    MainWindow *w = open();
    w->action("currentReduceDarkModeAct")->trigger();
    EXPECT_EQ(plotOf(*panelsOf(w).processedPlotPanel)->yAxis->label(), QString("uW/cm2/nm"));
    EXPECT_EQ(panelsOf(w).pointTableWidget->titles, split("名称 波长(nm) 辐照度"));
    w->action("transRunningModeAct")->trigger();
    // The light preset of the new mode shows the raw spectrum; back to the processed one.
    w->action("currentReduceDarkModeAct")->trigger();
    panelsOf(w).operatePanel->findChild<QRadioButton *>("absorbanceRadio")->setChecked(true);
    // setChecked() does not count as a click: Qt emits toggled but not clicked. The titles are
    // therefore requested explicitly.
    MainWindowProbe(w).recordLinks().setAxisTitles();
    EXPECT_EQ(plotOf(*panelsOf(w).processedPlotPanel)->yAxis->label(), QString("Absorb (log)"));
    EXPECT_EQ(panelsOf(w).pointTableWidget->titles, split("名称 波长(nm) 吸光度"));
    w->action("originalModeAct")->trigger();
    // The raw display is titled "Intensity" even though absorbance is still chosen; running mode
    // and quantity matter for the processed display.
    EXPECT_EQ(plotOf(*panelsOf(w).rawPlotPanel)->yAxis->label(), QString("Intensity"));
    EXPECT_EQ(panelsOf(w).pointTableWidget->titles, split("名称 波长(nm) 峰强"));
}

// These functions take everything as arguments, so no window is needed. The title depends on the
// mode, the radiation unit and whether absorbance is chosen; the columns also depend on the
// display mode, which comes first.
TEST(RunningModeTables, ProcessedTitlesAndColumns)
{
    EXPECT_EQ(processedYAxisTitle(11, "u", false), QString("Trans %"));
    EXPECT_EQ(processedYAxisTitle(21, "u", false), QString("Reflex %"));
    // Each title names what the mode computes: the concentration mode's absorbances, the laser
    // gauge's irradiance, the absorbance mode's transmittance unless absorbance is chosen.
    EXPECT_EQ(processedYAxisTitle(51, "u", false), QString("Absorb (log)"));
    EXPECT_EQ(processedYAxisTitle(61, "u", false), QString("u"));
    EXPECT_EQ(processedYAxisTitle(41, "u", true), QString("Absorb (log)"));
    EXPECT_EQ(processedYAxisTitle(41, "u", false), QString("Trans %"));
    // The absorbance choice has no effect in a mode that computes no ratio.
    EXPECT_EQ(processedYAxisTitle(0, "u", true), QString("Intensity"));
    EXPECT_EQ(pointTableColumns(3, 1, xUnitColumnTitle(2), false), split("名称 拉曼位移(cm-1) 峰强"));
    EXPECT_EQ(pointTableColumns(3, 1, xUnitColumnTitle(3), false), split("名称 波数(cm-1) 峰强"));
    EXPECT_EQ(pointTableColumns(3, 51, xUnitColumnTitle(1), false), split("名称 波长(nm) 吸光度"));
    EXPECT_EQ(pointTableColumns(3, 61, xUnitColumnTitle(1), false), split("名称 波长(nm) 辐照度"));
    EXPECT_EQ(pointTableColumns(3, 41, xUnitColumnTitle(1), false), split("名称 波长(nm) 透射率"));
    // In display mode 2 even the laser gauge lists plain peak intensity, since the irradiance
    // exists only in the processed stage 3. Unit 0 is titled as wavelength, like unit 1.
    EXPECT_EQ(pointTableColumns(2, 61, xUnitColumnTitle(0), false), split("名称 波长(nm) 峰强"));
}

// The mode menu shows the workbench's running mode whoever sets it: a known mode checks its
// action, a reference sub-code keeps its mode's, an unknown code none, and a change made on
// another thread arrives queued.
TEST_F(RunningModeTest, TheModeMenuFollowsTheState)
{
    store->setRunningMode(0);
    MainWindow *w = open();
    WorkbenchState &state = MainWindowProbe(w).workbenchState();
    for (const SwitchCase &c : SwitchCases) {
        // The state is changed on the window's own thread, so the menu is compared at once,
        // without waiting for events.
        state.setRunningMode(c.mode);
        EXPECT_EQ(checkedModeAction(w), QString::fromUtf8(c.checked)) << c.mode;
    }
    state.setRunningMode(RUNNING_MODE_TRANSMISSION);
    state.setRunningMode(referenceSubCode(RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE));
    EXPECT_EQ(checkedModeAction(w), "透射");
    // The menu shows "透射" before this line, so the laser action can only come from the code 62
    // itself, which counts as part of mode 61.
    state.setRunningMode(62);
    EXPECT_EQ(checkedModeAction(w), "激光测量");

    QThread *worker = QThread::create([&state] { state.setRunningMode(RUNNING_MODE_REFLECTION); });
    worker->start();
    worker->wait();
    delete worker;
    // The value is there as soon as the worker has ended, but the menu lags behind until the event
    // loop delivers the change. That is why the menu is waited for and the state is not.
    EXPECT_EQ(state.runningMode(), int(RUNNING_MODE_REFLECTION));
    ASSERT_TRUE(waitFor([w] { return checkedModeAction(w) == "反射"; }));
}

namespace {
// What the tool bars show: each bar shown or not, and on a shown bar each action shown or not and
// whether it can be used. With no spectrometer listed, no mode may leave the acquisition actions
// enabled: passing through Raman switched the laser off, and that stopped the window's device scan
// as if it were an acquisition, whose end enables them.
QStringList toolBarState(MainWindow *w)
{
    QStringList state;
    for (QToolBar *bar : w->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        state << QString("%1:%2").arg(bar->objectName(), bar->isHidden() ? "hidden" : "shown");
        // A hidden bar is recorded by one entry. Differences among its actions would be invisible
        // to the operator and must not fail the comparison.
        if (bar->isHidden())
            continue;
        // An entry reads like "  DB/name:shown,disabled". An action without an object name is
        // listed by its text, so it still appears in the comparison. Separators carry no state and
        // are skipped.
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                state << QString("  %1/%2:%3%4").arg(bar->objectName(), a->objectName().isEmpty() ? a->text() : a->objectName(),
                                                   a->isVisible() ? "shown" : "hidden",
                                                   !a->isEnabled() ? ",disabled" : "");
    }
    return state;
}

// Mode 99 is left out: the tests below switch by triggering a mode action, and no action stands
// for it.
const int EveryMode[] = {0, 1, 11, 21, 31, 41, 51, 61};
}

TEST_F(RunningModeTest, ToolBarsAfterEverySwitchAreThoseOfStartingInTheMode)
{
    // A fresh window per mode supplies the expectation, so no list of bars has to be kept up to
    // date by hand. It must be complete before the pairs are tried.
    QMap<int, QStringList> atStart;
    for (int mode : EveryMode) {
        store->setRunningMode(mode);
        atStart[mode] = toolBarState(open());
        MainWindow::resetInstance();
    }
    // Eight modes give 8 x 7 = 56 ordered pairs. Each pair gets its own window, so a failure
    // belongs to that pair and not to an earlier switch.
    for (int from : EveryMode) {
        for (int to : EveryMode) {
            if (from == to)
                continue;
            store->setRunningMode(from);
            MainWindow *w = open();
            ASSERT_TRUE(triggerRunningModeAction(w, to));
            EXPECT_EQ(toolBarState(w), atStart[to]) << from << " -> " << to;
            // And back: the bars of the first mode again.
            ASSERT_TRUE(triggerRunningModeAction(w, from));
            EXPECT_EQ(toolBarState(w), atStart[from]) << from << " -> " << to << " -> " << from;
            MainWindow::resetInstance();
        }
    }
}

namespace {
// The window's tab bars as the operator reads them: each bar's titles in their order.
QStringList tabState(MainWindow *w)
{
    // Each bar becomes one string with its name in front, so a failure shows at once which side
    // differs and in what order its pages stand.
    return {QStringLiteral("left: ") + tabTitles(panelsOf(w).leftTabWidget).join('|'),
            QStringLiteral("right: ") + tabTitles(panelsOf(w).rightTabWidget).join('|'),
            QStringLiteral("plot: ") + tabTitles(panelsOf(w).plotTabWidget).join('|')};
}
}

TEST_F(RunningModeTest, TabsAfterEverySwitchAreThoseOfStartingInTheMode)
{
    QMap<int, QStringList> atStart;
    for (int mode : EveryMode) {
        store->setRunningMode(mode);
        atStart[mode] = tabState(open());
        MainWindow::resetInstance();
    }
    for (int from : EveryMode) {
        // Every switch also writes its mode to the store, so the start mode is stored again before
        // the next window opens.
        store->setRunningMode(from);
        MainWindow *w = open();
        // Unlike the tool-bar test, one window goes through all the targets. Each return to `from`
        // is the start of the next switch, so a page left over or added twice would carry on and
        // show up in the following comparisons.
        for (int to : EveryMode) {
            if (from == to)
                continue;
            ASSERT_TRUE(triggerRunningModeAction(w, to));
            EXPECT_EQ(tabState(w), atStart[to]) << from << " -> " << to;
            ASSERT_TRUE(triggerRunningModeAction(w, from));
            EXPECT_EQ(tabState(w), atStart[from]) << from << " -> " << to << " -> " << from;
        }
        MainWindow::resetInstance();
    }
}
