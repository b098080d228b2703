/*
 * Finds the current lasers through libusb-1.0 and carries the bytes of the shared base class to
 * and from them. Enumeration probes each matching device by product string and handshake, then
 * closes it and keeps a device reference; openDevice repeats both checks and keeps the handle.
 * Entry i of m_devices belongs to entry i of m_handles, where null means closed, so the two
 * vectors must change together. The transfer methods and closeHandle index m_handles unchecked and
 * need an index for which isOpen holds.
 */
#include "lasers/VeltraUSBLaser/VtLibusbLaser.h"

#include "lasers/common/LaserCommand.h"
#include "lasers/common/LaserResultCodes.h"
#include "lasers/VeltraUSBLaser/Libusb1Api.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// "LASER" in UTF-16LE, without the zero high byte of its last character.
constexpr std::array<unsigned char, 9> kLaserText = {0x4C, 0x00, 0x41, 0x00, 0x53, 0x00, 0x45, 0x00, 0x52};
constexpr int kLogLevelWarning = 2;
}

VtLibusbLaser::VtLibusbLaser(Libusb1Api &api, LaserSleeper &sleeper, std::uint16_t vendorId)
    : UsbLaserBackend(sleeper), m_api(api), m_vendorId(vendorId)
{
    libusb_context *context = nullptr;
    // When init fails, m_context stays null; enumerateDevices and release test it before they call
    // on the context.
    if (m_api.init(&context) == 0) {
        m_context = context;
        m_api.setLogLevel(m_context, kLogLevelWarning);
        m_api.silenceLog();
    }
}

VtLibusbLaser::~VtLibusbLaser() { release(); }

// Gives the base class the reply size, the number of reads, where to pause and a fixed wait in
// milliseconds. An operation without a row of its own gets one read of 64 bytes with a pause after
// it.
UsbLaserBackend::ExchangeRule VtLibusbLaser::rule(Operation op) const
{
    using P = ReplyPause;
    switch (op) {
    case Operation::SetVoltageCoef:
    case Operation::GetVoltageCoef:
    case Operation::GetPowerCoef: return {65, 1, P::AfterEachRead, 0};
    case Operation::GetTECMode: return {2, 1, P::AfterEachRead, 0};
    case Operation::GetFactoryInfo: return {65, 2, P::AfterEachRead, 0};
    case Operation::GetPowerRange: return {8, 1, P::AfterEachRead, 0};
    case Operation::GetLeaserVersion: return {8, 1, P::AfterRequest, FixedWaitMs};
    case Operation::GetLaserUsedTime: return {12, 1, P::None, 0};
    case Operation::CleanLaserUsedTime: return {1, 1, P::None, 0};
    case Operation::ReadAllLDVoltage: return {64, 2, P::AfterAllReads, 0};
    case Operation::WriteAllLDVoltage: return {1, 1, P::None, FixedWaitMs};
    case Operation::ReadAllCoefVoltage: return {151, 1, P::None, FixedWaitMs};
    case Operation::WriteAllCoefVoltage: return {1, 1, P::AfterRequest, FixedWaitMs};
    default: return {64, 1, P::AfterEachRead, 0};
    }
}

bool VtLibusbLaser::isOpen(int index) const
{
    // The range tests come first, so a negative index is rejected before the cast would turn it
    // into a huge one.
    return index >= 0 && index < deviceCount() && m_handles[static_cast<std::size_t>(index)] != nullptr;
}

// Asks the device and not the handle, so a listed laser has an address while it is closed too.
bool VtLibusbLaser::addressOf(int index, DeviceAddress &address) const
{
    if (index < 0 || index >= deviceCount())
        return false;
    libusb_device *device = m_devices[static_cast<std::size_t>(index)];
    address = {m_api.busNumber(device), m_api.deviceAddress(device)};
    return true;
}

int VtLibusbLaser::transferOut(int index, const std::uint8_t *data, int length)
{
    // libusb uses one bulk call for both directions and takes a writable buffer, so the const
    // request is copied. A length beyond the buffer's capacity is cut to it.
    std::array<unsigned char, LaserRequest::Capacity> copy{};
    length = std::clamp(length, 0, static_cast<int>(copy.size()));
    std::memcpy(copy.data(), data, static_cast<std::size_t>(length));
    int transferred = 0;
    // The status isn't passed on; the caller sees trouble as a byte count below the length it
    // asked for, 0 when nothing went out.
    m_api.bulkTransfer(m_handles[static_cast<std::size_t>(index)], OutEndpoint, copy.data(), length, &transferred,
                       TransferTimeoutMs);
    return std::clamp(transferred, 0, length);
}

int VtLibusbLaser::transferIn(int index, std::uint8_t *data, int length)
{
    int transferred = 0;
    m_api.bulkTransfer(m_handles[static_cast<std::size_t>(index)], InEndpoint, data, length, &transferred,
                       TransferTimeoutMs);
    return std::clamp(transferred, 0, length);
}

bool VtLibusbLaser::productStringNamesLaser(libusb_device_handle *handle)
{
    std::array<unsigned char, 256> descriptor{};
    // A standard device-to-host request: 6 is GET_DESCRIPTOR, and 0x0302 asks for a string (type
    // 3) with index 2.
    const int received = m_api.controlTransfer(handle, 0x80, 6, 0x0302, 3, descriptor.data(),
                                               static_cast<unsigned short>(descriptor.size()), StringRequestTimeoutMs);
    if (received <= 0)
        return false;
    // Limits the search to the bytes received. The text may stand anywhere in them, so a longer
    // product name that contains it matches too.
    const auto end = descriptor.begin() + std::min<int>(received, static_cast<int>(descriptor.size()));
    return std::search(descriptor.begin(), end, kLaserText.begin(), kLaserText.end()) != end;
}

int VtLibusbLaser::handShake(libusb_device_handle *handle)
{
    if (!handle)
        return UsbLaserResult::NoLaser;
    // Bulk transfers need a claimed interface, so both steps come before the first byte is sent.
    m_api.setConfiguration(handle, 1);
    m_api.claimInterface(handle, 0);
    unsigned char request = static_cast<unsigned char>(LaserCommand::HandShake);
    int transferred = 0;
    if (m_api.bulkTransfer(handle, OutEndpoint, &request, 1, &transferred, TransferTimeoutMs) != 0)
        return UsbLaserResult::TransferFailed;
    std::array<unsigned char, 64> reply{};
    if (m_api.bulkTransfer(handle, InEndpoint, reply.data(), static_cast<int>(reply.size()), &transferred,
                           TransferTimeoutMs)
        != 0)
        return UsbLaserResult::TransferFailed;
    // The reply buffer starts zeroed, so a successful but empty read leaves 0 here and counts as a
    // failed handshake.
    return reply[0] == LaserHandShakeAnswer ? UsbLaserResult::Done : UsbLaserResult::HandShakeFailed;
}

void VtLibusbLaser::forgetDevices()
{
    // Handles are closed before their devices are let go. Each list entry holds exactly one
    // reference, taken in enumerateDevices, and gives it back here once.
    for (libusb_device_handle *handle : m_handles) {
        if (handle)
            m_api.close(handle);
    }
    for (libusb_device *device : m_devices)
        m_api.unrefDevice(device);
    m_handles.clear();
    m_devices.clear();
}

int VtLibusbLaser::enumerateDevices()
{
    if (!m_context)
        return 0;
    // Runs before the new list is fetched, so a failed fetch leaves no lasers listed instead of
    // stale ones.
    forgetDevices();
    libusb_device **list = nullptr;
    const ssize_t count = m_api.getDeviceList(m_context, &list);
    if (count < 0 || !list)
        return 0;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device *device = list[i];
        libusb_device_descriptor descriptor{};
        if (m_api.getDeviceDescriptor(device, &descriptor) != 0)
            continue;
        // A vendor id of 0 is the unconfigured setting: it matches no laser.
        if (m_vendorId == 0 || descriptor.idVendor != m_vendorId || descriptor.idProduct != ProductId)
            continue;
        libusb_device_handle *handle = nullptr;
        if (m_api.open(device, &handle) != 0 || !handle)
            continue;
        if (productStringNamesLaser(handle) && handShake(handle) == UsbLaserResult::Done) {
            // The extra reference keeps the device valid once freeDeviceList below has dropped the
            // references of the list itself.
            m_devices.push_back(m_api.refDevice(device));
            // Adds the matching closed slot, which keeps both vectors at the same length.
            m_handles.push_back(nullptr);
        }
        // The probe handle is closed for matches as well, so every laser starts out closed after
        // an enumeration.
        m_api.close(handle);
    }
    m_api.freeDeviceList(list, 1);
    return deviceCount();
}

int VtLibusbLaser::openDevice(int index)
{
    if (index < 0 || index >= deviceCount())
        return UsbLaserResult::NoLaser;
    const auto i = static_cast<std::size_t>(index);
    // Opening twice is harmless: the existing handle stays and no new handshake is sent.
    if (m_handles[i])
        return UsbLaserResult::Done;
    libusb_device_handle *handle = nullptr;
    if (m_api.open(m_devices[i], &handle) != 0 || !handle)
        return UsbLaserResult::TransferFailed;
    // A laser whose product string no longer names it stays closed; that is a failure.
    if (!productStringNamesLaser(handle)) {
        m_api.close(handle);
        return UsbLaserResult::TransferFailed;
    }
    if (handShake(handle) != UsbLaserResult::Done) {
        m_api.close(handle);
        return UsbLaserResult::HandShakeFailed;
    }
    // Stored only after both checks have passed, so a failed attempt leaves the slot null and the
    // laser closed.
    m_handles[i] = handle;
    return UsbLaserResult::Done;
}

void VtLibusbLaser::switchOffBeforeClose(int index)
{
    // Power goes to zero before the laser is disabled. Both are ordinary commands over the open
    // handle, so they must come before closeHandle.
    setPower(index, 0.0);
    setEnable(index, false);
}

int VtLibusbLaser::closeHandle(int index)
{
    const auto i = static_cast<std::size_t>(index);
    m_api.close(m_handles[i]);
    m_handles[i] = nullptr;
    return UsbLaserResult::Done;
}

void VtLibusbLaser::release()
{
    // libusb wants its handles closed before the context ends, hence this order. The library calls
    // release and then destroys the object, whose destructor calls it again; the empty vectors and
    // null context make that second run do nothing.
    forgetDevices();
    if (m_context) {
        m_api.exit(m_context);
        m_context = nullptr;
    }
}
