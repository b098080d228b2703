#pragma once

#include "lasers/usbsupport/OlderLaserProducts.h"
#include "lasers/VeltraUSBLaser/UsbLaserBackend.h"

#include <array>
#include <cstdint>
#include <vector>

class Libusb01Api;
struct usb_device;
struct usb_dev_handle;

// The back end for the older lasers over the libusb-0.1 interface: recognised by
// vendor and product id alone, no product string check and no handshake, and no
// reply pause.
class VtLibusbwin32Laser final : public UsbLaserBackend
{
public:
    static constexpr std::array<std::uint16_t, 8> ProductIds = OlderLaserProductIds;

    VtLibusbwin32Laser(Libusb01Api &api, LaserSleeper &sleeper, std::uint16_t vendorId);
    ~VtLibusbwin32Laser() override;

    int enumerateDevices() override;
    int openDevice(int index) override;
    void release() override;
    // The reply pause does not reach this back end.
    void setReplyPause(int) override {}

protected:
    ExchangeRule rule(Operation op) const override;
    LaserRequestForm requestForm() const override { return LaserRequestForm::OlderUsb; }
    bool checksIndexBeforeNull(Operation) const override { return false; }
    bool powerRangeNeedsBothOutputs() const override { return true; }
    bool usedTimeAccepted(int bytesReceived) const override { return bytesReceived > 8; }
    int deviceCount() const override { return static_cast<int>(m_devices.size()); }
    bool isOpen(int index) const override;
    bool addressOf(int index, DeviceAddress &address) const override;
    int transferOut(int index, const std::uint8_t *data, int length) override;
    int transferIn(int index, std::uint8_t *data, int length) override;
    void switchOffBeforeClose(int index) override;
    int closeHandle(int index) override;

private:
    void closeAll();

    Libusb01Api &m_api;
    std::uint16_t m_vendorId;
    std::vector<struct usb_device *> m_devices;
    std::vector<usb_dev_handle *> m_handles;
};
