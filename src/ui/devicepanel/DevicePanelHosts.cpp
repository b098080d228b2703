/*
 * Gives the device panel something to call while a neighbour is absent. Each none() returns one
 * function-local static object, built at the first call and shared by all callers, who must not
 * delete it. Most inherited defaults do nothing, but three act here: a tip becomes a toast without
 * a parent, the colour panel is the shared empty one, and a laser wavelength goes to the
 * process-wide serial port.
 */
#include "ui/devicepanel/DevicePanelHosts.h"

#include "colour/ColourResultPanel.h"
#include "accessories/lasers/LaserSerialPort.h"
#include "ui/widgets/Toast.h"

DeviceChromeHost::~DeviceChromeHost() = default;
DeviceModeHost::~DeviceModeHost() = default;
DeviceRemoteHost::~DeviceRemoteHost() = default;
DeviceRecordHost::~DeviceRecordHost() = default;
DeviceExportHost::~DeviceExportHost() = default;
DevicePeriodHost::~DevicePeriodHost() = default;
DeviceLightHost::~DeviceLightHost() = default;

void DeviceChromeHost::showTip(const QString &text, int ms)
{
    Toast::showTip(text, ms, nullptr);
}

ColourResultPanel &DeviceExportHost::colourPanel() const
{
    return ColourResultPanel::none();
}

void DeviceLightHost::setSerialLaserExcitation(double nm)
{
    LaserSerialPort::instance().setExcitationWavelength(nm);
}

DeviceChromeHost *DeviceChromeHost::none()
{
    static DeviceChromeHost host;
    return &host;
}

DeviceModeHost *DeviceModeHost::none()
{
    static DeviceModeHost host;
    return &host;
}

DeviceRemoteHost *DeviceRemoteHost::none()
{
    static DeviceRemoteHost host;
    return &host;
}

DeviceRecordHost *DeviceRecordHost::none()
{
    static DeviceRecordHost host;
    return &host;
}

DeviceExportHost *DeviceExportHost::none()
{
    static DeviceExportHost host;
    return &host;
}

DevicePeriodHost *DevicePeriodHost::none()
{
    static DevicePeriodHost host;
    return &host;
}

DeviceLightHost *DeviceLightHost::none()
{
    static DeviceLightHost host;
    return &host;
}
