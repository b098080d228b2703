/*
 * Picks the pin page that fits a device key and passes pin reads and writes on to the
 * SpectrometerManager given with each call, turning its status 0 into true and any other status
 * into false. No state is kept between calls.
 */
#include "accessories/PinControl.h"

#include "app/SafeNames.h"
#include "devices/spectrometer/SpectrometerManager.h"

const PinDescriptor kFourPinTable[4] = {
    {PinControl::GPIO, 12, 2},
    {PinControl::GPIO, 13, 1},
    {PinControl::ADC, 14, 1},
    {PinControl::DAC, 15, 1},
};

const PinDescriptor kEightPinTable[8] = {
    {PinControl::DAC, 1, 1},  {PinControl::ADC, 2, 1},  {PinControl::DAC, 3, 2},  {PinControl::ADC, 4, 2},
    {PinControl::GPIO, 7, 1}, {PinControl::GPIO, 8, 2}, {PinControl::GPIO, 9, 3}, {PinControl::GPIO, 10, 4},
};

void PinControl::registerMetaTypes()
{
    qRegisterMetaType<PinControl::EIOType>("PinControl::EIOType");
}

// The order of the tests matters: a serial port name gets no page even if it contains "rivo". That
// match ignores case, so "RIVO-1" gives the four-pin page, while "COM3" and an empty key give
// none. Any other key falls through to the eight-pin page.
PinControl::Page PinControl::pageForKey(const QString &key)
{
    if (key.isEmpty() || key == QLatin1String("Simulated Spectrometer") || key.startsWith(QLatin1String("COM"))
        || isSerialPortName(key))
        return NoPinPage;
    if (key.toLower().contains(QLatin1String("rivo")))
        return FourPinPage;
    return EightPinPage;
}

bool PinControl::setDac(SpectrometerManager &devices, const QString &key, uchar channel, float volts)
{
    return devices.setDACParam(key, channel, volts) == 0;
}

bool PinControl::readAdc(SpectrometerManager &devices, const QString &key, uchar channel, float *volts)
{
    return devices.getADCParam(key, channel, volts) == 0;
}

bool PinControl::readGpio(SpectrometerManager &devices, const QString &key, int channel, int *level)
{
    return devices.getGPIOX(key, channel, level) == 0;
}

bool PinControl::setGpio(SpectrometerManager &devices, const QString &key, int channel, bool high)
{
    return devices.setGPIOX(key, channel, high ? 1 : 0) == 0;
}
