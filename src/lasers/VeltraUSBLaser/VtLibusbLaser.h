#pragma once

#include "lasers/VeltraUSBLaser/UsbLaserBackend.h"

#include <cstdint>
#include <vector>

class Libusb1Api;
struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// The back end for the current lasers over libusb-1.0: product 0x2100 with the
// laser vendor id, a product string naming a "LASER", and a laser that answers
// the handshake 0xDE with 0xDF.
class VtLibusbLaser final : public UsbLaserBackend
{
public:
    static constexpr std::uint16_t ProductId = 0x2100;
    static constexpr unsigned int StringRequestTimeoutMs = 1000;

    // Initialises the libusb-1.0 context; when that fails the back end finds no lasers.
    VtLibusbLaser(Libusb1Api &api, LaserSleeper &sleeper, std::uint16_t vendorId);
    ~VtLibusbLaser() override;

    int enumerateDevices() override;
    int openDevice(int index) override;
    void release() override;

    bool hasContext() const { return m_context != nullptr; }

protected:
    ExchangeRule rule(Operation op) const override;
    LaserRequestForm requestForm() const override { return LaserRequestForm::Current; }
    bool checksIndexBeforeNull(Operation op) const override { return op == Operation::GetLaserUsedTime; }
    bool powerRangeNeedsBothOutputs() const override { return false; }
    bool usedTimeAccepted(int bytesReceived) const override { return bytesReceived == 12; }
    int deviceCount() const override { return static_cast<int>(m_devices.size()); }
    bool isOpen(int index) const override;
    bool addressOf(int index, DeviceAddress &address) const override;
    int transferOut(int index, const std::uint8_t *data, int length) override;
    int transferIn(int index, std::uint8_t *data, int length) override;
    void switchOffBeforeClose(int index) override;
    int closeHandle(int index) override;

private:
    bool productStringNamesLaser(libusb_device_handle *handle);
    int handShake(libusb_device_handle *handle);
    void forgetDevices();

    Libusb1Api &m_api;
    std::uint16_t m_vendorId;
    libusb_context *m_context = nullptr;
    std::vector<libusb_device *> m_devices;
    std::vector<libusb_device_handle *> m_handles;
};
