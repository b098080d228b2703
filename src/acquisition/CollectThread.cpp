#include "acquisition/CollectThread.h"

#include "acquisition/AcquisitionHost.h"
#include "app/ConfigManager.h"
#include "processing/CountPolynomial.h"
#include "app/FixedWaits.h"
#include "acquisition/LaserSerialPortDriver.h"
#include "acquisition/LightSource.h"
#include "acquisition/SerialLaserDrivers.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SimulatedSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "acquisition/UsbLaserDriver.h"
#include "acquisition/VeltraUsbLaserDriver.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

// How long the destructor waits for a running task to end before it switches
// the laser off under it; a read of the longest integration must fit.
constexpr int TaskStopWaitMs = 15000;
// How often a stop repeats its abort while the stopped task still runs.
constexpr int StopRepeatMs = 200;
// A thread whose task has ended only returns from its run; a start waits that long for it.
constexpr int EndingThreadWaitMs = 2000;

} // namespace

CollectThread::LaserDrivers CollectThread::programLaserDrivers()
{
    LaserDrivers drivers;
    drivers.usbLaser = VeltraUsbLaserDriver::instance();
    drivers.laserSerialPort = LaserSerialPortAdapter::instance();
    drivers.serialLaser = SerialLaserAdapter::instance();
    return drivers;
}

class CollectThread::SpectrometerLights : public LightSourceContext
{
public:
    explicit SpectrometerLights(const CollectThread &thread) : thread(thread) {}
    QString deviceKey() const override { return thread.getDeviceKey(); }
    bool serialSpectrometerConnected() const override { return thread.view->serialSpectrometerConnected(); }
    bool xenonFlashBoxChecked() const override { return thread.view->xenonFlashBoxChecked(); }

private:
    const CollectThread &thread;
};

CollectThread::CollectThread(AcquisitionHost *host, QObject *parent)
    : CollectThread(host, host, programLaserDrivers(), parent)
{
}

CollectThread::CollectThread(AcquisitionHost *host, const LaserDrivers &drivers, QObject *parent)
    : CollectThread(host, host, drivers, parent)
{
}

CollectThread::CollectThread(const AcquisitionView *view, AcquisitionSink *sink, const LaserDrivers &drivers,
                             QObject *parent)
    : QThread(parent),
      view(view),
      sink(sink),
      serialSpectrometer(SerialSpectrometer::getInstance()),
      usbLaser(drivers.usbLaser),
      laserSerialPort(drivers.laserSerialPort),
      serialLaser(drivers.serialLaser),
      spectrometerLights(std::make_unique<SpectrometerLights>(*this))
{
    Q_ASSERT(view && sink);
    PinControl::registerMetaTypes();
    qRegisterMetaType<QVector<double>>("QVector<double>");
    syncMode.store(ConfigManager::getInstance()->getSpecParallelMode());
    connect(this, &CollectThread::spectrometerNoFound, this, [this] { devicesLost.fetch_add(1); }, Qt::DirectConnection);
}

CollectThread::~CollectThread()
{
    // A running continuous loop ends at its next check, a read in flight at once.
    requestStop();
    if (isRunning() && !wait(FixedWaits::ms(TaskStopWaitMs))) {
        qWarning() << "CollectThread: the running task did not end in time; ending its read and switching the laser off";
        SpectrometerManager::getInstance()->stopCollect(getDeviceKey());
        SpectrometerManager::getInstance()->cancelExternalTrigger(getDeviceKey());
    }
    // The run's last step is its store of collecting: loading it orders the whole
    // run before the teardown below in terms the race checker sees (Qt's wait
    // does so too, but inside Qt).
    collecting.load(std::memory_order_acquire);
    deviceCount.store(0);
    // A light on the spectrometer goes off while the spectrometer is open; an
    // external laser after the devices, which no longer read.
    const std::unique_ptr<LightSource> light = createLight(ConfigManager::getInstance()->getLaser());
    if (light->carriedBySpectrometer())
        light->close();
    closeAllDevices();
    if (!light->carriedBySpectrometer())
        light->close();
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

bool CollectThread::startTask(QThread::Priority priority)
{
    // QThread::start does nothing on a thread still running: the task would be lost unsaid.
    if (isRunning() && (!leavingRun.load() || !wait(unsigned(FixedWaits::ms(EndingThreadWaitMs)))))
        return false;
    leavingRun.store(false);
    stopRequested.store(false);
    startedTask.store(taskType.load());
    start(priority);
    return true;
}

void CollectThread::requestStop()
{
    taskType.store(TaskScan);
    if (!isRunning())
        return;
    emissionsAtStop.store(emissions.load());
    stopRequested.store(true);
    abortSourceRead();
}

void CollectThread::abortSourceRead()
{
    switch (sourceKind.load()) {
    case SourceSdk: {
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QStringList keys = readsInStep() ? manager->getDeviceKeys() : QStringList { getDeviceKey() };
        for (const QString &key : keys)
            manager->abortRead(key);
        break;
    }
    case SourceSimulated:
        SimulatedSpectrometer::getInstance()->abortRead();
        break;
    default:  // the serial spectrometer's read ends with its time-out
        break;
    }
    // A read that entered the device just after the abort would run its whole integration: while
    // the task runs, the abort is repeated.
    QTimer::singleShot(StopRepeatMs, this, [this] {
        if (stopRequested.load() && collecting.load())
            abortSourceRead();
    });
}

void CollectThread::run()
{
    collecting.store(true);
    const int task = taskType.load();
    const quint64 emittedBefore = emissions.load();
    const quint64 lostBefore = devicesLost.load();
    // A stop that came between the start and this point leaves nothing to do.
    if (!stopRequested.load())
        runTask(task);
    const bool stopped = stopRequested.exchange(false);
    if (stopped && emissions.load() == emissionsAtStop.load())
        Q_EMIT stoppedWithoutSpectrum(emissions.load() == emittedBefore);
    else if (!stopped && (task == TaskSingle || task == TaskDark || task == TaskContinuous) && emissions.load() == emittedBefore
             && devicesLost.load() == lostBefore)
        Q_EMIT endedWithoutSpectrum();
    collecting.store(false);
    leavingRun.store(true);
}

void CollectThread::runTask(int task)
{
    switch (task) {
    case TaskScan:
        scanAll();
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

void CollectThread::scanAll()
{
    scanning.store(true);
    if (!scansEnded.load()) {
        closeLaser();
        closeAllDevices();
        scanSpectrometersAndLasers();
    }
    scanning.store(false);
}

void CollectThread::endScans()
{
    scansEnded.store(true);
    // A scan that began before the flag was set is waited for: the devices it opens and the
    // reader it starts must not outlast the close that follows. The thread runs nothing else
    // while it scans, and no new scan begins.
    if (scanning.load())
        wait();
}

void CollectThread::dispatchSingle()
{
    const int laser = ConfigManager::getInstance()->getLaser();
    if (laserMode.load() == LaserAuto) {
        if (laser != LaserInterfaceManual) {
            collectSingleWithLaser(laser);
            return;
        }
    } else if (laser == LaserInterfaceTriggerFired) {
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
        case LaserInterfaceOnBoard:
            collectContinuousWithLaser(false);
            break;
        case LaserInterfaceLed:
            collectContinuousWithLaser(true);
            break;
        case LaserInterfaceSerialPort:
            collectContinuousWithLaserPort();
            break;
        case LaserInterfaceManual:
            collectContinuous();
            break;
        case LaserInterfaceUsb:
            collectContinuousWithUsbLaser();
            break;
        case LaserInterfaceUsbToSerial:
            collectContinuousWithSerialLaser();
            break;
        default:  // 5, 6 and unknown interfaces
            break;
        }
        return;
    }
    if (laser == LaserInterfaceTriggerFired) {
        collectContinuousTriggerSync();
        return;
    }
    if (currentRecordKind() == SpectrometerKindNetwork && isHighSpeedTriggerMode(view->triggerMode()))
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

// ---- emission -----------------------------------------------------------------------------------

void CollectThread::emitSpectrum(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code)
{
    if (linearityCorrectionEnabled.load())
        correctNonlinearity(spectrum);
    // A displayed frame of a loop makes the GUI busy at once, not only when its queued delivery
    // runs: otherwise the loop sees the flag still clear and queues frame after frame.
    if (code == SpectrumCodeFrame)
        sink->markSpectrumInProcessing();

    emissions.fetch_add(1);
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
    // A row that carries its sweep's count range was verified from the sweep's lowest trusted
    // count up (the sweep records counts above 1000), so it corrects from there; a row of
    // coefficients alone keeps the 5000-count floor it was always applied with.
    correctCountsPerPixel(spectrum, getLinearityCoefficients(), 8,
                          CountCorrectionLimits { 5000.0, 54000.0, 60000.0, 60000.0 }, 1000.0);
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
    AcquisitionSink *target = sink;
    inOwnerThread([target, text, ms] { target->showTip(text, ms); });
}

void CollectThread::updateTemperatureText()
{
    AcquisitionSink *target = sink;
    if (!view->showDeviceTemperature() && !view->timeSeriesTemperatureEnabled()) {
        inOwnerThread([target] { target->setTemperatureText(QString()); });
        return;
    }
    float t = 0.0f;  // a failed read shows 0
    SpectrometerManager::getInstance()->getCurrentTemperature(getDeviceKey(), &t);
    sink->setDeviceTemperature(t);
    const QString text = tr("当前温度:") + QString::number(double(t), 'g', 6) + QStringLiteral("℃");
    inOwnerThread([target, text] { target->setTemperatureText(text); });
}

// ---- lasers ------------------------------------------------------------------------------------------

std::unique_ptr<LightSource> CollectThread::createLight(int laserInterface) const
{
    return createLightSource(laserInterface, LaserDrivers { usbLaser, laserSerialPort, serialLaser },
                             *spectrometerLights);
}

bool CollectThread::lightSourcePresent(const LightSource &light)
{
    if (light.exists())
        return true;
    // Reported, not simulated: no "laser-on" frame without a light.
    showTip(tr("%1没有驱动，无法自动开关激光。").arg(light.name()));
    Q_EMIT spectrometerNoFound();
    return false;
}

void CollectThread::closeLaser()
{
    if (ConfigManager::getInstance()->getLaser() != LaserInterfaceSerialPort)
        return;
    createLight(LaserInterfaceSerialPort)->close();
}

void CollectThread::closeAllDevices()
{
    // The synchronised set reads the devices from threads of its own: it goes first.
    SpectrometerManager::getInstance()->releaseDataSyncManager();
    SpectrometerManager::getInstance()->closeSpectrometers(1);
    // Only an open serial spectrometer is closed: closing a closed one says so on standard
    // output, at every scan of a workbench without one.
    if (serialSpectrometer->isOpen())
        serialSpectrometer->close();
}

// ---- setters -----------------------------------------------------------------------------------------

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

int CollectThread::setSegmentedIntegration(short segmentalMode, int sliceUs)
{
    if (deviceCount.load() <= 0)
        return SpectrometerReturnCodes::NoDevice;
    if (sourceKind.load() != SourceSdk)
        return 0; // the other sources have no segmented modes: nothing to send
    const int answer = SpectrometerManager::getInstance()->setLongIntegration(getDeviceKey(), segmentalMode, sliceUs);
    // The setting in force again is no refusal.
    return answer == SpectrometerReturnCodes::LongIntegrationRepeat ? 0 : answer;
}

int CollectThread::setIntegrationTime(uint32_t us, short segmentalMode, int sliceUs, int *segmentedAnswer)
{
    if (segmentedAnswer)
        *segmentedAnswer = 0;
    if (deviceCount.load() <= 0)
        return SpectrometerReturnCodes::NoDevice;
    switch (sourceKind.load()) {
    case SourceSdk: {
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = getDeviceKey();
        const int answer = manager->setIntegrationTime(key, uint32_t(us));
        // The time in force again is no refusal.
        if (answer != 0 && answer != SpectrometerReturnCodes::Repeat)
            return answer;
        const int segmented = setSegmentedIntegration(segmentalMode, sliceUs);
        if (segmentedAnswer)
            *segmentedAnswer = segmented;
        return 0;
    }
    case SourceSerial:
        // The serial module's frame carries a signed time.
        if (us > uint32_t(std::numeric_limits<int>::max())) {
            qWarning() << "CollectThread: the serial spectrometer cannot take" << us << "us";
            return SerialTimeRefused;
        }
        // A closed port is no device yet: the time is kept for the port that opens.
        if (!serialSpectrometer->isOpen())
            return SpectrometerReturnCodes::NoDevice;
        return serialSpectrometer->setIntegrationTime(int(us)) ? 0 : SerialTimeRefused;
    case SourceSimulated:
        SimulatedSpectrometer::getInstance()->setIntegrationTime(uint32_t(us));
        return 0;
    default:
        return SpectrometerReturnCodes::NoDevice;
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
    sink->setTriggerMode(mode);
    if (sourceKind.load() != SourceSdk) {
        serialSpectrometer->setTriggerMode(mode);
        return;
    }
    const bool xenon = view->xenonFlashBoxChecked();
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
    if (!usesCcdDelay(view->triggerMode()))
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
    case LaserInterfaceOnBoard:
        SpectrometerManager::getInstance()->setLaserPower(getDeviceKey(), power);
        break;
    case LaserInterfaceSerialPort:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            int state = 0;
            laserSerialPort->setPower(&state, power);
        }
        break;
    case LaserInterfaceUsb:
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
