#pragma once

#include <QString>

class SpectrometerManager;

// The pins of one spectrometer as the pin panel drives them: the pin operations of PinControl
// bound to the device's key, so a panel holds no device of its own. Each answers whether the
// device took it; the device lock serialises them with an acquisition.
class SpectrometerPins
{
public:
    // devices: the spectrometers the device session hands out.
    SpectrometerPins(SpectrometerManager &devices, const QString &key) : devices(devices), key(key) {}

    // Sets a DAC channel's output, in volts.
    bool setDac(uchar channel, float volts) const;
    // Reads an ADC channel's input, in volts.
    bool readAdc(uchar channel, float *volts) const;
    // Reads the level (0 or 1) of a GPIO pin.
    bool readGpio(int channel, int *level) const;
    // Drives a GPIO pin high or low.
    bool setGpio(int channel, bool high) const;

private:
    SpectrometerManager &devices;
    QString key;
};
