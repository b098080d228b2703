/*
 * Keeps wavelength offsets by device and falls back to one shared set.
 */
#include "measurement/DeviceCorrections.h"

void DeviceCorrections::setWavelengthOffsets(const QVector<double> &offsets)
{
    shared = offsets;
}

void DeviceCorrections::setWavelengthOffsets(const QString &device, const QVector<double> &offsets)
{
    own.insert(device, offsets);
}

QVector<double> DeviceCorrections::wavelengthOffsets(const QString &device) const
{
    const auto found = own.constFind(device);
    // A device's own entry wins even when its vector is empty.
    return found != own.constEnd() ? *found : shared;
}

void DeviceCorrections::forgetWavelengthOffsets()
{
    shared.clear();
    own.clear();
}
