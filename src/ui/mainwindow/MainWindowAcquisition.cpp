// The window's acquisition commands: device, laser and mode checks, the collection state, the
// locking and restoring of the controls, the remote roles and the laser-use time.
#include "ui/mainwindow/MainWindow.h"
#include "measurement/MeasurementStack.h"

#include "ui/acquisition/AutoIntegrationDialog.h"
#include "acquisition/AutoIntegrationHost.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "acquisition/Fastsave.h"
#include "app/FixedWaits.h"
#include "processing/KarlmanFilter.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "remote/RemoteManager.h"
#include "ui/mainwindow/wiring/WindowRemoteHosts.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/widgets/Toast.h"
#include "app/WaitProcessingEvents.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// The record page saves each frame as it arrives.
bool autoSavingFrames(const DataSourcePanel *records)
{
    // A missing record page counts as not saving, so callers can pass the page pointer without
    // testing it first.
    return records && records->isAutoSaving();
}
// The two faces of the continuous command: the stop icon while something can be stopped, the other
// one when it would start a run. Icon and text are changed together, because the reports take the
// command's name from that text.
const QString StopIcon = ":/kelvora/image/stop_collect.png";
const QString ContinueIcon = ":/kelvora/image/multi_collect.png";

// The reference sub-code of a running mode (the operations page keeps the table).
int referenceSubCode(int mode, int kind)
{
    return OperatePanel::referenceCodeFor(mode, kind);
}

// Both the role and a live connection are needed. A client whose connection is down gives false,
// and the commands below then take the path of the local instrument.
bool remoteClient(const RemoteManager &remote)
{
    return remote.isClient() && remote.isConnected();
}

// Decides who hears of a refusal: with a connected controller the answer is a reply over the link,
// otherwise a message box on this screen.
bool remoteServer(const RemoteManager &remote)
{
    return remote.isServer() && remote.isConnected();
}

// The commands a start of acquisition disables.
constexpr WindowAction StartDisabledActions[] = {
    WindowAction::continueCollectAct,   WindowAction::darkCollectAct,     WindowAction::signalDarkCollectAct,
    WindowAction::lightCollectAct,      WindowAction::singleCollectAct,   WindowAction::jointControlAct,
    WindowAction::saveCurrentSpecAct,   WindowAction::openRawFileAct,     WindowAction::copyDataClipboardAct,
    WindowAction::saveImageAct,         WindowAction::savePDFAct,         WindowAction::addToDatabaseAct,
    WindowAction::detectionAct,         WindowAction::spectrumAdvancedSettingAct, WindowAction::serialConnectAct};

// The enabled state of those commands, put back after a refused start.
class ActionStates
{
public:
    // The snapshot has to be taken before the first command is disabled; taken later, it would
    // record the locked state and restore() would keep the commands locked.
    explicit ActionStates(const MainWindow &window)
    {
        for (WindowAction id : StartDisabledActions)
            if (QAction *a = window.action(id))
                states.append({a, a->isEnabled()});
    }
    // Called after enableCollectControls(), which switches its controls on without asking how they
    // stood. If saving the spectrum was disabled before the start, enableCollectControls() enables
    // it and this disables it again; in the other order it would end up enabled.
    void restore() const
    {
        for (const auto &s : states)
            s.first->setEnabled(s.second);
    }

private:
    // The actions are borrowed, not owned. That holds because a snapshot lives only inside the
    // command function that made it.
    QList<QPair<QAction *, bool>> states;
};

// A command's name as its action shows it.
QString commandName(const QAction *action)
{
    // Works on a copy, since remove() changes the string in place and the action must keep its
    // shortcut mark. A text such as "Stop(&S)" gives "Stop(S)", and a null action gives an empty
    // name.
    return action ? QString(action->text()).remove('&') : QString();
}

// Milliseconds since the first call, which itself returns about 0. Only differences between two
// readings mean anything, and a change of the system's date or time does not disturb them.
qint64 steadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

void MainWindow::initAcquisitionCommands()
{
    // A clock that was set earlier is kept; the steady one only fills the gap. The clock must
    // exist before a continuous run starts, because continueCollect() calls it without a test.
    if (!run.acquisitionClockMs)
        run.acquisitionClockMs = [] { return steadyMs(); };

    // A controlled instance's continuous run that stopped ends the run shown here.
    connect(remoteLink.get(), &RemoteManager::continueCollectStoped, this,
            &MainWindow::onRemoteContinueCollectStoped);
    // A controller's requests reach the window, its pages and the stage through these hosts.
    const RemotePages remotePages(ui.devicePanel, ui.collectSettingWidget, ui.periodCollectWidget, ui.microscopeWidget,
                                  ui.searchResultWidget, ui.widgetGray);
    // The window and the links are passed several times because one object fills several of the
    // host roles. The member keeps the object alive after this function returns, which the hosts
    // handed to the remote link on the next line depend on.
    hosts.remoteHosts = std::make_unique<WindowRemoteHosts>(*workbench, *this, *this, *links, *links, *this, remotePages,
                                                      *sampleStage, *this);
    remoteLink->setHosts(hosts.remoteHosts->hosts());
    // The controlled instance's spectra and identification results arrive as the local
    // instrument's and the local search's would.
    connect(remoteLink.get(), &RemoteManager::remoteSingleCollectFinish, measurement,
            &MeasurementStack::takeFrame);
    connect(remoteLink.get(), &RemoteManager::detectionSpecFinish, this,
            [this](const QList<QMap<QString, QVariant>> &results) {
                if (ui.searchResultWidget)
                    ui.searchResultWidget->showSearchResults(results);
            });

    DevicePanel *panel = ui.devicePanel;
    hosts.deviceChromeHost = std::make_unique<WindowDeviceChromeHost>(*this, *this, *this, *pageLinks);
    // The panel gets a bare pointer while ownership stays with the hosts member, so replacing or
    // clearing that member means giving the panel a new host first. The same goes for the remote
    // host below.
    panel->setChromeHost(hosts.deviceChromeHost.get());
    hosts.deviceRemoteHost = std::make_unique<WindowDeviceRemoteHost>(*remoteLink);
    panel->setRemoteHost(hosts.deviceRemoteHost.get());
    // Every scan ends with its report, the start-up scan and the rescans of a laser change too.
    connect(panel, &DevicePanel::deviceScanEnded, this, [this](int found, bool standIn, int serialLines) {
        showCommandReport(
            commandReport.scanEnded(commandName(action(WindowAction::scanDeviceAct)), found, standIn, serialLines));
    });
    // The quality bar follows every graded Raman spectrum, a saturated one (grade 0) too.
    connect(panel, &DevicePanel::qualityGraded, this, [this](double grade) {
        // Tested when the signal arrives, not when it is connected, so a window without the
        // identification page just drops the grade.
        if (ui.searchResultWidget)
            ui.searchResultWidget->showQualityGrade(grade);
    });
    // Only noted here. collectFinished() picks the reason up when the acquisition ends, puts it in
    // that acquisition's report and clears it.
    connect(panel, &DevicePanel::measurementRefused, this, [this](const QString &why) { run.frameRefusal = why; });
    // Unlike a refused frame, a failed acquisition is reported at once and does not wait for
    // collectFinished().
    connect(panel, &DevicePanel::acquisitionFailed, this,
            [this](const QString &why) { showCommandReport(commandReport.refuse(why)); });
    // The single and continuous commands become available after either kind of listing; the serial
    // connect command comes back only after a serial one.
    connect(panel, &DevicePanel::spectrometersListed, this, [this](const QStringList &, bool serial) {
        if (serial)
            action(WindowAction::serialConnectAct)->setEnabled(true);
        for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct)})
            a->setEnabled(true);
    });
}

void MainWindow::showRemoteState(const QString &text)
{
    status.showRemoteState(text);
}

// Goes by visibility, not by the enabled state: a light reference that is greyed for the length of
// an acquisition still counts as offered.
bool MainWindow::lightReferenceOffered() const
{
    const QAction *lightSave = action(WindowAction::lightCollectAct);
    return lightSave && lightSave->isVisible();
}

void MainWindow::enableRemoteCollectCommands()
{
    for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct),
                       action(WindowAction::lightCollectAct), action(WindowAction::darkCollectAct)})
        if (a)
            a->setEnabled(true);
}

// Locks everything for a single acquisition. The four commands named here are set apart because
// setCollectControlsEnabled() does not touch them; singleCollect() later gives the continuous one
// back as the stop command.
void MainWindow::disableAcquisitionActions()
{
    workbench->setCollectState(COLLECT_SINGLE);
    for (QAction *a : {action(WindowAction::continueCollectAct), action(WindowAction::darkCollectAct),
                       action(WindowAction::signalDarkCollectAct), action(WindowAction::lightCollectAct)})
        a->setEnabled(false);
    disableCollectControls();
}

// Switches the controls that follow each other in every acquisition. The continuous command is
// left out on purpose of use: it is the stop command during a run, so each caller decides about
// it, and about the three reference commands, itself.
void MainWindow::setCollectControlsEnabled(bool on)
{
    for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::jointControlAct),
                       action(WindowAction::saveCurrentSpecAct), action(WindowAction::openRawFileAct),
                       action(WindowAction::copyDataClipboardAct), action(WindowAction::saveImageAct),
                       action(WindowAction::savePDFAct), action(WindowAction::addToDatabaseAct),
                       action(WindowAction::detectionAct), action(WindowAction::spectrumAdvancedSettingAct)})
        if (a)
            a->setEnabled(on);
    // The mode menu is locked along with the commands, so the running mode cannot be changed from
    // it during an acquisition.
    if (menuOf(WindowMenu::modeMenu))
        menuOf(WindowMenu::modeMenu)->setEnabled(on);
}

void MainWindow::disableCollectControls()
{
    setCollectControlsEnabled(false);
    ui.devicePanel->collect().disableCollectControls();
}

// Enables without regard to what was enabled before. After a refused start, follow it with
// ActionStates::restore(), or commands that were greyed for another reason become available.
void MainWindow::enableCollectControls()
{
    setCollectControlsEnabled(true);
    ui.devicePanel->collect().enableCollectControls();
}

QString MainWindow::multiSpectrumRefusal()
{
    return tr("一机多光谱模式不可用：所选光谱仪每次读取只给出一条光谱，无法分成多条。请在“光谱仪设置”中取消“一机多光谱模式”。");
}

// Takes one acquisition whose spectra are collected under a common group item. The group is
// created on the first call and reused as long as run.multiSpectrumGroupItem is set, so later
// calls build the record but add no second group.
void MainWindow::multiSpectrumCollect()
{
    SpectrumRecord record;
    // The group of the area sensor's spectra, named in the interface's language.
    record.insert("name", tr("面阵光谱"));
    record.insert("laserlevel", QString::number(ui.devicePanel->getLaserPower()));
    // In milliseconds, as every record keeps it and its page shows it.
    record.insert("intgrtime", QString::number(double(ui.devicePanel->getIntegrationTimeUs()) / 1000.0));
    if (!run.multiSpectrumGroupItem && ui.dataSourcePanel) {
        record.insert("groupid", QUuid::createUuid().toString());
        run.multiSpectrumGroupItem = ui.dataSourcePanel->addSpectrumItem(record, true);
    }
    ui.devicePanel->singleCollect(-1);
    workbench->setCollectState(COLLECT_SCAN_POINT);
}

// Checks first, changes afterwards: until the long-integration question is answered, nothing in
// the window has been altered and a refusal can simply return. From there on, a start that fails
// must undo the locking, the collection state and the report.
void MainWindow::singleCollect()
{
    ConfigManager *store = ConfigManager::getInstance();
    Prompter *prompter = Prompter::instance();
    // A refusal goes to three places: the workbench keeps the text as the last refusal, the status
    // line shows it and a message box tells the user.
    auto refuse = [&](const QString &text) {
        workbench->setLastCommandRefusal(text);
        showCommandReport(commandReport.refuse(text));
        prompter->information(this, tr("问题"), text, QMessageBox::Ok);
    };
    // A spectrometer reads one spectrum at a time: cut into parts it would give half spectra on
    // the whole wavelength axis, which no page can take, and the run would end with nothing.
    if (store->getMultiSpectrum() >= 1) {
        refuse(multiSpectrumRefusal());
        return;
    }
    // Asks the session whether an acquisition is really running instead of reading the collection
    // state, which is only the window's own note.
    if (ui.devicePanel->session().status().acquisitionRunning()) {
        refuse(tr("正在采集光谱，请先停止采集后再进行操作"));
        return;
    }
    // This snapshot and the state on the next line are what both failure paths return to, so they
    // must be read before disableAcquisitionActions(), which changes both.
    const ActionStates before(*this);
    const int stateBefore = workbench->collectState();
    // With a controlled instance the instrument is on the other side, so the checks of the local
    // spectrometer, laser and integration time below are skipped.
    if (remoteClient(*remoteLink)) {
        disableAcquisitionActions();
        ui.devicePanel->setBusyIndicatorShown(true);
        showCommandReport(commandReport.begin(commandName(action(WindowAction::singleCollectAct))));
        if (!remoteLink->collectSpectrum()) {
            // The controlled instance was not reached: nothing will come back.
            ui.devicePanel->setBusyIndicatorShown(false);
            enableCollectControls();
            // enableCollectControls() brings back only the shared controls. The continuous and
            // reference commands return through the snapshot, with the state they had before.
            before.restore();
            workbench->setCollectState(stateBefore);
            showCommandReport(commandReport.end(false));
        }
        return;
    }
    if (ui.devicePanel->listedDeviceCount() == 0) {
        refuse(tr("没有找到合适的光谱仪器设备"));
        return;
    }
    if (workbench->chosenRunningMode() == RUNNING_MODE_RAMAN) {
        // A laser operated by hand cannot appear in the list, so an empty list is refused only
        // when another laser interface is chosen.
        if (ui.devicePanel->lightControls().listedLaserCount() == 0
            && ui.devicePanel->lightControls().chosenLaserInterface() != LaserInterfaceManual) {
            refuse(tr("没有找到合适的激光器设备"));
            return;
        }
        if (ui.devicePanel->laserWavelengthText().toDouble() <= 100.0) {
            refuse(tr("激光器波长不正确"));
            return;
        }
    }
    // Asked last, so the user is not bothered with it when the start would be refused anyway. A
    // "no" is only reported; there is nothing to undo yet.
    if (!ui.devicePanel->integration().confirmLongIntegration()) {
        showCommandReport(commandReport.refuse(tr("采集已取消")));
        return;
    }
    disableAcquisitionActions();
    // The live filter starts afresh only when the user's own command led here. A direct call from
    // other code has a different sender, or none, and leaves the filter's memory as it is.
    if (sender() == action(WindowAction::singleCollectAct))
        ui.devicePanel->liveFilter().reset();
    showCommandReport(commandReport.begin(commandName(action(WindowAction::singleCollectAct))));
    // False means the acquisition did not start, so no end will follow that could unlock the
    // window; it has to be done here.
    if (!ui.devicePanel->singleCollect(-1)) {
        enableCollectControls();
        before.restore();
        workbench->setCollectState(stateBefore);
        showCommandReport(commandReport.end(false));
    } else {
        // A single of any length can be stopped: "连续" reads "停止" until it ends.
        QAction *stop = action(WindowAction::continueCollectAct);
        // disableAcquisitionActions() has just greyed this command. It returns as the stop
        // command, and a click on it arrives in continueCollect(), which passes it on to
        // stopSingleCollect(). collectFinished() gives it its usual face again.
        stop->setIcon(QIcon(StopIcon));
        stop->setText(tr("停止"));
        stop->setEnabled(true);
    }
    // Whole seconds only: an integration time of 2,500,000 µs counts as 2 seconds, one of 900,000
    // µs as 0.
    workbench->addLaserUseSeconds(int(ui.devicePanel->getIntegrationTimeUs() / 1000000));
}

// Reads the command's name first, while the action still shows the stop text; collectFinished()
// may change it before this function is over.
void MainWindow::stopSingleCollect()
{
    const QString stopName = commandName(action(WindowAction::continueCollectAct));
    // Set before the stop is given, so that collectFinished() finds it however soon the
    // acquisition ends, and shows the stopped state in place of a running countdown.
    run.stopAsked = true;
    ui.devicePanel->stopCollect();
    showCommandReport(commandReport.begin(stopName));
    showCommandReport(commandReport.end(true, true));
    // Back once the single has ended, which the stop brings about within one read.
    action(WindowAction::continueCollectAct)->setEnabled(false);
    finishIfNothingRuns();
}

void MainWindow::finishIfNothingRuns()
{
    // The end of a thread that is no longer running tells nothing more: the commands come back
    // now, or "停止" would stay greyed for good.
    if (!ui.devicePanel->session().status().acquisitionRunning())
        collectFinished();
}

// One command both starts and stops. It is sorted out in this order: a remote run, a single under
// way that is to be stopped, the checks, a run under way that is to be stopped, and last a new
// run.
void MainWindow::continueCollect()
{
    ConfigManager *store = ConfigManager::getInstance();
    Prompter *prompter = Prompter::instance();
    RemoteManager *remote = remoteLink.get();
    if (remoteClient(*remoteLink)) {
        // A remote run has no local thread to ask, so the workbench's flag alone tells whether
        // this click means stop or start.
        if (workbench->remoteRunActive()) {
            showCommandReport(commandReport.begin(commandName(action(WindowAction::continueCollectAct))));
            showCommandReport(commandReport.end(true, true));
            // When the request does not get through, no stop signal will come back, so the slot
            // for that signal is called directly. Otherwise the signal itself ends the run shown
            // here.
            if (!remote->stopContinueCollectSpectrum())
                onRemoteContinueCollectStoped();
            return;
        }
        showCommandReport(commandReport.begin(commandName(action(WindowAction::continueCollectAct)), true));
        disableCollectControls();
        workbench->setCollectState(COLLECT_CONTINUOUS);
        workbench->setRemoteRunActive(true);
        action(WindowAction::continueCollectAct)->setIcon(QIcon(StopIcon));
        action(WindowAction::continueCollectAct)->setText(tr("停止"));
        for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                           action(WindowAction::lightCollectAct)})
            a->setEnabled(false);
        // The window was set to running before the request went out, so a failed request has to
        // take all of it back.
        if (!remote->continueCollectSpectrum()) {
            showCommandReport(commandReport.end(false, true));
            onRemoteContinueCollectStoped();
            // The slot called just above resets the stop command, the shared controls, the state
            // and the flag. The reference commands were disabled separately and are given back
            // here.
            for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                               action(WindowAction::lightCollectAct)})
                a->setEnabled(true);
        }
        return;
    }
    // "停止" during a single stops it.
    if (workbench->collectState() == COLLECT_SINGLE && ui.devicePanel->session().status().acquisitionRunning()) {
        stopSingleCollect();
        return;
    }
    auto refuse = [&](const QString &title, const QString &text) {
        workbench->setLastCommandRefusal(text);
        showCommandReport(commandReport.refuse(text));
        prompter->information(this, title, text, QMessageBox::Ok);
    };
    if (ui.devicePanel->listedDeviceCount() == 0) {
        refuse(tr("问题"), tr("没有找到合适的光谱仪器设备"));
        return;
    }
    if (workbench->chosenRunningMode() == RUNNING_MODE_RAMAN) {
        if (ui.devicePanel->lightControls().listedLaserCount() == 0) {
            refuse(tr("错误"), tr("没有找到合适的激光器设备"));
            return;
        }
        if (ui.devicePanel->laserWavelengthText().toDouble() <= 100.0) {
            refuse(tr("问题"), tr("激光器波长不正确"));
            return;
        }
    }
    // Refused only from the idle state, so that a run already under way can still be stopped while
    // the setting is on.
    if (store->getMultiSpectrum() >= 1 && workbench->collectState() == COLLECT_IDLE) {
        refuse(tr("一机多光谱模式"), multiSpectrumRefusal());
        return;
    }
    // Any state other than idle makes the click a stop.
    if (workbench->collectState() != COLLECT_IDLE) {
        // Taken before the stop, since the end of the run sets the action's text back to the start
        // command.
        const QString stopName = commandName(action(WindowAction::continueCollectAct));
        // Has to be idle before the acquisition ends: collectFinished() returns the controls and
        // the stop command for idle, single and reference, but treats the continuous state as a
        // run that goes on and would leave them locked.
        workbench->setCollectState(COLLECT_IDLE);
        ui.devicePanel->session().fastSave().setFastSaveState(COLLECT_IDLE);
        run.stopAsked = true;
        ui.devicePanel->stopCollect();
        // The stop is done once the thread is told; frames already under way repeat its report.
        showCommandReport(commandReport.begin(stopName));
        showCommandReport(commandReport.end(true, true));
        // Greyed until collectFinished() enables it, so a second click during the stopping cannot
        // be taken as a new start.
        action(WindowAction::continueCollectAct)->setEnabled(false);
        if (ui.dataSourcePanel)
            ui.dataSourcePanel->setButtonsEnabled(true);
        // Every whole second of the run counts, however long it was.
        const qint64 seconds = (run.acquisitionClockMs() - run.continuousStartMs) / 1000;
        // The division drops the remainder: a run of 12,900 ms adds 12 seconds, one of 800 ms adds
        // nothing.
        if (seconds > 0)
            workbench->addLaserUseSeconds(int(seconds));
        // Comes after the stop, so the queue is emptied when the run has already been told to end
        // and not while it is meant to go on filling it.
        waitForCachedSpectra();
        finishIfNothingRuns();
        return;
    }
    if (!ui.devicePanel->integration().confirmLongIntegration()) {
        showCommandReport(commandReport.refuse(tr("采集已取消")));
        return;
    }
    const ActionStates before(*this);
    // Read before the text below changes to the stop command; the report would otherwise name the
    // run after its own stop.
    const QString runName = commandName(action(WindowAction::continueCollectAct));
    // A new run always starts with an empty live filter, so frames of an earlier measurement do
    // not flow into its first ones.
    ui.devicePanel->liveFilter().reset();
    workbench->setCollectState(COLLECT_CONTINUOUS);
    // The fast save keeps a collection state of its own. It is changed together with the
    // workbench's at the start, at the stop and after a failed start, and the two must not drift
    // apart.
    ui.devicePanel->session().fastSave().setFastSaveState(COLLECT_CONTINUOUS);
    disableCollectControls();
    action(WindowAction::continueCollectAct)->setIcon(QIcon(StopIcon));
    action(WindowAction::continueCollectAct)->setText(tr("停止"));
    // A run is always stoppable, whatever the end of the one before left.
    action(WindowAction::continueCollectAct)->setEnabled(true);
    for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                       action(WindowAction::lightCollectAct)})
        a->setEnabled(false);
    if (ui.dataSourcePanel)
        ui.dataSourcePanel->setButtonsEnabled(false);
    showCommandReport(commandReport.begin(runName, true));
    // After a failed start the steps above are undone one by one. The snapshot comes after
    // enableCollectControls() and also settles the continuous and reference commands.
    if (!ui.devicePanel->continueCollect(-1)) {
        showCommandReport(commandReport.end(false, true));
        action(WindowAction::continueCollectAct)->setIcon(QIcon(ContinueIcon));
        action(WindowAction::continueCollectAct)->setText(tr("连续"));
        enableCollectControls();
        before.restore();
        workbench->setCollectState(COLLECT_IDLE);
        ui.devicePanel->session().fastSave().setFastSaveState(COLLECT_IDLE);
        if (ui.dataSourcePanel)
            ui.dataSourcePanel->setButtonsEnabled(true);
        return;
    }
    // Noted only once the run has really started; the stop branch above subtracts it to get the
    // seconds of laser use.
    run.continuousStartMs = run.acquisitionClockMs();
    const int trigger = workbench->triggerMode();
    if ((trigger == TriggerExternal || trigger == TriggerAsyncResetExternal || trigger == TriggerHighSpeedExternal)
        && autoSavingFrames(ui.dataSourcePanel)) {
        // Emptied before the writer starts, so frames left from an earlier run are not saved as
        // part of this one.
        clearFastSaveQueue();
        ui.devicePanel->files().startFastSaveThread();
    }
}


void MainWindow::clearFastSaveQueue()
{
    ui.devicePanel->session().fastSave().clearFastSaveQueue();
}

// Holds the window until the frames still queued for saving are written. It does nothing unless
// the trigger is an external one and the record page is saving automatically.
void MainWindow::waitForCachedSpectra()
{
    const int trigger = workbench->triggerMode();
    const bool external = trigger == TriggerExternal || trigger == TriggerExternalFlash
                          || trigger == TriggerAsyncResetExternal || trigger == TriggerAsyncResetExternalFlash
                          || trigger == TriggerHighSpeedExternal;
    if (!external || !autoSavingFrames(ui.dataSourcePanel))
        return;
    // The whole window is disabled for the wait, so the user cannot start another command while
    // the queue is being written. Every way out of the loop leads to the line that enables it
    // again.
    setEnabled(false);
    DeviceSession &session = ui.devicePanel->session();
    // Only a running writer drains the queue; without one the wait would never end (the writer
    // reports what it could not write itself).
    for (int n = session.fastSave().fastSaveQueued(); n > 0 && session.fastSave().fastSaveRunning(); n = session.fastSave().fastSaveQueued()) {
        // The count is read anew in each round. With 12 frames queued the tip shows 12, a wait
        // follows, and the loop ends as soon as the next reading is 0 or the writer has stopped.
        Toast::showTip(tr("缓存数据保存中剩余:") + QString::number(n), 1500, nullptr);
        waitProcessingEvents(FixedWaits::ms(2000));
    }
    Toast::showTip(tr("缓存数据保存完成"), 500, nullptr);
    setEnabled(true);
}

// Ends the remote run in this window. It answers the controlled instance's signal, and
// continueCollect() calls it directly when a request could not be sent and no signal can be
// expected.
void MainWindow::onRemoteContinueCollectStoped()
{
    action(WindowAction::continueCollectAct)->setIcon(QIcon(ContinueIcon));
    action(WindowAction::continueCollectAct)->setText(tr("连续"));
    action(WindowAction::continueCollectAct)->setEnabled(true);
    enableCollectControls();
    workbench->setCollectState(COLLECT_IDLE);
    // Without this the next click on the continuous command would be taken as another stop.
    workbench->setRemoteRunActive(false);
}

// Stores the background. A connected client sends its last spectrum to the controlled instance;
// otherwise the device panel takes the reference, either within a continuous run or as an
// acquisition of its own.
void MainWindow::darkCollect()
{
    Prompter *prompter = Prompter::instance();
    const QString name = commandName(action(WindowAction::darkCollectAct));
    if (remoteClient(*remoteLink)) {
        // Without a data source, or before the first acquisition, the vector is empty. That is
        // refused below, so an empty background is never sent.
        const QVector<double> raw = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().rawSpectra : QVector<double>();
        if (!raw.isEmpty()) {
            showCommandReport(commandReport.begin(name));
            remoteLink->setBackgroundSpectrum(raw);
            showCommandReport(commandReport.end());
        } else {
            showCommandReport(commandReport.refuse(tr("请先采集图谱后才能保存背景")));
            prompter->information(this, tr("失败"), tr("请先采集图谱后才能保存背景"), QMessageBox::Ok);
        }
        return;
    }
    if (ui.devicePanel->listedDeviceCount() == 0) {
        showCommandReport(commandReport.refuse(tr("没有找到合适的光谱仪器设备")));
        prompter->information(this, tr("问题"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    action(WindowAction::darkCollectAct)->setEnabled(false);
    showCommandReport(commandReport.begin(name));
    // Within a continuous run the state stays continuous and the single and stop commands are left
    // alone, so the run goes on and can still be stopped. Only after a refusal are the reference
    // commands enabled here; otherwise collectFinished() does it.
    if (workbench->collectState() == COLLECT_CONTINUOUS) {
        if (!ui.devicePanel->darkCollect(-1))
            for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                               action(WindowAction::lightCollectAct)})
                a->setEnabled(true);
        reportReferenceOutcome();
        return;
    }
    // The reference state makes collectFinished() unlock everything and return to idle when the
    // acquisition ends. If the panel refuses, no end follows, and the block below does the same
    // work.
    workbench->setCollectState(COLLECT_REFERENCE);
    action(WindowAction::singleCollectAct)->setEnabled(false);
    action(WindowAction::continueCollectAct)->setEnabled(false);
    if (!ui.devicePanel->darkCollect(-1)) {
        for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct),
                           action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                           action(WindowAction::lightCollectAct)})
            a->setEnabled(true);
        workbench->setCollectState(COLLECT_IDLE);
    }
    reportReferenceOutcome();
}

// Closes the report of a reference command from the result the panel keeps of its last one. It
// must therefore be called right after the panel's command, before another reference can replace
// that result.
void MainWindow::reportReferenceOutcome()
{
    switch (ui.devicePanel->lastReferenceResult()) {
    case DevicePanel::ReferenceStarted:
        // The acquisition that takes the reference ends the command.
        break;
    // Stored at once, from a spectrum already there: no acquisition will end this command, so it
    // is ended here.
    case DevicePanel::ReferenceStored:
        showCommandReport(commandReport.end(true));
        break;
    case DevicePanel::ReferenceRefused:
    case DevicePanel::ReferenceRefusedAndReplied:
        showCommandReport(commandReport.end(false));
        break;
    }
}

void MainWindow::signalDarkCollect()
{
    referenceCollect(2);
}

void MainWindow::lightCollect()
{
    referenceCollect(3);
}

// Shared by the dark and the light reference: kind 2 is dark, and any other value is handled as
// light. The two differ in name, texts, sub-code, the panel's command and the kind of reply to a
// controller.
void MainWindow::referenceCollect(int kind)
{
    const bool dark = kind == 2;
    Prompter *prompter = Prompter::instance();
    RemoteManager *remote = remoteLink.get();
    // The sub-code depends on both the running mode and the kind, so references taken in different
    // modes can be kept apart.
    const int code = referenceSubCode(workbench->runningMode(), kind);
    const QVector<double> raw = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().rawSpectra : QVector<double>();
    const QString name = commandName(dark ? action(WindowAction::signalDarkCollectAct)
                                          : action(WindowAction::lightCollectAct));
    if (remoteClient(*remoteLink)) {
        if (raw.isEmpty()) {
            const QString why = dark ? tr("请先采集图谱后才能保存暗光谱") : tr("请先采集图谱后才能保存明光谱");
            showCommandReport(commandReport.refuse(why));
            prompter->information(this, tr("失败"), why, QMessageBox::Ok);
            return;
        }
        showCommandReport(commandReport.begin(name));
        // As a client, the light reference is only stored on this side; the dark one is also sent
        // to the controlled instance as its background.
        if (!dark) {
            ui.devicePanel->referenceStore().saveReferenceSpectrum(code, raw);
            showCommandReport(commandReport.end());
            return;
        }
        // The order matters: the session takes the raw spectrum first, and what is stored on the
        // next line is the dark spectrum read back from the session, not the raw array. The
        // controlled instance is sent the raw one.
        ui.devicePanel->session().spectra().takeBackground(raw);
        ui.devicePanel->referenceStore().saveReferenceSpectrum(code, ui.devicePanel->session().spectra().darkSpectrum());
        remote->setBackgroundSpectrum(raw);
        showCommandReport(commandReport.end());
        return;
    }
    // Picks the reply that matches the request's kind. In this function 0 goes with success and 2
    // with a refusal.
    auto reply = [&](int replyCode, const QString &text) {
        if (dark)
            remote->replySaveDarkSpectrum(replyCode, text);
        else
            remote->replySaveLightSpectrum(replyCode, text);
    };
    const bool server = remoteServer(*remoteLink);
    if (ui.devicePanel->listedDeviceCount() == 0) {
        showCommandReport(commandReport.refuse(tr("没有找到合适的光谱仪器设备")));
        // The controller gets the reason as a reply. A message box here would wait for someone at
        // this screen while the controller heard nothing.
        if (server)
            reply(2, tr("没有找到合适的光谱仪器设备"));
        else
            prompter->information(this, tr("问题"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    action(WindowAction::lightCollectAct)->setEnabled(false);
    action(WindowAction::signalDarkCollectAct)->setEnabled(false);
    showCommandReport(commandReport.begin(name));
    // Wrapped so that the command can be given at the right moment in either branch below, after
    // the state is set, and runs exactly once. The light command returns a number, of which
    // anything but 0 counts as accepted.
    auto command = [&] { return dark ? ui.devicePanel->darkCollect(code) : ui.devicePanel->signalLightCollect(code) != 0; };
    if (workbench->collectState() != COLLECT_CONTINUOUS) {
        workbench->setCollectState(COLLECT_REFERENCE);
        action(WindowAction::singleCollectAct)->setEnabled(false);
        action(WindowAction::continueCollectAct)->setEnabled(false);
        if (!command()) {
            for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct),
                               action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                               action(WindowAction::signalDarkCollectAct)})
                a->setEnabled(true);
            workbench->setCollectState(COLLECT_IDLE);
        }
    } else if (!command()) {
        // In a continuous run only the reference commands were locked, so only they are given
        // back; the state and the stop command belong to the run.
        for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                           action(WindowAction::signalDarkCollectAct)})
            a->setEnabled(true);
    }
    reportReferenceOutcome();
    // One reply per request, with what really happened; the panel's own refusal reply is it.
    if (!server)
        return;
    // Started counts as success too: the controller hears that the reference has been accepted,
    // not that its frame has arrived.
    switch (ui.devicePanel->lastReferenceResult()) {
    case DevicePanel::ReferenceStarted:
    case DevicePanel::ReferenceStored:
        reply(0, "success");
        break;
    case DevicePanel::ReferenceRefused:
        reply(2, tr("请先采集图谱后才能保存背景"));
        break;
    case DevicePanel::ReferenceRefusedAndReplied:
        break;
    }
}

// Starts a timed series and returns true only if the panel began it. On false the window is as it
// was before the call, so the caller has nothing to undo.
bool MainWindow::periodCollect(QString path, int mode)
{
    Prompter *prompter = Prompter::instance();
    const bool server = remoteServer(*remoteLink);
    if (ui.devicePanel->session().status().acquisitionRunning()) {
        if (!server)
            prompter->information(this, tr("问题"), tr("正在采集光谱，请先停止采集后再进行操作"), QMessageBox::Ok);
        return false;
    }
    if (workbench->chosenRunningMode() == RUNNING_MODE_RAMAN) {
        if (ui.devicePanel->listedDeviceCount() == 0) {
            prompter->information(this, tr("问题"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
            return false;
        }
        if (ui.devicePanel->lightControls().listedLaserCount() == 0) {
            prompter->information(this, tr("问题"), tr("没有找到合适的激光器设备"), QMessageBox::Ok);
            return false;
        }
    }
    const ActionStates before(*this);
    // The series' mode becomes the collection state. collectFinished() reads it after an
    // acquisition and, for the intensity and peak series, leaves the controls locked.
    workbench->setCollectState(mode);
    for (QAction *a : {action(WindowAction::continueCollectAct), action(WindowAction::darkCollectAct),
                       action(WindowAction::signalDarkCollectAct), action(WindowAction::lightCollectAct)})
        a->setEnabled(false);
    disableCollectControls();
    workbench->setPeriodSavePath(path);
    if (ui.devicePanel->periodCollect(path, mode))
        return true;
    // With a connected controller no box is opened here; the return value carries the failure to
    // the caller.
    if (!server)
        prompter->information(this, tr("错误"), tr("周期采集失败"), QMessageBox::Ok);
    enableCollectControls();
    before.restore();
    workbench->setCollectState(COLLECT_IDLE);
    return false;
}

// Cleans up when an acquisition ends. How much is unlocked depends on the state: nothing for the
// intensity and peak series, the record page and reference commands for a continuous run, and
// everything for idle, single and reference.
void MainWindow::collectFinished()
{
    // Kept in a variable because the state is set to idle further down, while the report still
    // needs the one the acquisition ended in.
    const int state = workbench->collectState();
    if (state != COLLECT_INTENSITY_SERIES && state != COLLECT_PEAK_SERIES) {
        if (ui.dataSourcePanel)
            ui.dataSourcePanel->setButtonsEnabled(true);
        for (QAction *a : {action(WindowAction::darkCollectAct), action(WindowAction::signalDarkCollectAct),
                           action(WindowAction::lightCollectAct)})
            a->setEnabled(true);
    }
    // Idle is in this list because a stopped continuous run has already been set to idle by the
    // time its acquisition ends.
    if (state == COLLECT_IDLE || state == COLLECT_SINGLE || state == COLLECT_REFERENCE) {
        enableCollectControls();
        action(WindowAction::continueCollectAct)->setIcon(QIcon(ContinueIcon));
        action(WindowAction::continueCollectAct)->setText(tr("连续"));
        action(WindowAction::continueCollectAct)->setEnabled(true);
        workbench->setCollectState(COLLECT_IDLE);
    }
    ui.devicePanel->setBusyIndicatorShown(false);
    // A stopped acquisition's countdown would go on telling seconds that will never run.
    if (run.stopAsked)
        status.showStopped();
    // Holds for one end only; left set, it would make the next ordinary acquisition look stopped.
    run.stopAsked = false;
    const bool progressFull = status.completeProgress();
    // The acquisition's own command is named in the report; a continuous run keeps its line,
    // unless its frame means nothing.
    const QString refusal = run.frameRefusal;
    // Cleared once copied, so the reason belongs to this acquisition alone and does not turn up in
    // the report of the next.
    run.frameRefusal.clear();
    const QString report = commandReport.acquisitionEnded(state == COLLECT_CONTINUOUS, refusal);
    // A progress that was not full ends silently, unless its frame was refused: the user must
    // learn that reason in either case.
    if (progressFull || !refusal.isEmpty())
        showCommandReport(report);
    // With automatic identification on, the page is brought to the front if the tab widget holds
    // it; indexOf() gives -1 when it does not. The old results are cleared before the search, so
    // they cannot be taken for those of the new spectrum.
    if (ui.searchResultWidget && ui.searchResultWidget->isAutoDetectChecked()) {
        if (ui.rightTabWidget && ui.rightTabWidget->indexOf(ui.searchResultWidget) >= 0)
            ui.rightTabWidget->setCurrentWidget(ui.searchResultWidget);
        ui.searchResultWidget->clearResults();
        if (DbManager *library = dbManager(2))
            library->searchLibrary();
    }
}

// Goes through all the session's spectrometers, not just the selected one, since each may be
// waiting for its own trigger.
void MainWindow::cancelAllExternalTriggers()
{
    SessionSpectrometers &devices = ui.devicePanel->session().spectrometers();
    for (const QString &key : devices.keys())
        devices.writes().cancelExternalTrigger(key);
}

// Does nothing unless one of the external trigger modes is set, so an acquisition without an
// outside trigger is not cut short by it.
void MainWindow::onExternalTriggerReset()
{
    const int trigger = workbench->triggerMode();
    if (trigger != TriggerExternal && trigger != TriggerExternalFlash && trigger != TriggerAsyncResetExternal
        && trigger != TriggerAsyncResetExternalFlash && trigger != TriggerHighSpeedExternal)
        return;
    // The period panel's ultra-fast run is always idle here (the panel has no such run yet). The
    // read waiting for a trigger is ended as a stop: its cancelled frame is no spectrum.
    ui.devicePanel->session().stopAcquisition();
    // Set to idle so that the end of the cancelled read unlocks the controls in collectFinished(),
    // even if it was part of a continuous run.
    workbench->setCollectState(COLLECT_IDLE);
    cancelAllExternalTriggers();
}

// Joint control needs at least one chosen pin. Without one the action is unchecked again and the
// request to switch on does not reach the session.
void MainWindow::onJointControlToggled(bool on)
{
    if (on && workbench->jointControlPinCount() == 0) {
        Prompter::instance()->information(this, tr("提示"), tr("请在'控制面板'中至少勾选一个联控引脚。"),
                                          QMessageBox::Ok);
        action(WindowAction::jointControlAct)->setChecked(false);
        return;
    }
    action(WindowAction::jointControlAct)
        ->setIcon(QIcon(on ? ":/kelvora/image/joint_control_enable.png" : ":/kelvora/image/joint_control_disable.png"));
    ui.devicePanel->session().accessories().setJointControl(on);
}

// The report is begun before the scan, because the scan's end report comes through deviceScanEnded
// and may arrive before the call returns. The call returns true when the scan was turned down;
// only then is the command closed here.
void MainWindow::scanDevice()
{
    showCommandReport(commandReport.begin(commandName(action(WindowAction::scanDeviceAct))));
    // A running acquisition keeps the devices: the scan does not run.
    if (ui.devicePanel->scanDevices())
        showCommandReport(commandReport.end(false));
}

void MainWindow::showCommandReport(const QString &text)
{
    status.showStatus(text);
}




// Requires the idle state, not merely that no thread is running, so the automatic exposure cannot
// come between the acquisitions of a series.
void MainWindow::onAutoIntegrationTriggered()
{
    Prompter *prompter = Prompter::instance();
    if (ui.devicePanel->listedDeviceCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    if (workbench->collectState() != COLLECT_IDLE) {
        prompter->warning(this, tr("警告"), tr("仅支持在空闲状态操作!"), QMessageBox::Ok);
        return;
    }
    openAutoIntegrationDialog();
}

namespace {
// The automatic exposure's results go to the device panel and the window's tips.
class WindowAutoIntegrationHost : public AutoIntegrationHost
{
public:
    // Both pointers are borrowed. The host is meant to live only as long as one dialog, while the
    // panel and the window last longer.
    WindowAutoIntegrationHost(DevicePanel *panel, MainWindow *window) : panel(panel), window(window) {}
    void selectDevice(const QString &key) override { panel->selectDevice(key); }
    void setIntegrationTimeUs(quint64 us) override { panel->setIntegrationTimeUS(us); }
    void showTip(const QString &text, int ms) override { window->showTip(text, ms); }
    void reloadDeviceSettings() override { panel->loadDeviceSettings(); }

private:
    DevicePanel *panel;
    MainWindow *window;
};
} // namespace

void MainWindow::openAutoIntegrationDialog()
{
    // Declared before the dialog, which keeps using it: locals are destroyed in reverse order, so
    // the host outlasts the dialog. Both live on the stack, so execDialog() must not return before
    // the dialog is closed.
    WindowAutoIntegrationHost host(ui.devicePanel, this);
    AutoIntegrationDialog dialog(host, this);
    Prompter::instance()->execDialog(&dialog);
}

void MainWindow::onRemoteDetectionSpecFinish(QList<QVariantMap> results)
{
    if (ui.searchResultWidget)
        ui.searchResultWidget->showSearchResults(results);
    // Runs even without an identification page, so the busy indicator does not go on after the
    // remote search has answered.
    ui.devicePanel->setBusyIndicatorShown(false);
}

void MainWindow::BatchCollect200Func()
{
    ConfigManager *store = ConfigManager::getInstance();
    // The new value comes from the stored setting, not from the action's check mark. The mark is
    // then set from it, so the two agree even if they had differed before.
    const bool on = !store->getBatchCollect();
    store->setBatchCollect(on);
    action(WindowAction::batchCollect200Act)->setChecked(on);
}

void MainWindow::setUploadvalue(int value)
{
    status.advanceSync(value);
    // The end is announced on exactly 99. A caller whose steps jump from 98 to 100 gets no synEnd,
    // and one that sends 99 twice gets it twice.
    if (value == 99)
        Q_EMIT synEnd();
}
