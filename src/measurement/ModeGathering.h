#pragma once

#include <QList>
#include <QVector>

// The spectrometers gathered for the measurement modes and what the modes keep between frames:
// their wavelength masks, integration times and segmented-integration states (captured once, or
// afresh for the aligned ratio), the dark's integration times, and whether the ratio spectra are
// stitched at their joins (set after an irradiance).
struct ModeGathering
{
    int gatheredDeviceCount = 0;
    QList<QVector<double>> gatheredDeviceRanges;
    bool gatheringDevicesCaptured = false;
    // Per gathered device: its integration time (microseconds) and segmented-integration state.
    QVector<double> gatheredIntegrationTimes;
    QVector<int> gatheredSubsectionStates;
    // Per device, the integration time at the last background (microseconds).
    QVector<double> darkIntegrationTimes;
    bool baseLineAlignment = false;
};
