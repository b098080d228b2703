// The device panel's acquisition commands: checks, the thread's configuration and its start.
#include "ui/devicepanel/DevicePanelCollect.h"

#include "ui/devicepanel/DevicePanel.h"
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
    DevicePanel *panel;

    int runningMode() const
    {
        return panel->workbenchState().runningMode();
    }
    void setRunningMode(int code) const
    {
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
        if (runningMode() != RUNNING_MODE_RAMAN || LogWidget::isNumeric(panel->laserUi.laserWavelengthEdit->text()))
            return;
        tip(QObject::tr("激光器中心波长异常,已恢复为默认"), 1000);
        panel->laserUi.laserWavelengthEdit->setText("785");
    }
    bool spectrometer() const
    {
        if (panel->spectrometerUi.deviceCombo->count() > 0)
            return true;
        box(QObject::tr("未发现设备"), QObject::tr("没有找到合适的光谱仪器设备"));
        return false;
    }
    bool laser() const
    {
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

CollectControls DevicePanelCollect::readControls(bool rawPower) const
{
    ConfigManager *store = ConfigManager::getInstance();
    CollectControls c;
    c.integrationUs = panel.getIntegrationTimeUs();
    c.segmental = store->getSubsectionIntegralState(QString());
    c.maximumSliceMs = store->getMaximumTimeSlice(QString());
    c.boxcar = panel.spectrometerUi.boxcarSpin->value();
    c.hardAverage = panel.spectrometerUi.hardAverageSpin->value();
    c.softAverage = panel.hiddenUi.softAverageSpin->value();
    c.laserAuto = panel.laserUi.laserAutoRadio->isChecked() || panel.spectrometerUi.ledModeCombo->currentIndex() == 2;
    c.laserWavelength = panel.laserState.laserWavelength;
    c.laserPower = rawPower ? panel.laserUi.laserPowerSpin->value() : int(panel.getLaserPower());
    return c;
}

bool DevicePanelCollect::configureAndStart(int task, bool rawPower)
{
    panel.lastConfiguration = collectConfiguration(readControls(rawPower), task);
    panel.updateFrameSettings();
    if (panel.deviceSession->startConfigured(panel.lastConfiguration))
        return true;
    panel.stopProgressTimer();
    Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("正在采集光谱，请先停止采集后再进行操作"),
                                      QMessageBox::Ok);
    return false;
}

bool DevicePanel::singleCollect(int code)
{
    const DevicePanelChecks check { this };
    check.excitation();
    if (!spectrometerUi.autoIntegrationCheck->isChecked() && deviceSession->acquiring()) {
        check.box(tr("错误"), tr("正在连续采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    // Exactly one connection, however often a single acquisition starts.
    stack->connectFrames();
    if (!check.spectrometer() || !check.laser() || !prepareCollect())
        return false;
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_SINGLE);
    check.setRunningMode(code);
    // A problem with the automatic files is told once per acquisition run.
    deviceSession->fastSave().tellEmptyFastSaveFolderAgain();
    fileState.fileFailureTold = false;
    fileState.unmeasuredTold = false;
    if (!collect().configureAndStart(CollectThread::TaskSingle)) {
        check.setCollectState(stateBefore);
        return false;
    }
    if (ConfigManager::getInstance()->getUsIntegration(spectrometerUi.deviceCombo->currentText()) >= 1000)
        spectrometerUi.waitingSpinner->start();
    return true;
}

bool DevicePanel::continueCollect(int code)
{
    const DevicePanelChecks check { this };
    check.excitation();
    if (check.collectState() == COLLECT_PERIODIC) {
        check.box(tr("错误"), tr("正在周期采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    if (deviceSession->acquiring()) {
        check.box(tr("错误"), tr("正在采集光谱，请先停止采集后再进行操作"));
        return false;
    }
    if (!check.spectrometer())
        return false;
    deviceSession->fastSave().beginFastSaveRun();
    fileState.fileFailureTold = false;
    fileState.unmeasuredTold = false;
    if (!check.laser() || !prepareCollect())
        return false;
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_CONTINUOUS);
    check.setRunningMode(code);
    const bool ultraFast = hosts.period->ultraFastState() == BatchRunning;
    if (!collect().configureAndStart(ultraFast ? CollectThread::TaskSuperSpeed : CollectThread::TaskContinuous)) {
        check.setCollectState(stateBefore);
        return false;
    }
    fileState.outputFolderFileCount = 0;
    fileState.outputFolder.clear();
    const int trigger = workbench.triggerMode();
    if (trigger == TriggerNormal) {
        spectrometerUi.waitingSpinner->start();
    } else if (trigger == TriggerHighSpeed) {
        for (QWidget *w : std::initializer_list<QWidget *>{spectrometerUi.integrationSpin, spectrometerUi.integrationUnitCombo, spectrometerUi.hardAverageSpin, spectrometerUi.boxcarSpin})
            w->setEnabled(false);
    }
    return true;
}

bool DevicePanel::darkCollect(int code)
{
    const DevicePanelChecks check { this };
    const SessionSpectrometers &devices = deviceSession->spectrometers();
    modeGathering().darkIntegrationTimes.clear();
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
        if (!spectrometerUi.deviceCombo->itemText(i).isEmpty())
            modeGathering().darkIntegrationTimes.append(double(devices.effectiveIntegrationTimeUs(spectrometerUi.deviceCombo->itemText(i))));
    referenceSpectra().referenceIntegrationUs = integrationTimeInForceUs();
    if (deviceSession->acquiring()) {
        deviceSession->setNextTask(CollectThread::TaskDarkNextFrame);
        check.setRunningMode(code);
        lastReferenceOutcome = ReferenceStarted;
        return true;
    }
    if (spectrometerUi.shutterCombo->currentIndex() == ShutterNone) {
        const QVector<double> raw = check.lastRaw();
        // The background is taken off every later frame: a lit spectrum is kept only when the
        // operator says so (a controller's request cannot be asked and is kept as before).
        if (!raw.isEmpty() && !check.server()
            && !darkSaveConfirmed(this, darkSaveLight(deviceSession->lights().lightHeldOn(), recordHost().lastAcquisitionLit()))) {
            lastReferenceOutcome = ReferenceRefused;
            return false;
        }
        if (!raw.isEmpty()) {
            deviceSession->takeBackground(raw);
            referenceStore().saveReferenceSpectrum(code, raw);
            lastReferenceOutcome = ReferenceStored;
            return false;
        }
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
    const int stateBefore = check.collectState();
    check.setCollectState(COLLECT_SINGLE);
    check.setRunningMode(code);
    if (!collect().configureAndStart(CollectThread::TaskDark, true)) {
        check.setCollectState(stateBefore);
        lastReferenceOutcome = ReferenceRefused;
        return false;
    }
    ConfigManager *store = ConfigManager::getInstance();
    modeGathering().darkIntegrationTimes.clear();
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
        modeGathering().darkIntegrationTimes.append(double(store->getUsIntegration(spectrometerUi.deviceCombo->itemText(i))));
    lastReferenceOutcome = ReferenceStarted;
    return true;
}

int DevicePanel::signalLightCollect(int code)
{
    const DevicePanelChecks check { this };
    if (deviceSession->acquiring()) {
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
    spectrometerUi.autoIntegrationCheck->setChecked(false);
    if (!LogWidget::isNumeric(laserUi.laserWavelengthEdit->text()) || check.collectState() == COLLECT_CONTINUOUS
        || deviceSession->acquiring())
        return false;
    if (!check.spectrometer() || !check.laser() || !prepareCollect())
        return false;
    return collect().configureAndStart(CollectThread::TaskSingle);
}

bool DevicePanel::stopCollect()
{
    const DevicePanelChecks check { this };
    // The read in flight ends too: a long integration does not hold the stop.
    deviceSession->stopAcquisition();
    stopProgressTimer();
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

void DevicePanelCollect::onStoppedWithoutSpectrum()
{
    panel.spectrometerUi.waitingSpinner->stop();
    panel.stopProgressTimer();
    panel.hosts.chrome->collectFinished();
}

QList<QWidget *> DevicePanelCollect::collectControls() const
{
    const DevicePanel &p = panel;
    return { p.spectrometerUi.deviceCombo, p.hiddenUi.spectrometerInterfaceCombo, p.laserUi.laserAutoRadio, p.laserUi.laserOnRadio, p.laserUi.laserOffRadio,
             p.laserUi.laserDeviceCombo, p.laserUi.laserInterfaceCombo, p.laserUi.laserWavelengthEdit, p.hiddenUi.softAverageSpin, p.spectrometerUi.hardAverageSpin,
             p.spectrometerUi.boxcarSpin, p.spectrometerUi.shutterCombo, p.spectrometerUi.autoIntegrationCheck, p.spectrometerUi.subsectionIntegralCheck, p.spectrometerUi.hardSubsectionCheck,
             p.spectrometerUi.exposureSpin, p.modeUi.xenonFlashCountBox, p.hiddenUi.tungstenLampGroup, p.laserUi.laserAutoRadio->parentWidget(),
             p.spectrometerUi.integrationSpin, p.spectrometerUi.integrationUnitCombo };
}

void DevicePanelCollect::disableCollectControls()
{
    for (QWidget *w : collectControls())
        w->setEnabled(false);
    panel.hosts.chrome->setActionEnabled(DevicePanel::tr("串口光谱仪扫描"), false);
    panel.hosts.modes->setOperationWidgetsEnabled(RUNNING_MODE_TRANSMISSION, false);
    panel.hosts.modes->setOperationWidgetsEnabled(RUNNING_MODE_REFLECTION, false);
    panel.hosts.modes->setOperationWidgetsEnabled(RUNNING_MODE_RADIOMETRY, true);
}

void DevicePanelCollect::enableCollectControls()
{
    const DevicePanelChecks check { &panel };
    const int trigger = panel.workbench.triggerMode();
    const bool highSpeed = trigger == TriggerHighSpeed || trigger == TriggerHighSpeedFlash;
    for (QWidget *w : collectControls()) {
        bool on = true;
        if (w == panel.laserUi.laserAutoRadio || w == panel.laserUi.laserOnRadio || w == panel.laserUi.laserOffRadio)
            on = panel.laserState.laserReady;
        else if (w == panel.hiddenUi.tungstenLampGroup)
            on = !panel.hiddenUi.tungstenLampGroup->isHidden();
        else if (w == panel.spectrometerUi.boxcarSpin || w == panel.spectrometerUi.integrationSpin || w == panel.spectrometerUi.integrationUnitCombo)
            on = !highSpeed;
        else if (w == panel.spectrometerUi.exposureSpin)
            on = panel.spectrometerUi.subsectionIntegralCheck->isChecked() || panel.spectrometerUi.hardSubsectionCheck->isChecked();
        w->setEnabled(on);
    }
    panel.hosts.chrome->setActionEnabled(DevicePanel::tr("串口光谱仪扫描"), true);
    panel.hosts.chrome->setActionEnabled(DevicePanel::tr("保存背景"), true);
    const int mode = check.runningMode();
    if (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY
        || mode == RUNNING_MODE_ABSORBANCE) {
        panel.hosts.chrome->setActionEnabled(DevicePanel::tr("单次"), true);
        panel.hosts.chrome->setActionEnabled(DevicePanel::tr("保存明光谱"), true);
    }
    if (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_REFLECTION || mode == RUNNING_MODE_RADIOMETRY)
        panel.hosts.modes->setOperationWidgetsEnabled(mode, true);
    if (panel.spectrometerUi.deviceCombo->count() > 0 && (trigger == TriggerHighSpeedExternal || trigger == TriggerHighSpeed)
        && panel.deviceSession->spectrometers().isNetwork(panel.spectrometerUi.deviceCombo->currentText()))
        panel.hosts.chrome->setActionEnabled(DevicePanel::tr("单次"), false);
}

bool DevicePanelCollect::startCalibrationAcquisition()
{
    if (panel.deviceSession->acquisitionRunning()) {
        Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("正在采集光谱，请先停止采集后再进行操作"), QMessageBox::Ok);
        return false;
    }
    panel.stack->connectFrames();
    // One plain frame: no segments (slices of a minute at most), no hardware averaging, no boxcar.
    CollectControls controls = readControls(false);
    controls.segmental = 0;
    controls.maximumSliceMs = 60000;
    controls.hardAverage = 1;
    controls.boxcar = 0;
    panel.lastConfiguration = collectConfiguration(controls, CollectThread::TaskSingle);
    panel.updateFrameSettings();
    panel.deviceSession->startConfigured(panel.lastConfiguration);
    panel.spectrometerUi.waitingSpinner->start();
    return true;
}
