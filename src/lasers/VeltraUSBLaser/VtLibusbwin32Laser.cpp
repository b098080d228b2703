/*
 * Drives the older lasers through the libusb-0.1 interface, behind the same base class as the
 * current ones. Enumeration rescans the bus and takes its list from listOlderLasers; openDevice
 * then opens, configures and claims one of them without a handshake. m_devices and m_handles run
 * in parallel, with null for a closed laser. Transfers report plain byte counts to the base class,
 * and rule tells it what reply to expect.
 */
#include "lasers/VeltraUSBLaser/VtLibusbwin32Laser.h"

#include "lasers/common/LaserResultCodes.h"
#include "lasers/usbsupport/Libusb01Api.h"

#include <algorithm>

VtLibusbwin32Laser::VtLibusbwin32Laser(Libusb01Api &api, LaserSleeper &sleeper, std::uint16_t vendorId)
    : UsbLaserBackend(sleeper), m_api(api), m_vendorId(vendorId)
{
}

VtLibusbwin32Laser::~VtLibusbwin32Laser() { release(); }

// Unlike the current lasers, no operation here has a reply pause; the one fixed wait belongs to
// ReadAllCoefVoltage.
UsbLaserBackend::ExchangeRule VtLibusbwin32Laser::rule(Operation op) const
{
    using P = ReplyPause;
    switch (op) {
    // Zero bytes and zero reads: no reply is fetched for these three.
    case Operation::SetTECMode:
    case Operation::WriteAllLDVoltage:
    case Operation::WriteAllCoefVoltage: return {0, 0, P::None, 0};
    case Operation::GetFactoryInfo:
    case Operation::ReadAllLDVoltage: return {64, 2, P::None, 0};
    case Operation::GetLeaserVersion: return {8, 1, P::None, 0};
    case Operation::GetLaserUsedTime: return {12, 1, P::None, 0};
    case Operation::CleanLaserUsedTime: return {1, 1, P::None, 0};
    case Operation::ReadAllCoefVoltage: return {151, 1, P::None, FixedWaitMs};
    default: return {64, 1, P::None, 0};
    }
}

bool VtLibusbwin32Laser::isOpen(int index) const
{
    return index >= 0 && index < deviceCount() && m_handles[static_cast<std::size_t>(index)] != nullptr;
}

bool VtLibusbwin32Laser::addressOf(int index, DeviceAddress &address) const
{
    if (index < 0 || index >= deviceCount())
        return false;
    const struct usb_device *device = m_devices[static_cast<std::size_t>(index)];
    // A device without bus information reports bus 0.
    address = {device->bus ? static_cast<int>(device->bus->location) : 0, device->devnum};
    return true;
}

int VtLibusbwin32Laser::transferOut(int index, const std::uint8_t *data, int length)
{
    const int written = m_api.bulkWrite(m_handles[static_cast<std::size_t>(index)], OutEndpoint,
                                        reinterpret_cast<const char *>(data), length, TransferTimeoutMs);
    // libusb-0.1 returns a negative number on failure; the clamp turns -5, for example, into 0
    // bytes written.
    return std::clamp(written, 0, length);
}

int VtLibusbwin32Laser::transferIn(int index, std::uint8_t *data, int length)
{
    const int received = m_api.bulkRead(m_handles[static_cast<std::size_t>(index)], InEndpoint,
                                        reinterpret_cast<char *>(data), length, TransferTimeoutMs);
    return std::clamp(received, 0, length);
}

void VtLibusbwin32Laser::closeAll()
{
    // Iterates by reference so that the null lands in the vector itself; a copy would leave
    // dangling handles behind.
    for (usb_dev_handle *&handle : m_handles) {
        if (handle)
            m_api.close(handle);
        handle = nullptr;
    }
}

int VtLibusbwin32Laser::enumerateDevices()
{
    // The order matters: the device search works on the busses found just before it.
    m_api.init();
    m_api.findBusses();
    m_api.findDevices();
    // Handles of the previous enumeration would otherwise be lost while still open.
    closeAll();
    m_devices = listOlderLasers(m_api, m_vendorId);
    m_handles.assign(m_devices.size(), nullptr);
    return deviceCount();
}

// A repeated open is a real reopen here, unlike in the back end for the current lasers, which
// keeps its handle.
int VtLibusbwin32Laser::openDevice(int index)
{
    if (index < 0 || index >= deviceCount())
        return UsbLaserResult::NoLaser;
    const auto i = static_cast<std::size_t>(index);
    // Opening anew replaces the handle; the old one is closed rather than lost.
    if (m_handles[i])
        m_api.close(m_handles[i]);
    m_handles[i] = m_api.open(m_devices[i]);
    if (!m_handles[i])
        return UsbLaserResult::TransferFailed;
    if (m_api.setConfiguration(m_handles[i], 1) < 0 || m_api.claimInterface(m_handles[i], 0) < 0)
        return UsbLaserResult::TransferFailed;
    return UsbLaserResult::Done;
}

// Only disables the laser; the power setting is left as it is.
void VtLibusbwin32Laser::switchOffBeforeClose(int index) { setEnable(index, false); }

int VtLibusbwin32Laser::closeHandle(int index)
{
    const auto i = static_cast<std::size_t>(index);
    const int result = m_api.close(m_handles[i]);
    // Cleared whatever close answered, so a failing close is reported once and the handle isn't
    // used again.
    m_handles[i] = nullptr;
    return result == 0 ? UsbLaserResult::Done : UsbLaserResult::TransferFailed;
}

void VtLibusbwin32Laser::release()
{
    // Handles are closed while the vector still holds them. With both vectors empty, any index is
    // out of range and a second release does nothing.
    closeAll();
    m_handles.clear();
    m_devices.clear();
}
