#include "measurement/DeviceSession.h"

#include "measurement/CollectConfiguration.h"
#include "acquisition/CollectThread.h"
#include "measurement/DeviceSessionHost.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LightsOut.h"
#include "measurement/AcquisitionThreadHost.h"
#include "measurement/DeviceWrites.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

namespace {
// How long the end of the session waits for a running task before the thread's own end takes over.
constexpr int ThreadStopWaitMs = 15000;

QString text(const char *source)
{
    return QCoreApplication::translate("DeviceSession", source);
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
class ThreadAndLights : public DeviceWrites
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
    : fastSaveFiles(host, [this] { return view->triggerMode(); }), view(std::make_unique<AcquisitionThreadHost>(host)),
      host(host), ownDevice(std::make_unique<ThreadAndLights>(collectThread, host)), device(*ownDevice),
      ownedThread(std::make_unique<CollectThread>(view.get(), drivers)), collectThread(ownedThread.get()),
      integrationWrites(device, host), heldLights(device, host), settings(collectThread), accessoryReach(collectThread)
{
    view->fastSave = fastSaveFiles.writer();
}

DeviceSession::DeviceSession(DeviceWrites &device, DeviceSessionHost &host)
    : fastSaveFiles(host, [this] { return view->triggerMode(); }), view(std::make_unique<AcquisitionThreadHost>(host)),
      host(host), device(device), integrationWrites(device, host), heldLights(device, host), settings(collectThread),
      accessoryReach(collectThread)
{
    view->fastSave = fastSaveFiles.writer();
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
    if (heldLights.lightHeldOn())
        heldLights.switchLightOff(heldLights.heldInterface(), LightSourceSession::EndReleaseUsbPower);
    // Then the thread goes: it closes the devices and switches the configured light off on its way
    // out. The view and the writer outlive it.
    ownedThread.reset();
    collectThread = nullptr;
}

bool DeviceSession::acquisitionRunning() const
{
    return collectThread && collectThread->isRunning();
}

bool DeviceSession::acquiring() const
{
    return collectThread && collectThread->isCollecting();
}

bool DeviceSession::lightsOnForFrames() const
{
    if (heldLights.lightHeldOn())
        return true;
    return collectThread && collectThread->getLaserMode() == CollectThread::LaserAuto
           && ConfigManager::getInstance()->getLaser() != LaserInterfaceManual;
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
    fastSaveFiles.setFastSaveBackground(frame);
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

// ---- what the device panel hands the acquisition -----------------------------------------------

bool DeviceSession::startConfigured(const QVector<CollectStep> &steps)
{
    if (!collectThread)
        return false;
    applyCollectConfiguration(*collectThread, steps);
    return collectThread->startTask(QThread::InheritPriority);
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

void DeviceSession::forwardStoppedWithoutSpectrum(QObject *context, std::function<void(bool)> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::stoppedWithoutSpectrum, context, std::move(receiver));
}

void DeviceSession::forwardEndedWithoutSpectrum(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::endedWithoutSpectrum, context, std::move(receiver));
}

void DeviceSession::forwardThreadFinished(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &QThread::finished, context, std::move(receiver));
}

void DeviceSession::forwardNoSpectrometer(QObject *context, std::function<void()> receiver)
{
    if (collectThread)
        QObject::connect(collectThread, &CollectThread::spectrometerNoFound, context, std::move(receiver));
}
