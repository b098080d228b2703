#pragma once

#include "accessories/lasers/LaserCommandSet.h"

#include <cstdint>
#include <memory>
#include <mutex>

class Libusb01Api;
namespace LxLaser { class USBModule; }

// The USB twin of SerialLaser over libusb-0.1: the same index-based operations
// and result codes, one unframed request per bulk write (endpoint 0x01) and
// replies of up to 64 bytes (endpoint 0x81), 1000 ms each. Lasers are the
// devices with the laser vendor id and one of the eight older product ids.
//
// Results: 1 done; 2 index outside the list or no handle in the slot; 3 the
// write failed, no reply byte came, or an argument cannot be sent; 0
// (openDevice) opening, configuring or claiming failed, (closeDevice) the USB
// layer refused to close; 5 wrong handshake answer; 10 no switch position.
//
// A laser switched on here is sent emission off before its handle is closed: by
// closeDevice, a re-open, a new enumeration, the destructor and application quit.
class UsbLaser : public LaserCommandSet
{
public:
    // The program's driver over the system's libusb-0.1 and the laser vendor id.
    static UsbLaser &instance();
    // Puts another bus (a simulated one in tests) under the program's driver; it must
    // outlive the process. False, and nothing changed, once instance() has made the driver.
    static bool setInstanceBus(Libusb01Api *api);

    UsbLaser(Libusb01Api &api, std::uint16_t vendorId);
    ~UsbLaser() override;
    UsbLaser(const UsbLaser &) = delete;
    UsbLaser &operator=(const UsbLaser &) = delete;

    int enumerateDevices() override;
    int openDevice(int index) override;
    int closeDevice(int index) override;
    bool isDeviceOpen(int index) override;

    int setLaserEnable(int index, bool on) override;
    int setLaserPower(int index, double power) override;
    // Sends nothing: the older lasers take no voltage.
    int setLaserVoltage(int index, double volts) override;
    int setLaserPowerCoef(int index, const double coef[8]) override;
    int setLaserVoltageCoef(int index, const double coef[8]) override;
    int setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record) override;

    int getLaserStatus(int index, unsigned char *status) override;
    int getLaserPower(int index, double *power) override;
    int getLaserVoltage(int index, double *volts) override;
    int getLaserTECTemperature(int index, double *celsius) override;
    int getLaserBoxTemperature(int index, double *celsius) override;
    int getLaserPowerCoef(int index, double coef[8]) override;
    int getLaserVoltageCoef(int index, double coef[8]) override;
    int getLaserPowerRange(int index, int *min, int *max) override;
    int getLaserModule(int index, char *module) override;
    int getLaserSerialNumber(int index, char *serial) override;
    int getLaserWavelength(int index, double *nm) override;
    int getLaserFactoryInfo(int index, FACTORY_INFORMATION *record) override;
    int getLaserSwitchPosition(int index, unsigned char *position) override;
    int getLaserSwitchPositionInside(int index, unsigned char *position) override;
    int handShakeLaser(int index) override;

    // Emission off to every laser switched on here, then every handle closed.
    void switchOffAndCloseAll() override;

private:
    // Sends the request and reads one reply into the zeroed 64-byte buffer: the
    // bytes received, -1 when the request did not go out.
    int exchange(int index, const std::uint8_t *request, int size, std::uint8_t *reply);
    int commandReply(int index, std::uint8_t command, std::uint8_t *reply);

    std::recursive_mutex mutex;
    std::unique_ptr<LxLaser::USBModule> module;
};
