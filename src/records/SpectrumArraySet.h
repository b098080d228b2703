#pragma once

#include <QVector>

#include <array>

// The twelve arrays of one stored spectrum, always passed in this order. Members 1 to 7 share
// the acquisition's pixel grid; 2 and 8 to 12 share the processed (cut, resampled) grid.
struct SpectrumArraySet
{
    QVector<double> wavenumbers;           // 1: acquisition axis as 1e7 / wavelength (cm-1)
    QVector<double> processedWavenumbers;  // 2: processed axis as wavenumber (cm-1)
    QVector<double> wavelengths;           // 3: acquisition axis in nm
    QVector<double> ramanShifts;           // 4: acquisition axis as Raman shift (cm-1)
    QVector<double> darkSpectra;           // 5: dark spectrum that was subtracted
    QVector<double> rawSpectra;            // 6: raw intensity
    QVector<double> darkSubtractedSpectra; // 7: raw minus dark
    QVector<double> processedWavelengths;  // 8: processed axis in nm
    QVector<double> processedRamanShifts;  // 9: processed axis as Raman shift (cm-1)
    QVector<double> resampledDarkSpectra;  // 10: dark spectrum on the processed axis
    QVector<double> resampledSpectra;      // 11: intensity on the processed axis before baseline, smoothing, ...
    QVector<double> processedSpectra;      // 12: intensity after the processing steps

    static constexpr int memberCount = 12;
    // The members in their fixed order, for code that treats all twelve alike.
    static const std::array<QVector<double> SpectrumArraySet::*, memberCount> &members();
};
