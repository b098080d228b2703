#pragma once

#include <QVector>

// Where a radiometry result goes after the mode processing: the radiometric-coefficient panel
// computes the flux of the result, and the result server passes peak and flux to its clients.
// The measurement hub holds a hook that does nothing until the colour and radiometry side installs
// its own.
class RadiometryResultHook
{
public:
    virtual ~RadiometryResultHook();
    // The flux of a result as the radiometric panel shows it after computing it; 0 without a panel.
    virtual double flux(const QVector<double> &result, const QVector<double> &wavelengths);
    // Hands the wavelength of the first maximum and the flux to the result server; none by default.
    virtual void sendResult(double peakWavelength, double flux);

    // The hook used while none is installed.
    static RadiometryResultHook *none();
};
