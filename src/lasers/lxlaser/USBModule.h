#pragma once

#include "lasers/common/LaserRequest.h"

#include <cstdint>
#include <vector>

class Libusb01Api;
struct usb_device;
struct usb_dev_handle;

namespace LxLaser {

// The USB transport of the older laser library: the lasers of the last
// enumeration (the vendor id with the eight older product ids) and their open
// handles, bulk transfers on endpoints 0x01 and 0x81 of 1000 ms each, and the
// lasers this library switched on, so a session never ends with one emitting
// out of reach.
class USBModule
{
public:
    static constexpr int OutEndpoint = 0x01;
    static constexpr int InEndpoint = 0x81;
    static constexpr int TransferTimeoutMs = 1000;
    static constexpr int ReplySize = 64;

    USBModule(Libusb01Api &api, std::uint16_t vendorId);
    // Closes what is still open (without switching anything off: see endSession).
    ~USBModule();

    // Ends the session of the previous enumeration, rescans the buses and lists the lasers.
    int enumerate();
    int count() const { return static_cast<int>(m_devices.size()); }
    bool isListed(int index) const { return index >= 0 && index < count(); }
    bool isOpen(int index) const;

    // Opens the listed laser with configuration 1 and interface 0; false when a
    // step fails (a handle that opening gave is kept, for close).
    bool open(int index);
    // Closes and forgets the handle; false when closing failed.
    bool close(int index);
    // The bytes of the request that went out (0 when none did).
    int send(int index, const LaserRequest &request);
    // One reply of up to ReplySize bytes into the zeroed buffer; the bytes received (0 when none).
    int receive(int index, std::uint8_t *buffer);

    // Emission switched on (true) or off (false) through this library.
    void markEmitting(int index, bool on);
    bool isEmitting(int index) const;
    // Sends emission off to every open laser still marked emitting, then closes every handle.
    void endSession();

private:
    void closeAll();

    Libusb01Api &m_api;
    std::uint16_t m_vendorId;
    std::vector<struct usb_device *> m_devices;
    std::vector<usb_dev_handle *> m_handles;
    std::vector<bool> m_emitting;
};

} // namespace LxLaser
