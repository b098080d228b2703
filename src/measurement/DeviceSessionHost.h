#pragma once

#include "acquisition/LightSource.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// What a DeviceSession needs of the program around it: the settings store for what a device
// took, the operator for what a device refused, a tip of the acquisition thread or an empty
// fast-save folder, the last acquisition's axes, and the spectrometer a light belongs to. The device panel implements it; tests give their own.
class DeviceSessionHost
{
public:
    virtual ~DeviceSessionHost() = default;
    // Stores the integration time of the selected spectrometer ("us_integration").
    virtual void storeIntegrationTime(quint64 us) = 0;
    // Tells the operator that the device refused a write.
    virtual void reportRefusal(const QString &text) = 0;
    // A tip of the acquisition thread for the operator (GUI thread).
    virtual void showTip(const QString &text, int ms)
    {
        Q_UNUSED(text);
        Q_UNUSED(ms);
    }
    // Tells the operator of an error that makes an action do nothing (an information box).
    virtual void inform(const QString &text) { Q_UNUSED(text); }
    // The wavelength, Raman-shift and wavenumber axes of the last acquisition; false: none known.
    virtual bool acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                 QVector<double> *wavenumbers) const
    {
        Q_UNUSED(wavelengths);
        Q_UNUSED(ramanShifts);
        Q_UNUSED(wavenumbers);
        return false;
    }
    // The drivers of the external lights, and the spectrometer a light switched now belongs to
    // (none: no laser driver and no spectrometer, so only lights needing neither can be switched).
    virtual LaserDrivers lightDrivers() const { return {}; }
    virtual FixedLightSourceContext lightSpectrometer() const { return {}; }
};
