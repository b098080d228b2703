#pragma once

#include "accessories/lasers/LaserCommandSet.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class SerialPort;

// The lasers behind USB-to-serial converters: the laser command set in the escaped
// 0xBD ... 0xBE frame, 115200 8N1, read and write time-outs of 300 ms. The lasers
// are found by a handshake on every serial port; each one found gets a slot,
// addressed by its index, that holds its open port or nothing.
//
// Results: 1 done; 2 index outside the list, slot not open, or (openDevice) the
// laser refused by its switch position; 3 the exchange failed, the laser did not
// acknowledge, or an argument cannot be sent; 0 (openDevice) the port cannot be
// opened, (closeDevice) nothing was enumerated; 4 the module reports no switch
// position; 5 wrong handshake answer.
//
// A laser this driver switched on is sent emission off before its port is
// closed: by closeDevice, by a new enumeration, by the destructor and at
// application quit (for the process-wide instance). Every call is serialised.
class SerialLaser : public LaserCommandSet
{
public:
    using PortLister = std::function<QStringList()>;

    // The one driver of the program; switched off and closed when the application quits.
    static SerialLaser &instance();

    // lister: the serial ports to probe; by default those the serial-port library lists that no
    // other line of this process holds open (another instrument's line is never probed).
    explicit SerialLaser(PortLister lister = PortLister());
    ~SerialLaser() override;
    SerialLaser(const SerialLaser &) = delete;
    SerialLaser &operator=(const SerialLaser &) = delete;

    int enumerateDevices() override;
    int openDevice(int index) override;
    int closeDevice(int index) override;
    bool isDeviceOpen(int index) override;

    int setLaserEnable(int index, bool on) override;
    int setLaserPower(int index, double power) override;
    int setLaserVoltage(int index, double volts) override;
    int setLaserPowerCoef(int index, const double coef[8]) override;
    int setLaserVoltageCoef(int index, const double coef[8]) override;
    int setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record) override;

    int getLaserStatus(int index, unsigned char *status) override;
    int getLaserPower(int index, double *power) override;
    int getLaserVoltage(int index, double *volts) override;
    int getLaserTECTemperature(int index, double *celsius) override;
    int getLaserBoxTemperature(int index, double *celsius) override;
    int getLaserPowerRange(int index, int *min, int *max) override;
    // 16 bytes of zero-filled text each.
    int getLaserModule(int index, char *module) override;
    int getLaserSerialNumber(int index, char *serial) override;
    int getLaserWavelength(int index, double *nm) override;
    int getLaserFactoryInfo(int index, FACTORY_INFORMATION *record) override;
    int getLaserPowerCoef(int index, double coef[8]) override;
    int getLaserVoltageCoef(int index, double coef[8]) override;
    int getLaserSwitchPositionInside(int index, unsigned char *position) override;
    int getLaserSwitchPosition(int index, unsigned char *position) override;
    int handShakeLaser(int index) override;

    // Emission off to every laser switched on here, then every slot closed.
    void switchOffAndCloseAll() override;

    // What the off of one open slot came back with, at the program's last switch-off.
    struct SlotOff
    {
        QString port;
        bool confirmed = false;  // the module acknowledged it (one whole reply frame bd 01 be)
        QByteArray reply;        // the bytes that came back, empty when none
    };
    // Emission off to every open slot, whether or not this driver switched it on (an off to a
    // laser that is off does no harm), then the slot closed; one entry per open slot.
    std::vector<SlotOff> switchOffEveryOpenSlot();

    // The bytes the last setter got back (empty: nothing came back), for a log that says what
    // the module answered.
    QByteArray lastReply() const;

    // The names of the lasers of the last enumeration, in index order.
    QStringList portNames() const;

private:
    struct Slot;

    Slot *openSlot(int index);
    void closeSlot(Slot &slot);
    // Writes the framed body and reads up to maxBytes; false (reply empty) when
    // the write failed or nothing arrived.
    static bool exchange(SerialPort &port, const QByteArray &body, int maxBytes, QByteArray *reply);
    int setter(int index, const QByteArray &body, int maxBytes);
    int getter(int index, unsigned char command, int maxBytes, bool decode, QByteArray *reply);

    PortLister lister;
    mutable std::recursive_mutex mutex;
    std::vector<std::unique_ptr<Slot>> slotList;
    QByteArray lastAnswer;
};
