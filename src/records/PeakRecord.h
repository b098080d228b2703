#pragma once

#include "app/WorkbenchCodes.h"

#include <QtGlobal>

// The measured values of one marked peak. Of the three position fields of each point only the one
// of the current x axis is set (wavelength, Raman shift or wavenumber); the index is the sample.
struct PeakRecord
{
    double leftWavelength = 0.0;
    double leftRamanShift = 0.0;
    double leftWavenumber = 0.0;
    qint32 leftIndex = 0;
    double leftIntensity = 0.0;

    double peakWavelength = 0.0;
    double peakRamanShift = 0.0;
    double peakWavenumber = 0.0;
    qint32 peakIndex = 0;
    double peakIntensity = 0.0;

    double rightWavelength = 0.0;
    double rightRamanShift = 0.0;
    double rightWavenumber = 0.0;
    qint32 rightIndex = 0;
    double rightIntensity = 0.0;

    // Distance of the two half-height crossings, replaced by the Lorentz fit's |2 gamma| when that
    // is smaller and the fitted amplitude is below 300000.
    double fwhm = 0.0;
    // Distance of the two half-height crossings (never replaced).
    double crossingWidth = 0.0;
    // Distance in samples between the crossings.
    double indexWidth = 0.0;
    // |1e7 / x_left - 1e7 / x_right| of the crossings.
    double wavenumberWidth = 0.0;
    // Area above the chord joining the two bounds.
    double area = 0.0;
    // Midpoint of the two half-height points on the resampled flanks.
    double centre = 0.0;
    // Intensity-weighted mean x of the resampled flanks.
    double centroid = 0.0;

    // The peak's position on the x axis `unit` (XAXIS_*): the field of that axis, the sample index
    // on pixels. A field the peak was not marked on reads 0.
    double positionOn(int unit) const
    {
        switch (unit) {
        case XAXIS_PIXEL: return peakIndex;
        case XAXIS_WAVELENGTH: return peakWavelength;
        case XAXIS_WAVENUMBER: return peakWavenumber;
        default: return peakRamanShift;
        }
    }
};
