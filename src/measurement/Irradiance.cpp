#include "Irradiance.h"

#include "SpectrumStitching.h"
#include "LinearInterpolation.h"

#include <cmath>

namespace {
constexpr double openUpperBound = 999999.0;
}

IrradianceResult computeIrradiance(const IrradianceInput &in, IrradianceState &state,
                                   const std::function<DeviceGathering()> &capture)
{
    const int n = in.sample.size();
    IrradianceResult res;
    res.values = QVector<double>(n, 0.0);
    if (state.calibrationY.isEmpty()) {
        res.status = IrradianceStatus::NoCalibration;
        return res;
    }
    if (!in.haveWhiteDark) {
        res.status = IrradianceStatus::NoReferenceDark;
        return res;
    }
    if (!state.gatheringCaptured && capture) {
        state.gathering = capture();
        state.gatheringCaptured = true;
    }
    const DeviceGathering &g = state.gathering;
    const int devices = g.ranges.size();

    // Segmented integration subtracts the dark at its own time: one dark time per device.
    for (int d = 0; d < devices; ++d) {
        if (g.subsectionStates.value(d, 0) != 0 && in.darkIntegrationTimes.size() < devices) {
            res.status = IrradianceStatus::NoReferenceDark;
            return res;
        }
    }

    // Counts per microsecond, device after device over the marked pixels.
    const int limit = std::min({int(in.wavelengths.size()), n, int(in.dark.size())});
    QVector<double> counts;
    counts.reserve(limit);
    QVector<int> segmentLengths;
    int p = 0;
    for (int d = 0; d < devices; ++d) {
        const double t = g.integrationTimes.value(d, 0.0);
        const bool segmented = g.subsectionStates.value(d, 0) != 0;
        int length = 0;
        for (double mark : g.ranges[d]) {
            if (mark == 0.0)
                continue;
            if (p >= limit) {
                res.status = IrradianceStatus::RangeTooLong;
                return res;
            }
            double v;
            if (!segmented) {
                v = in.sample[p] - in.dark[p];
                if (v != 0.0)
                    v /= t;
            } else if (in.sample[p] == 0.0 || in.dark[p] == 0.0) {
                v = 0.0;
            } else {
                v = in.sample[p] / t - in.dark[p] / in.darkIntegrationTimes[d];
            }
            counts.append(v);
            ++p;
            ++length;
        }
        segmentLengths.append(length);
    }

    // A calibration on another grid is resampled onto the pixel wavelengths, once.
    if (counts.size() != state.calibrationY.size() && in.calibrationX.size() == state.calibrationY.size())
        state.calibrationY = interpolateLinear(in.calibrationX, state.calibrationY, in.wavelengths);

    const double upper = in.rangeEnd == 0.0 ? openUpperBound : in.rangeEnd;
    for (int i = 0; i < counts.size() && i < state.calibrationY.size(); ++i) {
        const double v = counts[i] * state.calibrationY[i];
        const double w = in.wavelengths[i];
        if (!std::isfinite(v) || (in.rangeStart > 0.0 && w < in.rangeStart) || (upper > 0.0 && w > upper))
            res.values[i] = 0.0;
        else
            res.values[i] = v;
    }

    QList<QVector<double>> segments;
    int offset = 0;
    for (int length : segmentLengths) {
        segments.append(res.values.mid(offset, length));
        offset += length;
    }
    if (!segments.isEmpty())
        res.values = stitchSpectrumSegments(segments);
    res.status = IrradianceStatus::Computed;
    return res;
}
