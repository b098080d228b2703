#pragma once

#include "FactoryInformation.h"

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
class UsbLaser
{
public:
    // The program's driver over the system's libusb-0.1 and the laser vendor id.
    static UsbLaser &instance();

    UsbLaser(Libusb01Api &api, std::uint16_t vendorId);
    ~UsbLaser();
    UsbLaser(const UsbLaser &) = delete;
    UsbLaser &operator=(const UsbLaser &) = delete;

    int enumerateDevices();
    int openDevice(int index);
    int closeDevice(int index);
    bool isDeviceOpen(int index);

    int setLaserEnable(int index, bool on);
    int setLaserPower(int index, double power);
    // Sends nothing: the older lasers take no voltage.
    int setLaserVoltage(int index, double volts);
    int setLaserPowerCoef(int index, const double coef[8]);
    int setLaserVoltageCoef(int index, const double coef[8]);
    int setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record);

    int getLaserStatus(int index, unsigned char *status);
    int getLaserPower(int index, double *power);
    int getLaserVoltage(int index, double *volts);
    int getLaserTECTemperature(int index, double *celsius);
    int getLaserBoxTemperature(int index, double *celsius);
    int getLaserPowerCoef(int index, double coef[8]);
    int getLaserVoltageCoef(int index, double coef[8]);
    int getLaserPowerRange(int index, int *min, int *max);
    int getLaserModule(int index, char *module);
    int getLaserSerialNumber(int index, char *serial);
    int getLaserWavelength(int index, double *nm);
    int getLaserFactoryInfo(int index, FACTORY_INFORMATION *record);
    int getLaserSwitchPosition(int index, unsigned char *position);
    int getLaserSwitchPositionInside(int index, unsigned char *position);
    int handShakeLaser(int index);

    // Emission off to every laser switched on here, then every handle closed.
    void switchOffAndCloseAll();

private:
    // Sends the request and reads one reply into the zeroed 64-byte buffer: the
    // bytes received, -1 when the request did not go out.
    int exchange(int index, const std::uint8_t *request, int size, std::uint8_t *reply);
    int commandReply(int index, std::uint8_t command, std::uint8_t *reply);

    std::recursive_mutex mutex;
    std::unique_ptr<LxLaser::USBModule> module;
};
