#pragma once

#include "colour/radiometry/RadiantFlux.h"

#include <QVector>

#include <vector>

// The flux of each radiometric spectrum as the flux panel shows it: the spectrum's flux when it
// can be splined and both numbers are finite, otherwise nothing (and the reason in the log).
class RadiantFluxMeter
{
public:
    // wavelengths in nm, strictly ascending, and the processed values. False when the spectrum
    // cannot be splined or its flux is not a finite number; *flux is then left alone.
    bool measure(const QVector<double> &wavelengths, const QVector<double> &values, RadiantFlux *flux);

private:
    // Kept between spectra so that each one does not allocate (and the allocator return) two
    // more blocks of its size.
    std::vector<double> wavelengthBuffer;
    std::vector<double> valueBuffer;
};
