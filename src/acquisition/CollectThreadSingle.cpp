// The one-shot acquisitions of the acquisition thread: single (plain, with pin
// control, with automatic light switching, with a light source fired by the
// trigger mode), dark behind the shutter and the Raman external-trigger
// sequence; with the light switch, the pin requests, the shutter and the wait
// they share.
#include "acquisition/CollectThread.h"

#include "app/WaitProcessingEvents.h"

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "acquisition/FrameMean.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Pause after switching the light off and after driving the shutter.
constexpr int LightOffWaitMs = 50;
constexpr int ShutterWaitMs = 200;
// The switch-on delay a device setting may choose, exclusive bounds.
constexpr int ShortestSwitchOnDelayMs = 50;
constexpr int LongestSwitchOnDelayMs = 600000;

// Running modes whose single acquisitions are kept for the colour and
// radiometry tools: Raman and irradiance.
bool keepsLastSpectrum(int runningMode)
{
    return runningMode == RUNNING_MODE_RAMAN || runningMode == RUNNING_MODE_RADIOMETRY;
}

} // namespace

// ---- the wait ----------------------------------------------------------------------------------

void CollectThread::waitProcessingEvents(int ms)
{
    ::waitProcessingEvents(ms);
}

// Replaces the wait behind waitWithEvents(); an empty function brings back the built-in one.
void CollectThread::setWaitFunction(WaitFunction wait)
{
    std::lock_guard<std::mutex> guard(dataLock);
    waitFunction = std::move(wait);
}

// Copies the function under dataLock but calls it after the lock is released; otherwise
// setWaitFunction() would block for as long as the wait lasts. A replacement gets the nominal
// milliseconds unchanged, while the built-in wait gets them through FixedWaits::ms().
void CollectThread::waitWithEvents(int nominalMs)
{
    WaitFunction wait;
    {
        std::lock_guard<std::mutex> guard(dataLock);
        wait = waitFunction;
    }
    if (wait)
        wait(nominalMs);
    else
        waitProcessingEvents(FixedWaits::ms(nominalMs));
}

// Accepts a setting strictly between the two bounds, so 51 and 599999 pass. Anything else falls
// back to 50 ms and is not clamped to the nearer bound: 0 gives 50, and so does 700000.
int CollectThread::laserSwitchOnDelayMs()
{
    const int ms = ConfigManager::getInstance()->getLaserDelayOpen();
    if (ms > ShortestSwitchOnDelayMs && ms < LongestSwitchOnDelayMs)
        return ms;
    return ShortestSwitchOnDelayMs;
}

// ---- light, pins and shutter ----------------------------------------------------------------

void CollectThread::setLaserEnabled(int laserInterface, bool on)
{
    const std::unique_ptr<LightSource> light = createLight(laserInterface);
    if (on)
        light->switchOn(laserPower.load());
    else
        light->switchOff();
}

// Level true puts each requested DAC channel at its value and each GPIO at 1; level false puts
// both at 0. A failed write shows a tip and the loop goes on, so later requests still get their
// turn and the caller does not learn of the failure.
void CollectThread::applyJointControls(bool level)
{
    const QString key = getDeviceKey();
    // The GUI thread may change the requests meanwhile; work on a copy.
    const QVector<JointControlRequest> requests = getJointControlRequests();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    for (const JointControlRequest &request : requests) {
        if (request.deviceKey != key || !request.on)
            continue;
        switch (request.type) {
        case PinControl::DAC:
            if (manager->setDACParam(key, request.channel, level ? request.value : 0.0f) != 0)
                showTip(tr("[%1]设置DAC通道%2电压失败。").arg(key).arg(int(request.channel)), 1000);
            break;
        case PinControl::GPIO:
            if (manager->setGPIOX(key, request.channel, level ? 1 : 0) != 0)
                showTip(tr("[%1]设置GPIO %2失败。").arg(key).arg(int(request.channel)), 1000);
            break;
        default:
            break;
        }
    }
}

// Level true writes 1 to the configured output, false writes 0. The wait at the end runs even when
// no output matched, so a pair of calls costs two nominal waits of 200 ms.
void CollectThread::setShutter(bool level)
{
    const int value = level ? 1 : 0;
    const bool serial = view->serialSpectrometerConnected();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const int output = shutterInterface.load();
    switch (output) {
    case ShutterGpio1:
    case ShutterGpio2:  // the output number is the pin number
        if (serial)
            serialSpectrometer->setGPIO(output, value);
        else
            manager->setGPIOX(getDeviceKey(), output, value);
        break;
    case ShutterPwm1:
    case ShutterPwm2:  // PWM shutter channel 1 or 2; the serial spectrometer has none
        // Relies on the PWM outputs being numbered straight after ShutterGpio2: ShutterPwm1 gives
        // channel 1 and ShutterPwm2 gives 2.
        if (!serial)
            manager->setPWMShutterStatus(getDeviceKey(), output - ShutterGpio2, int16_t(value));
        break;
    default:
        break;
    }
    waitWithEvents(ShutterWaitMs);
}

// ---- shared steps ---------------------------------------------------------------------------------

bool CollectThread::requireSpectrometer()
{
    if (deviceCount.load() > 0)
        return true;
    Q_EMIT spectrometerNoFound();
    return false;
}

// Reads at least one frame, since a count of 0 or less is raised to 1. The first frame FrameMean
// refuses ends the read with false, and mean is assigned only after the last frame, so no partial
// average gets out.
bool CollectThread::readMean(int count, int n, QVector<double> &mean)
{
    FrameMean frames(n);
    for (int r = 0; r < qMax(1, count); ++r) {
        if (!frames.add(readSpectrum()))
            return false;
    }
    mean = frames.mean();
    return true;
}

void CollectThread::keepLastSpectrum(const QVector<double> &wavelengths, const QVector<double> &spectrum)
{
    if (keepsLastSpectrum(view->chosenRunningMode()))
        setLastSpectrum(wavelengths, spectrum);
}

// ---- single acquisitions ------------------------------------------------------------------------

void CollectThread::collectSingle()
{
    if (!requireSpectrometer())
        return;
    const int count = softAverageCount.load();
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;  // spectrometerNoFound() has been emitted
    const int n = axis.size();
    QVector<double> dark = getDarkSpectrum();
    if (dark.size() != n)
        dark = QVector<double>(n, 0.0);
    QVector<double> result;
    if (!readMean(count, n, result))
        return;
    keepLastSpectrum(axis, result);
    updateTemperatureText();
    emitSpectrum(axis, dark, result, taskType.load());
}

// Takes one signal frame with the pins driven; the soft average count used by collectSingle()
// plays no part here.
void CollectThread::collectSingleWithJointControl()
{
    if (!requireSpectrometer())
        return;
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();
    QVector<double> dark = getDarkSpectrum();
    // A stored dark that fits is used as it is. Otherwise one is read with the requested outputs
    // at 0, and it serves this acquisition only, because it is not passed to setDarkSpectrum().
    if (dark.size() != n) {
        applyJointControls(false);
        dark = readSpectrum();
        if (dark.size() != n)
            return;
    }
    applyJointControls(true);
    const QVector<double> signal = readSpectrum();
    // Comes before the length check, so that a failed or stopped read does not leave the outputs
    // driven on return.
    applyJointControls(false);
    if (signal.size() != n)
        return;
    keepLastSpectrum(axis, signal);
    updateTemperatureText();
    emitSpectrum(axis, dark, signal, taskType.load());
}

// Ignores the stored dark and reads an unlit frame before each lit one, so slow drift falls on
// both means alike. A count of 3 reads off, on, off, on, off, on. One refused frame gives up the
// whole acquisition and nothing is emitted.
void CollectThread::collectSingleWithLaser(int laserInterface)
{
    if (!requireSpectrometer())
        return;
    const int count = softAverageCount.load();
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();

    LightSourceSession light(createLight(laserInterface));
    if (!lightSourcePresent(light.source()))
        return;
    tellUnconfirmedEnd(light);
    FrameMean off(n);
    FrameMean on(n);
    for (int r = 0; r < qMax(1, count); ++r) {
        if (!off.add(readSpectrum()))
            return;
        light.switchOn(laserPower.load());
        waitWithEvents(laserSwitchOnDelayMs());
        const QVector<double> lit = readSpectrum();
        // The light goes off before the lit frame is judged, so the return below does not leave it
        // on, and the next round starts unlit.
        light.switchOff();
        if (!on.add(lit))
            return;
    }
    light.close();
    updateTemperatureText();
    emitSpectrum(axis, off.mean(), on.mean(), taskType.load());
}

// No switch-on delay is needed, because the light fires with the read itself. Only the signal is
// averaged; the dark sent is the last round's. With a count of 3 and no stored dark that fits, six
// frames are read and the third dark goes out with the mean of three signals.
void CollectThread::collectSingleTriggerSync()
{
    if (!requireSpectrometer())
        return;
    const int count = softAverageCount.load();
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();
    // The light fires with the read in trigger mode 1, not in mode 0.
    LightSourceSession light(createLight(LaserInterfaceTriggerFired));

    QVector<double> dark;
    FrameMean signal(n);
    for (int r = 0; r < qMax(1, count); ++r) {
        light.switchOff();
        dark = getDarkSpectrum();
        if (dark.size() != n) {
            dark = readSpectrum();
            if (dark.size() != n)
                return;
        }
        light.switchOn(laserPower.load());
        if (!signal.add(readSpectrum()))
            return;
    }
    updateTemperatureText();
    emitSpectrum(axis, dark, signal.mean(), taskType.load());
}

// ---- dark acquisition --------------------------------------------------------------------------

void CollectThread::collectDark()
{
    if (deviceIndex.load() < 0) {
        Q_EMIT spectrometerNoFound();
        return;
    }
    if (!requireSpectrometer())
        return;
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    setShutter(true);
    const QVector<double> dark = readSpectrum();
    // Driven back before the frame is checked, so an empty read does not leave the shutter at the
    // dark level.
    setShutter(false);
    if (dark.size() != axis.size())
        return;
    // Stored only once its length matches the axis; later acquisitions pick it up through
    // getDarkSpectrum(). The same frame is then sent as both dark and signal.
    setDarkSpectrum(dark);
    updateTemperatureText();
    emitSpectrum(axis, dark, dark, TaskDark);
}

// ---- Raman external-trigger sequence -----------------------------------------------------------

void CollectThread::collectRamanTriggerSequence()
{
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const QString key = getDeviceKey();
    const int n = manager->getFormattedSpectrumLength(key);
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty() || axis.size() != n)
        return;
    const int laser = ConfigManager::getInstance()->getLaser();
    if (!lightSourcePresent(*createLight(laser)))
        return;

    for (;;) {
        // Both tasks keep the loop alive: TaskDarkNextFrame is a request made during the sequence
        // and is turned back into TaskRamanTriggerSequence further down. Another value ends the
        // run before the next trigger is asked for.
        const int task = taskType.load();
        if (task != TaskRamanTriggerSequence && task != TaskDarkNextFrame)
            return;
        const int trigger = manager->getRamanExternalTriggerSignal(key);
        if (trigger == 0) {
            // No trigger pending: the pair of zeros tells the panel the sequence ended.
            const QVector<double> zeros(n, 0.0);
            emitSpectrum(axis, zeros, zeros, TaskRamanTriggerSequence);
            return;
        }
        if (trigger < 0 || deviceCount.load() <= 0) {
            // A device that cannot be asked would answer the same on every pass.
            Q_EMIT spectrometerNoFound();
            return;
        }

        LightSourceSession light(createLight(laser));
        tellUnconfirmedEnd(light);
        light.switchOff();
        waitWithEvents(LightOffWaitMs);
        QVector<double> off = readSpectrum();
        if (off.size() != n)
            return;
        light.switchOn(laserPower.load());
        waitWithEvents(laserSwitchOnDelayMs());
        QVector<double> on = readSpectrum();
        light.switchOff();
        if (on.size() != off.size())
            return;
        int darkRequest = TaskDarkNextFrame;
        // Compare and exchange, because the task may change during the pass and a plain store
        // would overwrite a stop or a new task. If it fails, the task stays as it is and the
        // measured pair is emitted. If it succeeds, off and on are the same frame, so their
        // difference is zero in each pixel.
        if (taskType.compare_exchange_strong(darkRequest, TaskRamanTriggerSequence)) {
            // The operator asked for a new dark: this laser-on frame becomes it.
            setDarkSpectrum(on);
            off = on;
        }
        light.close();
        emitSpectrum(axis, off, on, TaskRamanTriggerSequence);
    }
}
