#include "DevicePanel.h"

#include "CallTrace.h"
#include "CollectThread.h"
#include "ConfigManager.h"
#include "LightSource.h"
#include "NoWheelComboBox.h"
#include "Prompter.h"
#include "DataSyncManager.h"
#include "DelimitedNumberFile.h"
#include "IntegrationTime.h"
#include "LaserList.h"
#include "NoWheelSpinBox.h"
#include "PanelAcquisitionHost.h"
#include "SafeNames.h"
#include "SpectrometerManager.h"
#include "Toast.h"
#include "WaitingSpinner.h"
#include "WorkbenchCodes.h"

#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <limits>

DevicePanel::DevicePanel(QWidget *parent)
    : QWidget(parent), laserDrivers(CollectThread::programLaserDrivers())
{
    auto *layout = new QVBoxLayout(this);
    ConfigManager *settings = ConfigManager::getInstance();
    auto *laserGroup = new QGroupBox(tr("激光器"), this);
    auto *laserForm = new QFormLayout(laserGroup);
    laserDeviceCombo = new NoWheelComboBox(laserGroup);
    laserForm->addRow(tr("激 光 器:"), laserDeviceCombo);
    laserInterfaceCombo = new NoWheelComboBox(laserGroup);
    laserInterfaceCombo->addItems({tr("板载 激光器接口"), tr("USB 激光器接口"), tr("532串口 激光器接口"),
                                   tr("USB转串口 激光器接口"), tr("手动 激光器接口")});
    laserInterfaceCombo->setEnabled(false);
    laserForm->addRow(tr("激光器类型:"), laserInterfaceCombo);
    laserWavelengthEdit = new QLineEdit("785.0", laserGroup);
    laserWavelengthEdit->setText(QString::number(settings->getLaserWavelength(QString()), 'g', 6));
    laserForm->addRow(tr("中心波长(nm):"), laserWavelengthEdit);
    laserPowerSpin = new NoWheelSpinBox(laserGroup);
    laserPowerSpin->setRange(0, 500);
    laserPowerSpin->setValue(350);
    laserPowerSpin->setValue(settings->getLaserPower(QString()));
    laserForm->addRow(tr("功率(mW):"), laserPowerSpin);
    laserStatusLabel = new QLabel(tr("未连接"), laserGroup);
    laserForm->addRow(tr("状态:"), laserStatusLabel);
    auto *switchBox = new QGroupBox(laserGroup);
    auto *switchRow = new QHBoxLayout(switchBox);
    // Three radio buttons side by side fit the panel's width only with slim margins.
    switchRow->setContentsMargins(2, 2, 2, 2);
    switchRow->setSpacing(2);
    laserAutoRadio = new QRadioButton(tr("激光自动"), switchBox);
    laserOnRadio = new QRadioButton(tr("激光常亮"), switchBox);
    laserOffRadio = new QRadioButton(tr("激光关闭"), switchBox);
    laserAutoRadio->setChecked(true);
    for (QRadioButton *radio : {laserAutoRadio, laserOnRadio, laserOffRadio}) {
        radio->setEnabled(false);
        switchRow->addWidget(radio);
    }
    laserForm->addRow(switchBox);
    layout->addWidget(laserGroup);

    auto *spectrometerGroup = new QGroupBox(tr("光谱仪"), this);
    auto *form = new QFormLayout(spectrometerGroup);
    deviceCombo = new NoWheelComboBox(this);
    form->addRow(tr("光 谱 仪:"), deviceCombo);
    integrationSpin = new NoWheelSpinBox(this);
    integrationSpin->setRange(1, 3600000);
    integrationSpin->setSingleStep(50);
    integrationSpin->setValue(500);
    integrationUnitCombo = new NoWheelComboBox(this);
    integrationUnitCombo->addItems({"us", "ms", "s", "min.", "h"});
    integrationUnitCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto *integrationRow = new QHBoxLayout;
    integrationRow->addWidget(integrationSpin);
    integrationRow->addWidget(integrationUnitCombo);
    form->addRow(tr("积分时间:"), integrationRow);
    layout->addWidget(spectrometerGroup);
    layout->addStretch();

    ConfigManager *store = ConfigManager::getInstance();
    whiteboardSaveEnabled = store->getWhiteboardSaveLocal() && store->getSpecParallelMode() == SyncIndependent;
    integrationUnitAutoAdjust = store->getIntegralTimeUnitSelfAdaption();

    wavelengthOffsets = readWavelengthOffsets("std.txt");

    // Over the main window, not the panel: it shows wherever the operator looks.
    waitingSpinner = new WaitingSpinner(parent ? parent->window() : this);

    acquisitionHost = std::make_unique<PanelAcquisitionHost>();
    acquisitionHost->tip = [](const QString &text, int ms) { Toast::showTip(text, ms, nullptr); };
    ownedThread = std::make_unique<CollectThread>(acquisitionHost.get(), laserDrivers);
    collectThread = ownedThread.get();
    connect(ownedThread.get(), &CollectThread::deviceSpecFound, this, &DevicePanel::updateSpecDevice);
    connect(ownedThread.get(), &CollectThread::deviceLaserFound, this, &DevicePanel::updateLaserDevice);
    connect(ownedThread.get(), &CollectThread::spectrometerNoFound, this, &DevicePanel::onSpectrometerNoFound,
            Qt::UniqueConnection);
    qRegisterMetaType<QVector<double>>("QVector<double>");
    connect(ownedThread.get(), &CollectThread::singleSpecFinished, this, &DevicePanel::singleSpecFinished);
    connect(deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setDeviceSpec);
    connect(integrationSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::setIntegration);
    connect(integrationSpin, &QSpinBox::editingFinished, this, &DevicePanel::onIntegrationTimeEditingFinished);
    connect(integrationUnitCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setUnitSwitch);

    scanTimerId = startTimer(100);
}

DevicePanel::~DevicePanel()
{
    // The thread goes first: it reads the host until it has stopped.
    ownedThread.reset();
}

// ---- device list ---------------------------------------------------------------------------------

bool DevicePanel::scanDevices()
{
    if (collectThread->isRunning())
        return true;
    laserDeviceCombo->clear();
    deviceCombo->clear();
    laserStatusLabel->setText(tr("未连接"));
    acquisitionHost->xenonBoxChecked.store(false);
    collectThread->setTask(CollectThread::TaskScan);
    collectThread->start();
    transWhiteDark.clear();
    return false;
}

void DevicePanel::updateSpecDevice(QStringList keys)
{
    deviceCombo->clear();
    deviceKeys = keys;
    if (keys.isEmpty()) {
        Prompter::instance()->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    deviceCombo->addItems(keys);
    bool serialKeys = false;
    for (const QString &key : keys)
        serialKeys = serialKeys || key.contains(QLatin1String("COM"));
    Q_EMIT spectrometersListed(keys, serialKeys);
    collectThread->setTriggerMode(acquisitionHost->xenonBoxChecked.load() ? 1 : 0);

    ConfigManager *store = ConfigManager::getInstance();
    // A stale mode would steer splicing, so fewer than two spectrometers are read independently.
    syncMode = SyncIndependent;
    if (keys.size() > 1) {
        syncMode = store->getSpecParallelMode();
        SpectrometerManager::getInstance()->setSyncMode(syncMode);
        acquisitionHost->xenonBoxChecked.store(syncMode == 1);
    }
    collectThread->syncMode.store(syncMode);
    // From the last key to the first, so the first key's values stay in force.
    for (int i = keys.size() - 1; i >= 0; --i) {
        collectThread->setDeviceIndex(i);
        collectThread->setDeviceKey(keys.at(i));
        store->setCurrentDevice(keys.at(i));
        setIntegrationTimeUS(store->getUsIntegration(keys.at(i)));
        collectThread->setSoftAverage(store->getAvgCount(keys.at(i)));
        collectThread->setAverage(store->getAvgCountHard(keys.at(i)));
        collectThread->setBoxcar(store->getBoxcar(keys.at(i)));
    }
    baseLineAlignment = keys.size() == 1 ? false : store->getBaseLineAlignment();
}

void DevicePanel::singleSpecFinished(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                     int code)
{
    Q_UNUSED(dark);
    waitingSpinner->stop();
    if (code == CollectThread::TaskSingle)
        stopProgressTimer();
    if (spectrum.isEmpty())
        return;
    Q_EMIT spectrumArrived(wavelengths, spectrum, currentDeviceKey);
}

void DevicePanel::onSpectrometerNoFound()
{
    collectThread->setTask(CollectThread::TaskScan);
    stopProgressTimer();
    if (windowCollectFinished)
        windowCollectFinished();
    Prompter::instance()->critical(this, tr("错误"), tr("设备访问异常, 请检查设备!"), QMessageBox::Ok);
}

void DevicePanel::setDeviceSpec(int index)
{
    currentDeviceKey = deviceCombo->currentText();
    int32_t minimum = 1;
    if (currentDeviceKey.isEmpty() || SpectrometerManager::getInstance()->getMinIntegrationTimeMicrosec(currentDeviceKey, &minimum) != 0)
        minimum = 1;
    minIntegrationUs = qMax(1, int(minimum));
    collectThread->setDeviceIndex(index);
    collectThread->setDeviceKey(currentDeviceKey);
    Q_EMIT specChanged(currentDeviceKey);
    loadDeviceSettings();
    if (!currentDeviceKey.isEmpty())
        loadReferenceFiles();
}

void DevicePanel::loadDeviceSettings()
{
    const QString key = deviceCombo->currentText();
    if (key.isEmpty())
        return;
    if (key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) || isSerialPortName(key))
        sourceKind = CollectThread::SourceSerial;
    else if (key == QLatin1String("Simulated Spectrometer"))
        sourceKind = CollectThread::SourceSimulated;
    else
        sourceKind = CollectThread::SourceSdk;
    collectThread->sourceKind.store(sourceKind);
    ConfigManager *store = ConfigManager::getInstance();
    store->setCurrentDevice(key);
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    if (sourceKind == CollectThread::SourceSdk) {
        const double wavelength = manager->getLaserLength(key);
        collectThread->setLaserWavelength(wavelength);
        laserWavelengthEdit->setText(QString::number(wavelength, 'g', 6));
    }
    laserPowerSpin->setValue(store->getLaserPower(key));
    quint64 us = store->getUsIntegration(key);
    manager->setIntegrationTime(key, uint32_t(std::min<quint64>(us, std::numeric_limits<uint32_t>::max())));
    if (us < quint64(minIntegrationUs))
        us = quint64(minIntegrationUs);
    integrationTimeUs = us;
    setIntegrationTimeUS(us);
    collectThread->setSoftAverage(store->getAvgCount(key));
    collectThread->setAverage(store->getAvgCountHard(key));
    collectThread->setBoxcar(store->getBoxcar(key));
    collectThread->frameIntervalMs.store(unsigned(qMax(0, store->getContinueCollectDistanceMS(key))));
    const bool frameNumbers =
        sourceKind == CollectThread::SourceSdk && manager->getDeviceInfo(key).hasFrameNumbers != 0;
    collectThread->appendsFrameNumbers.store(frameNumbers);
    const int mode = store->getRunningMode();
    if (mode == RUNNING_MODE_TRANSMISSION)
        referenceIntegrationUs = store->getDeviceValue("trans_refence_inttime", QString(), key).toULongLong();
    else if (mode == RUNNING_MODE_REFLECTION)
        referenceIntegrationUs = store->getDeviceValue("reflex_refence_inttime", QString(), key).toULongLong();
}

void DevicePanel::stopCollect()
{
    CallTrace::record("DevicePanel::stopCollect()");
    stopProgressTimer();
    if (collectThread)
        collectThread->setTask(CollectThread::TaskScan);
}

bool DevicePanel::waitForCollectStop(int timeoutMs)
{
    CallTrace::record(QString("DevicePanel::waitForCollectStop(%1)").arg(timeoutMs));
    if (!collectThread)
        return true;
    return collectThread->wait(ulong(qMax(0, timeoutMs)));
}

void DevicePanel::setLaserOff(bool off)
{
    CallTrace::record(QString("DevicePanel::setLaserOff(%1)").arg(off ? "true" : "false"));
    if (!off || (collectThread && collectThread->isRunning()))
        return;
    LightSourceContext context;
    context.drivers = laserDrivers;
    NoWheelComboBox *selector = deviceCombo;
    context.deviceKey = [selector] { return selector->currentText(); };
    // This panel opens no serial spectrometer and shows no xenon-flash box.
    context.serialSpectrometerConnected = [] { return false; };
    context.xenonFlashBoxChecked = [] { return false; };
    createLightSource(ConfigManager::getInstance()->getLaser(), context)->close();
}

void DevicePanel::changeRunningMode(int mode)
{
    CallTrace::record(QString("DevicePanel::changeRunningMode(%1)").arg(mode));
}

void DevicePanel::saveReferenceSpectrum(int code, QVector<double> spectrum)
{
    ConfigManager *store = ConfigManager::getInstance();
    ReferenceSaveContext context;
    context.whiteboardFolder = [store] { return store->getAdjustFilesDir(); };
    context.integrationTimeUs = getIntegrationTimeUs();
    context.deviceCount = gatheredDeviceCount;
    context.specParallelMode = store->getSpecParallelMode();
    for (int i = 0; i < deviceCombo->count(); ++i)
        context.deviceKeys << deviceCombo->itemText(i);
    context.currentDeviceKey = deviceCombo->currentText();
    context.storedIntegrationUs = [store](const QString &key) { return store->getUsIntegration(key); };
    context.writeDeviceKey = [store](const QString &key, quint64 value) {
        store->setDeviceValue(key, QVariant::fromValue(value), QString());
    };
    context.refreshDeviceRanges = [this] {
        if (const std::shared_ptr<DataSyncManager> sync = SpectrometerManager::getInstance()->getDataSyncManager())
            gatheredDeviceRanges = sync->getDeviceRanges();
    };
    const ReferenceSaveResult result = saveReference(code, spectrum, context);
    if (!result.failedFile.isEmpty()) {
        Toast::showTip(tr("参考光谱文件保存失败：%1").arg(result.failedFile), 3000, nullptr);
        Q_EMIT referenceFileNotSaved(result.failedFile);
    }
    // The stored mode, not the sub-code's base: "保存明光谱" in modes without a white slot gives
    // the transmission code, which must not switch the processing to transmission.
    if (result.stored && setWindowRunningMode)
        setWindowRunningMode(store->getRunningMode());
}

void DevicePanel::loadReferenceFiles()
{
    ConfigManager *store = ConfigManager::getInstance();
    loadWhiteboardFiles(store->getDeviceDir(store->getCurrentDevice()), store->getSpecParallelMode());
}

void DevicePanel::setWhiteboardSaveLocal(bool on)
{
    setWhiteboardSave(on, ConfigManager::getInstance()->getSpecParallelMode());
}

void DevicePanel::importCalibration()
{
    if (!importRadiometricCalibration("calibrate.txt")) {
        Prompter::instance()->information(this, tr("错误"), tr("导入失败 原因：未生成校准文件"), QMessageBox::Ok);
        return;
    }
    blackbodyCalibration = false;
    Prompter::instance()->information(this, tr("成功"), tr("导入成功"), QMessageBox::Ok);
    gatheringDevicesCaptured = false;
}

// ---- integration time ------------------------------------------------------------------------

namespace {
// The acquisition thread takes the time as an int; longer times are handed as its maximum.
int threadMicroseconds(quint64 us)
{
    return int(std::min<quint64>(us, quint64(std::numeric_limits<int>::max())));
}
}

quint64 DevicePanel::getIntegrationTimeUs() const
{
    return IntegrationTime::toMicroseconds(integrationSpin->value(), integrationUnitCombo->currentIndex());
}

void DevicePanel::setIntegrationTimeUS(quint64 us)
{
    {
        const QSignalBlocker spinBlocker(integrationSpin);
        const QSignalBlocker unitBlocker(integrationUnitCombo);
        integrationSpin->setRange(1, std::numeric_limits<int>::max());
        const IntegrationTime::Shown shown = IntegrationTime::displayOf(us);
        integrationSpin->setValue(int(std::min<qint64>(shown.value, std::numeric_limits<int>::max())));
        integrationUnitCombo->setCurrentIndex(shown.unit);
    }
    ConfigManager *store = ConfigManager::getInstance();
    store->setUsIntegration(us, QString());
    const int segmental = store->getSubsectionIntegralState(QString());
    const quint64 sliceMs = store->getMaximumTimeSlice(QString());
    if (collectThread)
        collectThread->setIntegrationTime(threadMicroseconds(us), short(segmental), threadMicroseconds(sliceMs * 1000));
    gatheringDevicesCaptured = false;
}

void DevicePanel::setIntegration()
{
    if (quint32(getIntegrationTimeUs()) < quint32(minIntegrationUs))
        return;
    adaptIntegrationUnit();
    const quint64 t = getIntegrationTimeUs();
    integrationTimeUs = t;
    if (t == 0)
        return;
    ConfigManager *store = ConfigManager::getInstance();
    store->setUsIntegration(t, QString());
    const int segmental = store->getSubsectionIntegralState(QString());
    const quint64 sliceMs = store->getMaximumTimeSlice(QString());
    if (collectThread)
        collectThread->setIntegrationTime(threadMicroseconds(t), short(segmental), threadMicroseconds(sliceMs * 1000));
    gatheringDevicesCaptured = false;
}

void DevicePanel::adaptIntegrationUnit()
{
    if (!integrationUnitAutoAdjust)
        return;
    IntegrationTime::Shown up;
    if (!IntegrationTime::stepUp(integrationSpin->text().toLongLong(), integrationUnitCombo->currentIndex(), up))
        return;
    const QSignalBlocker spinBlocker(integrationSpin);
    const QSignalBlocker unitBlocker(integrationUnitCombo);
    integrationSpin->setValue(int(up.value));
    integrationUnitCombo->setCurrentIndex(up.unit);
}

void DevicePanel::setIntegrationUnitAutoAdjust(bool on)
{
    integrationUnitAutoAdjust = on;
    if (on)
        adaptIntegrationUnit();
}

void DevicePanel::setUnitSwitch(int index)
{
    if (index == IntegrationTime::Hours)
        integrationSpin->setRange(1, 23);
    else
        integrationSpin->setRange(1, 100000);
    setIntegration();
    onIntegrationTimeEditingFinished();
}

void DevicePanel::onIntegrationTimeEditingFinished()
{
    if (quint32(getIntegrationTimeUs()) >= quint32(minIntegrationUs))
        return;
    Prompter::instance()->warning(this, tr("警告"), tr("最小积分时间为%1us").arg(minIntegrationUs), QMessageBox::Ok);
    setIntegrationTimeUS(quint64(minIntegrationUs));
}

// ---- acquisition progress --------------------------------------------------------------------

bool DevicePanel::prepareCollect()
{
    if (isSerialPortName(deviceCombo->currentText()) && !serialSpectrometerOpen) {
        Prompter::instance()->information(nullptr, tr("提示"), tr("串口没有打开"), QMessageBox::Ok);
        return false;
    }
    progressElapsedMs = 0;
    // A timer still running from an earlier start is killed at its next tick.
    progressTimerId = startTimer(200, Qt::CoarseTimer);
    return true;
}

void DevicePanel::stopProgressTimer()
{
    if (progressTimerId)
        killTimer(progressTimerId);
    progressTimerId = 0;
}

void DevicePanel::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == scanTimerId && scanPending) {
        killTimer(id);
        scanTimerId = 0;
        scanDevices();
        scanPending = false;
        return;
    }
    if (id != progressTimerId) {
        killTimer(id);
        qDebug().noquote() << QString::asprintf("wrong kill-%d", id);
        return;
    }
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    const bool halved = laserSwitchMode == 1 && (state == COLLECT_SINGLE || state == COLLECT_PERIODIC);
    if (IntegrationTime::progressPercent(progressElapsedMs + 200, integrationTimeUs, halved) < 0)
        return;
    progressElapsedMs += 200;
    Q_EMIT collectProgress(IntegrationTime::progressPercent(progressElapsedMs, integrationTimeUs, halved),
                           progressElapsedMs / 1000);
}

// ---- laser list ----------------------------------------------------------------------------------

void DevicePanel::updateLaserDevice(QStringList entries)
{
    updatingLaserList = true;
    laserDeviceCombo->clear();
    ConfigManager *store = ConfigManager::getInstance();
    // The "板载LED:" row arrives with the LED controls; until then no device shows it.
    const bool ledRowVisible = false;
    const LaserListOutcome outcome =
        laserListOutcome(entries, deviceCombo->count() > 0, ledRowVisible, store->getLaser());
    if (outcome.laserSetting >= 0)
        store->setLaser(outcome.laserSetting);
    laserInterfaceCombo->setCurrentIndex(outcome.interfaceIndex);
    laserStatusLabel->setText(outcome.status);
    laserReady = outcome.present;
    for (QRadioButton *radio : {laserAutoRadio, laserOnRadio, laserOffRadio})
        radio->setEnabled(outcome.present);
    if (outcome.present) {
        laserAutoRadio->setChecked(true);
    } else {
        laserOffRadio->setChecked(true);
    }
    laserDeviceCombo->addItems(outcome.items);

    laserInterfaceCombo->setEnabled(true);
    const int maximum = laserPowerMaximum(laserWavelengthEdit->text().toDouble());
    const int value = std::min(maximum, laserPowerSpin->value());
    laserPowerSpin->setRange(1, maximum);
    laserPowerSpin->setValue(value);
    updatingLaserList = false;
}

QVector<double> DevicePanel::readWavelengthOffsets(const QString &path)
{
    const Eigen::MatrixXd table = readDelimitedNumberFile(path, ",");
    QVector<double> offsets;
    offsets.reserve(int(table.rows()));
    for (Eigen::Index row = 0; row < table.rows() && table.cols() > 0; ++row)
        offsets.append(table(row, 0));
    return offsets;
}
