#include "measurement/DeviceSession.h"

#include "measurement/CollectConfiguration.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "measurement/DeviceSessionHost.h"
#include "acquisition/Fastsave.h"
#include "app/FixedWaits.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LightsOut.h"
#include "measurement/PanelAcquisitionHost.h"
#include "accessories/PinControl.h"
#include "measurement/SessionDevice.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {
// How long the end of the session waits for a running task before the thread's own end takes over.
constexpr int ThreadStopWaitMs = 15000;

QString text(const char *source)
{
    return QCoreApplication::translate("DeviceSession", source);
}

// The path with ".csv" removed from its file name (a folder named with ".csv" keeps its name).
QString withoutCsv(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    QString name = path.mid(slash + 1);
    name.remove(QStringLiteral(".csv"));
    return path.left(slash + 1) + name;
}

// A light the operator holds, with the spectrometer it was switched on: the light asks for it at
// every later switch, so it stays the light of that spectrometer.
struct HeldLight
{
    HeldLight(int laser, const LaserDrivers &drivers, const FixedLightSourceContext &switchedOn)
        : spectrometer(switchedOn), light(createLightSource(laser, drivers, spectrometer), LightSourceSession::Held)
    {
    }
    const FixedLightSourceContext spectrometer;
    LightSourceSession light;
};

// The session's own spectrometer and lights: the integration time through the thread the session
// drives, the lights as held light sources (the acquisition's light-source seam) over the
// drivers and spectrometer the host names at the switch. A light still held when the session
// goes is released by the held source's end.
class ThreadAndLights : public SessionDevice
{
public:
    ThreadAndLights(CollectThread *const &thread, DeviceSessionHost &host) : thread(thread), host(host) {}

    DeviceAnswer setIntegrationTime(quint32 us, short segmentalMode, int sliceUs) override
    {
        if (!thread)
            return DeviceAnswer::noDevice();
        int segmented = 0;
        const int time = thread->setIntegrationTime(us, segmentalMode, sliceUs, &segmented);
        DeviceAnswer answer = DeviceAnswer::ofCode(time, SpectrometerReturnCodes::NoDevice);
        if (answer.isRefused())
            return answer;
        const DeviceAnswer segmentedAnswer = DeviceAnswer::ofCode(segmented, SpectrometerReturnCodes::NoDevice);
        answer.segmented = segmentedAnswer.kind;
        answer.segmentedCode = segmentedAnswer.code;
        return answer;
    }

    DeviceAnswer setSegmentedIntegration(short segmentalMode, int sliceUs) override
    {
        if (!thread)
            return DeviceAnswer::noDevice();
        return DeviceAnswer::ofCode(thread->setSegmentedIntegration(segmentalMode, sliceUs),
                                    SpectrometerReturnCodes::NoDevice);
    }

    // A light held on another interface goes off first: it would be out of reach.
    DeviceAnswer switchLightOn(int laser, int level) override
    {
        if (held && heldInterface != laser)
            releaseHeld(LightSourceSession::EndReleaseUsbPower);
        std::unique_ptr<HeldLight> fresh;
        LightSourceSession *light = held ? &held->light : nullptr;
        if (!light) {
            fresh = heldSource(laser);
            light = &fresh->light;
        }
        const HeldSwitch answer = light->hold(uint16_t(level));
        if (answer.kind == HeldSwitch::Refused)
            return DeviceAnswer::refused(answer.code);
        if (answer.kind == HeldSwitch::NotFound)
            return DeviceAnswer::noDevice();
        if (fresh) {
            held = std::move(fresh);
            heldInterface = laser;
        }
        return DeviceAnswer::accepted();
    }

    // Sent whether or not this session switched the light on: a laser left on by an acquisition
    // or before the program started goes off too, and an off command to a laser that is off does
    // no harm.
    DeviceAnswer switchLightOff(int laser, double usbPower) override
    {
        DeviceAnswer other = DeviceAnswer::accepted();
        if (held && heldInterface != laser)
            other = releaseHeld(usbPower);
        if (!held) {
            held = heldSource(laser);
            heldInterface = laser;
        }
        const DeviceAnswer answer = releaseHeld(usbPower);
        DeviceAnswer told = answer.isRefused() ? answer : other;
        told.unconfirmed = answer.unconfirmed || other.unconfirmed;
        told.offConfirmed = answer.offConfirmed && !told.unconfirmed;
        return told;
    }

    DeviceAnswer setSyncMode(int mode) override
    {
        return DeviceAnswer::ofCode(SpectrometerManager::getInstance()->setSyncMode(mode),
                                    SpectrometerReturnCodes::NoDevice);
    }

    bool changeLightPower(int laser, int level) override
    {
        if (held && heldInterface == laser)
            return held->light.changePower(level) == HeldPowerChange::SwitchOnAgain;
        return heldSource(laser)->light.changePower(level) == HeldPowerChange::SwitchOnAgain;
    }

private:
    std::unique_ptr<HeldLight> heldSource(int laser) const
    {
        return std::make_unique<HeldLight>(laser, host.lightDrivers(), host.lightSpectrometer());
    }

    // A refused release keeps the source, so every way out tries again.
    DeviceAnswer releaseHeld(double usbPower)
    {
        const HeldSwitch answer = held->light.release(usbPower);
        if (answer.kind == HeldSwitch::Refused)
            return DeviceAnswer::refused(answer.code);
        DeviceAnswer done = DeviceAnswer::accepted();
        if (answer.kind == HeldSwitch::Switched && !answer.confirmed) {
            // The log says what went out and what came back, as the program's last switch-off does.
            LightsOut::reportRelease(held->light.source().name(), answer);
            done.unconfirmed = true;
        }
        done.offConfirmed = answer.kind == HeldSwitch::Switched && answer.confirmed
                            && held->light.source().switchedThroughADevice();
        held.reset();
        return done;
    }

    // The thread the session drives, as it stands at each write.
    CollectThread *const &thread;
    DeviceSessionHost &host;
    // The light switched on and not yet released (or whose release was refused), and its interface.
    std::unique_ptr<HeldLight> held;
    int heldInterface = -1;
};
} // namespace

DeviceSession::DeviceSession(DeviceSessionHost &host, const LaserDrivers &drivers)
    : fastSave(std::make_unique<Fastsave>()), view(std::make_unique<PanelAcquisitionHost>(host)), host(host),
      ownDevice(std::make_unique<ThreadAndLights>(collectThread, host)), device(*ownDevice),
      ownedThread(std::make_unique<CollectThread>(view.get(), drivers)), collectThread(ownedThread.get())
{
    view->fastSave = fastSave.get();
}

DeviceSession::DeviceSession(SessionDevice &device, DeviceSessionHost &host)
    : fastSave(std::make_unique<Fastsave>()), view(std::make_unique<PanelAcquisitionHost>(host)), host(host),
      device(device)
{
    view->fastSave = fastSave.get();
}

DeviceSession::~DeviceSession()
{
    // The thread stops first: it reads the view and feeds the writer until it has.
    if (ownedThread) {
        ownedThread->setTask(CollectThread::TaskScan);
        ownedThread->wait(FixedWaits::ms(ThreadStopWaitMs));
    }
    // Never a laser left burning: a light held on any interface goes off as the off switch sends
    // it, while the spectrometer that may carry it is still open.
    if (heldOn)
        switchLightOff(heldInterface, LightSourceSession::EndReleaseUsbPower);
    // Then the thread goes: it closes the devices and switches the configured light off on its way
    // out. The view and the writer outlive it.
    ownedThread.reset();
    collectThread = nullptr;
}

DeviceAnswer DeviceSession::setIntegrationTime(quint64 us, short segmentalMode, int sliceUs)
{
    const DeviceAnswer answer = device.setIntegrationTime(quint32(us), segmentalMode, sliceUs);
    if (answer.isRefused()) {
        host.reportRefusal(text("光谱仪未接受积分时间%1us(错误码%2)。").arg(us).arg(answer.code));
        return answer;
    }
    integrationUs = us;
    host.storeIntegrationTime(us);
    takeSegmented(answer.segmented, answer.segmentedCode, segmentalMode, sliceUs);
    return answer;
}

DeviceAnswer DeviceSession::setSegmentedIntegration(short segmentalMode, int sliceUs)
{
    const DeviceAnswer answer = device.setSegmentedIntegration(segmentalMode, sliceUs);
    takeSegmented(answer.kind, answer.code, segmentalMode, sliceUs);
    DeviceAnswer told = answer;
    told.segmented = answer.kind;
    told.segmentedCode = answer.code;
    return told;
}

void DeviceSession::takeSegmented(DeviceAnswer::Kind kind, int code, short segmentalMode, int sliceUs)
{
    if (kind == DeviceAnswer::Refused) {
        host.reportRefusal(text("光谱仪未接受累计积分模式%1、检测器曝光时间%2us(错误码%3)。")
                               .arg(segmentalMode)
                               .arg(sliceUs)
                               .arg(code));
        return;
    }
    segmental = segmentalMode;
    slice = sliceUs;
}

DeviceAnswer DeviceSession::switchLightOn(int laserInterface, int level)
{
    const DeviceAnswer answer = device.switchLightOn(laserInterface, level);
    if (answer.isRefused()) {
        host.reportRefusal(text("激光器未接受打开命令(错误码%1)。").arg(answer.code));
        return answer;
    }
    heldOn = answer.kind == DeviceAnswer::Accepted;
    if (heldOn)
        heldInterface = laserInterface;
    return answer;
}

DeviceAnswer DeviceSession::switchLightOff(int laserInterface, double usbPower)
{
    const DeviceAnswer answer = device.switchLightOff(laserInterface, usbPower);
    if (answer.isRefused()) {
        host.reportRefusal(text("激光器未接受关闭命令(错误码%1)。").arg(answer.code));
        return answer;
    }
    heldOn = false;
    return answer;
}

bool DeviceSession::changeLightPower(int laserInterface, int level)
{
    return device.changeLightPower(laserInterface, level);
}

// ---- fast-save files ---------------------------------------------------------------------------

bool DeviceSession::isFastSaveTrigger(int mode)
{
    return mode == TriggerExternal || mode == TriggerAsyncResetExternal || mode == TriggerHighSpeedExternal;
}

FastSaveFile DeviceSession::nextFastSaveFile(int layout, bool tellEmpty)
{
    FastSaveFile file;
    if (fastSaveRunBase().isEmpty()) {
        // Nothing is written rather than files in the root folder; told once per run.
        if (tellEmpty && !fastSavePathToldEmpty) {
            fastSavePathToldEmpty = true;
            host.inform(text("快速保存路径为空"));
        }
        return file;
    }
    if (layout == 1) {
        file.path = withoutCsv(fastSaveBasePath) + ".csv";
        file.mode = 1;
    } else {
        file.path = withoutCsv(fastSaveBasePath) + '_' + QString::number(fastSaveNumber) + ".csv";
        fastSaveNumber += 1;
        file.mode = 0;
    }
    file.header = !QFileInfo::exists(file.path);
    return file;
}

QString DeviceSession::fastSaveRunBase()
{
    if (fastSaveBasePath.isEmpty()) {
        const QString folder = ConfigManager::getInstance()->getFastSavePath();
        if (folder.isEmpty())
            return QString();
        fastSaveBasePath = QDir(folder).filePath(QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm-ss") + ".csv");
    }
    return fastSaveBasePath;
}

void DeviceSession::startFastSave(int layout)
{
    const int mode = layout == 1 ? 1 : 0;
    const bool baseWasEmpty = fastSaveBasePath.isEmpty();
    const FastSaveFile file = nextFastSaveFile(mode, true);
    if (file.path.isEmpty())
        return;
    const bool startFlag = baseWasEmpty || mode == 0;
    if (!isFastSaveTrigger(view->triggerMode()))
        return;
    fastSave->setLayout(mode);
    fastSave->setBasePath(file.path);
    if (!startFlag)
        return;
    fastSave->setStop(false);
    waitProcessingEvents(100);
    handFastSaveAxes();
    fastSave->start(QThread::InheritPriority);
}

void DeviceSession::handFastSaveAxes()
{
    QVector<double> wavelengths, ramanShifts, wavenumbers;
    if (host.acquisitionAxes(&wavelengths, &ramanShifts, &wavenumbers))
        fastSave->setAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
}

bool DeviceSession::acquisitionRunning() const
{
    return collectThread && collectThread->isRunning();
}

bool DeviceSession::acquiring() const
{
    return collectThread && collectThread->isCollecting();
}

bool DeviceSession::scanRunning() const
{
    return collectThread && collectThread->isScanning();
}

QVector<double> DeviceSession::darkSpectrum() const
{
    return collectThread ? collectThread->getDarkSpectrum() : QVector<double>();
}

void DeviceSession::setDarkSpectrum(const QVector<double> &dark)
{
    if (collectThread)
        collectThread->setDarkSpectrum(dark);
}

void DeviceSession::takeBackground(const QVector<double> &frame)
{
    setDarkSpectrum(frame);
    setFastSaveBackground(frame);
}

QVector<double> DeviceSession::lastSpectrum() const
{
    return collectThread ? collectThread->getLastSpectrum() : QVector<double>();
}

QVector<double> DeviceSession::lastWavelengths() const
{
    return collectThread ? collectThread->getLastWavelengths() : QVector<double>();
}

void DeviceSession::forgetLastSpectrum()
{
    if (collectThread)
        collectThread->setLastSpectrum(collectThread->getLastWavelengths(), QVector<double>());
}

void DeviceSession::setNextTask(int task)
{
    if (collectThread)
        collectThread->setTask(task);
}

void DeviceSession::stopAcquisition()
{
    if (collectThread)
        collectThread->requestStop();
}

void DeviceSession::setJointControl(bool on)
{
    if (collectThread)
        collectThread->setJointControlEnabled(on);
}

void DeviceSession::setJointPin(const QString &key, int kind, uchar channel, bool on, float value)
{
    if (collectThread)
        collectThread->onJointCtrlChanged(key, PinControl::EIOType(kind), channel, on, value);
}

void DeviceSession::setDeviceCount(int count)
{
    if (collectThread)
        collectThread->setDeviceCount(count);
}

void DeviceSession::setMultiSpectrumCount(int count)
{
    if (collectThread)
        collectThread->setMultiSpectrumCount(count);
}

void DeviceSession::setAutoIntegration(bool on, unsigned target)
{
    if (!collectThread)
        return;
    collectThread->setAutoIntegration(on, target);
}

QMetaObject::Connection DeviceSession::forwardScannedDevices(QObject *context,
                                                             std::function<void(const QStringList &)> receiver)
{
    if (!collectThread)
        return {};
    return QObject::connect(collectThread, &CollectThread::deviceSpecFound, context, std::move(receiver));
}

void DeviceSession::setWindowValues(const WindowAcquisitionValues &values)
{
    view->setWindow(values);
}

void DeviceSession::setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page)
{
    view->batchStore = store;
    view->periodPage = page;
}

void DeviceSession::setFastSaveState(int collectState)
{
    fastSave->setContinuousState(collectState);
}

void DeviceSession::clearFastSaveQueue()
{
    fastSave->clearQueue();
}

bool DeviceSession::fastSaveRunning() const
{
    return fastSave->isRunning();
}

int DeviceSession::fastSaveQueued() const
{
    return fastSave->queuedCount();
}

void DeviceSession::setFastSaveBackground(const QVector<double> &background)
{
    fastSave->setBackground(background);
}

void DeviceSession::setFastSaveSubtractBackground(int subtract)
{
    fastSave->setSubtractBackground(subtract);
}

QMetaObject::Connection DeviceSession::forwardFastSaveTips(QObject *context,
                                                           std::function<void(const QString &, int)> receiver)
{
    return QObject::connect(fastSave.get(), &Fastsave::tipRequested, context, std::move(receiver));
}

void DeviceSession::beginFastSaveRun()
{
    fastSaveBasePath.clear();
    fastSavePathToldEmpty = false;
}

void DeviceSession::tellEmptyFastSaveFolderAgain()
{
    fastSavePathToldEmpty = false;
}

// ---- what the device panel hands the acquisition -----------------------------------------------

bool DeviceSession::startConfigured(const QVector<CollectStep> &steps)
{
    if (!collectThread)
        return false;
    applyCollectConfiguration(*collectThread, steps);
    collectThread->startTask(QThread::InheritPriority);
    return true;
}

bool DeviceSession::startScan()
{
    if (!collectThread)
        return false;
    collectThread->setTask(CollectThread::TaskScan);
    collectThread->startTask();
    return true;
}

void DeviceSession::endScans()
{
    if (collectThread)
        collectThread->endScans();
}

bool DeviceSession::waitForAcquisitionEnd(int timeoutMs)
{
    if (!collectThread)
        return true;
    return collectThread->wait(ulong(qMax(0, timeoutMs)));
}

void DeviceSession::selectDevice(int index, const QString &key)
{
    int32_t minimum = 1;
    if (key.isEmpty() || spectrometers().minIntegrationTimeUs(key, &minimum) != 0)
        minimum = 1;
    minIntegrationUs = qMax(1, int(minimum));
    if (!collectThread)
        return;
    collectThread->setDeviceIndex(index);
    collectThread->setDeviceKey(key);
}

void DeviceSession::setSourceKind(int kind)
{
    if (collectThread)
        collectThread->setSourceKind(kind);
}

int DeviceSession::sourceKind() const
{
    return collectThread ? collectThread->getSourceKind() : int(CollectThread::SourceSdk);
}

QVector<double> DeviceSession::sourceWavelengths()
{
    return collectThread ? collectThread->sourceWavelengths() : QVector<double>();
}

DeviceAnswer DeviceSession::setSyncMode(int mode)
{
    const DeviceAnswer answer = device.setSyncMode(mode);
    if (answer.isRefused()) {
        host.reportRefusal(text("光谱仪未接受同步模式%1(错误码%2)。").arg(mode).arg(answer.code));
        return answer;
    }
    sync = mode;
    if (collectThread)
        collectThread->setSyncMode(mode);
    return answer;
}

void DeviceSession::readIndependently()
{
    sync = SyncIndependent;
    if (collectThread)
        collectThread->setSyncMode(SyncIndependent);
}

void DeviceSession::setSoftAverage(int count)
{
    if (collectThread)
        collectThread->setSoftAverage(count);
}

void DeviceSession::setHardAverage(int count)
{
    if (collectThread)
        collectThread->setAverage(count);
}

void DeviceSession::setBoxcar(int width)
{
    if (collectThread)
        collectThread->setBoxcar(width);
}

void DeviceSession::setAveraging(int softCount, int hardCount, int boxcarWidth)
{
    setSoftAverage(softCount);
    setHardAverage(hardCount);
    setBoxcar(boxcarWidth);
}

void DeviceSession::setFrameInterval(unsigned ms)
{
    if (collectThread)
        collectThread->setFrameIntervalMs(ms);
}

void DeviceSession::setAppendsFrameNumbers(bool on)
{
    if (collectThread)
        collectThread->setAppendsFrameNumbers(on);
}

std::array<quint16, 2> DeviceSession::frameNumbers() const
{
    if (!collectThread)
        return {{0, 0}};
    return {{collectThread->getFrameNumber(0), collectThread->getFrameNumber(1)}};
}

double DeviceSession::lastReadTimeMs() const
{
    return collectThread ? collectThread->getLastReadTimeMs() : 0.0;
}

bool DeviceSession::superSpeedFinished() const
{
    return collectThread && collectThread->isSuperSpeedFinished();
}

quint32 DeviceSession::fullScaleCount() const
{
    return collectThread ? collectThread->getFullScaleCount() : 0;
}

void DeviceSession::setLinearityCorrection(const QVector<QVector<double>> &rows, bool on)
{
    if (!collectThread)
        return;
    collectThread->setLinearityCoefficients(rows);
    collectThread->setLinearityCorrectionEnabled(on);
}

void DeviceSession::setLinearityCoefficients(const QVector<QVector<double>> &rows)
{
    if (collectThread)
        collectThread->setLinearityCoefficients(rows);
}

void DeviceSession::setLaserPower(int level)
{
    if (collectThread)
        collectThread->setLaserPower(level);
}

void DeviceSession::setLaserWavelength(double nm)
{
    if (collectThread)
        collectThread->setLaserWavelength(nm);
}

void DeviceSession::setShutterInterface(int interface)
{
    if (collectThread)
        collectThread->setShutterInterface(interface);
}

void DeviceSession::setTriggerMode(int mode)
{
    if (collectThread)
        collectThread->setTriggerMode(mode);
}

void DeviceSession::setTriggerDelay(int delay, int hold, int flashes)
{
    if (collectThread)
        collectThread->setTriggerDelay(delay, hold, flashes);
}

void DeviceSession::setCcdDelay(int delay)
{
    if (collectThread)
        collectThread->setCCDDelay(delay);
}

void DeviceSession::setDisplayEveryNFrames(quint16 n)
{
    if (collectThread)
        collectThread->setDisplayEveryNFrames(n);
}

void DeviceSession::setWorkbenchState(WorkbenchState *state)
{
    view->setState(state);
}

void DeviceSession::setXenonBoxChecked(bool on)
{
    view->xenonBoxChecked.store(on);
}

void DeviceSession::setSerialConnected(bool on)
{
    view->serialConnected.store(on);
}

void DeviceSession::setProcessingSpectrum(bool on)
{
    view->processingSpectrum.store(on);
}

int DeviceSession::triggerMode() const
{
    return view->triggerMode();
}

bool DeviceSession::showsDeviceTemperature() const
{
    return view->showDeviceTemperature();
}

float DeviceSession::deviceTemperature() const
{
    return view->deviceTemperature();
}

void DeviceSession::forwardFinishedSpectra(
    QObject *context, std::function<void(QVector<double>, QVector<double>, QVector<double>, int)> receiver)
{
    if (!collectThread)
        return;
    QObject::disconnect(collectThread, &CollectThread::singleSpecFinished, context, nullptr);
    QObject::connect(collectThread, &CollectThread::singleSpecFinished, context, std::move(receiver));
}

void DeviceSession::forwardScannedLasers(QObject *context, std::function<void(const QStringList &)> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::deviceLaserFound, context, std::move(receiver));
}

void DeviceSession::forwardLaserOffNotConfirmed(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::laserOffNotConfirmed, context, std::move(receiver));
}

void DeviceSession::forwardAcquisitionLaserOffNotConfirmed(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::acquisitionLaserOffNotConfirmed, context, std::move(receiver));
}

void DeviceSession::forwardStoppedWithoutSpectrum(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::stoppedWithoutSpectrum, context, std::move(receiver));
}

void DeviceSession::forwardNoSpectrometer(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::spectrometerNoFound, context, std::move(receiver));
}
