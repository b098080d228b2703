#include "DeviceSession.h"

#include "DeviceSessionHost.h"
#include "SessionDevice.h"

#include <QCoreApplication>

namespace {
QString text(const char *source)
{
    return QCoreApplication::translate("DeviceSession", source);
}
} // namespace

DeviceSession::DeviceSession(SessionDevice &device, DeviceSessionHost &host)
    : device(device), host(host)
{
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
    return answer;
}

DeviceAnswer DeviceSession::switchLightOn(int laserInterface, int level)
{
    const DeviceAnswer answer = device.switchLightOn(laserInterface, level);
    if (answer.isRefused()) {
        host.reportRefusal(text("激光器未接受打开命令(错误码%1)。").arg(answer.code));
        return answer;
    }
    heldOn = answer.kind == DeviceAnswer::Accepted;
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
