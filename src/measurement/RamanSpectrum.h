#pragma once

#include "processing/AcquisitionChain.h"
#include "records/SpectrumArraySet.h"

#include <QVector>

// The Raman quantity of one finished spectrum, without widgets: the dark and ambient background
// taken off, the wavelength, wavenumber and Raman-shift axes from the excitation wavelength, the
// per-pixel offsets and the X-axis table, the intensity and radiometric calibrations, then the
// automatic chain. The device panel reads its controls and files and hands them in.
struct RamanSpectrumInput
{
    QVector<double> wavelengths; // x in nm
    QVector<double> dark;        // D
    QVector<double> spectrum;    // S
    // A raw count at or above the full scale is saturated: without segmented integration it keeps
    // its raw value instead of losing the dark.
    double fullScale = 65536.0;
    int subsectionIntegralState = 0;
    // Taken off after "off_dark" when it has one value per pixel.
    QVector<double> ambientBackground;
    double excitation = 0.0; // λ0 in nm
    // The Raman shift of every pixel from the X-axis calibration table (used with one value per
    // pixel only).
    QVector<double> axisTable;
    // The per-device intensity factors (used with one value per pixel only).
    QVector<double> intensityCalibration;
    // The radiometric calibration, applied to the processed intensities when all lengths agree.
    QVector<double> radiaCalibrationX;
    QVector<double> radiaCalibrationY;
};

struct RamanSpectrum
{
    // The record's twelve arrays; processedSpectra is the processed intensity Y and
    // resampledSpectra the intensity input I of the chain.
    SpectrumArraySet arrays;
    // The working dark-subtracted intensities L (after the background and the intensity factors).
    QVector<double> darkSubtracted;
    // S − D with the saturation rule, before the ambient background.
    QVector<double> offDark;
    bool intensityCalibrated = false;
};

// The spectrum before the automatic chain. offsets are the per-pixel wavelength offsets in nm;
// offsets that are not one per pixel are not used (the axes are as without offsets), and never
// changed: they belong to the spectrometer, not to this spectrum.
RamanSpectrum buildRamanSpectrum(const RamanSpectrumInput &in, const QVector<double> &offsets);
// The same into out, whose arrays keep their buffers where out has them to itself: a caller that
// keeps out between spectra of one size allocates nothing here.
void buildRamanSpectrumInto(const RamanSpectrumInput &in, const QVector<double> &offsets, RamanSpectrum &out);

// The automatic chain over the spectrum: interpolation and cut on the source axis of the x-axis
// type (1 wavelength, 3 wavenumber, 2 and any other the Raman shift) with the grid's axes derived
// from the excitation, then baseline, smoothing, derivative and normalisation over the processed
// Raman-shift axis, and rounding. After the intensity calibration the resampled input is already
// free of the dark; otherwise the resampled dark is taken off. Then the fallbacks for empty arrays.
AcquisitionChainOutcome runRamanChain(RamanSpectrum &raman, const QVector<double> &rawSpectrum,
                                      const AcquisitionChain &chain, int xAxisType, double excitation);
