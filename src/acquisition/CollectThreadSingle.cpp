// The one-shot acquisitions of the acquisition thread: single (plain, with pin
// control, with automatic light switching, with a light source fired by the
// trigger mode), dark behind the shutter and the Raman external-trigger
// sequence; with the light switch, the pin requests, the shutter and the wait
// they share.
#include "CollectThread.h"

#include "WaitProcessingEvents.h"

#include "AcquisitionHost.h"
#include "ConfigManager.h"
#include "FixedWaits.h"
#include "LaserSerialPortDriver.h"
#include "LightSourceSession.h"
#include "SerialLaserDriver.h"
#include "SerialSpectrometer.h"
#include "SpectrometerManager.h"
#include "UsbLaserDriver.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <string>

namespace {

// Laser interfaces of the soft.ini setting "laser".
enum LaserInterface {
    OnBoardLaser = 0,
    UsbLaserLibrary = 1,
    SerialPortLaser = 2,
    UsbToSerialLaser = 3,
    TriggerFiredLight = 6,
    LedLight = 7,
};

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
    return runningMode == 1 || runningMode == 31;
}

} // namespace

// ---- the wait ----------------------------------------------------------------------------------

void CollectThread::waitProcessingEvents(int ms)
{
    ::waitProcessingEvents(ms);
}

void CollectThread::setWaitFunction(WaitFunction wait)
{
    std::lock_guard<std::mutex> guard(dataLock);
    waitFunction = std::move(wait);
}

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
    const int power = on ? laserPower.load() : 0;
    switch (laserInterface) {
    case OnBoardLaser:
        if (host->serialSpectrometerConnected()) {
            serialSpectrometer->setLaserSwitch(on ? 1 : 0);
            serialSpectrometer->setLaserPower(power);
        } else {
            SpectrometerManager *manager = SpectrometerManager::getInstance();
            const QString key = getDeviceKey();
            manager->setLaserSwitch(key, on ? 1 : 0);
            manager->setLaserPower(key, power);
        }
        break;
    case UsbLaserLibrary:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            usbLaser->setEnable(0, on);
            usbLaser->setPower(0, double(power));
        }
        break;
    case SerialPortLaser:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            int state = 0;
            if (!laserSerialPort->isPortOpen())
                laserSerialPort->scanPorts(&state, std::string());
            laserSerialPort->setEmission(&state, on);
            laserSerialPort->setPower(&state, power);
        }
        break;
    case UsbToSerialLaser:
        if (serialLaser) {
            std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
            if (!serialLaser->isDeviceOpen(0))
                serialLaser->openDevice(0);
            serialLaser->setLaserEnable(0, on);
            serialLaser->setLaserPower(0, double(power));
        }
        break;
    case TriggerFiredLight:
        if (host->xenonFlashBoxChecked())
            SpectrometerManager::getInstance()->setTriggerMode(getDeviceKey(), on ? 1 : 0);
        break;
    case LedLight:
        SpectrometerManager::getInstance()->setLEDLightState(getDeviceKey(), on ? 1 : 0);
        break;
    default:
        qDebug() << "激光器类型错误。";
        break;
    }
}

void CollectThread::openLaserDevice(int laserInterface)
{
    switch (laserInterface) {
    case SerialPortLaser:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            int state = 0;
            laserSerialPort->scanPorts(&state, std::string());
        }
        break;
    case UsbToSerialLaser:
        if (serialLaser) {
            std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
            serialLaser->openDevice(0);
        }
        break;
    case UsbLaserLibrary:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            usbLaser->openDevice(0);
        }
        break;
    default:
        break;
    }
}

void CollectThread::closeLaserDevice(int laserInterface)
{
    switch (laserInterface) {
    case SerialPortLaser:
        if (laserSerialPort) {
            std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
            laserSerialPort->switchOffAndClose();
        }
        break;
    case UsbToSerialLaser:
        if (serialLaser) {
            std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
            serialLaser->closeDevice(0);
        }
        break;
    case UsbLaserLibrary:
        if (usbLaser) {
            std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
            usbLaser->closeDevice(0, true);
        }
        break;
    default:
        break;
    }
}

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

void CollectThread::setShutter(bool level)
{
    const int value = level ? 1 : 0;
    const bool serial = host->serialSpectrometerConnected();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const int output = shutterInterface.load();
    switch (output) {
    case 1:
    case 2:  // GPIO pin 1 or 2
        if (serial)
            serialSpectrometer->setGPIO(output, value);
        else
            manager->setGPIOX(getDeviceKey(), output, value);
        break;
    case 3:
    case 4:  // PWM shutter channel 1 or 2; the serial spectrometer has none
        if (!serial)
            manager->setPWMShutterStatus(getDeviceKey(), output - 2, int16_t(value));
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

bool CollectThread::readMean(int count, int n, QVector<double> &mean)
{
    if (count <= 1) {
        mean = readSpectrum();
        return mean.size() >= n && !mean.isEmpty();
    }
    QVector<double> sum(n, 0.0);
    for (int r = 0; r < count; ++r) {
        const QVector<double> frame = readSpectrum();
        if (frame.size() < n || frame.isEmpty())
            return false;
        for (int i = 0; i < n; ++i)
            sum[i] += frame[i];
    }
    for (double &value : sum)
        value /= count;
    mean = sum;
    return true;
}

void CollectThread::keepLastSpectrum(const QVector<double> &wavelengths, const QVector<double> &spectrum)
{
    if (keepsLastSpectrum(ConfigManager::getInstance()->getRunningMode()))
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

void CollectThread::collectSingleWithJointControl()
{
    if (!requireSpectrometer())
        return;
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();
    QVector<double> dark = getDarkSpectrum();
    if (dark.size() != n) {
        applyJointControls(false);
        dark = readSpectrum();
        if (dark.size() < n)
            return;
    }
    applyJointControls(true);
    const QVector<double> signal = readSpectrum();
    applyJointControls(false);
    if (signal.size() < n)
        return;
    keepLastSpectrum(axis, signal);
    updateTemperatureText();
    emitSpectrum(axis, dark, signal, taskType.load());
}

void CollectThread::collectSingleWithLaser(int laserInterface)
{
    if (!requireSpectrometer())
        return;
    const int count = softAverageCount.load();
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();

    LightSourceSession light(this, laserInterface);
    QVector<double> offMean;
    QVector<double> onMean;
    if (count > 1) {
        offMean.fill(0.0, n);
        onMean.fill(0.0, n);
    }
    for (int r = 0; r < qMax(1, count); ++r) {
        const QVector<double> off = readSpectrum();
        if (off.size() < n)
            return;
        light.switchOn();
        waitWithEvents(laserSwitchOnDelayMs());
        const QVector<double> on = readSpectrum();
        light.switchOff();
        if (on.size() != off.size())
            return;
        if (count > 1) {
            for (int i = 0; i < n; ++i) {
                offMean[i] += off[i];
                onMean[i] += on[i];
            }
        } else {
            offMean = off;
            onMean = on;
        }
    }
    light.close();
    if (count > 1) {
        for (int i = 0; i < n; ++i) {
            offMean[i] /= count;
            onMean[i] /= count;
        }
    }
    updateTemperatureText();
    emitSpectrum(axis, offMean, onMean, taskType.load());
}

void CollectThread::collectSingleTriggerSync()
{
    if (!requireSpectrometer())
        return;
    const int count = softAverageCount.load();
    const QVector<double> axis = readWavelengths();
    if (axis.isEmpty())
        return;
    const int n = axis.size();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const QString key = getDeviceKey();

    QVector<double> dark;
    QVector<double> result;
    if (count > 1)
        result.fill(0.0, n);
    for (int r = 0; r < qMax(1, count); ++r) {
        const bool fired = host->xenonFlashBoxChecked();
        if (fired)
            manager->setTriggerMode(key, 0);
        dark = getDarkSpectrum();
        if (dark.size() != n) {
            dark = readSpectrum();
            if (dark.size() < n)
                return;
        }
        if (fired)
            manager->setTriggerMode(key, 1);
        const QVector<double> signal = readSpectrum();
        if (signal.size() != dark.size())
            return;
        if (count > 1) {
            for (int i = 0; i < n; ++i)
                result[i] += signal[i];
        } else {
            result = signal;
        }
    }
    if (count > 1) {
        for (double &value : result)
            value /= count;
    }
    updateTemperatureText();
    emitSpectrum(axis, dark, result, taskType.load());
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
    setShutter(false);
    if (dark.size() < axis.size())
        return;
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

    for (;;) {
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

        LightSourceSession light(this, laser);
        light.switchOff();
        waitWithEvents(LightOffWaitMs);
        QVector<double> off = readSpectrum();
        if (off.size() < n)
            return;
        light.switchOn();
        waitWithEvents(laserSwitchOnDelayMs());
        QVector<double> on = readSpectrum();
        light.switchOff();
        if (on.size() != off.size())
            return;
        int darkRequest = TaskDarkNextFrame;
        if (taskType.compare_exchange_strong(darkRequest, TaskRamanTriggerSequence)) {
            // The operator asked for a new dark: this laser-on frame becomes it.
            setDarkSpectrum(on);
            off = on;
        }
        light.close();
        emitSpectrum(axis, off, on, TaskRamanTriggerSequence);
    }
}
