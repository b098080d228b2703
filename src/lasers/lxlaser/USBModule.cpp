/*
 * Keeps devices, handles and emission marks in three parallel lists indexed by laser number.
 * enumerate rebuilds all three together, open fills a handle, send and receive transfer over it,
 * and close clears it; a null handle means the laser is not open. Nothing here locks, so callers
 * must serialise their calls.
 */
#include "lasers/lxlaser/USBModule.h"

#include "lasers/common/LaserCodec.h"
#include "lasers/usbsupport/Libusb01Api.h"
#include "lasers/usbsupport/OlderLaserProducts.h"

#include <algorithm>
#include <cstring>

namespace LxLaser {

USBModule::USBModule(Libusb01Api &api, std::uint16_t vendorId)
    : m_api(api)
    , m_vendorId(vendorId)
{
}

USBModule::~USBModule()
{
    closeAll();
}

// The range check has to come first, as it keeps a stale or negative index from reaching the list.
bool USBModule::isOpen(int index) const
{
    return isListed(index) && m_handles[static_cast<std::size_t>(index)] != nullptr;
}

void USBModule::closeAll()
{
    for (usb_dev_handle *&handle : m_handles) {
        if (handle)
            m_api.close(handle);
        handle = nullptr;
    }
}

// Emission off must go out before closeAll, because send transfers nothing once the handle is
// gone. A laser that is marked but already closed is skipped.
void USBModule::endSession()
{
    for (int index = 0; index < count(); ++index) {
        if (isOpen(index) && isEmitting(index)) {
            // As setLaserEnable(false) does; the answer changes nothing.
            if (send(index, LaserCodec::command(LaserCommand::EmissionOff)) > 0) {
                std::uint8_t reply[ReplySize];
                receive(index, reply);
            }
        }
    }
    std::fill(m_emitting.begin(), m_emitting.end(), false);
    closeAll();
}

int USBModule::enumerate()
{
    // The lists are rebuilt below; nothing of the old ones may stay open or emitting.
    endSession();
    m_api.init();
    m_api.findBusses();
    m_api.findDevices();
    m_devices = listOlderLasers(m_api, m_vendorId);
    m_handles.assign(m_devices.size(), nullptr);
    m_emitting.assign(m_devices.size(), false);
    return count();
}

// After a failed configuration or claim the handle stays stored, so isOpen answers true although
// this returned false; the caller has to close it.
bool USBModule::open(int index)
{
    if (!isListed(index))
        return false;
    const auto i = static_cast<std::size_t>(index);
    m_handles[i] = m_api.open(m_devices[i]);
    if (!m_handles[i])
        return false;
    return m_api.setConfiguration(m_handles[i], 1) >= 0 && m_api.claimInterface(m_handles[i], 0) >= 0;
}

bool USBModule::close(int index)
{
    if (!isOpen(index))
        return false;
    const auto i = static_cast<std::size_t>(index);
    const int result = m_api.close(m_handles[i]);
    // Forgotten even when closing failed, so no later call can use the old handle.
    m_handles[i] = nullptr;
    return result == 0;
}

int USBModule::send(int index, const LaserRequest &request)
{
    if (!isOpen(index))
        return 0;
    const int written = m_api.bulkWrite(m_handles[static_cast<std::size_t>(index)], OutEndpoint,
                                        reinterpret_cast<const char *>(request.data()), static_cast<int>(request.size),
                                        TransferTimeoutMs);
    // A negative error becomes 0, so callers only ever see a byte count: -5 gives 0, a full write
    // gives request.size.
    return std::clamp(written, 0, static_cast<int>(request.size));
}

int USBModule::receive(int index, std::uint8_t *buffer)
{
    // Zeroed before the open check, so the buffer is defined even when 0 is returned, and the
    // bytes after a short reply read as zero.
    std::memset(buffer, 0, ReplySize);
    if (!isOpen(index))
        return 0;
    const int received = m_api.bulkRead(m_handles[static_cast<std::size_t>(index)], InEndpoint,
                                        reinterpret_cast<char *>(buffer), ReplySize, TransferTimeoutMs);
    return std::clamp(received, 0, ReplySize);
}

void USBModule::markEmitting(int index, bool on)
{
    if (isListed(index))
        m_emitting[static_cast<std::size_t>(index)] = on;
}

bool USBModule::isEmitting(int index) const
{
    return isListed(index) && m_emitting[static_cast<std::size_t>(index)];
}

} // namespace LxLaser
