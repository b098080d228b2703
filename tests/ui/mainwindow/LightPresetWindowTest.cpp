// The window's half of the device panel's light presets and running-mode switch: reference actions,
// operations-page buttons, tabs in order, library actions, menus, the "DB" tool bar, the microscope
// pages and the display; the panel's actions; and that closing the window leaves no laser on.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"
#include "ui/mainwindow/OperatePanel.h"

#include "ui/devicepanel/DevicePanel.h"
#include "FakeLaserSerialPort.h"
#include "FakeSerialLaser.h"
#include "FakeUsbLaser.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"
#include "app/WorkbenchCodes.h"

#include <QAction>
#include <QGroupBox>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include "MainWindowProbe.h"

namespace {

QStringList titles(QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

void switchMode(MainWindow *w, int mode)
{
    if (!triggerRunningModeAction(w, mode))
        panelsOf(w).devicePanel->lightControls().switchToLedMode();  // the action "打开透射LED灯"
}

struct PresetWindowCase
{
    int mode;  // -2: the LED preset
    bool darkAction;
    bool radiaFile;
    const char *left4;          // the left tab at 4 (empty: none expected there)
    bool operatePage;           // the operations page is among the left tabs
    bool libraryPages;          // "数据库", "检测", "主成分" at 2, 3, 4
    bool searchPage;            // "检测" alone, right after "颜色测量"
    int colour;                 // "颜色测量": 1 inserted at 4, 0 absent, -2 present as before
    bool concentration;         // "浓度" present
    bool libraryActionsVisible;
    bool libraryActionsEnabled;
    bool databaseMenu;
    bool dbToolBarHidden;       // after a start that showed it
    int displayMode;            // 1 raw afterwards, 0 unchanged
};

} // namespace

class LightPresetWindowTest : public MainWindowTest
{
};

TEST_F(LightPresetWindowTest, EachPresetShapesTheWindow)
{
    const PresetWindowCase cases[] = {
        {11, false, false, "透反辐", true, false, false, 1, false, true, true, false, true, 1},
        {31, false, false, "透反辐", true, false, false, 0, false, true, true, false, true, 1},
        // The reflection mode searches the near-infrared library from "检测" with "识别检测" on
        // the "DB" tool bar; the library pages and menu stay away as in the other manual modes.
        {21, false, false, "", false, false, true, 1, false, true, true, false, false, 1},
        {0, false, false, "", false, false, false, 0, false, true, true, false, true, 1},
        {61, false, false, "", false, false, false, 1, false, true, true, false, true, 1},
        {51, false, false, "", false, false, false, -2, true, false, true, false, true, 1},
        {-2, false, false, "透反辐", true, false, false, -2, false, true, false, false, false, 1},
        {1, true, true, "数据处理", true, true, false, 0, false, true, true, true, false, 0},
    };
    QMap<int, QPair<QStringList, QStringList>> startTabs;
    for (const PresetWindowCase &c : cases) {
        if (c.mode == -2)
            continue;
        store->setRunningMode(c.mode);
        MainWindow *w = open();
        startTabs[c.mode] = qMakePair(titles(panelsOf(w).leftTabWidget), titles(panelsOf(w).rightTabWidget));
        MainWindow::resetInstance();
    }
    for (const PresetWindowCase &c : cases) {
        store->setRunningMode(RUNNING_MODE_RAMAN);
        MainWindow *w = open();
        ASSERT_EQ(&DevicePanelProbe::modeHost(*panelsOf(w).devicePanel), static_cast<DeviceModeHost *>(panelsOf(w).deviceModeHost.get()))
            << "installed once the window is built";
        w->originalReduceDarkMode();  // a display the presets may change
        const bool colourBefore = titles(panelsOf(w).rightTabWidget).contains("颜色测量");
        switchMode(w, c.mode);
        const std::string mode = std::to_string(c.mode);
        EXPECT_EQ(w->action("darkCollectAct")->isVisible(), c.darkAction) << mode;
        EXPECT_EQ(w->action("lightCollectAct")->isVisible(), !c.darkAction) << mode;
        EXPECT_EQ(w->action("signalDarkCollectAct")->isVisible(), !c.darkAction) << mode;
        EXPECT_FALSE(panelsOf(w).operatePanel->findChild<QPushButton *>("reflexFileButton")->isEnabled()) << mode;
        if (c.mode != 31) { // the radiometry mode's page enables its own button afterwards
            EXPECT_EQ(panelsOf(w).operatePanel->findChild<QPushButton *>("radiaFileButton")->isEnabled(), c.radiaFile) << mode;
        }
        const QStringList left = titles(panelsOf(w).leftTabWidget);
        const QStringList right = titles(panelsOf(w).rightTabWidget);
        if (c.mode != -2) {
            // A mode change leaves the tabs of a start in that mode, whichever mode came before.
            EXPECT_EQ(left, startTabs[c.mode].first) << mode;
            EXPECT_EQ(right, startTabs[c.mode].second) << mode;
        } else {
            if (*c.left4) {
                EXPECT_EQ(left.value(4), QString(c.left4)) << mode << " " << left.join(' ').toStdString();
            }
            EXPECT_EQ(panelsOf(w).leftTabWidget->indexOf(panelsOf(w).operatePanel) >= 0, c.operatePage) << mode;
            if (c.libraryPages) {
                EXPECT_EQ(right.mid(2, 3), (QStringList{"数据库", "检测", "主成分"})) << right.join(' ').toStdString();
            } else {
                for (const char *page : {"数据库", "主成分"}) {
                    EXPECT_FALSE(right.contains(page)) << mode << " " << page;
                }
                EXPECT_EQ(right.contains("检测"), c.searchPage) << mode << " " << right.join(' ').toStdString();
            }
            if (c.searchPage) {
                EXPECT_EQ(right.indexOf("检测"), right.indexOf("颜色测量") + 1) << right.join(' ').toStdString();
                EXPECT_EQ(panelsOf(w).rightTabWidget->widget(right.indexOf("检测")), static_cast<QWidget *>(panelsOf(w).searchResultWidget));
            }
            EXPECT_EQ(right.contains("颜色测量"), c.colour == -2 ? colourBefore : c.colour == 1)
                << mode << " " << right.join(' ').toStdString();
            if (c.colour == 1) { // at 4, or at the end of fewer pages (before the search page it brings)
                EXPECT_EQ(right.indexOf("颜色测量"), std::min(4, int(right.size()) - (c.searchPage ? 2 : 1))) << mode;
            }
            EXPECT_EQ(right.contains("浓度"), c.concentration) << mode;
            if (c.concentration) {
                EXPECT_EQ(right.last(), QString("浓度")) << "inserted at 8: the end of fewer pages";
            }
        }
        if (c.searchPage) {
            EXPECT_TRUE(right.contains("检测")) << mode;
            // The window is not on screen here: the bar and the action shown make the button shown.
            EXPECT_TRUE(w->toolBar("DB")->actions().contains(w->action("detectionAct"))) << "识别检测 on the DB tool bar";
            EXPECT_TRUE(w->action("detectionAct")->isVisible()) << mode;
            EXPECT_TRUE(w->action("detectionAct")->isEnabled()) << mode;
        }
        EXPECT_EQ(w->action("addToDatabaseAct")->isVisible(), c.libraryActionsVisible) << mode;
        if (c.libraryActionsVisible) {
            EXPECT_EQ(w->action("addToDatabaseAct")->isEnabled(), c.libraryActionsEnabled) << mode;
        }
        EXPECT_EQ(w->action("detectionAct")->isVisible(), c.libraryActionsVisible) << mode;
        EXPECT_EQ(w->menu("databaseMenu")->menuAction()->isVisible(), c.databaseMenu) << mode;
        EXPECT_EQ(w->menu("multiSpectrometerMenu")->menuAction()->isVisible(), !c.databaseMenu) << mode;
        EXPECT_EQ(w->menu("sequenceMenu")->menuAction()->isVisible(), !c.databaseMenu) << mode;
        EXPECT_EQ(w->toolBar("DB")->isHidden(), c.dbToolBarHidden) << mode;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), c.displayMode == 1 ? int(DISPLAY_RAW) : int(DISPLAY_DARK_SUBTRACTED)) << mode;
        MainWindow::resetInstance();
    }
}

TEST_F(LightPresetWindowTest, TheSearchPageFollowsTheReflectionModeInAndOut)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    struct Step { int mode; const char *right; bool dbBar; };
    // Each page once, wherever the modes before left it: the tabs of a start in the mode.
    const Step steps[] = {
        {21, "峰位 坐标 控制面板 颜色测量 数据库 检测", true},
        {11, "峰位 坐标 控制面板 颜色测量", false},
        {21, "峰位 坐标 控制面板 颜色测量 数据库 检测", true},
        {21, "峰位 坐标 控制面板 颜色测量 数据库 检测", true},
        {0, "峰位 坐标 控制面板", false},
        {21, "峰位 坐标 控制面板 颜色测量 数据库 检测", true},
        {1, "峰位 坐标 数据库 检测 主成分 训练 控制面板", true},
    };
    for (const Step &st : steps) {
        switchMode(w, st.mode);
        QStringList right = titles(panelsOf(w).rightTabWidget);
        right.removeAll("通量计算");  // the radiometry page follows its own mode
        EXPECT_EQ(right.join(' '), QString::fromUtf8(st.right)) << st.mode;
        EXPECT_EQ(!w->toolBar("DB")->isHidden(), st.dbBar) << st.mode;
        EXPECT_FALSE(w->menu("databaseMenu")->menuAction()->isVisible() && st.mode != 1) << st.mode;
    }
}

TEST_F(LightPresetWindowTest, TheMicroscopePagesMoveToTheEnd)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    store->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
    MainWindow *w = open();
    ASSERT_TRUE(w->action("microscopeRunningModeAct")->isChecked());
    for (int mode : {11, 1, -2}) {
        switchMode(w, mode);
        EXPECT_EQ(titles(panelsOf(w).leftTabWidget).last(), QString("显微镜")) << mode;
        EXPECT_EQ(titles(panelsOf(w).rightTabWidget).last(), QString("高光谱")) << mode;
    }
    // The concentration mode too, as a start in it with the microscope stage lays them out.
    switchMode(w, 51);
    EXPECT_EQ(titles(panelsOf(w).leftTabWidget).last(), QString("显微镜"));
    EXPECT_EQ(titles(panelsOf(w).rightTabWidget).last(), QString("高光谱"));
}

TEST_F(LightPresetWindowTest, ModePagesFollowTheMode)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = open();
    struct Case { int mode; bool transEnabled; bool displayShown; bool radiationShown; int searchType; bool dynamic; };
    const Case cases[] = {
        {0, false, false, false, 1, false}, {11, false, true, false, 1, false}, {31, false, false, true, 1, false},
        {61, false, false, true, 1, true},  // the radiometry boxes stay as 31 left them
        {1, false, false, true, 0, false},
    };
    for (const Case &c : cases) {
        switchMode(w, c.mode);
        EXPECT_EQ(panelsOf(w).operatePanel->findChild<QPushButton *>("transFileButton")->isEnabled(), c.transEnabled) << c.mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("displayModeBox")->isHidden(), c.displayShown) << c.mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationBox")->isHidden(), c.radiationShown) << c.mode;
        EXPECT_EQ(!panelsOf(w).operatePanel->findChild<QGroupBox *>("radiationCalcBox")->isHidden(), c.radiationShown) << c.mode;
        EXPECT_EQ(panelsOf(w).searchResultWidget->searchType, c.searchType) << c.mode;
        EXPECT_EQ(!panelsOf(w).peakTableWidget->findChild<QGroupBox *>("dynamicPeakBox")->isHidden(), c.dynamic) << c.mode;
    }
}

TEST_F(LightPresetWindowTest, ThePanelsActionsAreTheWindows)
{
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    MainWindow *w = open();
    DevicePanel *p = panelsOf(w).devicePanel;
    p->chromeHost().setSerialActionText("关闭串口光谱仪");
    EXPECT_EQ(w->action("serialConnectAct")->text(), QString("关闭串口光谱仪"));
    p->chromeHost().setActionVisible("复位", true);
    EXPECT_TRUE(w->action("externalTriggerResetAct")->isVisible());
    p->chromeHost().setActionEnabled("单次", false);
    EXPECT_FALSE(w->action("singleCollectAct")->isEnabled());
    p->chromeHost().setActionEnabled("单次", true);
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    p->chromeHost().setActionEnabled("保存明光谱", false);
    EXPECT_FALSE(w->action("lightCollectAct")->isEnabled());
    MainWindowProbe(w).remoteManager().simulateConnectedPeer(RemoteRoleClient, &remotePeer);
    EXPECT_TRUE(p->remoteHost().clientConnected());
    MainWindowProbe(w).remoteManager().simulateConnectedPeer(RemoteRoleNone, nullptr);
    EXPECT_FALSE(p->remoteHost().clientConnected());

    // The panel's own requests take the same way: an acquisition's locked controls take the
    // serial scan away, and their unlocking gives it back.
    w->action("serialConnectAct")->setEnabled(true);
    p->collect().disableCollectControls();
    EXPECT_FALSE(w->action("serialConnectAct")->isEnabled());
    p->collect().enableCollectControls();
    EXPECT_TRUE(w->action("serialConnectAct")->isEnabled());
}

TEST_F(LightPresetWindowTest, ClosingTheWindowLeavesNoLaserOn)
{
    FakeUsbLaser usb;
    FakeLaserSerialPort port;
    FakeSerialLaser module;
    struct Case { int laser; LaserCallLog *log; };
    const Case cases[] = {{LaserInterfaceUsb, &usb.log}, {LaserInterfaceSerialPort, &port.log},
                          {LaserInterfaceUsbToSerial, &module.log}};
    for (const Case &c : cases) {
        store->setRunningMode(RUNNING_MODE_RAMAN);
        MainWindow *w = open();
        DevicePanel *p = panelsOf(w).devicePanel;
        DevicePanelProbe::setLaserDrivers(*p, LaserDrivers{&usb, &port, &module});
        store->setLaser(c.laser);
        DevicePanelProbe::setLaserReady(*p, true);
        childNamed<QRadioButton>(*p, "laserOnRadio")->setChecked(true);
        ASSERT_TRUE(c.log->emitting()) << c.laser;
        prompter.buttonAnswers = {QMessageBox::Yes};
        w->close();
        EXPECT_FALSE(c.log->emitting()) << c.laser;
        MainWindow::resetInstance();
    }
}
