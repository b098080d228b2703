// The window's command vocabulary: the actions against their table, the menus and tool bars in
// order with their words, the start states and marks, the status bar, and the actions reaching
// their slots.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"
#include "ui/mainwindow/WindowImages.h"

#include "ui/imaging/BinningWidget.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "ui/filters/FilterDialog.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/mainwindow/OperatePanel.h"
#include "app/Translation.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/mainwindow/WindowCommandTable.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <iostream>
#include <QTranslator>
#include <QTreeWidget>

#include "ui/plots/QcpInclude.h"

#include <cstring>
#include <iterator>
#include "MainWindowProbe.h"

// Outside any namespace, as the resource initialiser requires.
static void initTranslationResources()
{
    // Both translation tests call this before Translation::load, so neither depends on the other
    // having run first. Registering the same resource collection again in one process does no
    // harm.
    Q_INIT_RESOURCE(translations);
}

namespace {

// The expected texts are written as Chinese literals, so their bytes must be decoded as UTF-8 and
// the source must be stored and compiled as UTF-8. Decoding them as Latin-1 would make the
// comparisons fail.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Splits at spaces and drops empty pieces, so "" gives an empty list, which is what the
// button-less "About" bar is compared with. A text that itself contains a space cannot be written
// this way; the menu tables use '|' for that reason.
QStringList words(const char *text)
{
    return u(text).split(' ', Qt::SkipEmptyParts);
}

// The entries of a menu as the operator reads them; "-" is a separator.
QStringList menuEntries(QMenu *menu)
{
    QStringList entries;
    // Nothing is filtered by visibility, so a hidden entry still appears in the list. A leading or
    // trailing separator counts too: the help menu is expected to end in "-".
    for (QAction *a : menu->actions())
        entries << (a->isSeparator() ? QString("-") : a->text());
    return entries;
}

// With visibleOnly false a hidden menu is still listed, so the two calls together tell a menu that
// is hidden from one that was never put on the bar.
QStringList barTitles(MainWindow *w, bool visibleOnly)
{
    QStringList titles;
    for (QAction *a : w->menuBar()->actions()) {
        // QAction::isVisible is the action's own flag, so it does not depend on the window being
        // on screen.
        if (!visibleOnly || a->isVisible())
            titles << a->text();
    }
    return titles;
}

// Searches the widget tree by window title and returns the first match, or nullptr when there is
// none. It does not go through MainWindow::toolBar, so tests can hold the window's own lookup
// against it.
QToolBar *toolBar(MainWindow *w, const QString &title)
{
    for (QToolBar *bar : w->findChildren<QToolBar *>()) {
        if (bar->windowTitle() == title)
            return bar;
    }
    return nullptr;
}

// QImage equality also depends on the pixel format, so pictures are brought to one format before
// they are compared. A path that does not load gives a null image, and the conversion keeps it
// null, so callers can test isNull().
QImage asImage(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Fails the test on any complaint of QObject::connect while it is installed.
class ConnectionWarnings
{
public:
    // The object only records; the test has to read seen() and assert on it. The list is static
    // and outlives each instance, so it is emptied before the handler goes in.
    ConnectionWarnings()
    {
        seen().clear();
        previous = qInstallMessageHandler(&ConnectionWarnings::handle);
    }
    // Puts back the handler that was active before, so later tests get their messages as usual.
    // Instances therefore have to end in the reverse order of their creation.
    ~ConnectionWarnings() { qInstallMessageHandler(previous); }
    // A Qt message handler is a plain function without a context pointer, so the messages have to
    // be kept in static storage rather than in the object.
    static QStringList &seen()
    {
        static QStringList messages;
        return messages;
    }

private:
    // Picks out messages by their wording. Whatever does not match is dropped, not passed on to
    // the previous handler, so other warnings stay silent while an instance lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message.contains("QObject::connect") || message.contains("No such slot") || message.contains("No such signal"))
            seen() << message;
    }
    // Passing nullptr to qInstallMessageHandler brings back Qt's default handler, so this initial
    // value is also valid for the destructor.
    QtMessageHandler previous = nullptr;
};

// The menus of the bar, in order, with their entries as the tables of the window give them.
const struct
{
    // The object name, used as the key for MainWindow::menu.
    const char *menu;
    const char *title;
    // Separators stand as "-", the way menuEntries writes them. "A|-|B" becomes three entries: A,
    // a separator and B. Entries may hold spaces and brackets but no '|'.
    const char *entries; // separated by '|'
} MenuCases[] = {
    {"fileMenu", "文件", "导入光谱数据|导出光谱数据|-|拷贝光谱数据|-|光谱存为图片|光谱存为PDF|打印|-|退出"},
    {"modeMenu", "模式", "拉曼|-|透射|反射|辐射|吸收|微量紫外|-|激光测量|-|面阵模式(Binning)|-|仅光谱仪"},
    {"spectrometerSettingMenu", "光谱仪设置",
     "USB驱动光谱仪扫描|串口光谱仪扫描|网口光谱仪扫描|-|自动积分时间|-|明、暗光谱自动保存到文件|-|拉曼模式下激光器延时打开|-|"
     "外部触发高级设置|-|TEC制冷器设置|多通道TEC制冷器设置|设置温度偏移补偿|-|光谱仪固件升级|高级设置|-|连续高速200帧|一机多光谱模式"},
    {"spectrometerCalibrationMenu", "光谱仪校准",
     "拉曼X轴校正|移除X轴校准文件|-|拉曼Y轴校正|移除Y轴校准文件|-|暗光谱校正|移除暗光谱校准文件|-|设备间像元相应校准|波长校准|-|"
     "非线性校正|强度校准开关|使用Y轴非线性校准参数|-|保存暗光谱至磁盘文件|设置基准值|-|滤波器设置"},
    {"databaseMenu", "数据库",
     "登录云端数据库|查看数据库|增加类别信息|-|检索数据库|导出数据库|-|PLS 建立定量模型|PLS 定量分析|POD 半定量分析|"
     "峰位定量分析|面积定量分析"},
    {"microscopeMenu", "显微镜",
     "开启一轴单电机平台|开启二轴电机平台|开启三轴显微移动平台|-|电机通信端口设置|Z轴最大位置设置|-|"
     "[一轴平台] 保存平台当前位置|[一轴平台] 回到平台保存位置|[二轴平台] 保存平台当前位置|[二轴平台] 回到平台保存位置|"
     "[三轴平台] 保存平台当前位置|[三轴平台] 回到平台保存位置|[三轴平台] Z轴自动聚焦|[三轴平台] 复位至平台中心点|-|"
     "打开摄像头|打开摄像头大窗|打开十字准星|摄像头设置|标尺设置|保存摄像头图像|保存摄像头全景拼接的图像|-|打开透射LED灯"},
    {"displaySettingMenu", "显示设置",
     "显示图例|-|显示峰位X值|显示峰位Y值|显示峰位直线|-|X轴坐标翻转显示|-|填充谱峰|-|设置图例中曲线颜色|-|"
     "所有图谱归一化显示[最大10000]|-|修改辐射坐标单位|-|原始谱图|扣除背景|处理后谱图|-|三维谱图|视图范围"},
    {"sequenceMenu", "时序测量", "幅值(Y轴) 时序采集|最大能量对应峰位(X轴) 时序采集"},
    {"languageMenu", "系统语言", "简体中文|繁體中文|English"},
    {"helpMenu", "帮助", "设备版本号|-|当前环境温度|激光器使用时间|启动时显示提示框|-|测试功能|-|关于我们|-"},
};

// The rows stand in the expected order from left to right: the tool bar test walks them and
// requires the x position to grow from one shown bar to the next.
const struct
{
    const char *title;
    QSize iconSize; // invalid: not checked
    // False means any style other than text under the icon; the exact style is then not checked.
    bool textUnderIcon;
    bool movable;
    // Button texts separated by spaces. The string is empty for "About", which holds plain widgets
    // and no tool buttons.
    const char *entries;
} ToolBarCases[] = {
    {"Collect", QSize(40, 40), true, true, "单次 连续 联控 复位"},
    {"Dark", QSize(48, 40), true, true, "保存背景 保存明光谱 保存暗光谱"},
    {"Display", QSize(48, 40), true, true, "最大化 自适应显示 自定义"},
    {"File", QSize(48, 40), true, true, "快速保存 导出光谱数据 导入光谱数据"},
    {"DB", QSize(48, 40), true, true, "加入数据库 识别检测"},
    {"About", QSize(), false, false, ""},
};

// Every image the window's actions name, besides the tool-bar entries' own.
const char *const NamedImages[] = {
    "open.png", "save_last.png", "copy.png", "save_img.png", "single_collect.png", "multi_collect.png",
    "stop_collect.png", "joint_control_disable.png", "joint_control_enable.png", "device_reset.png", "save_dark.png",
    "stdlight.png", "sigdark.png", "max_display.png", "fit_display.png", "xy_display.png", "save.png", "database.png",
    "inspect.png", "original.png", "original_reduce.png", "proceed.png", "peak.png",
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. The window,
// settings store and scripted prompter they use come from MainWindowTest.
class WindowCommandsTest : public MainWindowTest
{
};

// The tables alone, without a window: every name they use is an action of the table, and every
// placed action has a place.
TEST(WindowCommandTable, EveryEntryNamesATabledActionAndEveryPlacedActionHasAPlace)
{
    // Counts how often each action name is placed. A name that is never placed has no key, and
    // value() then reads as 0.
    QMap<QString, int> places;
    for (const WindowMenuSpec &menu : windowMenuTable()) {
        for (const char *entry : menu.entries) {
            // "-" marks a separator and is no action, so it must not be looked up or counted.
            if (std::strcmp(entry, "-") == 0)
                continue;
            // An EXPECT rather than an ASSERT, so one run reports each wrong name and not just the
            // first.
            EXPECT_NE(findWindowAction(entry), nullptr) << menu.name << ": " << entry;
            ++places[entry];
        }
    }
    for (const WindowToolBarSpec &bar : windowToolBarTable()) {
        // Tool bars get no exception for "-": a separator in their table would be looked up as an
        // action and fail here.
        for (const char *entry : bar.entries) {
            EXPECT_NE(findWindowAction(entry), nullptr) << bar.title << ": " << entry;
            ++places[entry];
        }
    }
    // Import and export stand both in "文件" and on the "File" tool bar.
    const QStringList twice = {"openRawFileAct", "saveCurrentSpecAct"};
    for (const WindowActionSpec &spec : windowActionTable()) {
        SCOPED_TRACE(spec.name);
        // An unplaced action must be counted 0 times, import and export twice, and the others
        // once. For example openRawFileAct is counted once in the file menu and once on the "File"
        // bar, giving 2, while quitAct gives 1. A second, unintended placement fails as surely as
        // a forgotten one.
        const int expected = spec.place == ActionPlace::Unplaced ? 0 : twice.contains(spec.name) ? 2 : 1;
        EXPECT_EQ(places.value(spec.name), expected);
        // Signal and slot go together: a row names both or neither. A signal without a slot, or
        // the reverse, makes the two sides differ.
        EXPECT_EQ(spec.signal == ActionSignal::None, spec.slot == nullptr);
        // A null and an empty QString compare equal, so this catches a missing text as well as an
        // empty one.
        EXPECT_NE(QString::fromUtf8(spec.text), QString());
        // Qt reads '&' in an action's text as the mark of a mnemonic, and the window is meant to
        // have none.
        EXPECT_FALSE(QString::fromUtf8(spec.text).contains('&'));
    }
    EXPECT_EQ(findWindowAction("noSuchAct"), nullptr);
    // The ten menus of the bar, in order.
    QStringList onBar;
    for (const WindowMenuSpec &menu : windowMenuTable()) {
        // Menus that are not on the bar at the start are skipped, so the list below holds the
        // bar's menus alone.
        if (menu.onMenuBar)
            onBar << QString::fromUtf8(menu.title);
    }
    EXPECT_EQ(onBar, words("文件 模式 光谱仪设置 光谱仪校准 数据库 显微镜 显示设置 时序测量 系统语言 帮助"));
}

// The window keeps its actions, menus and bars by index; the ids it indexes with must name the
// rows in the tables' own order, one for one.
TEST(WindowCommandTable, TheIdsNameTheRowsInTableOrder)
{
    // Three things must agree: the rows of the table, the parallel array of names, and the lookup
    // from name to index. Adding an action means touching them at the same position.
    const QVector<WindowActionSpec> &actions = windowActionTable();
    // Count gives the number of ids as long as it stands last and the ids run on from 0. The size
    // checks are ASSERTs because the loop then indexes both lists with the same i.
    ASSERT_EQ(actions.size(), int(WindowAction::Count));
    ASSERT_EQ(int(std::size(windowActionNames)), actions.size());
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_STREQ(actions[i].name, windowActionNames[i]) << i;
        // The lookup has to be the inverse of the row order. It also rules out duplicates: a name
        // on two rows has one index, which cannot equal both values of i.
        EXPECT_EQ(windowActionIndex(actions[i].name), i);
    }
    // The loop above compares names with names and does not touch the ids. These samples tie ids
    // to their rows: an id out of step would index a row with a different name.
    EXPECT_EQ(int(WindowAction::openRawFileAct), 0);
    EXPECT_STREQ(actions[int(WindowAction::quitAct)].name, "quitAct");
    EXPECT_STREQ(actions[int(WindowAction::buttonResetAct)].name, "buttonResetAct");

    const QVector<WindowMenuSpec> &menus = windowMenuTable();
    ASSERT_EQ(menus.size(), int(WindowMenu::Count));
    ASSERT_EQ(int(std::size(windowMenuNames)), menus.size());
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_STREQ(menus[i].name, windowMenuNames[i]) << i;
        EXPECT_EQ(windowMenuIndex(menus[i].name), i);
    }
    EXPECT_STREQ(menus[int(WindowMenu::helpMenu)].name, "helpMenu");

    const QVector<WindowToolBarSpec> &bars = windowToolBarTable();
    ASSERT_EQ(bars.size(), int(WindowToolBar::Count));
    ASSERT_EQ(int(std::size(windowToolBarNames)), bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        // Tool bars are keyed by their title, unlike actions and menus, which are keyed by a name
        // separate from the text shown.
        EXPECT_STREQ(bars[i].title, windowToolBarNames[i]) << i;
        EXPECT_EQ(windowToolBarIndex(bars[i].title), i);
    }
    EXPECT_STREQ(bars[int(WindowToolBar::DB)].title, "DB");

    // Names of one table are not found in another, nor names the tables do not hold.
    EXPECT_EQ(windowActionIndex("fileMenu"), -1);
    EXPECT_EQ(windowMenuIndex("quitAct"), -1);
    // "dbToolBar" is no key although it looks like one; the key of that bar is its title, "DB".
    EXPECT_EQ(windowToolBarIndex("dbToolBar"), -1);
    EXPECT_EQ(windowActionIndex("libsTriggerInAct"), -1);
    EXPECT_EQ(windowActionIndex(""), -1);
    // A null name is a permitted argument and gives -1, the same answer as an unknown name.
    EXPECT_EQ(windowActionIndex(nullptr), -1);
    EXPECT_EQ(windowMenuIndex(nullptr), -1);
    EXPECT_EQ(windowToolBarIndex(nullptr), -1);
}

// Walks the tables and asks the window for each row by name, then tries near misses. The lookups
// must match exactly and must not fall back on a search of the object tree.
TEST_F(WindowCommandsTest, LookupsFindTheBuiltRowsAndNothingElse)
{
    MainWindow *w = open();
    for (const WindowMenuSpec &spec : windowMenuTable()) {
        QMenu *menu = w->menu(spec.name);
        ASSERT_NE(menu, nullptr) << spec.name;
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(spec.name));
        EXPECT_EQ(menu->title(), u(spec.title));
    }
    for (const WindowToolBarSpec &spec : windowToolBarTable()) {
        QToolBar *bar = w->toolBar(spec.title);
        ASSERT_NE(bar, nullptr) << spec.title;
        // The same bar must come out of the window's lookup and of the search by title, so the
        // lookup cannot return a neighbouring row unnoticed.
        EXPECT_EQ(bar, toolBar(w, spec.title));
    }
    // The switch the help menu makes is found like the others.
    ASSERT_NE(w->action("testFunctionsAct"), nullptr);
    // This action's parent is the help menu rather than the window, the one exception the table
    // marks with createdByMenu.
    EXPECT_EQ(w->action("testFunctionsAct")->parent(), w->menu("helpMenu"));
    // Two names, two actions.
    EXPECT_NE(w->action("quitAct"), w->action("aboutAct"));

    // Covers wrong case, a trailing space, and keys that belong to the menu and tool bar tables.
    // Trimming, ignoring case or searching across tables would make one of these succeed.
    for (const char *unknown : {"noSuchAct", "", "QuitAct", "quitAct ", "fileMenu", "DB"})
        EXPECT_EQ(w->action(unknown), nullptr) << '"' << unknown << '"';
    for (const char *unknown : {"noSuchMenu", "", "quitAct", "FileMenu"})
        EXPECT_EQ(w->menu(unknown), nullptr) << '"' << unknown << '"';
    for (const char *unknown : {"noSuchBar", "", "db", "dbToolBar", "fileMenu"})
        EXPECT_EQ(w->toolBar(unknown), nullptr) << '"' << unknown << '"';
    // An action of the window that the table does not describe is not found by name either.
    ASSERT_NE(w->findChild<QAction *>("libsTriggerInAct"), nullptr);
    // The object exists in the window's tree, as the line before shows, and is still not returned:
    // what counts is the table, not the object name.
    EXPECT_EQ(w->action("libsTriggerInAct"), nullptr);
    EXPECT_EQ(w->action(nullptr), nullptr);
    EXPECT_EQ(w->menu(nullptr), nullptr);
    EXPECT_EQ(w->toolBar(nullptr), nullptr);
}

// Goes through the action table and checks the built object against its row: name, checkability,
// parent, tool tip, receiver, icon and placement. Differences that come from later start-up steps
// are listed apart.
TEST_F(WindowCommandsTest, EveryActionOfTheTableIsBuiltAsTabled)
{
    MainWindow *w = open();
    // For these actions the state after start is checked instead of the table's flag. An action
    // that some start step makes checkable although its row says otherwise belongs in this list.
    const QStringList madeCheckableLater = words(
        "normalRunningModeAct ramanRunningModeAct transRunningModeAct reflexRunningModeAct radiaRunningModeAct "
        "absorbRunningModeAct concentrationRunningModeAct lasergaugeRunningModeAct microscopeRunningModeAct "
        "singleMotorAct twoMotorAct");
    QStringList names;
    for (const WindowActionSpec &spec : windowActionTable()) {
        SCOPED_TRACE(spec.name);
        // Collecting the names as the loop goes finds a row that repeats an earlier one; lookup by
        // name alone could not reveal it.
        EXPECT_FALSE(names.contains(spec.name)) << "twice in the table";
        names << spec.name;
        QAction *action = w->action(spec.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), QString::fromLatin1(spec.name));
        // The mode switch and the start layout make the mode and stage actions checkable later.
        if (!madeCheckableLater.contains(spec.name)) {
            EXPECT_EQ(action->isCheckable(), spec.checkable);
        } else {
            EXPECT_TRUE(action->isCheckable());
        }
        EXPECT_TRUE(action->shortcut().isEmpty());
        // Built with the window as parent, or with the menu that holds it.
        EXPECT_TRUE(action->parent() == w || (spec.createdByMenu && action->parent() == w->menu("helpMenu")));
        // Without a tool tip of its own a QAction returns one derived from its text, so a row with
        // none has nothing to compare and is skipped.
        if (spec.toolTip) {
            EXPECT_EQ(action->toolTip(), u(spec.toolTip));
        }
        // The slot the table names is a slot of the object its row gives (the window or a group of its commands).
        if (spec.slot) {
            // The row names its receiver by kind; the probe turns that into the object that owns
            // the slot, so the check runs against the right class.
            QObject *receiver = MainWindowProbe(w).commandReceiver(spec.receiver);
            ASSERT_NE(receiver, nullptr) << spec.slot;
            // indexOfSlot wants the normalised signature with its parameter list and returns -1
            // when there is no such slot. A mistyped name in the table would otherwise show up
            // only when the connection is made at run time.
            EXPECT_GE(receiver->metaObject()->indexOfSlot(spec.slot), 0) << spec.slot;
        }
        // StyleCloseIcon stands for a picture drawn by the widget style, so there is no file to
        // load for it. An empty string means no icon. The pointer is read without a check, so a
        // row must use "" and not nullptr.
        if (std::strcmp(spec.icon, StyleCloseIcon) != 0 && *spec.icon) {
            EXPECT_FALSE(asImage(QString(WindowImageDir) + spec.icon).isNull());
        }
        // associatedWidgets lists the menus and tool bars an action was added to, so it shows real
        // placement rather than what the table says.
        if (spec.place == ActionPlace::MenuOrToolBar) {
            EXPECT_FALSE(action->associatedWidgets().isEmpty()) << "placed nowhere";
        } else {
            EXPECT_TRUE(action->associatedWidgets().isEmpty()) << "placed although tabled as unplaced";
        }
    }
    // The texts that differ from the plain table reading: the running label and the tool tip.
    EXPECT_EQ(w->action("jointControlAct")->toolTip(), u("开启状态下,联动的引脚自动控制,打开引脚时测量的光谱作为明光谱"));
    EXPECT_EQ(w->action("traditionalChineseAct")->text(), u("繁體中文"));
    // Two icons made separately have different cache keys even when they look alike, so both are
    // drawn at 16 pixels and the pictures compared.
    EXPECT_TRUE(w->action("quitAct")->icon().pixmap(16).toImage() == w->style()->standardIcon(QStyle::SP_DockWidgetCloseButton).pixmap(16).toImage());
}

// Compares whole entry lists, so a missing, additional or moved entry fails as well as a wrong
// word. The expected words are written out above and not taken from the window's table, so a slip
// in that table cannot confirm itself.
TEST_F(WindowCommandsTest, MenusHoldTheirEntriesInOrder)
{
    MainWindow *w = open();
    for (const auto &c : MenuCases) {
        SCOPED_TRACE(c.title);
        QMenu *menu = w->menu(c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), u(c.title));
        EXPECT_EQ(menu->parent(), w);
        EXPECT_EQ(menuEntries(menu), u(c.entries).split('|'));
    }
    // The menus of the test functions and the one never shown exist off the bar.
    const struct
    {
        const char *menu;
        const char *title;
    } offBar[] = {
        {"remoteControlMenu", "远程控制"}, {"multiSpectrometerMenu", "多台光谱仪"},
        {"settingsMenu", "设置"},          {"toolsMenu", "工具"},
        {"relativeIrradianceMenu", "相对照度计算"},
    };
    for (const auto &m : offBar) {
        ASSERT_NE(w->menu(m.menu), nullptr) << m.title;
        EXPECT_EQ(w->menu(m.menu)->title(), u(m.title));
        // Looks at the bar's list of actions and not at visibility: a menu that was added and then
        // hidden would still fail here.
        EXPECT_FALSE(w->menuBar()->actions().contains(w->menu(m.menu)->menuAction())) << m.title;
    }
    // The export-format dialog is reached from "设置", the radiometric range right after it.
    const QStringList settingsEntries = menuEntries(w->menu("settingsMenu"));
    const int exportAt = settingsEntries.indexOf(u("导出数据格式"));
    // Needed before the next step: if the entry were missing, exportAt would be -1 and exportAt +
    // 1 would quietly compare the first entry of the menu.
    ASSERT_GE(exportAt, 0);
    // value() gives an empty string past the end, so an export entry that stands last fails the
    // comparison and does not read out of range.
    EXPECT_EQ(settingsEntries.value(exportAt + 1), u("辐射测量数据范围"));
    // The line before compares texts; this one makes sure the entry is the very action that the
    // lookup returns.
    EXPECT_TRUE(w->menu("settingsMenu")->actions().contains(w->action("radiationDataRangeAct")));
    EXPECT_TRUE(w->action("intensityCalibrationAct")->isCheckable());
    EXPECT_TRUE(w->action("intensityCalibrationSwitchAct")->isCheckable());
    EXPECT_TRUE(w->action("wavelengthCalibrationAct")->isCheckable());
    EXPECT_FALSE(w->action("wavelengthCalibrationAct")->isChecked());
    EXPECT_TRUE(w->action("testFunctionsAct")->isCheckable());
    EXPECT_FALSE(w->action("testFunctionsAct")->isChecked());
}

// Opens a new window for each stored running mode, checks what the bar shows, then switches to
// Raman in the same window and checks what changed.
TEST_F(WindowCommandsTest, TheMenuBarFollowsTheStartMode)
{
    const int modes[] = {1, 0, 11, 21, 31, 41, 51, 61};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        // Has to be stored before open(): the window takes its start mode from the settings.
        store->setRunningMode(mode);
        MainWindow *w = open();
        const bool raman = mode == 1;
        // The full list is the same in each mode. A menu that does not suit the mode is hidden,
        // not removed, so it keeps its place when it comes back.
        EXPECT_EQ(barTitles(w, false),
                  words("文件 模式 光谱仪设置 光谱仪校准 数据库 显微镜 显示设置 时序测量 系统语言 帮助"));
        // The library menu shows in Raman mode only; the time-series menu until a light preset
        // without it (the laser's, below) takes it away.
        EXPECT_EQ(barTitles(w, true), raman ? words("文件 模式 光谱仪设置 光谱仪校准 数据库 显微镜 显示设置 时序测量 系统语言 帮助")
                                            : words("文件 模式 光谱仪设置 光谱仪校准 显微镜 显示设置 时序测量 系统语言 帮助"));
        // The "DB" bar is shown in Raman and in reflection mode and hidden in the other modes of
        // the list. isHidden is the bar's own state; isVisible would also depend on whether the
        // window is shown.
        EXPECT_EQ(w->toolBar("DB")->isHidden(), !raman && mode != RUNNING_MODE_REFLECTION);
        // A later switch to Raman mode brings the laser preset: the database menu and the "DB" bar
        // show, the measurement menus go.
        w->action("ramanRunningModeAct")->trigger();
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), RUNNING_MODE_RAMAN);
        EXPECT_TRUE(w->menu("databaseMenu")->menuAction()->isVisible());
        EXPECT_FALSE(w->toolBar("DB")->isHidden());
        EXPECT_FALSE(w->menu("sequenceMenu")->menuAction()->isVisible());
        // The next open() must start from the mode stored in the next round, so the window of this
        // round has to go first.
        MainWindow::resetInstance();
    }
}

// Checks the order twice: first in the window's list of children, then on screen by growing x
// positions. Contents and looks are compared with ToolBarCases.
TEST_F(WindowCommandsTest, ToolBarsStandInOrderInTheTopArea)
{
    MainWindow *w = open();
    // Positions are only valid once the layout has run, so pending layout work is done before x()
    // is read.
    w->layout()->activate();
    // Direct children only, so a tool bar inside one of the panels does not enter the list.
    QList<QToolBar *> bars = w->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList titles;
    for (QToolBar *bar : bars)
        titles << bar->windowTitle();
    EXPECT_EQ(titles, words("Collect Dark Display File DB About"));
    // Starts below 0 so that a first bar at x = 0 still counts as further right.
    int previousX = -1;
    for (const auto &c : ToolBarCases) {
        SCOPED_TRACE(c.title);
        QToolBar *bar = toolBar(w, c.title);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(w->toolBarArea(bar), Qt::TopToolBarArea);
        // No break before any of these bars means they share one row, and without that the
        // comparison of x positions would say nothing about their order.
        EXPECT_FALSE(w->toolBarBreak(bar));
        // A hidden bar is not laid out, so its x is no real position. It is skipped and leaves
        // previousX unchanged.
        if (!bar->isHidden()) {
            EXPECT_GT(bar->x(), previousX);
            previousX = bar->x();
        }
        // A default QSize is (-1, -1) and counts as invalid; the "About" row uses it to leave the
        // size unchecked.
        if (c.iconSize.isValid()) {
            EXPECT_EQ(bar->iconSize(), c.iconSize);
        }
        EXPECT_EQ(bar->toolButtonStyle() == Qt::ToolButtonTextUnderIcon, c.textUnderIcon);
        EXPECT_EQ(bar->isMovable(), c.movable);
        QStringList entries;
        for (QAction *a : bar->actions()) {
            // For an ordinary action the bar makes a QToolButton, while a separator or an embedded
            // widget yields some other class. Filtering by class leaves the real buttons, so
            // "About" comes out empty although it holds three items.
            if (!bar->widgetForAction(a) || !qobject_cast<QWidget *>(bar->widgetForAction(a))->inherits("QToolButton"))
                continue;
            entries << a->text();
        }
        EXPECT_EQ(entries, words(c.entries));
    }
    EXPECT_EQ(w->toolBar("DB"), toolBar(w, "DB"));

    // "About": a spacer that takes the free width, then the progress label and bar.
    QToolBar *about = toolBar(w, "About");
    const QList<QAction *> items = about->actions();
    // The indexes 0 to 2 below depend on this count, hence the ASSERT.
    ASSERT_EQ(items.size(), 3);
    QWidget *spacer = about->widgetForAction(items[0]);
    ASSERT_NE(spacer, nullptr);
    // The expanding policy lets the spacer take the spare width, which pushes the progress label
    // and bar to the right end.
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(about->widgetForAction(items[1]), MainWindowProbe(w).statusLine().progressLabel());
    EXPECT_EQ(about->widgetForAction(items[2]), MainWindowProbe(w).statusLine().progressBar());
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressLabel()->text(), u("进度："));
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->minimum(), 0);
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->maximum(), 100);
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->value(), 0);
    EXPECT_LE(MainWindowProbe(w).statusLine().progressBar()->maximumWidth(), 260);
    // With its default policy a QMainWindow offers a popup for switching tool bars on and off.
    // This policy turns it off; the next test tries it with real events.
    EXPECT_EQ(w->contextMenuPolicy(), Qt::NoContextMenu);
}

// Sends context menu events to each tool bar and to the window itself and then checks that no
// popup appeared and that the bars are still shown or hidden as at the start.
TEST_F(WindowCommandsTest, NoContextMenuCanHideTheToolBars)
{
    MainWindow *w = open();
    // A popup that did come up is closed again, so a failure cannot hang the test.
    bool popupShown = false;
    QTimer closer;
    // A popup run with exec() blocks inside sendEvent, but timers keep firing in its nested event
    // loop. The timer therefore notes the popup, closes it and lets the test go on to its failure.
    QObject::connect(&closer, &QTimer::timeout, [&popupShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popupShown = true;
            popup->close();
        }
    });
    closer.start(20);
    for (QToolBar *bar : w->findChildren<QToolBar *>()) {
        // Carries the position twice, local to the bar and on the screen, as a real right click
        // would. An event the bar does not accept travels on to its parents, so the window's own
        // handling is tried as well.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar, &event);
    }
    QContextMenuEvent onWindow(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &onWindow);
    // Gives a popup that was opened without blocking, or a closer tick that is due, the chance to
    // run before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(popupShown);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        EXPECT_EQ(bar->isHidden(), bar == w->toolBar("DB") && MainWindowProbe(w).workbenchState().runningMode() != RUNNING_MODE_RAMAN);
}

// First checks the state after start, then fills and shows the widgets so that their order from
// left to right can be measured.
TEST_F(WindowCommandsTest, TheStatusBarHoldsTheLabelsAndTheHiddenSynchronisation)
{
    MainWindow *w = open();
    QStatusBar *bar = w->statusBar();
    const WindowStatusLine &line = MainWindowProbe(w).statusLine();
    EXPECT_TRUE(bar->isSizeGripEnabled());
    EXPECT_LE(bar->maximumHeight(), 25);
    for (QLabel *label : {line.statusTextLabel(), line.temperatureLabel()}) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->minimumWidth(), 250);
        // window() climbs to the top-level widget, so the label may sit at any depth below the
        // main window. A label without a parent gives nullptr and fails without a crash.
        EXPECT_EQ(label->parentWidget() ? label->parentWidget()->window() : nullptr, w);
    }
    ASSERT_NE(line.remoteStatusLabel(), nullptr);
    EXPECT_TRUE(line.remoteStatusLabel()->text().isEmpty());
    // The remote label is empty but shown: it is the missing text, not a hidden state, that keeps
    // it from being noticed.
    EXPECT_FALSE(line.remoteStatusLabel()->isHidden());
    EXPECT_EQ(line.syncProgressLabel()->text(), u("同步进度："));
    EXPECT_TRUE(line.syncProgressLabel()->isHidden());
    EXPECT_TRUE(line.syncProgressBar()->isHidden());
    EXPECT_EQ(line.syncProgressBar()->maximumSize(), QSize(200, 10));
    EXPECT_EQ(line.syncProgressBar()->value(), 0);
    EXPECT_EQ(line.syncProgressBar()->maximum(), 100);
    // Left to right: the operation text, the temperature, then the permanent remote and
    // synchronisation widgets.
    line.syncProgressLabel()->show();
    // Hidden widgets get no place in the layout, so both synchronisation widgets must be shown
    // before positions can be compared. The texts set next give the labels a width of their own.
    line.syncProgressBar()->show();
    line.remoteStatusLabel()->setText("remote");
    line.statusTextLabel()->setText("status");
    line.temperatureLabel()->setText("temperature");
    // Lays the bar out and handles the events that follow; before that x() would still hold old
    // values.
    bar->layout()->activate();
    QCoreApplication::processEvents();
    const QWidget *order[] = {line.statusTextLabel(), line.temperatureLabel(), line.remoteStatusLabel(),
                              line.syncProgressLabel(), line.syncProgressBar()};
    // Compares each widget with the one before it, so it starts at 1 and makes four comparisons
    // for the five. x() is relative to the parent, so the five must stay siblings for this to mean
    // anything.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;
}

TEST_F(WindowCommandsTest, StartStatesOfTheActions)
{
    MainWindow *w = open();
    for (QAction *a : {w->action("singleCollectAct"), w->action("continueCollectAct"), w->action("darkCollectAct"), w->action("lightCollectAct"),
                       w->action("signalDarkCollectAct")})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(w->action("externalTriggerResetAct")->isVisible());
    EXPECT_FALSE(w->action("externalTriggerResetAct")->isEnabled());
    // The active scale mode is shown by the selected picture, not by a check mark. QIcon::pixmap
    // never enlarges, so asking for 48 by 48 returns the picture unscaled as long as it is no
    // larger than that, and it can be compared exactly.
    EXPECT_EQ(asImage(":/kelvora/image/max_display_sel.png"),
              w->action("maxDisplayAct")->icon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(w->action("jointControlAct")->isChecked());
    EXPECT_FALSE(w->action("xAxisReversedAct")->isChecked());
    EXPECT_FALSE(w->action("intensityCalibrationSwitchAct")->isChecked());
}

// Each case gets a fresh settings sandbox, writes its settings, opens a window and compares seven
// check marks with the expected ones.
TEST_F(WindowCommandsTest, MarksFromTheSettings)
{
    struct Case
    {
        const char *name;
        // Runs on the fresh store before the window opens, because the marks are set from the
        // stored values at start. The first case writes nothing and so checks the defaults.
        std::function<void(ConfigManager *)> prepare;
        // The expected marks, in the same order as the checks in the loop. The braces of the cases
        // fill them by position, so a new member also has to be added to each case.
        bool legend, peakX, peakY, peakLine, fillPeak, normalization, whiteboard;
    };
    const Case cases[] = {
        {"defaults (showfillpeak missing)", [](ConfigManager *) {}, true, true, true, true, false, false, false},
        {"legend off", [](ConfigManager *s) { s->setShowLegend(false); }, false, true, true, true, false, false, false},
        {"fill on, peak x off",
         [](ConfigManager *s) {
             // Two settings move in opposite directions: fill goes from its default off to on,
             // peak x from on to off. Marks wired to the wrong setting would show up here.
             s->setShowFillPeak(1);
             s->setShowPeakX(0);
         },
         true, false, true, true, true, false, false},
        {"normalisation and references saved",
         [](ConfigManager *s) {
             s->setDisplayNormalization(true);
             s->setWhiteboardSaveLocal(true);
         },
         true, true, true, true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.reset(); // the old sandbox restores the folders before the new one takes them
        // Assigning without the reset would build the new sandbox while the old one still exists,
        // because make_unique runs before the assignment destroys the previous object.
        settings = std::make_unique<SettingsSandbox>("marks");
        // The earlier pointer came from the sandbox that was just destroyed, so it has to be
        // fetched again before use.
        store = settings->store();
        // Turns the start-up notice off for the new store, which knows nothing of what was set in
        // the previous one.
        store->setShowNotice(0);
        c.prepare(store);
        MainWindow *w = open();
        EXPECT_EQ(w->action("showGraphicItemAct")->isChecked(), c.legend);
        // The mark and the plot panel must agree: a ticked entry with no legend, or the reverse,
        // would mislead the operator.
        EXPECT_EQ(w->visualizePanel()->isLegendWanted(), c.legend);
        EXPECT_EQ(w->action("showPeakXAct")->isChecked(), c.peakX);
        EXPECT_EQ(w->action("showPeakYAct")->isChecked(), c.peakY);
        EXPECT_EQ(w->action("showPeakLineAct")->isChecked(), c.peakLine);
        EXPECT_EQ(w->action("showFillPeakAct")->isChecked(), c.fillPeak);
        EXPECT_EQ(w->action("displayNormalizationAct")->isChecked(), c.normalization);
        EXPECT_EQ(w->action("whiteboardSaveLocalAct")->isChecked(), c.whiteboard);
        MainWindow::resetInstance();
    }
}

TEST_F(WindowCommandsTest, ConstructionMakesEveryConnectionWithoutComplaint)
{
    // Must stand before open(): failed connections are reported while the window is being built.
    ConnectionWarnings warnings;
    open();
    EXPECT_TRUE(ConnectionWarnings::seen().isEmpty()) << ConnectionWarnings::seen().join("\n").toStdString();
}

// Looks at the actions' properties and then presses real keys, since a shortcut could also be
// bound outside the QAction objects.
TEST_F(WindowCommandsTest, NoActionHasAShortcutOrAMnemonic)
{
    MainWindow *w = open();
    // The search covers the whole tree, including the actions of menus and panels that are not in
    // the table. The size check that follows makes sure it really reaches beyond the table.
    const QList<QAction *> actions = w->findChildren<QAction *>();
    ASSERT_GT(actions.size(), windowActionTable().size());
    for (QAction *a : actions) {
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
        EXPECT_TRUE(a->shortcuts().isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(a->text().contains('&')) << a->text().toStdString();
    }
    // A key press that would be a menu shortcut elsewhere reaches no action.
    QSignalSpy quitSpy(w->action("quitAct"), &QAction::triggered);
    QSignalSpy openSpy(w->action("openRawFileAct"), &QAction::triggered);
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{Qt::Key_Q, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier}, {Qt::Key_F, Qt::AltModifier},
                   {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_X, Qt::AltModifier}};
    // Ctrl+Q and Ctrl+O are watched by the two spies. The remaining combinations are covered by
    // the check that no prompt was raised.
    for (const auto &p : presses)
        QTest::keyClick(w, p.key, p.modifiers);
    EXPECT_EQ(quitSpy.count(), 0);
    EXPECT_EQ(openSpy.count(), 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Gathers the listed file names and the icons of the table, then loads each picture with its
// "_sel" partner and counts the pixels that clearly differ.
TEST_F(WindowCommandsTest, EveryNamedImageLoadsAndItsSelectedVariantDiffers)
{
    open();
    QStringList files;
    for (const char *name : NamedImages)
        files << name;
    for (const WindowActionSpec &spec : windowActionTable()) {
        // Leaves out rows without an icon, the style's close icon, which is no file, and names
        // already in the list.
        if (*spec.icon && std::strcmp(spec.icon, StyleCloseIcon) != 0 && !files.contains(spec.icon))
            files << spec.icon;
    }
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QImage plain = asImage(WindowImageDir + file);
        QString selectedName = file;
        // The naming rule for the partner: "peak.png" becomes "peak_sel.png". A new image
        // therefore always needs a second file.
        selectedName.replace(".png", "_sel.png");
        const QImage selected = asImage(WindowImageDir + selectedName);
        // Both must load before pixels are read. An ASSERT ends the test at the first missing
        // picture, and the trace names the file.
        ASSERT_FALSE(plain.isNull());
        ASSERT_FALSE(selected.isNull());
        EXPECT_FALSE(QIcon(WindowImageDir + file).isNull());
        EXPECT_EQ(plain.size(), selected.size());
        // Visibly distinct: many pixels differ, not a shade here and there.
        int differing = 0;
        // Counts a pixel when its grey value or its opacity differs by more than 40 of 255, so a
        // change of outline on a transparent ground counts too. The loops run over the size of the
        // plain picture, which is why the sizes are compared first.
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (qAbs(qGray(plain.pixel(x, y)) - qGray(selected.pixel(x, y))) > 40
                    || qAbs(qAlpha(plain.pixel(x, y)) - qAlpha(selected.pixel(x, y))) > 40)
                    ++differing;
        // More than a fifth of the pixels must differ. For a picture of 40 by 40 that is 1600 / 5
        // = 320, so at least 321.
        EXPECT_GT(differing, plain.width() * plain.height() / 5);
    }
}

// Triggers the command twice and expects two separate windows, so it must not reuse or merely
// raise the first one.
TEST_F(WindowCommandsTest, BinningCommandOpensANewAreaScanWindowEachTime)
{
    MainWindow *w = open();
    w->action("binningmodeAct")->trigger();
    w->action("binningmodeAct")->trigger();
    QList<BinningWidget *> windows;
    // The windows have no parent and cannot be found through the main window, so the application's
    // top-level widgets are searched.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<BinningWidget *>(top))
            windows << b;
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->windowTitle(), QString("面阵Binning"));
    EXPECT_EQ(windows[0]->parent(), nullptr);
    EXPECT_TRUE(windows[0]->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // Without a parent they would outlive the main window and be counted by later tests. Closing
    // them also deletes them, because of WA_DeleteOnClose.
    for (BinningWidget *b : windows)
        b->close();
}

// One window serves for the whole test, so each block leaves a state the next can work with:
// prompts are emptied before they are counted, and states that would get in the way are taken
// back.
TEST_F(WindowCommandsTest, ActionsReachTheirSlots)
{
    MainWindow *w = open();

    // Plot switches invert their stored setting and keep their mark.
    const int peakX = store->getShowPeakX();
    w->action("showPeakXAct")->trigger();
    // Compared with the value read before the trigger, so the check does not depend on which state
    // is the default.
    EXPECT_NE(store->getShowPeakX(), peakX);
    EXPECT_EQ(w->action("showPeakXAct")->isChecked(), store->getShowPeakX() == 1);
    w->action("displayNormalizationAct")->trigger();
    EXPECT_TRUE(store->getDisplayNormalization());
    EXPECT_TRUE(w->action("displayNormalizationAct")->isChecked());
    w->action("showGraphicItemAct")->trigger();
    // The legend is on by default, so one trigger turns it off in the settings and in the mark.
    EXPECT_EQ(store->getShowLegend(), 0);
    EXPECT_FALSE(w->action("showGraphicItemAct")->isChecked());

    // Scale modes.
    w->action("fitDisplayAct")->trigger();
    // Value 2 stands for the fitted scale and 1 for the maximised one, as the two triggers in this
    // block show.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 2);
    EXPECT_EQ(asImage(":/kelvora/image/fit_display_sel.png"),
              w->action("fitDisplayAct")->icon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    w->action("maxDisplayAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 1);

    // Running modes and the start-up notice.
    w->action("transRunningModeAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), RUNNING_MODE_TRANSMISSION);
    EXPECT_TRUE(w->action("transRunningModeAct")->isChecked());
    w->action("showNoticeAct")->trigger();
    EXPECT_EQ(store->getShowNotice(), 1);
    store->setShowNotice(0);

    // Languages: stored, applied at the next start.
    prompter.prompts.clear();
    w->action("englishAct")->trigger();
    EXPECT_EQ(store->getLanguage(), 3);
    w->action("simplifiedChineseAct")->trigger();
    EXPECT_EQ(store->getLanguage(), 1);
    w->action("traditionalChineseAct")->trigger();
    EXPECT_EQ(store->getLanguage(), 2);
    // The note appears in the language just chosen and not in the current one, so whoever picked a
    // language can read it. The order follows the triggers: English, simplified, traditional.
    EXPECT_EQ(prompter.texts(), QStringList({u("The interface language takes effect after the software restarts"),
                                             u("界面语言将在软件重启后生效"), u("介面語言將在軟體重啟後生效")}));

    // The radiometric unit asks for its text.
    prompter.prompts.clear();
    // The prompter answers from a queue, so the answer must be in place before the trigger that
    // asks.
    prompter.textAnswers = QStringList{QString("mW/m2/nm")};
    w->action("radiaUnitAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("更改名称"));
    EXPECT_EQ(store->getRadiaUnit(), "mW/m2/nm");

    // The reference files: the choice is stored.
    w->action("whiteboardSaveLocalAct")->trigger();
    EXPECT_TRUE(w->action("whiteboardSaveLocalAct")->isChecked());
    EXPECT_TRUE(store->getWhiteboardSaveLocal());
    w->action("whiteboardSaveLocalAct")->trigger();
    EXPECT_FALSE(store->getWhiteboardSaveLocal());

    // Joint control cannot be switched on without a pin under joint control.
    prompter.prompts.clear();
    w->action("jointControlAct")->trigger();
    // Refusal must also leave the mark off; otherwise the entry would claim that joint control is
    // running.
    EXPECT_FALSE(w->action("jointControlAct")->isChecked());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("请在'控制面板'中至少勾选一个联控引脚。"));

    // The cooler window is refused while acquiring.
    prompter.prompts.clear();
    // The state is set directly through the probe, so the refusal can be checked without a device
    // or a running acquisition.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    w->action("tecSettingsAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("请先停止采集。"));
    // Back to idle, or the later commands of this test would run as if during an acquisition.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);

    // The filter dialog comes up modal.
    w->action("filterDialogAct")->trigger();
    // trigger() has returned and the dialog is still visible, so it is shown without a nested
    // event loop and the test can go on.
    EXPECT_TRUE(panelsOf(w).filterDialog->isVisible());
    EXPECT_TRUE(panelsOf(w).filterDialog->isModal());
    // A modal dialog left open would block input to the window.
    panelsOf(w).filterDialog->hide();

    // The test-function switch shows and hides its menus.
    QAction *remoteMenu = w->menu("remoteControlMenu")->menuAction();
    w->action("testFunctionsAct")->trigger();
    EXPECT_TRUE(w->menuBar()->actions().contains(remoteMenu));
    EXPECT_TRUE(w->action("testFunctionsAct")->isChecked());
    w->action("testFunctionsAct")->trigger();
    // Here the menu is really taken off the bar and not merely hidden, so membership in the bar's
    // list is the right thing to check.
    EXPECT_FALSE(w->menuBar()->actions().contains(remoteMenu));
    EXPECT_FALSE(w->action("testFunctionsAct")->isChecked());
}

// The commands of the settings menu and those held in no menu: their words, their place and
// their mark, read against the operator's texts rather than the window's table.
TEST_F(WindowCommandsTest, TheRangeAndTheCommandsOutsideTheMenusAreBuiltWithTheirWords)
{
    MainWindow *w = open();
    const struct
    {
        // The action's name, as MainWindow::action expects it.
        const char *member;
        const char *text;
        const char *menu; // nullptr: in no menu and on no tool bar
        bool checkable;
    } cases[] = {
        {"radiationDataRangeAct", "辐射测量数据范围", "settingsMenu", false},
        {"tcpClientRemoteAct", "TCP 我控制其他设备", "remoteControlMenu", false},
        {"tcpServerRemoteAct", "TCP 其他设备控制我", "remoteControlMenu", false},
        {"limsUploadAct", "LIMS上传", "remoteControlMenu", false},
        {"printFileAct", "打印", "fileMenu", false},
        {"saveDarkToDiskAct", "保存暗光谱至磁盘文件", "spectrometerCalibrationMenu", false},
        {"usingNonLinearAct", "使用Y轴非线性校准参数", "spectrometerCalibrationMenu", true},
        {"standardOffsetAct", "设置基准值", "spectrometerCalibrationMenu", false},
        {"visualize3DAct", "三维谱图", "displaySettingMenu", false},
        {"podPredAct", "POD 半定量分析", "databaseMenu", false},
        {"importDBAct", "导入数据库", nullptr, false},
        {"importStandardAct", "导入基准光谱", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QAction *action = w->action(c.member);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), u(c.text));
        EXPECT_EQ(action->isCheckable(), c.checkable);
        EXPECT_TRUE(action->icon().isNull());
        EXPECT_EQ(action->parent(), w);
        if (c.menu) {
            // Exactly one holder is expected: an entry that also stood on a tool bar or in a
            // second menu would lengthen this list.
            EXPECT_EQ(action->associatedWidgets(), QList<QWidget *>{w->menu(c.menu)});
        } else {
            EXPECT_TRUE(action->associatedWidgets().isEmpty());
        }
        // Exactly one action of the window carries the text.
        int sameText = 0;
        // Goes over all actions in the window's tree, so a leftover duplicate with the same words
        // is found even when the lookup by name returns the right one.
        for (QAction *other : w->findChildren<QAction *>())
            sameText += other->text() == u(c.text) ? 1 : 0;
        EXPECT_EQ(sameText, 1);
    }
}

// Triggers the commands and follows the effect through prompts, stored values and the data source.
// The answers are queued first; a command that asks more or less than expected changes the prompt
// count.
TEST_F(WindowCommandsTest, TheRangeAndTheCommandsOutsideTheMenusReachTheirSlots)
{
    MainWindow *w = open();

    // The radiometric range runs its dialog through the prompter; refused, nothing is stored.
    store->setXRadiationDataRange(700, 400);
    prompter.prompts.clear();
    prompter.dialogAnswers << QDialog::Rejected;
    w->action("radiationDataRangeAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "dialog");
    EXPECT_EQ(prompter.prompts[0].title, u("辐射测量数据范围"));
    double start = 0, end = 0;
    store->getXRadiationDataRange(&start, &end);
    // Stored as 700 to 400, with start above end: the values must come back unsorted and untouched
    // after the refusal.
    EXPECT_EQ(start, 700.0);
    EXPECT_EQ(end, 400.0);
    // Accepted: the dialog's range (the stored one it showed) becomes the window's.
    prompter.dialogAnswers << QDialog::Accepted;
    w->action("radiationDataRangeAct")->trigger();
    // The accepted range goes into the writer settings, so the check reads it there and not from
    // the store.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().writerSettings().radiationRangeStart, 700.0);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().writerSettings().radiationRangeEnd, 400.0);

    // The dark spectrum is not written before anything was acquired.
    prompter.prompts.clear();
    // The window is new and holds no dark spectrum yet, so the command must stop with an error
    // message and not write a file.
    w->action("saveDarkToDiskAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("错误"));
    EXPECT_EQ(prompter.prompts[0].text, u("请先采集暗背景"));

    // The reference import asks for files and imports them without a question.
    const QString dir = TestSupport::makeTempDir("reference");
    const QString file = dir + "/reference.csv";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("500,1\n501,2\n502,3\n");
    // Closes and flushes the file, so the import that reads it by path finds all three lines.
    out.close();
    // The count is compared with this start value, so the test does not care whether the data
    // source already holds something.
    const int before = panelsOf(w).dataSource->count();
    prompter.prompts.clear();
    prompter.pathAnswers << file;
    w->action("standardOffsetAct")->trigger();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts[0].kind, "open");
    EXPECT_EQ(panelsOf(w).dataSource->count(), before + 1);
    for (const auto &prompt : prompter.prompts)
        EXPECT_NE(prompt.kind, "question") << prompt.text.toStdString();
    // A cancelled choice imports nothing.
    prompter.prompts.clear();
    // The single queued path was used up by the first import. With none left the choice counts as
    // cancelled, so there is one prompt and no message after it.
    w->action("standardOffsetAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(panelsOf(w).dataSource->count(), before + 1);

    // Printing starts with the selection check.
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    prompter.prompts.clear();
    w->action("printFileAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, u("失败"));
    EXPECT_EQ(prompter.prompts[0].text, u("未选中任何光谱数据"));
}

// Runs each stored start value through two triggers, then changes the setting behind the window's
// back, and at the end reads it again from the file.
TEST_F(WindowCommandsTest, TheNonLinearMarkStartsFromTheSettingAndStaysInStepWithIt)
{
    const struct
    {
        const char *name;
        // False leaves the setting unwritten, which is a different case from a stored 0 although
        // both start unmarked.
        bool store;
        int value;
        // The mark starts set for values above 0: 1 and 2 are on, while 0, -1 and a missing value
        // are off.
        bool checked;
    } starts[] = {
        {"missing", false, 0, false}, {"0", true, 0, false},  {"1", true, 1, true},
        {"2", true, 2, true},         {"-1", true, -1, false},
    };
    for (const auto &c : starts) {
        SCOPED_TRACE(c.name);
        settings.reset(); // the old sandbox restores the folders before the new one takes them
        settings = std::make_unique<SettingsSandbox>("nonlinear");
        store = settings->store();
        store->setShowNotice(0);
        if (c.store)
            store->setUsingYAxisNonlinear(c.value);
        MainWindow *w = open();
        EXPECT_EQ(w->action("usingNonLinearAct")->isChecked(), c.checked);
        // Each trigger flips the setting between 0 and 1 and the mark with it.
        prompter.prompts.clear();
        w->action("usingNonLinearAct")->trigger();
        // A trigger writes 0 or 1, not the old value. Starting from 2 the setting goes to 0 and
        // then to 1, not back to 2; starting from -1 it goes to 1 and then to 0.
        EXPECT_EQ(store->getUsingYAxisNonlinear(), c.checked ? 0 : 1);
        EXPECT_EQ(w->action("usingNonLinearAct")->isChecked(), !c.checked);
        w->action("usingNonLinearAct")->trigger();
        EXPECT_EQ(store->getUsingYAxisNonlinear(), c.checked ? 1 : 0);
        EXPECT_EQ(w->action("usingNonLinearAct")->isChecked(), c.checked);
        EXPECT_TRUE(prompter.prompts.isEmpty());
        MainWindow::resetInstance();
    }
    // The stored value decides, not the mark: a setting changed behind the entry's back is
    // turned off by the next trigger and the mark follows it.
    MainWindow *w = open();
    // No new sandbox is made here, so the store is still that of the last case. Its two triggers
    // left the setting at 0, which is why the mark starts off.
    ASSERT_FALSE(w->action("usingNonLinearAct")->isChecked());
    store->setUsingYAxisNonlinear(1);
    w->action("usingNonLinearAct")->trigger();
    // The mark was off and the setting was 1. Working from the mark would have written 1 again;
    // working from the setting gives 0.
    EXPECT_EQ(store->getUsingYAxisNonlinear(), 0);
    EXPECT_FALSE(w->action("usingNonLinearAct")->isChecked());
    // Written through at once: a fresh read of the settings file sees it.
    w->action("usingNonLinearAct")->trigger();
    // The trigger before took the setting from 0 to 1. Reading it through a restarted store shows
    // that the value is in the file and not only in memory.
    EXPECT_EQ(settings->restart()->getUsingYAxisNonlinear(), 1);
}

// Records which dialog the window runs.
class DialogRecordingPrompter : public ScriptedPrompter
{
public:
    // Notes the dialog and then lets the base class answer as scripted, so prompts and queued
    // answers behave as with the ordinary prompter.
    int execDialog(QDialog *dialog) override
    {
        ran << dialog;
        return ScriptedPrompter::execDialog(dialog);
    }
    // Plain pointers that are not owned; they are used to tell whether the same dialog was run, so
    // the dialogs must still exist when they are compared.
    QList<QDialog *> ran;
};

TEST_F(WindowCommandsTest, TheExternalTriggerEntryRunsTheWindowsOwnDelayDialog)
{
    DialogRecordingPrompter recording;
    // From here on the window's questions go to this prompter, so the checks read
    // recording.prompts and not the fixture's list. It is installed before open() so that start-up
    // uses it as well.
    Prompter::setInstance(&recording);
    MainWindow *w = open();
    // Found before the first trigger: the dialog already exists as a child of the window and is
    // not made when the entry is chosen.
    QDialog *own = w->findChild<ExternalTriggerSettingsDialog *>();
    ASSERT_NE(own, nullptr);
    const QString statusBefore = MainWindowProbe(w).statusLine().statusTextLabel()->text();
    w->action("externalTriggerAdvSettingsAct")->trigger();
    ASSERT_EQ(recording.prompts.size(), 1);
    EXPECT_EQ(recording.prompts[0].kind, "dialog");
    EXPECT_EQ(recording.prompts[0].title, u("外部触发高级设置"));
    ASSERT_EQ(recording.ran.size(), 1);
    EXPECT_EQ(recording.ran[0], own);
    EXPECT_EQ(recording.ran[0]->parent(), w);
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), statusBefore);
    // The same dialog again: its entries stay from one showing to the next.
    w->action("externalTriggerAdvSettingsAct")->trigger();
    ASSERT_EQ(recording.ran.size(), 2);
    EXPECT_EQ(recording.ran[1], recording.ran[0]);
    // The recording prompter is a local object, so the fixture's own has to be put back before the
    // scope ends and leaves the global pointer without an object.
    Prompter::setInstance(&prompter);
}

// Shows that the switch has no side effects: the records are emptied first, and after two triggers
// there is no prompt, no spectrometer call, no new status text and no change of mode.
TEST_F(WindowCommandsTest, TheIntensityCalibrationSwitchChangesOnlyItsOwnMark)
{
    MainWindow *w = open();
    // Start-up work that is still running could call devices or change the status text and be
    // blamed on the switch, so the test waits until the start timer has ended.
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    // Delivers events that start-up left in the queue, so that their effects come before the
    // records are emptied.
    QCoreApplication::sendPostedEvents();
    remotePeer.calls.clear();
    spectrometers.clear();
    prompter.prompts.clear();
    const QString statusBefore = MainWindowProbe(w).statusLine().statusTextLabel()->text();
    const int mode = MainWindowProbe(w).workbenchState().runningMode();
    QSignalSpy toggled(w->action("intensityCalibrationSwitchAct"), &QAction::toggled);
    w->action("intensityCalibrationSwitchAct")->trigger();
    EXPECT_TRUE(w->action("intensityCalibrationSwitchAct")->isChecked());
    w->action("intensityCalibrationSwitchAct")->trigger();
    EXPECT_FALSE(w->action("intensityCalibrationSwitchAct")->isChecked());
    // One signal for each trigger. A higher count would mean that something sets the mark a second
    // time.
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(spectrometers.calls.isEmpty()) << spectrometers.calls.join("\n").toStdString();
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), statusBefore);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), mode);
    // The similarly named entry is an action of its own and must not follow the switch.
    EXPECT_FALSE(w->action("intensityCalibrationAct")->isChecked());
}

// "退出" asks what the close box asks: the data may not be saved yet.
TEST_F(WindowCommandsTest, TheExitEntryAsksAndStaysOnNo)
{
    MainWindow *w = open();
    // Queued before the trigger; the question is answered from here and no real message box
    // appears.
    prompter.buttonAnswers = {QMessageBox::No};
    w->action("quitAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("关闭?"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("关闭前先保存数据，是否现在关闭？"));
    EXPECT_TRUE(w->isVisible());
    // The refusal must come before any part of the shutdown: no exit timer was started and nothing
    // was closed.
    EXPECT_EQ(MainWindowProbe(w).exitTimerId(), 0);
    EXPECT_FALSE(MainWindowProbe(w).shutdownStarted());
}

// Runs the real event loop, because the exit is expected to end it. The test waits for a settled
// window, queues the command, and reads the recorded device calls after exec() has returned.
TEST_F(WindowCommandsTest, TheExitEntryShutsDownLikeAConfirmedClose)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    DevicePanel *panel = panelsOf(w).devicePanel;
    // The start-up scan must be over, no acquisition may run, and the device list must be filled.
    // The expected calls below name the device shown in the combo box, so an empty list would
    // leave no name to expect.
    ASSERT_TRUE(waitFor([panel] {
        return !DevicePanelProbe::startupScanPending(*panel) && !panel->session().status().acquisitionRunning() && childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0;
    }));
    QCoreApplication::sendPostedEvents();
    watchShutdown(w);
    // Cleared on purpose, so that the 1 found at the end can come from this shutdown alone.
    store->setNormalExit(0);
    prompter.buttonAnswers = {QMessageBox::Yes};
    // Triggered from within exec(). Fired earlier, a request to quit would come before the loop
    // runs and have no effect on it.
    QTimer::singleShot(0, w->action("quitAct"), &QAction::trigger);
    QTimer limit;
    limit.setSingleShot(true);
    // Keeps a shutdown that never finishes from hanging the run: the loop then ends with -1 and
    // the check for 0 fails.
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(TestSupport::waitCeilingMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The close question, answered yes; the shutdown of a confirmed close, then the clean-exit mark.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("关闭?"));
    expectShutdown({
        "SpectrometerManager::setTriggerMode(" + childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentText() + ",0)",
        "SpectrometerManager::closeSpectrometers(1)",
        "SpectrometerManager::closeSpectrometers(2)",
    });
    EXPECT_EQ(store->getNormalExit(), 1);
}

// Calls the two functions directly, without an acquisition, and looks at the entries after each.
TEST_F(WindowCommandsTest, AcquisitionLocksTheListedEntriesAndGivesThemBack)
{
    MainWindow *w = open();
    // Kept by hand as the list of entries that must be locked. Another entry that is to be locked
    // during a run has to be added here to be covered.
    const char *const locked[] = {
        "singleCollectAct", "jointControlAct", "saveCurrentSpecAct",
        "openRawFileAct", "copyDataClipboardAct", "saveImageAct",
        "savePDFAct", "addToDatabaseAct", "detectionAct",
        "spectrumAdvancedSettingAct",
    };
    w->disableCollectControls();
    for (const char *member : locked)
        EXPECT_FALSE(w->action(member)->isEnabled()) << w->action(member)->text().toStdString();
    // The mode menu is disabled as a whole, so its entries are not listed one by one.
    EXPECT_FALSE(w->menu("modeMenu")->isEnabled());
    // Entries that are not listed stay usable.
    EXPECT_TRUE(w->action("quitAct")->isEnabled());
    EXPECT_TRUE(w->menu("fileMenu")->isEnabled());
    w->enableCollectControls();
    // Giving back means enabling, not returning to an earlier state: singleCollectAct is disabled
    // right after start and is nevertheless enabled here.
    for (const char *member : locked)
        EXPECT_TRUE(w->action(member)->isEnabled()) << w->action(member)->text().toStdString();
    EXPECT_TRUE(w->menu("modeMenu")->isEnabled());
}

// While an acquisition runs the operations page offers only the radiometry import; afterwards the
// import of the running mode is given back, and the others stay as the acquisition left them.
TEST_F(WindowCommandsTest, AcquisitionSwitchesTheStandardFileImportsOfTheOperationsPage)
{
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).operatePanel, nullptr);
    QPushButton *trans = childNamed<QPushButton>(*panelsOf(w).operatePanel, "transFileButton");
    QPushButton *reflex = childNamed<QPushButton>(*panelsOf(w).operatePanel, "reflexFileButton");
    QPushButton *radia = childNamed<QPushButton>(*panelsOf(w).operatePanel, "radiaFileButton");
    // The three buttons are looked up by object name; a renamed one gives nullptr and must stop
    // the test before it is used.
    ASSERT_TRUE(trans && reflex && radia);
    struct Case
    {
        int mode;
        // The expected state of each button after the acquisition has ended.
        bool trans, reflex, radia;
    };
    const Case cases[] = {
        {RUNNING_MODE_TRANSMISSION, true, false, true},
        {RUNNING_MODE_REFLECTION, false, true, true},
        {RUNNING_MODE_RADIOMETRY, false, false, true},
        {RUNNING_MODE_ABSORBANCE, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Each button starts opposite to what a running acquisition requires, so that each one has
        // to change for the checks to pass.
        trans->setEnabled(true);
        reflex->setEnabled(true);
        radia->setEnabled(false);
        // Set in the state and not through the mode action, so that a mode switch does not touch
        // the buttons itself.
        MainWindowProbe(w).workbenchState().setRunningMode(c.mode);
        w->disableCollectControls();
        EXPECT_FALSE(trans->isEnabled());
        EXPECT_FALSE(reflex->isEnabled());
        EXPECT_TRUE(radia->isEnabled());
        w->enableCollectControls();
        // In transmission mode the transmission import comes back and the reflection import stays
        // off; in reflection mode it is the other way round. In radiometry and absorbance both
        // stay off. The radiometry import was turned on by the lock and is still on in all four.
        EXPECT_EQ(trans->isEnabled(), c.trans);
        EXPECT_EQ(reflex->isEnabled(), c.reflex);
        EXPECT_EQ(radia->isEnabled(), c.radia);
    }
}

// "Continuous" becomes "Stop" during a run: the buttons after it stay where they are.
TEST_F(WindowCommandsTest, ToolButtonsKeepTheirPlaceWhenTheRunChangesATextInEveryLanguage)
{
    initTranslationResources();
    // The widths of "continuous" and "stop" differ from one language to another, so the room kept
    // for the button has to be checked in each.
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        // Installed before open() so that the window builds its texts in this language.
        QCoreApplication::installTranslator(&translator);
        MainWindow *w = open();
        w->showNormal();
        // A fixed, wide size, so that the result does not depend on the size the window happened
        // to start with.
        w->resize(1600, 900);
        QToolBar *bar = nullptr;
        for (QToolBar *b : w->findChildren<QToolBar *>())
            if (b->widgetForAction(w->action("continueCollectAct")))
                bar = b;
        ASSERT_NE(bar, nullptr);
        // One pass is not sure to be enough, because handling a layout request can post further
        // events.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(w->width(), 1600);
        ASSERT_TRUE(bar->widgetForAction(w->action("continueCollectAct"))->isVisible());
        // Every button of every bar, where the window shows it.
        const auto places = [w] {
            // Positions are mapped into the window, so a whole bar that shifts is noticed and not
            // just a button moving within its bar. The size is part of each rectangle, so a button
            // that grows is noticed too.
            QList<QRect> list;
            for (QToolBar *b : w->findChildren<QToolBar *>())
                for (QAction *a : b->actions())
                    if (QWidget *button = b->widgetForAction(a); button && button->isVisible())
                        list << QRect(button->mapTo(w, QPoint(0, 0)), button->size());
            return list;
        };
        const QList<QRect> before = places();
        const QString idle = w->action("continueCollectAct")->text();
        // Only the text is exchanged, as a run would do it; no acquisition starts. The word comes
        // from the loaded translation, so each round measures its own language.
        w->action("continueCollectAct")->setText(QCoreApplication::translate("MainWindow", "停止"));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QList<QRect> running = places();
        EXPECT_EQ(before, running);
        w->action("continueCollectAct")->setText(idle);
        // The window goes before the translator is removed, so it is not there to react to the
        // change of language.
        MainWindow::resetInstance();
        QCoreApplication::removeTranslator(&translator);
    }
}

// Language names stay in their own script so that someone who cannot read the current language
// still finds theirs. The remaining checks sample menus and actions to show that the translation
// was really in effect.
TEST_F(WindowCommandsTest, AnEnglishTranslationLeavesTheLanguageNamesAlone)
{
    initTranslationResources();
    QTranslator translator;
    ASSERT_TRUE(Translation::load(translator, 3));
    QCoreApplication::installTranslator(&translator);
    MainWindow *w = open();
    EXPECT_EQ(w->action("simplifiedChineseAct")->text(), u("简体中文"));
    EXPECT_EQ(w->action("traditionalChineseAct")->text(), u("繁體中文"));
    EXPECT_EQ(w->action("englishAct")->text(), "English");
    // The other words are translated.
    EXPECT_EQ(w->menu("fileMenu")->title(), "File");
    EXPECT_EQ(w->menu("languageMenu")->title(), "Language");
    EXPECT_EQ(w->action("quitAct")->text(), "Exit");
    EXPECT_EQ(w->action("printFileAct")->text(), "Print");
    EXPECT_EQ(w->action("radiationDataRangeAct")->text(), "Radiometric data range");
    // First the window, then the translator: later tests expect the Chinese source texts and must
    // not inherit either of them.
    MainWindow::resetInstance();
    QCoreApplication::removeTranslator(&translator);
}

} // namespace

// The window's pictures are decoded once each: a second look gives the same icon, which draws as
// an icon made from the file does; the tab of the raw plot and the action of the raw display
// share theirs.
TEST_F(WindowCommandsTest, EachWindowPictureIsMadeOnceAndDrawsAsItsFile)
{
    MainWindow *w = open();
    // A collection of its own, separate from the window's, so that the first request below really
    // is the first for this object.
    WindowImages images;
    const QIcon first = images.icon("peak.png");
    const QIcon again = images.icon("peak.png");
    ASSERT_FALSE(first.isNull());
    // Copies of one QIcon share their cache key, while two icons loaded separately from the same
    // file do not. Equal keys therefore show that the second request did not load the picture
    // again.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_EQ(first.pixmap(32, 32).toImage(), QIcon(":/kelvora/image/peak.png").pixmap(32, 32).toImage());
    // Guards against a store that hands out one icon whatever name is asked for.
    EXPECT_NE(images.icon("proceed.png").cacheKey(), first.cacheKey());
    QTabWidget *plots = panelsOf(w).plotTabWidget;
    const int raw = plots->indexOf(panelsOf(w).rawPlotPanel);
    // indexOf gives -1 when the panel is not a page of the tab widget; the icon of such an index
    // would be empty and the comparison would mislead.
    ASSERT_GE(raw, 0);
    EXPECT_EQ(plots->tabIcon(raw).pixmap(16, 16).toImage(), QIcon(":/kelvora/image/original.png").pixmap(16, 16).toImage());
}
