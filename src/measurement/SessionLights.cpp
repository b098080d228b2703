/*
 * Switches the light through the device writer and keeps what the operator holds on. A refusal is
 * reported to the host and returns before the held state changes, so that state follows the
 * device's answers and not the requests.
 */
#include "measurement/SessionLights.h"

#include "measurement/DeviceSessionHost.h"
#include "measurement/DeviceWrites.h"

#include <QCoreApplication>

DeviceAnswer SessionLights::switchLightOn(int laserInterface, int level)
{
    const DeviceAnswer answer = device.switchLightOn(laserInterface, level);
    if (answer.isRefused()) {
        host.reportRefusal(QCoreApplication::translate("DeviceSession", "激光器未接受打开命令(错误码%1)。").arg(answer.code));
        return answer;
    }
    // An answer that is neither refused nor accepted also leaves the light not held. The interface
    // is recorded only on acceptance: after interface 2 is accepted and switched off,
    // heldInterface() still gives 2.
    heldOn = answer.kind == DeviceAnswer::Accepted;
    if (heldOn)
        interfaceHeld = laserInterface;
    return answer;
}

DeviceAnswer SessionLights::switchLightOff(int laserInterface, double usbPower)
{
    const DeviceAnswer answer = device.switchLightOff(laserInterface, usbPower);
    if (answer.isRefused()) {
        host.reportRefusal(QCoreApplication::translate("DeviceSession", "激光器未接受关闭命令(错误码%1)。").arg(answer.code));
        return answer;
    }
    heldOn = false;
    return answer;
}

bool SessionLights::changeLightPower(int laserInterface, int level)
{
    return device.changeLightPower(laserInterface, level);
}
