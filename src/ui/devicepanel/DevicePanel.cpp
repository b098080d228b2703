#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/DevicePanelReferences.h"
#include "ui/devicepanel/DevicePanelWidgets.h"

#include "app/StartupMarks.h"
#include "measurement/MeasurementHub.h"

#include "fileformats/StdFileReader.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "app/MicrosecondsText.h"
#include "acquisition/LightSource.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "fileformats/DelimitedNumberFile.h"
#include "measurement/DeviceCorrections.h"
#include "measurement/DeviceSession.h"
#include "measurement/IntegrationTime.h"
#include "ui/devicepanel/LaserList.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "fileformats/NumberColumnCache.h"
#include "ui/devicepanel/PanelFollowUpHost.h"
#include "ui/devicepanel/PanelFrameView.h"
#include "measurement/FrameConductor.h"
#include "app/SafeNames.h"
#include "measurement/MeasurementPipeline.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "measurement/MeasurementStack.h"
#include "measurement/FrameFollowUpRunner.h"
#include "measurement/FrameViewHost.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <QVBoxLayout>

#include <limits>

namespace {
// How long the start-up scan waits for the shown window's first frame at most.
constexpr int FirstFrameWaitMs = 1000;

// Left and right of the groups, between the tab's frame and theirs: enough to keep the two
// frames apart.
constexpr int DevicePageSideMargin = 4;

// The acquisition thread takes the slice as an int; longer slices are handed as its maximum.
int threadMicroseconds(quint64 us)
{
    return int(std::min<quint64>(us, quint64(std::numeric_limits<int>::max())));
}

// Storing a reference reaches the settings store and the gathered devices' ranges.
class PanelReferenceSaveHost : public ReferenceSaveHost
{
public:
    PanelReferenceSaveHost(QList<QVector<double>> &ranges, const SessionSpectrometers &devices)
        : ranges(ranges), devices(devices)
    {
    }
    QString whiteboardFolder() const override { return ConfigManager::getInstance()->getAdjustFilesDir(); }
    quint64 storedIntegrationUs(const QString &key) const override
    {
        return ConfigManager::getInstance()->getUsIntegration(key);
    }
    void writeDeviceKey(const QString &key, quint64 value) override
    {
        ConfigManager::getInstance()->setDeviceValue(key, QVariant::fromValue(value), QString());
    }
    void refreshDeviceRanges() override
    {
        if (devices.connections().hasSynchronisedSet())
            ranges = devices.connections().synchronisedRanges();
    }

private:
    QList<QVector<double>> &ranges;
    const SessionSpectrometers &devices;
};

}

DevicePanel::Parts::Parts(DevicePanel &panel)
    : collect(panel, CollectWidgets{panel.spectrometerUi.deviceCombo, panel.hiddenUi.spectrometerInterfaceCombo,
                                    panel.laserUi.laserAutoRadio, panel.laserUi.laserOnRadio, panel.laserUi.laserOffRadio,
                                    panel.laserUi.laserDeviceCombo, panel.laserUi.laserInterfaceCombo,
                                    panel.laserUi.laserWavelengthEdit, panel.laserUi.laserPowerSpin,
                                    panel.hiddenUi.softAverageSpin, panel.spectrometerUi.hardAverageSpin,
                                    panel.spectrometerUi.boxcarSpin, panel.spectrometerUi.shutterCombo,
                                    panel.spectrometerUi.autoIntegrationCheck, panel.spectrometerUi.subsectionIntegralCheck,
                                    panel.spectrometerUi.hardSubsectionCheck, panel.spectrometerUi.exposureSpin,
                                    panel.spectrometerUi.ledModeCombo, panel.modeUi.xenonFlashCountBox,
                                    panel.hiddenUi.tungstenLampGroup, panel.spectrometerUi.integrationSpin,
                                    panel.spectrometerUi.integrationUnitCombo, panel.spectrometerUi.waitingSpinner,
                                    panel.hosts.modes}),
      files(panel), integration(panel, [&panel] { panel.collect().handFrameSettings(); }),
      lightControls(panel, panel.hosts.modes, panel.hosts.lights),
      modes(panel, panel.spectrometerUi.deviceCombo),
      raman(RamanChoicePanel{panel.spectrometerUi.deviceCombo, panel.deviceSession, panel.workbench, panel.hosts.chrome}),
      referenceStore(panel, panel.workbench, panel.hosts.chrome),
      remoteControls(RemoteControlWidgets{panel.laserUi.laserPowerSpin, panel.laserUi.laserOnRadio,
                                          panel.laserUi.laserAutoRadio, panel.laserUi.laserOffRadio,
                                          panel.laserUi.laserDeviceCombo, panel.spectrometerUi.hardAverageSpin,
                                          panel.hiddenUi.softAverageSpin, panel.spectrometerUi.boxcarSpin,
                                          panel.hiddenUi.tungstenOnRadio, panel.hiddenUi.tungstenOffRadio,
                                          panel.spectrometerUi.subsectionIntegralCheck,
                                          panel.spectrometerUi.exposureSpin}),
      triggerModes(panel, TriggerModeControls{panel.modeUi.collectModeCombo, panel.modeUi.drawIntervalLabel,
                                              panel.modeUi.drawIntervalCombo, panel.modeUi.triggerDelayLabel,
                                              panel.modeUi.triggerDelaySpin, panel.modeUi.triggerDelayUnitCombo,
                                              panel.modeUi.xenonFlashCountBox, panel.modeUi.xenonCountSpin,
                                              panel.hiddenUi.xenonDelaySpin1, panel.hiddenUi.xenonDelaySpin2,
                                              panel.spectrometerUi.hardAverageSpin, panel.hiddenUi.softAverageSpin,
                                              panel.spectrometerUi.boxcarSpin, panel.spectrometerUi.shutterCombo,
                                              panel.hiddenUi.averageModeCombo, panel.deviceSession, panel.workbench,
                                              panel.hosts.modes})
{
}

DevicePanel::DevicePanel(WorkbenchState &state, QWidget *parent) : DevicePanel(&state, nullptr, parent) {}

DevicePanel::DevicePanel(WorkbenchState &state, MeasurementStack &stack, QWidget *parent)
    : DevicePanel(&state, &stack, parent)
{
}

DevicePanel::DevicePanel(QWidget *parent) : DevicePanel(nullptr, nullptr, parent) {}

DevicePanel::DevicePanel(WorkbenchState *state, MeasurementStack *given, QWidget *parent)
    : QWidget(parent), ownState(state ? nullptr : std::make_unique<WorkbenchState>()),
      workbench(state ? *state : *ownState)
{
    // The measurement stack first: the panel's controls reach its session from here on. A stack
    // made on another state would measure with choices the panel does not show.
    if (!given || &given->workbenchState() != &workbench) {
        ownStack = std::make_unique<MeasurementStack>(workbench, CollectThread::programLaserDrivers());
        given = ownStack.get();
    }
    stack = given;
    deviceSession = stack->session();
    stack->attachSessionAndPipeline(this, &modes());
    ConfigManager *store = ConfigManager::getInstance();
    // A panel of its own starts in the stored mode; a window's state has it already.
    if (ownState)
        ownState->chooseRunningMode(store->getRunningMode());
    const int mode = workbench.chosenRunningMode();

    auto *layout = new QVBoxLayout(this);
    // The tab's frame and each group's frame (with its form's margins inside) already set the
    // groups apart from the page's edges; a full margin between the two frames as well takes room
    // from the device names on a side the plot's half leaves narrow. Above and below as before.
    const QMargins around = layout->contentsMargins();
    layout->setContentsMargins(DevicePageSideMargin, around.top(), DevicePageSideMargin, around.bottom());
    const WidgetGroups built = WidgetBuilder(*this).build(layout);
    laserUi = built.laser;
    spectrometerUi = built.spectrometer;
    modeUi = built.mode;
    hiddenUi = built.unplaced;
    integration().bind(IntegrationControls{
        *spectrometerUi.integrationSpin, *spectrometerUi.integrationUnitCombo, *spectrometerUi.integrationUnitNote,
        *spectrometerUi.hardAverageSpin, *hiddenUi.softAverageSpin, *spectrometerUi.boxcarSpin,
        *spectrometerUi.subsectionIntegralCheck, *spectrometerUi.hardSubsectionCheck, *spectrometerUi.exposureSpin,
        *spectrometerUi.autoDarkCheck, *spectrometerUi.linearityCheck, *spectrometerUi.autoIntegrationCheck,
        *spectrometerUi.expectedIntensitySpin, *spectrometerUi.deviceCombo, *spectrometerUi.clearFrameCountButton,
        *spectrometerUi.frameNumberLabel, *spectrometerUi.frameIntervalLabel, *modeUi.continueIntervalSpin});
    lightControls().bind(LightControlWidgets{
        *laserUi.laserDeviceCombo, *laserUi.laserInterfaceCombo, *laserUi.laserWavelengthEdit, *laserUi.laserPowerSpin,
        *laserUi.laserStatusLabel, *laserUi.laserAutoRadio, *laserUi.laserOnRadio, *laserUi.laserOffRadio,
        *hiddenUi.tungstenOnRadio, *hiddenUi.tungstenOffRadio, *hiddenUi.onlineLampOnRadio, *hiddenUi.onlineLampOffRadio,
        *hiddenUi.offlineLampOnRadio, *hiddenUi.offlineLampOffRadio, *spectrometerUi.shutterCombo, *spectrometerUi.ledLabel,
        *spectrometerUi.ledModeCombo, *spectrometerUi.ledBrightnessSpin, *spectrometerUi.expectedIntensitySpin,
        *spectrometerUi.deviceCombo});
    connect(modeUi.xenonCountSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this] { triggerModes().delayTimeChange(); });

    changeRunningMode(mode);

    timingState.progressTimerId = 0;
    followUpHost = std::make_unique<PanelFollowUpHost>(*this);
    stack->attachFollowUps(followUpHost.get(), followUpHost.get(), followUpHost.get());
    frameView = std::make_unique<PanelFrameView>(
        *this, FrameReadouts{spectrometerUi.frameInfoGroup, spectrometerUi.frameNumberLabel,
                             spectrometerUi.frameIntervalLabel, spectrometerUi.waitingSpinner});
    // What the conductor shows of every frame, and what the runner ran after it, are shown on the
    // window's pages through the panel's hosts.
    stack->attachViews(frameView.get(), frameView.get());
    MeasurementPipeline &pipeline = stack->pipeline();
    // The running mode reaches the pipeline when it is set, not by reading the store per frame.
    ProcessingSettings settings;
    settings.runningMode = mode;
    settings.xAxisType = store->getXAxisType();
    settings.multipleScattering = store->getMultipleScattering();
    pipeline.settings().set(settings);
    // The Raman spectrum as its processing receives it, before it is measured.
    connect(&pipeline, &MeasurementPipeline::ramanFrameAccepted, this,
            [this](const QVector<double> &wavelengths, const QVector<double> &spectrum) {
                Q_EMIT spectrumArrived(wavelengths, spectrum, workbench.selectedSpectrometer());
            });
    connect(&workbench, &WorkbenchState::runningModeChosen, this,
            [this](int running) { stack->pipeline().settings().setRunningMode(running); });
    connect(store, &ConfigManager::xAxisTypeChanged, this, [this](int type) {
        ProcessingSettings next = stack->pipeline().settings().pending();
        next.xAxisType = type;
        stack->pipeline().settings().set(next);
    });
    connect(store, &ConfigManager::multipleScatteringChanged, this, [this](int frames) {
        ProcessingSettings next = stack->pipeline().settings().pending();
        next.multipleScattering = frames;
        stack->pipeline().settings().set(next);
    });
    integration().takeStoredUnitAutoAdjust(store->getIntegralTimeUnitSelfAdaption());
    referenceSpectra().whiteboardSaveEnabled = store->getWhiteboardSaveLocal() && store->getSpecParallelMode() == SyncIndependent;

    const int interval = store->getContinueCollectDistanceMS(QString());
    modeUi.continueIntervalSpin->setValue(interval);
    modeUi.continueIntervalSpin->setToolTip(formatMicroseconds(qint64(interval) * 1000));

    for (QRadioButton *radio : {laserUi.laserAutoRadio, laserUi.laserOnRadio, laserUi.laserOffRadio})
        radio->setEnabled(false);

    connectThread();

    // Over the main window, not the panel: it shows wherever the operator looks.
    spectrometerUi.waitingSpinner = new WaitingSpinner(parent ? parent->window() : this);
    spectrometerUi.waitingSpinner->setObjectName(QStringLiteral("waitingSpinner"));

    lightControls().startUnconnected();
    scanState.serialSpectrometerOpen = false;
    referenceSpectra().referenceIntegrationUs = 0;
    scanState.scanPending = true;
    scanState.scanTimerId = startTimer(100, Qt::CoarseTimer);

    laserUi.laserInterfaceCombo->setEnabled(false);

    integration().takeIntegrationTime(store->getUsIntegration(QString()), true);

    integration().takeStoredAverages(store->getAvgCount(QString()), store->getAvgCountHard(QString()));
    spectrometerUi.boxcarSpin->setValue(store->getBoxcar(QString()));

    integration().connectSettingControls();
    connect(spectrometerUi.deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setDeviceSpec);

    lightControls().showExcitationWavelength(store->getLaserWavelength(QString()));
    laserUi.laserPowerSpin->setValue(store->getLaserPower(QString()));

    lightControls().connectLightControls();
    triggerModes().connectModeControls();
    integration().connectIntegrationControls();

    // The program folder's offsets are every spectrometer's; the stack keeps them per device.
    stack->corrections().setWavelengthOffsets(readNumberColumn("std.txt"));
    modeGathering().baseLineAlignment = store->getBaseLineAlignment();

    // The selected spectrometer is the workbench's: whoever needs it reads the state.
    workbench.setSelectedSpectrometer(spectrometerUi.deviceCombo->currentText());
    connect(spectrometerUi.deviceCombo, &QComboBox::currentTextChanged, &workbench, &WorkbenchState::setSelectedSpectrometer);

    collect().connectFrameSettings();
}

MeasurementHub &DevicePanel::measurementHub() const
{
    return stack->hub();
}

ReferenceSpectra &DevicePanel::referenceSpectra() const
{
    return stack->references();
}

ModeGathering &DevicePanel::modeGathering() const
{
    return stack->gathering();
}

KarlmanFilter &DevicePanel::liveFilter()
{
    return stack->pipeline().kalmanFilter();
}

void DevicePanel::setChromeHost(DeviceChromeHost *host)
{
    hosts.chrome = host ? host : DeviceChromeHost::none();
}

void DevicePanel::setModeHost(DeviceModeHost *host)
{
    hosts.modes = host ? host : DeviceModeHost::none();
}

void DevicePanel::setRemoteHost(DeviceRemoteHost *host)
{
    hosts.remote = host ? host : DeviceRemoteHost::none();
}

void DevicePanel::setRecordHost(DeviceRecordHost *host)
{
    hosts.records = host ? host : DeviceRecordHost::none();
}

void DevicePanel::setExportHost(DeviceExportHost *host)
{
    hosts.exports = host ? host : DeviceExportHost::none();
}

void DevicePanel::setPeriodHost(DevicePeriodHost *host)
{
    hosts.period = host ? host : DevicePeriodHost::none();
}

void DevicePanel::setLightHost(DeviceLightHost *host)
{
    hosts.lights = host ? host : DeviceLightHost::none();
}

void DevicePanel::setMeasurementHosts(const MeasurementHosts &next)
{
    const MeasurementHosts absent;
    measuring.records = next.records ? next.records : absent.records;
    measuring.view = next.view ? next.view : absent.view;
    measuring.sequences = next.sequences ? next.sequences : absent.sequences;
    measuring.scan = next.scan ? next.scan : absent.scan;
    measuring.calibration = next.calibration ? next.calibration : absent.calibration;
    stack->attachRecordStore(measuring.records->recordStore());
    frameView->followLiveRecord();
    // The record page's saving choices as values, now and whenever one changes.
    QObject::disconnect(savingChoices);
    FollowUpChoices &choices = stack->followUpRunner().choices();
    DataSourcePanel *recordPanel = measuring.records->recordPanel();
    choices.autoSaving = recordPanel && recordPanel->isAutoSaving();
    choices.saveFileLayout = recordPanel ? recordPanel->saveFileMode() : 0;
    if (recordPanel) {
        MeasurementStack *measured = stack;
        savingChoices = connect(recordPanel, &DataSourcePanel::savingChoiceChanged, this, [measured](bool on, int layout) {
            FollowUpChoices &taken = measured->followUpRunner().choices();
            taken.autoSaving = on;
            taken.saveFileLayout = layout;
        });
    }
}

DevicePanel::~DevicePanel()
{
    // The session goes while the panel still stands: its thread reads the panel's view until it
    // has stopped, and a refused switch-off of the held light is told over the panel.
    stack->endSession();
    deviceSession = nullptr;
    // Nothing reaches the panel from the stack once it is gone.
    stack->attachViews(nullptr, nullptr);
    stack->attachFollowUps(nullptr, nullptr, nullptr);
    stack->attachSessionAndPipeline(nullptr, nullptr);
    stack->attachRecordStore(nullptr);
}

// ---- device list ---------------------------------------------------------------------------------

bool DevicePanel::scanDevices()
{
    if (scanState.scansEnded || deviceSession->status().acquisitionRunning())
        return true;
    laserUi.laserDeviceCombo->clear();
    spectrometerUi.deviceCombo->clear();
    laserUi.laserStatusLabel->setText(tr("未连接"));
    modeUi.xenonFlashCountBox->setChecked(false);
    deviceSession->threadInputs().setXenonBoxChecked(false);
    deviceSession->startScan();
    referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark.clear();
    return false;
}

void DevicePanel::updateSpecDevice(QStringList keys)
{
    // The shutdown has closed (or is closing) the listed devices: nothing is written to them.
    if (scanState.scansEnded)
        return;
    spectrometerUi.deviceCombo->clear();
    scanState.deviceKeys = keys;
    // The stand-in comes with the serial lines only when no spectrometer was found.
    const bool standIn = keys.contains(QLatin1String("Simulated Spectrometer"));
    const int serialLines = standIn ? int(keys.size()) - 1 : 0;
    Q_EMIT deviceScanEnded(standIn ? 0 : int(keys.size()), standIn, serialLines);
    if (keys.isEmpty()) {
        Prompter::instance()->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    spectrometerUi.deviceCombo->addItems(keys);
    bool serialKeys = false;
    for (const QString &key : keys)
        serialKeys = serialKeys || key.contains(QLatin1String("COM"));
    Q_EMIT spectrometersListed(keys, serialKeys);
    deviceSession->threadSettings().setTriggerMode(modeUi.xenonFlashCountBox->isChecked() ? TriggerNormalFlash : TriggerNormal);

    ConfigManager *store = ConfigManager::getInstance();
    // A stale mode would steer splicing, so fewer than two spectrometers are read independently.
    // The mode is held by the device session alone, as the devices took it.
    deviceSession->source().readIndependently();
    if (keys.size() > 1) {
        deviceSession->source().setSyncMode(store->getSpecParallelMode());
        modeUi.xenonFlashCountBox->setChecked(deviceSession->source().syncMode() == SyncFirstMaster);
        if (deviceSession->source().syncMode() == SyncAllSlaves) {
            const int external = modeUi.collectModeCombo->findData(int(TriggerExternal));
            if (external >= 0)
                modeUi.collectModeCombo->setCurrentIndex(external);
        }
    }
    applyStoredDeviceSettings(keys);
    raman().chooseRamanSpectrometer();
    modeGathering().baseLineAlignment = keys.size() == 1 ? false : store->getBaseLineAlignment();
    StartupMarks::mark("spectrometers listed");
}

void DevicePanel::onSpectrometerNoFound()
{
    deviceSession->setNextTask(CollectThread::TaskScan);
    stopProgressTimer();
    lightControls().switchOffWithSpectrometerLost();
    hosts.chrome->collectFinished();
    Q_EMIT acquisitionFailed(tr("设备访问异常, 请检查设备!"));
    Prompter::instance()->critical(this, tr("错误"), tr("设备访问异常, 请检查设备!"), QMessageBox::Ok);
}

void DevicePanel::setDeviceSpec(int index)
{
    // The combo tells the state of its new text only after this slot; the settings below read it.
    const QString currentDeviceKey = spectrometerUi.deviceCombo->currentText();
    workbench.setSelectedSpectrometer(currentDeviceKey);
    deviceSession->source().selectDevice(index, currentDeviceKey);
    Q_EMIT specChanged(currentDeviceKey);
    loadDeviceSettings();
    if (!currentDeviceKey.isEmpty())
        referenceStore().loadReferenceFiles();
}

void DevicePanel::loadDeviceSettings()
{
    const QString key = spectrometerUi.deviceCombo->currentText();
    if (key.isEmpty())
        return;
    if (key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) || isSerialPortName(key))
        deviceSession->source().setSourceKind(CollectThread::SourceSerial);
    else if (key == QLatin1String("Simulated Spectrometer"))
        deviceSession->source().setSourceKind(CollectThread::SourceSimulated);
    else
        deviceSession->source().setSourceKind(CollectThread::SourceSdk);
    ConfigManager *store = ConfigManager::getInstance();
    store->setCurrentDevice(key);
    if (deviceSession->source().sourceKind() == CollectThread::SourceSdk) {
        const double nm = deviceSession->spectrometers().laserWavelength(key);
        deviceSession->threadSettings().setLaserWavelength(nm);
        lightControls().showExcitationWavelength(nm);
    }
    laserUi.laserPowerSpin->setValue(store->getLaserPower(key));
    modeUi.xenonCountSpin->setValue(store->getXNeonCount(key));

    quint64 us = store->getUsIntegration(key);
    if (us < quint64(integration().minimumIntegrationUs()))
        us = quint64(integration().minimumIntegrationUs());
    const bool taken = integration().takeIntegrationTime(us, true);

    const int segmental = store->getSubsectionIntegralState(key);
    spectrometerUi.hardSubsectionCheck->setChecked(segmental == SegmentalHard);
    spectrometerUi.subsectionIntegralCheck->setChecked(segmental == SegmentalSoft);
    spectrometerUi.exposureSpin->setEnabled(segmental != SegmentalDisabled);
    const unsigned int sliceMs = store->getMaximumTimeSlice(key);
    {
        const QSignalBlocker blocker(spectrometerUi.exposureSpin);
        spectrometerUi.exposureSpin->setValue(int(std::min<unsigned int>(sliceMs, unsigned(std::numeric_limits<int>::max()))));
    }
    // The slice travels with every integration time handed to the device (a time it refused is
    // not sent again).
    if (taken && deviceSession->integration().setIntegrationTime(integrationTimeInForceUs(), short(segmental),
                                                   threadMicroseconds(quint64(sliceMs) * 1000))
                     .segmentedRefused())
        integration().showSegmentedInForce();

    hiddenUi.softAverageSpin->setValue(store->getAvgCount(key));
    spectrometerUi.hardAverageSpin->setValue(store->getAvgCountHard(key));
    spectrometerUi.boxcarSpin->setValue(store->getBoxcar(key));
    lightControls().loadShutterInterface(key);
    deviceSession->threadSettings().setAveraging(hiddenUi.softAverageSpin->value(), spectrometerUi.hardAverageSpin->value(), spectrometerUi.boxcarSpin->value());
    const int interval = store->getContinueCollectDistanceMS(key);
    modeUi.continueIntervalSpin->setValue(interval);
    deviceSession->threadSettings().setFrameInterval(unsigned(qMax(0, interval)));

    const bool autoDark = store->getSwitchAutobasing(key);
    spectrometerUi.autoDarkCheck->setChecked(autoDark);
    if (autoDark && store->getOpAutobasing(key) == 2)
        integration().onAutodarkingStateChanged(true);

    spectrometerUi.frameInfoGroup->hide();
    const SPECTROMETER_DEVICE_INFO record = deviceSession->spectrometers().info(key);
    const bool frameNumbers = deviceSession->source().sourceKind() == CollectThread::SourceSdk && record.hasFrameNumbers != 0;
    deviceSession->threadSettings().setAppendsFrameNumbers(frameNumbers);
    hosts.period->setFrameNumbers(frameNumbers);
    if (frameNumbers) {
        spectrometerUi.frameNumberLabel->setText("-");
        spectrometerUi.frameIntervalLabel->setText("-");
        spectrometerUi.frameInfoGroup->show();
    }

    const bool led = hosts.lights->hasOnboardLed(key);
    if (led) {
        spectrometerUi.ledBrightnessSpin->setEnabled(true);
        spectrometerUi.ledModeCombo->setCurrentIndex(2);
        store->setLaser(LaserInterfaceLed);
    }
    spectrometerUi.ledLabel->setVisible(led);
    spectrometerUi.ledModeCombo->setVisible(led);
    spectrometerUi.ledBrightnessSpin->setVisible(led);

    const bool linearity = store->getIntensityCalibration(key);
    spectrometerUi.linearityCheck->setChecked(linearity);
    integration().onLinearityCorrectionStateChanged(linearity);

    if (!referenceSpectra().radiaCalibrationX.isEmpty() && referenceSpectra().blackbodyCalibration)
        hosts.modes->reimportBlackbodyCalibration();

    const int mode = workbench.chosenRunningMode();
    if (mode == RUNNING_MODE_TRANSMISSION)
        referenceSpectra().referenceIntegrationUs = store->getDeviceValue("trans_refence_inttime", QString(), key).toULongLong();
    else if (mode == RUNNING_MODE_REFLECTION)
        referenceSpectra().referenceIntegrationUs = store->getDeviceValue("reflex_refence_inttime", QString(), key).toULongLong();
}

// The operator sees the window drawn before the devices are listed: in a window shown but not
// yet exposed, the scan waits for the exposure (the window's first frame is painted as it is
// handled) or, for a window that never gets one (covered whole), a bounded while.
bool DevicePanel::awaitFirstFrame()
{
    QWidget *top = window();
    QWindow *handle = top != this && top->isVisible() ? top->windowHandle() : nullptr;
    if (!handle || handle->isExposed())
        return false;
    scanState.awaitedFrameWindow = handle;
    handle->installEventFilter(this);
    scanState.scanTimerId = startTimer(FixedWaits::ms(FirstFrameWaitMs), Qt::CoarseTimer);
    return true;
}

void DevicePanel::runStartupScan()
{
    if (scanState.awaitedFrameWindow) {
        scanState.awaitedFrameWindow->removeEventFilter(this);
        scanState.awaitedFrameWindow = nullptr;
    }
    if (!scanState.scanPending)
        return;
    if (scanState.scanTimerId)
        killTimer(scanState.scanTimerId);
    scanState.scanTimerId = 0;
    scanDevices();
    scanState.scanPending = false;
}

bool DevicePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scanState.awaitedFrameWindow && event->type() == QEvent::Expose) {
        // After this pass: the exposure is handled (the frame painted) once the filter returns.
        QTimer::singleShot(0, this, [this] { runStartupScan(); });
        scanState.awaitedFrameWindow->removeEventFilter(this);
        scanState.awaitedFrameWindow = nullptr;
    }
    return QWidget::eventFilter(watched, event);
}

void DevicePanel::skipStartupScan()
{
    scanState.scanPending = false;
    if (scanState.scanTimerId)
        killTimer(scanState.scanTimerId);
    scanState.scanTimerId = 0;
}

void DevicePanel::endScans()
{
    // The start-up scan's timer may already be due when the quit comes: dispatched in the
    // same pass of the event loop, it would start a scan after the devices were closed.
    scanState.scansEnded = true;
    scanState.scanPending = false;
    if (scanState.scanTimerId)
        killTimer(scanState.scanTimerId);
    scanState.scanTimerId = 0;
    deviceSession->endScans();
}

bool DevicePanel::waitForCollectStop(int timeoutMs)
{
    return deviceSession->waitForAcquisitionEnd(timeoutMs);
}

void DevicePanelReferences::saveReferenceSpectrum(int code, QVector<double> spectrum)
{
    ConfigManager *store = ConfigManager::getInstance();
    ReferenceSaveContext context;
    context.integrationTimeUs = panel.getIntegrationTimeUs();
    context.deviceCount = panel.modeGathering().gatheredDeviceCount;
    context.specParallelMode = store->getSpecParallelMode();
    context.deviceKeys = panel.listedDeviceKeys();
    context.currentDeviceKey = panel.selectedDeviceKey();
    PanelReferenceSaveHost host(panel.modeGathering().gatheredDeviceRanges, panel.session().spectrometers());
    const ReferenceSaveResult result = panel.referenceSpectra().saveReference(code, spectrum, context, host);
    // The operator sees which frame became the reference, and how it was taken; a frame of a
    // plain measurement stored nothing and tells nothing.
    if (result.stored)
        chrome->showTip(storedReferenceText(code, result.timing), 3000);
    if (!result.failedFile.isEmpty()) {
        Toast::showTip(DevicePanel::tr("参考光谱文件保存失败：%1").arg(result.failedFile), 3000, nullptr);
        Q_EMIT panel.referenceFileNotSaved(result.failedFile);
    }
    // The chosen mode, not the sub-code's base: "保存明光谱" in modes without a white slot gives
    // the transmission code, which must not switch the processing to transmission.
    if (result.stored)
        workbench.setRunningMode(workbench.chosenRunningMode());
}

void DevicePanelReferences::loadReferenceFiles()
{
    ConfigManager *store = ConfigManager::getInstance();
    panel.referenceSpectra().loadWhiteboardFiles(store->getDeviceDir(store->getCurrentDevice()), store->getSpecParallelMode());
}

void DevicePanelReferences::setWhiteboardSaveLocal(bool on)
{
    panel.referenceSpectra().setWhiteboardSave(on, ConfigManager::getInstance()->getSpecParallelMode());
}

void DevicePanelReferences::importCalibration()
{
    if (!panel.referenceSpectra().importRadiometricCalibration("calibrate.txt")) {
        Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("导入失败 原因：未生成校准文件"), QMessageBox::Ok);
        return;
    }
    panel.referenceSpectra().blackbodyCalibration = false;
    Prompter::instance()->information(&panel, DevicePanel::tr("成功"), DevicePanel::tr("导入成功"), QMessageBox::Ok);
    panel.modeGathering().gatheringDevicesCaptured = false;
}

// ---- integration time ------------------------------------------------------------------------

quint64 DevicePanel::getIntegrationTimeUs() const
{
    return IntegrationTime::toMicroseconds(spectrometerUi.integrationSpin->value(), spectrometerUi.integrationUnitCombo->currentIndex());
}

void DevicePanel::setIntegrationTimeUS(quint64 us)
{
    // A refused time was reported; the widgets still show the time in force.
    integration().takeIntegrationTime(us, true);
}

quint64 DevicePanel::integrationTimeInForceUs() const
{
    // Before the device took any time the widgets' first time stands.
    const quint64 us = deviceSession->integration().integrationTimeUs();
    return us != 0 ? us : DevicePanelIntegration::InitialIntegrationUs;
}

void DevicePanel::storeIntegrationTime(quint64 us)
{
    ConfigManager::getInstance()->setUsIntegration(us, QString());
}

void DevicePanel::reportRefusal(const QString &text)
{
    Prompter::instance()->warning(this, tr("警告"), text, QMessageBox::Ok);
}

void DevicePanel::showTip(const QString &text, int ms)
{
    Toast::showTip(text, ms, nullptr);
}

// ---- acquisition progress --------------------------------------------------------------------

bool DevicePanel::prepareCollect()
{
    if (isSerialPortName(spectrometerUi.deviceCombo->currentText()) && !scanState.serialSpectrometerOpen) {
        Prompter::instance()->information(nullptr, tr("提示"), tr("串口没有打开"), QMessageBox::Ok);
        return false;
    }
    timingState.progressElapsedMs = 0;
    // A timer still running from an earlier start is killed at its next tick.
    timingState.progressTimerId = startTimer(200, Qt::CoarseTimer);
    return true;
}

void DevicePanel::restartProgress()
{
    timingState.progressElapsedMs = 0;
}

void DevicePanel::stopProgressTimer()
{
    if (timingState.progressTimerId)
        killTimer(timingState.progressTimerId);
    timingState.progressTimerId = 0;
}

void DevicePanel::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == scanState.scanTimerId && scanState.scanPending) {
        killTimer(id);
        scanState.scanTimerId = 0;
        if (!scanState.awaitedFrameWindow && awaitFirstFrame())
            return;
        runStartupScan();
        return;
    }
    if (id != timingState.progressTimerId) {
        killTimer(id);
        qDebug().noquote() << QString::asprintf("wrong kill-%d", id);
        return;
    }
    const int state = workbench.collectState();
    const bool halved = lightControls().laserSwitching() == CollectThread::LaserAuto && (state == COLLECT_SINGLE || state == COLLECT_PERIODIC);
    if (IntegrationTime::progressPercent(timingState.progressElapsedMs + 200, integrationTimeInForceUs(), halved) < 0)
        return;
    timingState.progressElapsedMs += 200;
    // The counter tells the operator how long the reads still take: each averaged read, both
    // reads (light off and on) of a light switched automatically (a manual one is not).
    const bool lightSwitched = halved && ConfigManager::getInstance()->getLaser() != LaserInterfaceManual;
    const int reads = std::max(1, hiddenUi.softAverageSpin->value()) * (lightSwitched ? 2 : 1);
    Q_EMIT collectProgress(IntegrationTime::progressPercent(timingState.progressElapsedMs, integrationTimeInForceUs(), halved),
                           IntegrationTime::secondsLeft(timingState.progressElapsedMs, integrationTimeInForceUs(), reads));
}

QVector<double> DevicePanel::readNumberColumn(const QString &path)
{
    return ::readNumberColumn(path);
}

void DevicePanel::forgetWavelengthOffsets()
{
    stack->corrections().forgetWavelengthOffsets();
}

QVector<double> *DevicePanel::ambientBackgroundStore()
{
    return stack->corrections().ambientBackgroundStore();
}
