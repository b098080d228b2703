#include "measurement/DeviceSession.h"

#include "measurement/CollectConfiguration.h"
#include "acquisition/CollectThread.h"
#include "measurement/DeviceSessionHost.h"
#include "app/FixedWaits.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LightsOut.h"
#include "measurement/AcquisitionThreadHost.h"
#include "measurement/DeviceWrites.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "app/WorkbenchCodes.h"

namespace {
// How long the end of the session waits for a running task before the thread's own end takes over.
constexpr int ThreadStopWaitMs = 15000;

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
    : fastSaveFiles(host, [this] { return threadHost->view.triggerMode(); }),
      threadHost(std::make_unique<AcquisitionThreadHost>(host)),
      host(host), ownDevice(std::make_unique<ThreadAndLights>(collectThread, host)), device(*ownDevice),
      ownedThread(std::make_unique<CollectThread>(&threadHost->view, &threadHost->sink, drivers)), collectThread(ownedThread.get()),
      integrationWrites(device, host), heldLights(device, host), settings(collectThread), accessoryReach(collectThread),
      threadEvents(collectThread), acquisitionStatus(collectThread, heldLights), inputs(*threadHost),
      keptSpectra(collectThread, fastSaveFiles), readSource(collectThread, device, host, spectrometerSet)
{
    threadHost->values.fastSave = fastSaveFiles.writer();
}

DeviceSession::DeviceSession(DeviceWrites &device, DeviceSessionHost &host)
    : fastSaveFiles(host, [this] { return threadHost->view.triggerMode(); }),
      threadHost(std::make_unique<AcquisitionThreadHost>(host)),
      host(host), device(device), integrationWrites(device, host), heldLights(device, host), settings(collectThread),
      accessoryReach(collectThread), threadEvents(collectThread), acquisitionStatus(collectThread, heldLights),
      inputs(*threadHost), keptSpectra(collectThread, fastSaveFiles), readSource(collectThread, device, host, spectrometerSet)
{
    threadHost->values.fastSave = fastSaveFiles.writer();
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
