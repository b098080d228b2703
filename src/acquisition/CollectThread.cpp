#include "CollectThread.h"

#include "AcquisitionHost.h"
#include "ConfigManager.h"
#include "FixedWaits.h"
#include "LaserSerialPortDriver.h"
#include "SerialLaserDriver.h"
#include "SerialSpectrometer.h"
#include "SimulatedSpectrometer.h"
#include "SpectrometerManager.h"
#include "UsbLaserDriver.h"
#include "VeltraUsbLaserDriver.h"

#include <QDebug>
#include <QMetaObject>

#include <utility>

namespace {

// How long the destructor waits for a running task to end before it switches
// the laser off under it; a read of the longest integration must fit.
constexpr int TaskStopWaitMs = 15000;

// Laser interfaces of the soft.ini setting "laser".
enum LaserInterface {
    OnBoardLaser = 0,
    UsbLaserLibrary = 1,
    SerialPortLaser = 2,
    UsbToSerialLaser = 3,
    ManualLaser = 4,
    TriggerFiredLight = 6,
    LedLight = 7,
};

} // namespace

CollectThread::LaserDrivers CollectThread::programLaserDrivers()
{
    LaserDrivers drivers;
    drivers.usbLaser = VeltraUsbLaserDriver::instance();
    return drivers;
}

CollectThread::CollectThread(AcquisitionHost *host, QObject *parent)
    : CollectThread(host, programLaserDrivers(), parent)
{
}

CollectThread::CollectThread(AcquisitionHost *host, const LaserDrivers &drivers, QObject *parent)
    : QThread(parent),
      host(host),
      serialSpectrometer(SerialSpectrometer::getInstance()),
      usbLaser(drivers.usbLaser),
      laserSerialPort(drivers.laserSerialPort),
      serialLaser(drivers.serialLaser)
{
    Q_ASSERT(host);
    PinControl::registerMetaTypes();
    qRegisterMetaType<QVector<double>>("QVector<double>");
    syncMode.store(ConfigManager::getInstance()->getSpecParallelMode());
}

CollectThread::~CollectThread()
{
    // A running continuous loop ends at its next check; any other task ends by itself.
    taskType.store(TaskScan);
    if (isRunning() && !wait(FixedWaits::ms(TaskStopWaitMs))) {
        qWarning() << "CollectThread: the running task did not end in time; ending its read and switching the laser off";
        SpectrometerManager::getInstance()->stopCollect(getDeviceKey());
        SpectrometerManager::getInstance()->cancelExternalTrigger(getDeviceKey());
    }
    deviceCount.store(0);
    const int laser = ConfigManager::getInstance()->getLaser();
    switchOffOnBoardLight(laser);
    closeAllDevices();
    switchOffExternalLaser(laser);
    // QThread must not be destroyed while running; with devices closed and the
    // laser off the task now ends at its next device call.
    wait();
}

// ---- guarded members ---------------------------------------------------------------------

QString CollectThread::getDeviceKey() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return deviceKey;
}

void CollectThread::setDeviceKey(const QString &key)
{
    std::lock_guard<std::mutex> guard(dataLock);
    deviceKey = key;
}

QVector<double> CollectThread::getDarkSpectrum() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return darkSpectrum;
}

void CollectThread::setDarkSpectrum(const QVector<double> &dark)
{
    std::lock_guard<std::mutex> guard(dataLock);
    darkSpectrum = dark;
}

QVector<QVector<double>> CollectThread::getLinearityCoefficients() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return linearityCoefficients;
}

void CollectThread::setLinearityCoefficients(const QVector<QVector<double>> &rows)
{
    std::lock_guard<std::mutex> guard(dataLock);
    linearityCoefficients = rows;
}

QVector<double> CollectThread::getLastSpectrum() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return lastSpectrum;
}

QVector<double> CollectThread::getLastWavelengths() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return lastWavelengths;
}

void CollectThread::setLastSpectrum(const QVector<double> &wavelengths, const QVector<double> &spectrum)
{
    std::lock_guard<std::mutex> guard(dataLock);
    lastWavelengths = wavelengths;
    lastSpectrum = spectrum;
}

QVector<JointControlRequest> CollectThread::getJointControlRequests() const
{
    std::lock_guard<std::mutex> guard(dataLock);
    return jointControlRequests;
}

void CollectThread::onJointCtrlChanged(QString key, PinControl::EIOType type, uchar channel, bool on, float value)
{
    std::lock_guard<std::mutex> guard(dataLock);
    for (JointControlRequest &request : jointControlRequests) {
        if (request.deviceKey == key && request.type == type && request.channel == channel) {
            request.on = on;
            request.value = value;
            return;
        }
    }
    if (on)
        jointControlRequests.append(JointControlRequest { key, type, channel, on, value });
}

// ---- commands and dispatch ----------------------------------------------------------------

void CollectThread::setTask(int code)
{
    taskType.store(code);
}

void CollectThread::run()
{
    collecting.store(true);
    runTask(taskType.load());
    collecting.store(false);
}

void CollectThread::runTask(int task)
{
    switch (task) {
    case TaskScan:
        closeLaser();
        closeAllDevices();
        scanSpectrometers();
        scanLasers();
        break;
    case TaskSingle:
        dispatchSingle();
        break;
    case TaskContinuous:
        dispatchContinuous();
        break;
    case TaskDark:
        collectDark();
        break;
    case TaskSuperSpeed:
        dispatchSuperSpeed();
        break;
    case TaskRamanTriggerSequence:
        collectRamanTriggerSequence();
        break;
    default:  // 7 (a request to a running loop) and unknown codes
        break;
    }
}

void CollectThread::dispatchSingle()
{
    const int laser = ConfigManager::getInstance()->getLaser();
    if (laserMode.load() == LaserAuto) {
        if (laser != ManualLaser) {
            collectSingleWithLaser(laser);
            return;
        }
    } else if (laser == TriggerFiredLight) {
        collectSingleTriggerSync();
        return;
    }
    if (jointControlEnabled.load())
        collectSingleWithJointControl();
    else
        collectSingle();
}

void CollectThread::dispatchContinuous()
{
    const int laser = ConfigManager::getInstance()->getLaser();
    if (laserMode.load() == LaserAuto) {
        switch (laser) {
        case OnBoardLaser:
            collectContinuousWithLaser(false);
            break;
        case LedLight:
            collectContinuousWithLaser(true);
            break;
        case SerialPortLaser:
            collectContinuousWithLaserPort();
            break;
        case ManualLaser:
            collectContinuous();
            break;
        case UsbLaserLibrary:
            collectContinuousWithUsbLaser();
            break;
        case UsbToSerialLaser:
            collectContinuousWithSerialLaser();
            break;
        default:  // 5, 6 and unknown interfaces
            break;
        }
        return;
    }
    if (laser == TriggerFiredLight) {
        collectContinuousTriggerSync();
        return;
    }
    const int mode = host->triggerMode();
    if (currentRecordKind() == SpectrometerKindNetwork && (mode == 4 || mode == 8))
        collectContinuousHighSpeed();
    else if (jointControlEnabled.load())
        collectContinuousWithJointControl();
    else
        collectContinuous();
}

void CollectThread::dispatchSuperSpeed()
{
    switch (currentRecordKind()) {
    case SpectrometerKindNetwork:
        collectSuperSpeedNetwork();
        break;
    case SpectrometerKindUsb:
        collectSuperSpeedUsb();
        break;
    default:
        break;
    }
}

int CollectThread::currentRecordKind() const
{
    return SpectrometerManager::getInstance()->getDeviceInfo(getDeviceKey()).kind;
}

// The collection procedures; each returns at once until it is built.
void CollectThread::collectContinuous() {}
void CollectThread::collectContinuousWithJointControl() {}
void CollectThread::collectContinuousTriggerSync() {}
void CollectThread::collectContinuousWithLaser(bool) {}
void CollectThread::collectContinuousWithLaserPort() {}
void CollectThread::collectContinuousWithUsbLaser() {}
void CollectThread::collectContinuousWithSerialLaser() {}
void CollectThread::collectContinuousHighSpeed() {}
void CollectThread::collectSuperSpeedNetwork() {}
void CollectThread::collectSuperSpeedUsb() {}

// ---- emission -----------------------------------------------------------------------------------

void CollectThread::emitSpectrum(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code)
{
    if (linearityCorrectionEnabled.load())
        correctNonlinearity(spectrum);

    const int parts = multiSpectrumCount.load();
    if (parts < 1) {
        Q_EMIT singleSpecFinished(x, dark, spectrum, code);
        return;
    }
    // The read holds `parts` spectra one after another; each is raised by 10000
    // per place so the plot stacks them.
    const int length = spectrum.size() / parts;
    for (int c = 0; c < parts; ++c) {
        QVector<double> y;
        QVector<double> d;
        y.reserve(length);
        const int first = c * length;
        for (int i = first; i < first + length; ++i) {
            y.append(spectrum[i] + 10000.0 * c);
            if (i < dark.size())
                d.append(dark[i]);
        }
        Q_EMIT singleSpecFinished(x, d, y, code);
    }
}

void CollectThread::correctNonlinearity(QVector<double> &spectrum) const
{
    const QVector<QVector<double>> rows = getLinearityCoefficients();
    const int n = qMin(spectrum.size(), rows.size());
    for (int i = 0; i < n; ++i) {
        const QVector<double> &c = rows[i];
        if (c.size() != 8)
            continue;
        const double y = spectrum[i];
        if (!(y > 5000.0 && y < 54000.0))
            continue;
        double corrected = 0.0;  // Horner: c0·y^7 + c1·y^6 + … + c7
        for (double coefficient : c)
            corrected = corrected * y + coefficient;
        spectrum[i] = qMin(corrected, 60000.0);
    }
}

// ---- messages to the GUI thread -------------------------------------------------------------

template <typename F>
void CollectThread::inOwnerThread(F &&f)
{
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void CollectThread::showTip(const QString &text, int ms)
{
    AcquisitionHost *target = host;
    inOwnerThread([target, text, ms] { target->showTip(text, ms); });
}

void CollectThread::updateTemperatureText()
{
    AcquisitionHost *target = host;
    if (!host->showDeviceTemperature() && !host->timeSeriesTemperatureEnabled()) {
        inOwnerThread([target] { target->setTemperatureText(QString()); });
        return;
    }
    float t = 0.0f;  // a failed read shows 0
    SpectrometerManager::getInstance()->getCurrentTemperature(getDeviceKey(), &t);
    host->setDeviceTemperature(t);
    const QString text = tr("当前温度:") + QString::number(double(t), 'g', 6) + QStringLiteral("℃");
    inOwnerThread([target, text] { target->setTemperatureText(text); });
}

// ---- lasers ------------------------------------------------------------------------------------------

std::recursive_mutex &CollectThread::usbLaserLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex &CollectThread::laserSerialPortLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex &CollectThread::serialLaserLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void CollectThread::switchOffOnBoardLight(int laserInterface)
{
    const QString key = getDeviceKey();
    if (laserInterface == OnBoardLaser) {
        if (host->serialSpectrometerConnected())
            serialSpectrometer->setLaserSwitch(0);
        else if (!key.isEmpty())
            SpectrometerManager::getInstance()->setLaserSwitch(key, 0);
    } else if (laserInterface == LedLight && !key.isEmpty()) {
        SpectrometerManager::getInstance()->setLEDLightState(key, 0);
    }
}

void CollectThread::switchOffExternalLaser(int laserInterface)
{
    switch (laserInterface) {
    case UsbLaserLibrary:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            usbLaser->closeDevice(0, true);
        }
        break;
    case SerialPortLaser:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            laserSerialPort->switchOffAndClose();
        }
        break;
    case UsbToSerialLaser:
        if (serialLaser) {
            std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
            if (serialLaser->isDeviceOpen(0)) {
                serialLaser->setLaserEnable(0, false);
                serialLaser->closeDevice(0);
            }
        }
        break;
    default:
        break;
    }
}

void CollectThread::closeLaser()
{
    if (ConfigManager::getInstance()->getLaser() != SerialPortLaser || !laserSerialPort)
        return;
    std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
    laserSerialPort->switchOffAndClose();
}

void CollectThread::closeAllDevices()
{
    // The synchronised set reads the devices from threads of its own: it goes first.
    SpectrometerManager::getInstance()->releaseDataSyncManager();
    SpectrometerManager::getInstance()->closeSpectrometers(1);
    serialSpectrometer->close();
}

// ---- setters -----------------------------------------------------------------------------------------

namespace {
// Trigger modes that use the CCD delay.
bool usesCcdDelay(int mode)
{
    return mode == 2 || mode == 3 || mode == 6 || mode == 7 || mode == 8 || mode == 15;
}
} // namespace

void CollectThread::setDeviceIndex(int index)
{
    deviceIndex.store(index);
}

void CollectThread::setShutterInterface(int interface)
{
    shutterInterface.store(interface);
}

void CollectThread::setLaserWavelength(double nm)
{
    laserWavelength.store(nm);
}

void CollectThread::setBoxcar(int width)
{
    if (sourceKind.load() == SourceSdk)
        SpectrometerManager::getInstance()->setBoxcar(getDeviceKey(), width);
    else
        serialSpectrometer->setBoxcar(width);
}

void CollectThread::setAverage(int n)
{
    if (deviceCount.load() <= 0)
        return;
    if (sourceKind.load() == SourceSdk)
        SpectrometerManager::getInstance()->setAverage(getDeviceKey(), n);
    else
        serialSpectrometer->setAverage(n);
}

void CollectThread::setSoftAverage(int n)
{
    if (deviceCount.load() <= 0)
        return;
    softAverageCount.store(n);
    if (sourceKind.load() == SourceSdk)
        SpectrometerManager::getInstance()->setSoftAverage(getDeviceKey(), n);
}

void CollectThread::setIntegrationTime(int us, short segmentalMode, int sliceUs)
{
    if (deviceCount.load() <= 0)
        return;
    if (us < 0) {
        qWarning() << "CollectThread: refused a negative integration time" << us;
        return;
    }
    switch (sourceKind.load()) {
    case SourceSdk: {
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = getDeviceKey();
        manager->setIntegrationTime(key, uint32_t(us));
        manager->setLongIntegration(key, segmentalMode, sliceUs);
        break;
    }
    case SourceSerial:
        serialSpectrometer->setIntegrationTime(us);
        break;
    case SourceSimulated:
        SimulatedSpectrometer::getInstance()->setIntegrationTime(uint32_t(us));
        break;
    default:
        break;
    }
}

void CollectThread::setTriggerDelay(int a, int b, int c)
{
    triggerDelay[0].store(a);
    triggerDelay[1].store(b);
    triggerDelay[2].store(c);
    if (sourceKind.load() == SourceSdk)
        SpectrometerManager::getInstance()->setTriggerDelay(getDeviceKey(), a, b, c);
}

void CollectThread::setTriggerMode(int mode)
{
    host->setTriggerMode(mode);
    if (sourceKind.load() != SourceSdk) {
        serialSpectrometer->setTriggerMode(mode);
        return;
    }
    const bool xenon = host->xenonFlashBoxChecked();
    const bool ccd = usesCcdDelay(mode);
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const QStringList keys = manager->getDeviceKeys();
    for (const QString &key : keys) {
        manager->setTriggerMode(key, mode);
        if (xenon)
            manager->setTriggerDelay(key, 0, 0, triggerDelay[2].load());
        if (ccd)
            manager->setCCDDelay(key, uint32_t(ccdDelay.load()));
    }
}

void CollectThread::setCCDDelay(int delay)
{
    ccdDelay.store(delay);
    if (!usesCcdDelay(host->triggerMode()))
        return;
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const QStringList keys = manager->getDeviceKeys();
    for (const QString &key : keys)
        manager->setCCDDelay(key, uint32_t(delay));
}

void CollectThread::setLaserPower(int power)
{
    laserPower.store(power);
    switch (ConfigManager::getInstance()->getLaser()) {
    case OnBoardLaser:
        SpectrometerManager::getInstance()->setLaserPower(getDeviceKey(), power);
        break;
    case SerialPortLaser:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            int state = 0;
            laserSerialPort->setPower(&state, power);
        }
        break;
    case UsbLaserLibrary:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            usbLaser->openDevice(0);
            usbLaser->setPower(0, double(power));
            // Closing switches the laser off; a running acquisition keeps it.
            if (!collecting.load())
                usbLaser->closeDevice(0, true);
        }
        break;
    default:  // the other interfaces take the power when they switch on
        break;
    }
}
