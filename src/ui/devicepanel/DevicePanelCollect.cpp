// The device panel's acquisition commands: checks, the thread's configuration and its start.
#include "ui/devicepanel/DevicePanelCollect.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementStack.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/widgets/LogWidget.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/DarkSaveQuestion.h"
#include "ui/widgets/Prompter.h"
#include "measurement/SessionLights.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Reply commands of the remote controller's save requests.
constexpr int RemoteSaveDarkReply = 9;
constexpr int RemoteSaveLightReply = 10;
}

uint16_t DevicePanel::getLaserPower() const
{
    return laserLevel(laserUi.laserWavelengthEdit->text().toDouble(), laserUi.laserPowerSpin->text(),
                      ConfigManager::getInstance()->get532LaserPowerAdjust());
}

// What every command checks before it starts (a friend of the panel: it reads the controls).
struct DevicePanelChecks
{
    // Borrowed, not owned: each command builds the checks on its own stack from `this`, so the
    // pointer need not outlive the call.
    DevicePanel *panel;

    int runningMode() const
    {
        return panel->workbenchState().runningMode();
    }
    void setRunningMode(int code) const
    {
        // A code of -1 means "keep the current running mode", so a command can be started without
        // switching the mode.
        if (code != -1)
            panel->workbenchState().setRunningMode(code);
    }
    void setCollectState(int state) const
    {
        panel->workbenchState().setCollectState(state);
    }
    int collectState() const { return panel->workbenchState().collectState(); }
    void tip(const QString &text, int ms) const
    {
        panel->chromeHost().showTip(text, ms);
    }
    void box(const QString &title, const QString &text) const
    {
        Prompter::instance()->information(panel, title, text, QMessageBox::Ok);
    }
    // Raman mode: a wavelength that is no number goes back to 785 and the command goes on.
    void excitation() const
    {
        // Outside Raman mode the text stays as it is, even when it is no number.
        if (runningMode() != RUNNING_MODE_RAMAN || LogWidget::isNumeric(panel->laserUi.laserWavelengthEdit->text()))
            return;
        tip(QObject::tr("激光器中心波长异常,已恢复为默认"), 1000);
        panel->laserUi.laserWavelengthEdit->setText("785");
    }
    // An empty device list is what counts as "no spectrometer". The operator is told here, so a
    // caller only has to return.
    bool spectrometer() const
    {
        if (panel->spectrometerUi.deviceCombo->count() > 0)
            return true;
        box(QObject::tr("未发现设备"), QObject::tr("没有找到合适的光谱仪器设备"));
        return false;
    }
    bool laser() const
    {
        // The command is refused only when all four conditions hold: no laser listed, an interface
        // other than manual, a configured laser other than the trigger-fired one, and Raman mode.
        // In transmission mode, for example, an empty laser list passes.
        if (panel->laserUi.laserDeviceCombo->count() == 0 && panel->laserUi.laserInterfaceCombo->currentIndex() != LaserInterfaceManual
            && ConfigManager::getInstance()->getLaser() != LaserInterfaceTriggerFired
            && runningMode() == RUNNING_MODE_RAMAN) {
            box(QObject::tr("未发现设备"), QObject::tr("没有找到合适的激光器设备"));
            return false;
        }
        return true;
    }
    QVector<double> lastRaw() const { return panel->recordHost().lastRawSpectrum(); }
    bool server() const { return panel->remoteHost().serverConnected(); }
};

// Takes a snapshot of the controls and the stored slice settings, so a caller can change single
// values before start() without touching what the operator sees. startCalibrationAcquisition()
// depends on that.
CollectControls DevicePanelCollect::readControls(bool rawPower) const
{
    ConfigManager *store = ConfigManager::getInstance();
    CollectControls c;
    c.integrationUs = panel.getIntegrationTimeUs();
    c.segmental = store->getSubsectionIntegralState(QString());
    c.maximumSliceMs = store->getMaximumTimeSlice(QString());
    c.boxcar = ui.boxcar->value();
    c.hardAverage = ui.hardAverage->value();
    c.softAverage = ui.softAverage->value();
    // The laser also counts as automatic when the LED mode stands at index 2, whatever the check
    // box says. Reordering that combo box would change the meaning of this test.
    c.laserAuto = ui.laserAuto->isChecked() || ui.ledMode->currentIndex() == 2;
    c.laserWavelength = panel.lightControls().excitationWavelength();
    // With rawPower the number in the spin box is passed unchanged; otherwise it is the level that
    // getLaserPower() derives from wavelength and power. Only the dark acquisition asks for the
    // raw number.
    c.laserPower = rawPower ? ui.laserPower->value() : int(panel.getLaserPower());
    return c;
}

bool DevicePanelCollect::configureAndStart(int task, bool rawPower)
{
    return start(readControls(rawPower), task);
}

// Common last step of the commands that start an acquisition. Returns false when the session does
// not accept the configuration; the operator has then been told already, and the caller only has
// to undo its own state.
bool DevicePanelCollect::start(const CollectControls &controls, int task)
{
    // The configuration has to be stored before handFrameSettings() runs, because that method
    // derives the averages from it. Both come before the start, so the conductor already has this
    // run's settings when frames arrive.
    configuration = collectConfiguration(controls, task);
    handFrameSettings();
    if (panel.session().startConfigured(configuration))
        return true;
    panel.stopProgressTimer();
    Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("正在采集光谱，请先停止采集后再进行操作"),
                                      QMessageBox::Ok);
    return false;
}

// Call this once: every call adds another set of connections, and Qt cannot recognise lambdas as
// duplicates. The panel is the context object, so the connections end with it.
void DevicePanelCollect::connectFrameSettings()
{
    const auto update = [this] { handFrameSettings(); };
    QObject::connect(ui.softAverage, QOverload<int>::of(&QSpinBox::valueChanged), &panel, update);
    QObject::connect(ui.spectrometer, &QComboBox::currentTextChanged, &panel, update);
    QObject::connect(ui.autoIntegration, &QCheckBox::toggled, &panel, update);
    QObject::connect(ui.integration, QOverload<int>::of(&QSpinBox::valueChanged), &panel, update);
    QObject::connect(ui.integrationUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), &panel, update);
    QObject::connect(ui.laserWavelength, &QLineEdit::textChanged, &panel, update);
    QObject::connect(ui.laserPower, QOverload<int>::of(&QSpinBox::valueChanged), &panel, update);
    // The signals report changes only, so the values the controls hold at this moment are handed
    // over once by hand.
    handFrameSettings();
}

void DevicePanelCollect::handFrameSettings()
{
    FrameConductor &conductor = panel.measurementStack().conductor();
    // Starts from the conductor's present settings and writes them back whole, so that fields not
    // set here keep their values.
    FrameSettings settings = conductor.description().settings();
    // This is the live control, while the averages below belong to the started configuration. If a
    // run starts with a soft average of 3 and the operator then enters 5, softAverage becomes 5
    // and averages stays as it was until the next start.
    settings.softAverage = ui.softAverage->value();
    // The averages the acquisition was started with, the device's and the program's.
    settings.averages = averagedFrames(configuration);
    settings.device = panel.selectedDeviceKey();
    settings.autoIntegration = ui.autoIntegration->isChecked();
    settings.gateIntegrationUs = panel.getIntegrationTimeUs();
    settings.excitation = ui.laserWavelength->text().toDouble();
    settings.laserLevel = QString::number(ui.laserPower->value());
    conductor.description().setSettings(settings);
}

bool DevicePanel::singleCollect(int code)
{
    const DevicePanelChecks check { this };
    check.excitation();
    // With automatic integration ticked, a running acquisition is not refused here; whether a new
    // one may begin is then left to startConfigured().
    if (!spectrometerUi.autoIntegrationCheck->isChecked() && deviceSession->status().acquiring()) {
        check.box(tr("错误"), tr("正在连续采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    // Exactly one connection, however often a single acquisition starts.
    stack->connectFrames();
    if (!check.spectrometer() || !check.laser() || !prepareCollect())
        return false;
    // Remembered so that a failed start can put the collect state back; otherwise the panel would
    // go on showing a single acquisition that never began.
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_SINGLE);
    check.setRunningMode(code);
    // A problem with the automatic files is told once per acquisition run.
    deviceSession->fastSave().tellEmptyFastSaveFolderAgain();
    files().beginRun();
    if (!collect().configureAndStart(CollectThread::TaskSingle)) {
        check.setCollectState(stateBefore);
        return false;
    }
    // The spinner is only for longer integrations: a stored value of 999 shows none, 1000 does.
    if (ConfigManager::getInstance()->getUsIntegration(spectrometerUi.deviceCombo->currentText()) >= 1000)
        spectrometerUi.waitingSpinner->start();
    return true;
}

bool DevicePanel::continueCollect(int code)
{
    const DevicePanelChecks check { this };
    check.excitation();
    // Tested before the general check below, so that a periodic run gets its own message, and is
    // refused even between two of its acquisitions.
    if (check.collectState() == COLLECT_PERIODIC) {
        check.box(tr("错误"), tr("正在周期采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    // Unlike singleCollect(), this makes no exception for automatic integration.
    if (deviceSession->status().acquiring()) {
        check.box(tr("错误"), tr("正在采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    if (!check.spectrometer())
        return false;
    deviceSession->fastSave().beginFastSaveRun();
    files().beginRun();
    if (!check.laser() || !prepareCollect())
        return false;
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_CONTINUOUS);
    check.setRunningMode(code);
    // The same command serves the ultra-fast batch: while that batch is running, the thread gets
    // the super-speed task instead of the continuous one.
    const bool ultraFast = hosts.period->ultraFastState() == BatchRunning;
    if (!collect().configureAndStart(ultraFast ? CollectThread::TaskSuperSpeed : CollectThread::TaskContinuous)) {
        check.setCollectState(stateBefore);
        return false;
    }
    // Reached only after a successful start, so a refused command begins no continuous folders.
    files().beginContinuousFolders();
    // Normal triggering shows the spinner, high-speed triggering locks the controls that must not
    // change during the run, and other trigger modes do neither.
    const int trigger = workbench.triggerMode();
    if (trigger == TriggerNormal) {
        spectrometerUi.waitingSpinner->start();
    } else if (trigger == TriggerHighSpeed) {
        for (QWidget *w : std::initializer_list<QWidget *>{spectrometerUi.integrationSpin, spectrometerUi.integrationUnitCombo, spectrometerUi.hardAverageSpin, spectrometerUi.boxcarSpin})
            w->setEnabled(false);
    }
    return true;
}

// Gets the background in one of three ways: from the next frame of a running acquisition, from the
// last spectrum when there is no shutter, or from a dark acquisition of its own. True means that a
// frame is still to come. False covers both "stored at once" and "refused", so callers have to
// read lastReferenceOutcome to tell them apart.
bool DevicePanel::darkCollect(int code)
{
    const DevicePanelChecks check { this };
    const SessionSpectrometers &devices = deviceSession->spectrometers();
    modeGathering().darkIntegrationTimes.clear();
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
        if (!spectrometerUi.deviceCombo->itemText(i).isEmpty())
            modeGathering().darkIntegrationTimes.append(double(devices.effectiveIntegrationTimeUs(spectrometerUi.deviceCombo->itemText(i))));
    referenceSpectra().referenceIntegrationUs = integrationTimeInForceUs();
    // A running acquisition is not interrupted; it is only told to treat its next frame as the
    // dark one. The collect state therefore stays as it is.
    if (deviceSession->status().acquiring()) {
        deviceSession->setNextTask(CollectThread::TaskDarkNextFrame);
        check.setRunningMode(code);
        lastReferenceOutcome = ReferenceStarted;
        return true;
    }
    // Without a shutter the program cannot darken the input itself, so the last raw spectrum is
    // used as the background.
    if (spectrometerUi.shutterCombo->currentIndex() == ShutterNone) {
        const QVector<double> raw = check.lastRaw();
        // The background is taken off every later frame: a lit spectrum is kept only when the
        // operator says so (a controller's request cannot be asked and is kept as before).
        if (!raw.isEmpty() && !check.server()
            && !darkSaveConfirmed(this, darkSaveLight(deviceSession->lights().lightHeldOn(), recordHost().lastAcquisitionLit()), tr("保存背景"))) {
            lastReferenceOutcome = ReferenceRefused;
            return false;
        }
        if (!raw.isEmpty()) {
            deviceSession->spectra().takeBackground(raw);
            referenceStore().saveReferenceSpectrum(code, raw);
            lastReferenceOutcome = ReferenceStored;
            return false;
        }
        // No spectrum exists yet. A connected controller gets the refusal as a reply instead of a
        // message box, which would wait for someone at the screen.
        const QString text = tr("请先采集图谱后才能保存背景");
        if (check.server()) {
            hosts.remote->reply(RemoteSaveDarkReply, 2, text);
            lastReferenceOutcome = ReferenceRefusedAndReplied;
        } else {
            check.box(tr("失败"), text);
            lastReferenceOutcome = ReferenceRefused;
        }
        return false;
    }
    // With a shutter a separate dark acquisition is started. The state is set first and put back
    // if the start fails.
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_SINGLE);
    check.setRunningMode(code);
    if (!collect().configureAndStart(CollectThread::TaskDark, true)) {
        check.setCollectState(stateBefore);
        lastReferenceOutcome = ReferenceRefused;
        return false;
    }
    ConfigManager *store = ConfigManager::getInstance();
    // Once the acquisition has started, the list filled at the top with effective times is
    // replaced by the stored integration times of the listed devices.
    modeGathering().darkIntegrationTimes.clear();
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
        modeGathering().darkIntegrationTimes.append(double(store->getUsIntegration(spectrometerUi.deviceCombo->itemText(i))));
    lastReferenceOutcome = ReferenceStarted;
    return true;
}

// Never starts an acquisition itself. Returns 1 when a running one is to deliver the light
// spectrum, and 0 otherwise, also when the last spectrum was stored successfully;
// lastReferenceOutcome holds the difference.
int DevicePanel::signalLightCollect(int code)
{
    const DevicePanelChecks check { this };
    if (deviceSession->status().acquiring()) {
        check.setRunningMode(code);
        lastReferenceOutcome = ReferenceStarted;
        return 1;
    }
    const QVector<double> raw = check.lastRaw();
    if (!raw.isEmpty()) {
        referenceStore().saveReferenceSpectrum(code, raw);
        lastReferenceOutcome = ReferenceStored;
        return 0;
    }
    const QString text = tr("请先采集图谱后才能保存背景");
    if (check.server()) {
        hosts.remote->reply(RemoteSaveLightReply, 2, text);
        lastReferenceOutcome = ReferenceRefusedAndReplied;
    } else {
        check.box(tr("失败"), text);
        lastReferenceOutcome = ReferenceRefused;
    }
    return 0;
}

bool DevicePanel::periodCollect(QString path, int mode)
{
    Q_UNUSED(path);
    Q_UNUSED(mode);
    const DevicePanelChecks check { this };
    // Automatic integration is switched off before any check, so it stays off even when the
    // command is then refused.
    spectrometerUi.autoIntegrationCheck->setChecked(false);
    // These refusals show no message. A wavelength that is no number stops the command in every
    // mode here, whereas singleCollect() resets it to 785 in Raman mode and goes on.
    if (!LogWidget::isNumeric(laserUi.laserWavelengthEdit->text()) || check.collectState() == COLLECT_CONTINUOUS
        || deviceSession->status().acquiring())
        return false;
    if (!check.spectrometer() || !check.laser() || !prepareCollect())
        return false;
    // Each call starts one single acquisition. The collect state is left untouched, so keeping it
    // is up to the caller.
    return collect().configureAndStart(CollectThread::TaskSingle);
}

bool DevicePanel::stopCollect()
{
    const DevicePanelChecks check { this };
    // The read in flight ends too: a long integration does not hold the stop.
    deviceSession->stopAcquisition();
    stopProgressTimer();
    // What is released depends on the trigger mode: high-speed flash leaves these controls as they
    // are, and modes other than the two high-speed ones enable only the integration time and its
    // unit.
    const int trigger = workbench.triggerMode();
    if (trigger == TriggerHighSpeed) {
        spectrometerUi.integrationSpin->setEnabled(true);
        spectrometerUi.integrationUnitCombo->setEnabled(true);
        spectrometerUi.boxcarSpin->setEnabled(true);
        spectrometerUi.hardAverageSpin->setEnabled(false);
    } else if (trigger != TriggerHighSpeedFlash) {
        spectrometerUi.integrationSpin->setEnabled(true);
        spectrometerUi.integrationUnitCombo->setEnabled(true);
    }
    check.setCollectState(COLLECT_IDLE);
    hosts.chrome->updateProgress(100);
    return true;
}

// Takes down the waiting signs, the spinner and the progress timer, and reports the end to the
// chrome, since no spectrum will arrive to do so.
void DevicePanelCollect::onStoppedWithoutSpectrum()
{
    ui.spinner->stop();
    panel.stopProgressTimer();
    panel.chromeHost().collectFinished();
}

// Shared by disabling and enabling, so both treat the same widgets. A control added here is
// enabled unconditionally afterwards unless enableCollectControls() gets a rule for it. The parent
// of laserAuto must exist, because the loops do not test for null.
QList<QWidget *> DevicePanelCollect::collectControls() const
{
    return { ui.spectrometer, ui.spectrometerInterface, ui.laserAuto, ui.laserOn, ui.laserOff,
             ui.laserDevice, ui.laserInterface, ui.laserWavelength, ui.softAverage, ui.hardAverage,
             ui.boxcar, ui.shutter, ui.autoIntegration, ui.subsectionIntegral, ui.hardSubsection,
             ui.exposure, ui.xenonFlashBox, ui.tungstenLamps, ui.laserAuto->parentWidget(),
             ui.integration, ui.integrationUnit };
}

void DevicePanelCollect::disableCollectControls()
{
    for (QWidget *w : collectControls())
        w->setEnabled(false);
    panel.chromeHost().setActionEnabled(DevicePanel::tr("串口光谱仪扫描"), false);
    ui.modeHost->setOperationWidgetsEnabled(RUNNING_MODE_TRANSMISSION, false);
    ui.modeHost->setOperationWidgetsEnabled(RUNNING_MODE_REFLECTION, false);
    // The radiometry widgets stay usable during an acquisition, unlike those of transmission and
    // reflection.
    ui.modeHost->setOperationWidgetsEnabled(RUNNING_MODE_RADIOMETRY, true);
}

// Does not simply reverse the disabling: each control comes back only if the present laser,
// trigger and integration settings allow it.
void DevicePanelCollect::enableCollectControls()
{
    DeviceChromeHost &chrome = panel.chromeHost();
    const int trigger = panel.workbenchState().triggerMode();
    const bool highSpeed = trigger == TriggerHighSpeed || trigger == TriggerHighSpeedFlash;
    for (QWidget *w : collectControls()) {
        bool on = true;
        // The laser switches need a ready laser. Enabling their parent later in the list does not
        // undo a false here, because Qt keeps an explicitly disabled child disabled. The lamps are
        // tested with isHidden(), which stays false when merely an enclosing widget is hidden.
        if (w == ui.laserAuto || w == ui.laserOn || w == ui.laserOff)
            on = panel.lightControls().laserReady();
        else if (w == ui.tungstenLamps)
            on = !ui.tungstenLamps->isHidden();
        else if (w == ui.boxcar || w == ui.integration || w == ui.integrationUnit)
            on = !highSpeed;
        else if (w == ui.exposure)
            on = ui.subsectionIntegral->isChecked() || ui.hardSubsection->isChecked();
        w->setEnabled(on);
    }
    chrome.setActionEnabled(DevicePanel::tr("串口光谱仪扫描"), true);
    chrome.setActionEnabled(DevicePanel::tr("保存背景"), true);
    const int mode = panel.workbenchState().runningMode();
    // Absorbance gets the two actions, but is left out of the operation widgets below.
    if (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY
        || mode == RUNNING_MODE_ABSORBANCE) {
        chrome.setActionEnabled(DevicePanel::tr("单次"), true);
        chrome.setActionEnabled(DevicePanel::tr("保存明光谱"), true);
    }
    if (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY)
        ui.modeHost->setOperationWidgetsEnabled(mode, true);
    // Must come after the block above, which may have just enabled the same action. In
    // transmission mode with a network spectrometer and high-speed triggering, the single
    // acquisition is first enabled and then switched off here.
    if (ui.spectrometer->count() > 0 && (trigger == TriggerHighSpeedExternal || trigger == TriggerHighSpeed)
        && panel.session().spectrometers().isNetwork(ui.spectrometer->currentText()))
        chrome.setActionEnabled(DevicePanel::tr("单次"), false);
}

bool DevicePanelCollect::startCalibrationAcquisition()
{
    if (panel.session().status().acquisitionRunning()) {
        Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("正在采集光谱，请先停止采集后再进行操作"), QMessageBox::Ok);
        return false;
    }
    panel.measurementStack().connectFrames();
    // One plain frame: no segments (slices of a minute at most), no hardware averaging, no boxcar.
    CollectControls controls = readControls(false);
    // Only the local copy changes; the panel and the stored settings keep their values.
    // Integration time, soft average and laser still come from the controls.
    controls.segmental = 0;
    controls.maximumSliceMs = 60000;
    controls.hardAverage = 1;
    controls.boxcar = 0;
    if (!start(controls, CollectThread::TaskSingle))
        return false;
    // Started only after the acquisition was accepted, so a refusal leaves no spinner turning.
    ui.spinner->start();
    return true;
}
