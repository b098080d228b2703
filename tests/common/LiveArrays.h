#pragma once

#include "records/SpectrumArraySet.h"

// A live record's arrays of n points from x0 nm, 1 nm apart: every axis kind alike (the
// wavenumbers 1e7/x), every intensity kind at one level.
inline SpectrumArraySet flatLiveArrays(int n, double x0, double level)
{
    SpectrumArraySet a;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i;
        a.wavelengths << x;
        a.processedWavelengths << x;
        a.ramanShifts << x;
        a.processedRamanShifts << x;
        a.wavenumbers << 1e7 / x;
        a.processedWavenumbers << 1e7 / x;
        a.rawSpectra << level;
        a.darkSpectra << level;
        a.darkSubtractedSpectra << level;
        a.resampledSpectra << level;
        a.resampledDarkSpectra << level;
        a.processedSpectra << level;
    }
    return a;
}
