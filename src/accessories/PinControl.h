#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

// The pin-control side of joint control: the kinds of spectrometer pins, the
// built-in pin tables of the device families and which table a device key gets.
class SpectrometerManager;

class PinControl
{
    Q_GADGET
public:
    // Kind of a spectrometer pin; the values are those the device expects.
    enum EIOType {
        GPIO = 0,
        DAC = 2,
        ADC = 3,
    };
    Q_ENUM(EIOType)

    // The pages of the pin panel: no pins, the four-pin family, the eight-pin family.
    enum Page {
        NoPinPage = 0,
        FourPinPage = 1,
        EightPinPage = 2,
    };

    // Makes the pin kind usable in queued signal and slot connections.
    static void registerMetaTypes();

    // The page of a device key: none for no key, the simulated spectrometer and
    // serial spectrometers ("COM…" or a serial device path); the four-pin page
    // when the key names that family in any case; else the eight-pin page.
    static Page pageForKey(const QString &key);

    // The pin operations on the spectrometer of a key, through the devices the device
    // session hands out (whose device lock serialises them with an acquisition). Each answers whether
    // the device took it.
    // Sets a DAC channel's output, in volts.
    static bool setDac(SpectrometerManager &devices, const QString &key, uchar channel, float volts);
    // Reads an ADC channel's input, in volts.
    static bool readAdc(SpectrometerManager &devices, const QString &key, uchar channel, float *volts);
    // Reads the level (0 or 1) of a GPIO pin.
    static bool readGpio(SpectrometerManager &devices, const QString &key, int channel, int *level);
    // Drives a GPIO pin high or low.
    static bool setGpio(SpectrometerManager &devices, const QString &key, int channel, bool high);
};

// One pin of a table: its kind, its number on the connector (shown only) and
// the channel of that kind every device call names.
struct PinDescriptor
{
    int32_t kind;
    uint8_t pin;
    uint8_t channel;
};

// The built-in tables in row order.
extern const PinDescriptor kFourPinTable[4];
extern const PinDescriptor kEightPinTable[8];
