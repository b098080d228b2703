#pragma once

#include <QList>
#include <QVector>

#include <functional>

// The spectrometers that make up one spliced spectrum: per device its pixel mask over the spliced
// axis (non-zero: the pixel belongs to it), its integration time in microseconds and its
// segmented-integration state (0 plain integration).
struct DeviceGathering
{
    int deviceCount = 0;
    QList<QVector<double>> ranges;
    QVector<double> integrationTimes;
    QVector<int> subsectionStates;
};

struct IrradianceInput
{
    QVector<double> wavelengths, sample, dark;
    bool haveWhiteDark = false;          // a radiometry reference dark was saved
    QVector<double> darkIntegrationTimes; // per device, at the last background (microseconds)
    QVector<double> calibrationX;        // the calibration file's wavelengths
    double rangeStart = 0.0;             // radiometric data range in nm; 0: no lower bound
    double rangeEnd = 0.0;               // 0: 999999
};

// The calibration factors and the captured devices, kept between spectra by the caller.
struct IrradianceState
{
    QVector<double> calibrationY;        // resampled onto the pixel wavelengths when they differ
    DeviceGathering gathering;
    bool gatheringCaptured = false;
};

enum class IrradianceStatus {
    Computed,
    NoCalibration,   // zeros, silently
    NoReferenceDark, // zeros; the operator is told to save a dark first
    RangeTooLong,    // the masks mark more pixels than the spectrum holds: zeros
};

struct IrradianceResult
{
    IrradianceStatus status = IrradianceStatus::NoCalibration;
    QVector<double> values;
};

// Spectral irradiance of a (spliced) spectrum: per device the dark-corrected counts divided by
// its integration time (segmented integration: S / t - D / t_dark, 0 where S or D is 0), times the
// calibration factor at the pixel, 0 outside the radiometric range and where the product is not
// finite; the device segments are then joined by stitchSpectrumSegments. The devices are
// captured through capture() when state.gatheringCaptured is false.
IrradianceResult computeIrradiance(const IrradianceInput &in, IrradianceState &state,
                                   const std::function<DeviceGathering()> &capture);
// The same into res: its values keep their buffer when res has it to itself, so a caller that
// keeps res allocates nothing per spectrum once the devices and the calibration are in place.
void computeIrradianceInto(const IrradianceInput &in, IrradianceState &state,
                           const std::function<DeviceGathering()> &capture, IrradianceResult &res);
