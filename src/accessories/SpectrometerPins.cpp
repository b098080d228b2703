/*
 * Forwards each pin operation to PinControl with the stored manager and key, and returns its
 * answer unchanged. The manager is held by reference, so it must outlive this object.
 */
#include "accessories/SpectrometerPins.h"

#include "accessories/PinControl.h"

bool SpectrometerPins::setDac(uchar channel, float volts) const
{
    return PinControl::setDac(devices, key, channel, volts);
}

bool SpectrometerPins::readAdc(uchar channel, float *volts) const
{
    return PinControl::readAdc(devices, key, channel, volts);
}

bool SpectrometerPins::readGpio(int channel, int *level) const
{
    return PinControl::readGpio(devices, key, channel, level);
}

bool SpectrometerPins::setGpio(int channel, bool high) const
{
    return PinControl::setGpio(devices, key, channel, high);
}
