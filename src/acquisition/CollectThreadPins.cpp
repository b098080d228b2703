// The shutter and the pin-control requests switched around a dark read.
#include "CollectThread.h"

#include "AcquisitionHost.h"
#include "FixedWaits.h"
#include "LoopTiming.h"
#include "SerialSpectrometer.h"
#include "SpectrometerManager.h"

// Switches the light path around a dark read: the continuous loop raises the shutter level before
// the dark frame and drops it after, while the joint-control pins go the opposite way. The shutter
// call returns only after its wait, so the next read follows the movement; a refused pin write is
// shown to the operator and the run goes on.
void CollectThread::setShutter(bool level)
{
    const bool serial = host->serialSpectrometerConnected();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    const QString key = getDeviceKey();
    switch (shutterInterface.load()) {
    case 1:
    case 2: {
        const int pin = shutterInterface.load();
        if (serial)
            serialSpectrometer->setGPIO(pin, level ? 1 : 0);
        else
            manager->setGPIOX(key, pin, level ? 1 : 0);
        break;
    }
    // Interfaces 3 and 4 become PWM shutters 1 and 2 (4 - 2 = 2); with a serial spectrometer
    // nothing is written, yet the wait below still runs.
    case 3:
    case 4:
        if (!serial)
            manager->setPWMShutterStatus(key, shutterInterface.load() - 2, level ? 1 : 0);
        break;
    default:
        break;
    }
    // The shutter needs this long to move.
    loopTiming()->waitProcessingEvents(FixedWaits::ms(200), nullptr);
}

void CollectThread::applyJointControls(bool level)
{
    const QString key = getDeviceKey();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    for (const JointControlRequest &request : getJointControlRequests()) {
        if (request.deviceKey != key || !request.on)
            continue;
        // Off means 0.0 on the channel; on writes the request's value again.
        if (request.type == PinControl::DAC) {
            if (manager->setDACParam(key, request.channel, level ? request.value : 0.0f) != 0)
                showTip(QString("[%1]设置DAC通道%2电压失败。").arg(key).arg(request.channel), 1000);
        } else if (request.type == PinControl::GPIO) {
            if (manager->setGPIOX(key, request.channel, level ? 1 : 0) != 0)
                showTip(QString("[%1]设置GPIO %2失败。").arg(key).arg(request.channel), 1000);
        }
    }
}
