// Every command of the window's table, built and triggered once: its words, mark, place and slot
// as the table gives them, the real window, dialog or page it brings up, and no answer telling the
// operator that the command is missing.
#include "UntriggeredCommands.h"
#include "MainWindowFixture.h"
#include "DevicePanelProbe.h"

#include "ui/mainwindow/WindowCommandTable.h"

#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "ui/devicepanel/DevicePanelHosts.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "measurement/MeasurementHub.h"
#include "colour/radiometry/RadiaResultServer.h"
#include "ui/colour/RadiationCoef.h"
#include "measurement/RadiometryResultHook.h"
#include "remote/RemoteHosts.h"
#include "ui/colour/TcpServerRadia.h"
#include "ui/plots/VisualizePanel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <cstring>
#include "MainWindowProbe.h"

namespace {

QString sweepText(const char *text)
{
    return QString::fromUtf8(text);
}

// Writes down the class of every dialog the window runs through the prompter; each is cancelled.
class SweepPrompter : public ScriptedPrompter
{
public:
    QStringList dialogs;
    int execDialog(QDialog *dialog) override
    {
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        return ScriptedPrompter::execDialog(dialog);
    }
};

// Closes, from a zero-time timer, a modal window that a command runs in its own event loop (one
// that was not shown before the command).
class ModalCloser
{
public:
    explicit ModalCloser(const QSet<QWidget *> &shownBefore)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, shownBefore] {
            QWidget *modal = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal() && !shownBefore.contains(top))
                    modal = top;
            if (!modal)
                return;
            closed << QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer.start();
    }
    QStringList closed;

private:
    QTimer timer;
};

const auto &NotTriggered = UntriggeredCommands;

// Whether a table of {name, reason} rows names the action.
template <typename Rows>
bool names(const Rows &rows, const char *name)
{
    for (const auto &n : rows)
        if (std::strcmp(n.name, name) == 0)
            return true;
    return false;
}

bool sweepSkipped(const char *name)
{
    return names(NotTriggered, name);
}

// The texts that the window changes after building the action.
const struct
{
    const char *name;
    const char *text;
} TextsAtStart[] = {
    {"integralTimeUnitSelfAdaptionAct", "积分时间单位自动调节(ON)"},
};

// Actions the start layout or the running mode makes checkable after the table built them.
const char *const MadeCheckableLater[] = {
    "normalRunningModeAct", "ramanRunningModeAct", "transRunningModeAct", "reflexRunningModeAct",
    "radiaRunningModeAct", "absorbRunningModeAct", "concentrationRunningModeAct", "lasergaugeRunningModeAct",
    "microscopeRunningModeAct", "singleMotorAct", "twoMotorAct",
};

QByteArray sweepSignal(ActionSignal signal)
{
    switch (signal) {
    case ActionSignal::Triggered: return QByteArray::number(QSIGNAL_CODE) + "triggered()";
    case ActionSignal::TriggeredBool: return QByteArray::number(QSIGNAL_CODE) + "triggered(bool)";
    case ActionSignal::Toggled: return QByteArray::number(QSIGNAL_CODE) + "toggled(bool)";
    case ActionSignal::None: break;
    }
    return QByteArray();
}

QList<QWidget *> sweepPages(MainWindow *w)
{
    QList<QWidget *> out;
    for (QTabWidget *tabs : {panelsOf(w).leftTabWidget, panelsOf(w).rightTabWidget})
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->widget(i);
    return out;
}

class WindowCommandSweepTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Prompter::setInstance(&sweep);
        // An exit an earlier test asked for outside an event loop would end each command's own
        // modal loop at once; the application's loop, run once, takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    SweepPrompter sweep;
};

// What a command brings up, by class: a dialog, a window of its own, or a page of the window's tab
// widgets made or brought to the front. The library pages depend on the running mode the sweep has
// reached; their own tests bring them up.
const struct
{
    const char *name;
    const char *opens;
} Opens[] = {
    {"aboutAct", "AboutDialog"},
    {"addCategoryAct", "AddCategoryDialog"},
    {"addNetworkDeviceAct", "DiscoverNetworkDeviceDialog"},
    {"areaQuantAct", "AreaDialog"},
    {"binningmodeAct", "BinningWidget"},
    {"cameraSettingsAct", "CameraSettingsWidget"},
    {"cameraStandardizationAct", "CameraStandardization"},
    {"collectCalbrateAct", "CalibrateDialog"},
    {"collectDarkCalibrateAct", "DarkCalibrateDialog"},
    {"concentrationRunningModeAct", "SlopeGraphWidget"},
    {"constantTempStationAct", "ConstantTempStationWidget"},
    {"exportDataFotmatAct", "ExportDataFotmatDlg"},
    {"externalTriggerAdvSettingsAct", "ExternalTriggerSettingsDialog"},
    {"filterDialogAct", "FilterDialog"},
    {"graphicItemColorAct", "GraphicItemColorDialog"},
    {"laserDelayOpenAct", "VirtualKeyboardDialog"},
    {"limsUploadAct", "HttpConnectSetting"},
    {"loginNetworkDBAct", "LoginDialog"},
    {"motorComAct", "MotorComWidget"},
    {"multiChannelTECSettingAct", "MultiChannelTECSettingWidget"},
    {"openBigCameraAct", "BigCameraWidget"},
    {"plsLearnAct", "PlsLearnDlg"},
    {"plsPredAct", "PlsPred"},
    {"podPredAct", "WidgetSemiQuantitative"},
    {"powerControlAct", "PowerControl"},
    {"peakQuantAct", "PeakDialog"},
    {"plotSettingAct", "PlotSettingWidget"},
    {"pulseBoardAct", "TriggerWidgetMgr"},
    {"radiaRunningModeAct", "OperatePanel"},
    {"radiationDataRangeAct", "RadiationDataRangeDialog"},
    {"sequenceIntensityAct", "SequenceIntensityDialog"},
    {"sequenceXOffsetAct", "SequenceXOffsetDialog"},
    {"singleMotorAct", "MicroscopeWidget"},
    {"spectrumAdvancedSettingAct", "SpectrumAdvancedSettingDialog"},
    {"spectrumFirmwareUpgradesAct", "FirmwareUpgradesDialog"},
    {"splicePointsSettingAct", "SplicePointsSettingDlg"},
    {"tcpClientRemoteAct", "RemoteSettingWidget"},
    {"tecSettingsAct", "TECSettingsWidget"},
    {"temDriftSettingAct", "CompensationDriftSetting"},
    {"twoMotorAct", "WidgetGray"},
    {"visualize3DAct", "Q3DVisualizePanel"},
    {"wavelengthCalibrationAct", "WavelengthCalibration"},
    {"xyDisplayAct", "PlotSettingWidget"},
};

TEST_F(WindowCommandSweepTest, EveryTabledCommandIsBuiltAsTabled)
{
    MainWindow *w = open();
    for (const WindowActionSpec &spec : windowActionTable()) {
        SCOPED_TRACE(spec.name);
        QAction *action = w->action(spec.name);
        ASSERT_NE(action, nullptr);
        QString text = sweepText(spec.text);
        for (const auto &t : TextsAtStart)
            if (std::strcmp(t.name, spec.name) == 0)
                text = sweepText(t.text);
        EXPECT_EQ(action->text(), text);
        bool laterCheckable = false;
        for (const char *name : MadeCheckableLater)
            laterCheckable = laterCheckable || std::strcmp(name, spec.name) == 0;
        EXPECT_EQ(action->isCheckable(), spec.checkable || laterCheckable);
        EXPECT_EQ(action->associatedWidgets().isEmpty(), spec.place == ActionPlace::Unplaced);
        // The slot: the tabled connection exists (taken away and made again to find out).
        if (spec.signal != ActionSignal::None) {
            const QByteArray signal = sweepSignal(spec.signal);
            const QByteArray slot = QByteArray::number(QSLOT_CODE) + spec.slot;
            QObject *receiver = MainWindowProbe(w).commandReceiver(spec.receiver);
            EXPECT_TRUE(QObject::disconnect(action, signal.constData(), receiver, slot.constData())) << spec.slot;
            QObject::connect(action, signal.constData(), receiver, slot.constData());
        }
    }
}

TEST_F(WindowCommandSweepTest, EveryCommandOpensItsRealWindowAndNoneIsMissing)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    QMap<QString, QStringList> opened;
    for (const WindowActionSpec &spec : windowActionTable()) {
        if (sweepSkipped(spec.name))
            continue;
        SCOPED_TRACE(spec.name);
        QAction *action = w->action(spec.name);
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before.insert(top);
        const QList<QWidget *> pagesBefore = sweepPages(w);
        QWidget *leftBefore = panelsOf(w).leftTabWidget->currentWidget();
        QWidget *rightBefore = panelsOf(w).rightTabWidget->currentWidget();
        sweep.prompts.clear();
        sweep.dialogs.clear();
        QStringList classes;
        {
            ModalCloser closer(before);
            action->trigger();
            // The start-up chooser stays away: "启动时显示提示框" only stores its choice here.
            store->setShowNotice(0);
            QCoreApplication::processEvents();
            classes << closer.closed;
        }
        classes << sweep.dialogs;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || before.contains(top) || top == w)
                continue;
            classes << QString::fromLatin1(top->metaObject()->className());
            top->close();
        }
        for (QWidget *page : sweepPages(w))
            if (!pagesBefore.contains(page))
                classes << QString::fromLatin1(page->metaObject()->className());
        for (QWidget *current : {panelsOf(w).leftTabWidget->currentWidget(), panelsOf(w).rightTabWidget->currentWidget()})
            if (current && current != leftBefore && current != rightBefore)
                classes << QString::fromLatin1(current->metaObject()->className());
        classes.removeDuplicates();
        opened.insert(spec.name, classes);
        // A dialog made for one showing is gone once it is closed.
        if (std::strcmp(spec.name, "aboutAct") == 0) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            int left = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                left += top->inherits("AboutDialog") ? 1 : 0;
            EXPECT_EQ(left, 0);
        }
        for (const auto &prompt : sweep.prompts)
            EXPECT_FALSE(prompt.text.contains(sweepText("本版本暂不可用"))) << prompt.text.toStdString();
        EXPECT_FALSE(MainWindowProbe(w).statusLine().statusTextLabel()->text().contains(sweepText("本版本暂不可用")));
    }
    for (const auto &o : Opens) {
        SCOPED_TRACE(o.name);
        ASSERT_TRUE(opened.contains(o.name)) << "not triggered";
        EXPECT_TRUE(opened.value(o.name).contains(QString::fromLatin1(o.opens)))
            << opened.value(o.name).join(",").toStdString();
    }
}

// The commands left without a place the operator finds: each has nothing to do (an empty slot or
// no connection at all). Any other command of the table stands in a menu of the bar (the
// test-function menus included) or on a tool bar.
const struct
{
    const char *name;
    const char *why;
} LeftWithoutAPlace[] = {
    {"importStandardAct", "an empty slot"},
    {"importDBAct", "an empty slot"},
    {"relativeIrradianceAct", "an empty slot"},
    {"uniformityAct", "an empty slot"},
    {"languageSettingAct", "connected to nothing"},
    {"displaySettingAct", "connected to nothing"},
};

bool leftWithoutAPlace(const char *name)
{
    return names(LeftWithoutAPlace, name);
}

// The menu of the bar an entry stands in, through its submenus; nullptr when none.
QMenu *barMenuOf(MainWindow *w, QWidget *holder)
{
    for (auto *menu = qobject_cast<QMenu *>(holder); menu;) {
        if (w->menuBar()->actions().contains(menu->menuAction()))
            return menu;
        QMenu *parent = nullptr;
        for (QWidget *up : menu->menuAction()->associatedWidgets())
            if (auto *m = qobject_cast<QMenu *>(up))
                parent = m;
        menu = parent;
    }
    return nullptr;
}

TEST_F(WindowCommandSweepTest, EveryCommandThatWorksHasAPlaceTheOperatorFinds)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    // The test functions put their menus on the bar.
    w->action("testFunctionsAct")->trigger();
    ASSERT_TRUE(w->action("testFunctionsAct")->isChecked());
    for (const WindowActionSpec &spec : windowActionTable()) {
        SCOPED_TRACE(spec.name);
        QAction *action = w->action(spec.name);
        bool found = false;
        for (QWidget *holder : action->associatedWidgets())
            found = found || qobject_cast<QToolBar *>(holder) || barMenuOf(w, holder);
        // The empty ones stay out of the operator's way: unplaced, or in the menu never shown.
        if (leftWithoutAPlace(spec.name)) {
            EXPECT_FALSE(found) << "an entry that does nothing offered to the operator";
            continue;
        }
        EXPECT_EQ(spec.place, ActionPlace::MenuOrToolBar) << "a command with work to do, tabled without a place";
        EXPECT_TRUE(found) << "in no menu of the bar and on no tool bar";
    }
    // The group's fifth mode, made apart from the table, stands with the other four.
    QAction *fifthMode = w->findChild<QAction *>("multiDeviceCollectAct");
    ASSERT_NE(fifthMode, nullptr);
    EXPECT_EQ(fifthMode->associatedWidgets(), QList<QWidget *>{w->menu("multiSpectrometerMenu")});

    // What is left without a place really does nothing: no message, no window, no page.
    for (const auto &n : LeftWithoutAPlace) {
        SCOPED_TRACE(n.name);
        const WindowActionSpec *spec = findWindowAction(n.name);
        ASSERT_NE(spec, nullptr);
        QAction *action = w->action(spec->name);
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before.insert(top);
        const QList<QWidget *> pagesBefore = sweepPages(w);
        sweep.prompts.clear();
        sweep.dialogs.clear();
        action->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(sweep.prompts.isEmpty());
        EXPECT_TRUE(sweep.dialogs.isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible() && !before.contains(top)) << top->metaObject()->className();
        EXPECT_EQ(sweepPages(w), pagesBefore);
    }
}

// The neighbours the window installs in its panels and in the process-wide parts, each read back
// after the window is built: none may be left at the default that stands for an absent one.
TEST_F(WindowCommandSweepTest, EveryHookAndHostTheWindowInstallsIsInstalled)
{
    MainWindow *w = open();
    DevicePanel *p = panelsOf(w).devicePanel;
    const struct
    {
        const char *what;
        std::function<bool()> installed;
    } installed[] = {
        {"DevicePanel::setChromeHost", [&] { return &p->chromeHost() != DeviceChromeHost::none(); }},
        {"DevicePanel::setModeHost", [&] { return &DevicePanelProbe::modeHost(*p) != DeviceModeHost::none(); }},
        {"DevicePanel::setRemoteHost", [&] { return &p->remoteHost() != DeviceRemoteHost::none(); }},
        {"DevicePanel::setRecordHost", [&] { return &p->recordHost() != DeviceRecordHost::none(); }},
        {"DevicePanel::setExportHost", [&] { return &p->exportHost() != DeviceExportHost::none(); }},
        {"DevicePanel::setPeriodHost", [&] { return &p->periodHost() != DevicePeriodHost::none(); }},
        {"DevicePanel::setMeasurementHosts",
         [&] { return p->measurementHosts().records != MeasurementRecordHost::none(); }},
        {"MeasurementHub::setRadiometryHook",
         [&] {
             RadiometryResultHook *hook = p->measurementHub().radiometryHook();
             return hook && hook != RadiometryResultHook::none();
         }},
        {"MeasurementHub::setPeriodPage", [&] { return bool(p->measurementHub().attachedPeriodPage()); }},
        {"RemoteManager::setHosts", [&] { return &MainWindowProbe(w).remoteManager().windowHost() != RemoteWindowHost::none(); }},
        {"ToupCameraThread::setSettingsHost", [&] { return MainWindowProbe(w).cameraThread().settingsHost() != nullptr; }},
        {"ToupCameraThread::setSnapshotHost", [&] { return MainWindowProbe(w).cameraThread().snapshotHost() != nullptr; }},
        {"ToupCameraThread::setStage", [&] { return MainWindowProbe(w).cameraThread().stage() == &MainWindowProbe(w).movingPlatform(); }},
        {"LibraryNetworkViews::setLibraryBrowser", [&] { return MainWindowProbe(w).libraryNetworkViews().libraryBrowser() != nullptr; }},
        {"LibraryNetworkViews::setSearchRequestSource",
         [&] { return MainWindowProbe(w).libraryNetworkViews().searchRequestSource() != nullptr; }},
        {"LibraryNetworkViews::setCloudSearchView", [&] { return MainWindowProbe(w).libraryNetworkViews().cloudSearchView() != nullptr; }},
        {"RadiaResultServer::setRequestHost",
         [&] { return panelsOf(w).radiationCoef->server()->protocol()->attachedRequestHost() != nullptr; }},
        {"VisualizePanel::setHost (原始谱图, 扣除背景, 处理后谱图)",
         [&] {
             PlotPanelHost *links = &MainWindowProbe(w).recordLinks();
             return panelsOf(w).rawPlotPanel->attachedHost() == links && panelsOf(w).darkPlotPanel->attachedHost() == links
                    && panelsOf(w).processedPlotPanel->attachedHost() == links;
         }},
        {"MainWindow::setAcquisitionClock", [&] { return bool(MainWindowProbe(w).acquisitionClock()); }},
    };
    for (const auto &hook : installed)
        EXPECT_TRUE(hook.installed()) << hook.what;

    // The window's own answers where a panel has a "not available" default: the library search
    // asked for by either library and by the record page, and the record page's add-to-library.
    const struct
    {
        const char *what;
        std::function<void()> ask;
    } answered[] = {
        {"DbManager::localSearchRequested (Raman library)", [&] { Q_EMIT w->dbManager(0)->localSearchRequested(); }},
        {"DbManager::localSearchRequested (near-infrared library)", [&] { Q_EMIT w->dbManager(1)->localSearchRequested(); }},
        {"RecordPageHost::librarySearch", [&] { static_cast<RecordPageHost &>(MainWindowProbe(w).recordLinks()).librarySearch(); }},
        {"RecordPageHost::addToDatabase", [&] { static_cast<RecordPageHost &>(MainWindowProbe(w).recordLinks()).addToDatabase(); }},
    };
    for (const auto &a : answered) {
        SCOPED_TRACE(a.what);
        sweep.prompts.clear();
        a.ask();
        // Nothing is selected: the window's own refusal, never the default's.
        ASSERT_EQ(sweep.prompts.size(), 1);
        EXPECT_FALSE(sweep.prompts[0].text.contains(sweepText("本版本暂不可用"))) << sweep.prompts[0].text.toStdString();
    }

    // Left at the default on purpose: nothing the program reads (device record or SDK call) says
    // which spectrometer carries an on-board LED, so no device has one; the serial laser's
    // excitation goes to the process-wide port, as the default sends it.
    EXPECT_EQ(&DevicePanelProbe::lightHost(*p), DeviceLightHost::none());
}

} // namespace
