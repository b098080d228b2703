/*
 * Turns a spliced spectrum into irradiance in one pass over the devices. Missing calibration or
 * dark ends the work early; otherwise the devices are captured if needed, and their masks split
 * the pixels into consecutive segments of counts per microsecond. Those counts are scaled by the
 * calibration factors, limited to the wavelength range and stitched. The captured devices and
 * resampled factors stay in the caller's state, so later spectra reuse them.
 */
#include "measurement/Irradiance.h"

#include "measurement/SpectrumStitching.h"
#include "processing/LinearInterpolation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double openUpperBound = 999999.0;
}

IrradianceResult computeIrradiance(const IrradianceInput &in, IrradianceState &state,
                                   const std::function<DeviceGathering()> &capture)
{
    IrradianceResult res;
    computeIrradianceInto(in, state, capture, res);
    return res;
}

void computeIrradianceInto(const IrradianceInput &in, IrradianceState &state,
                           const std::function<DeviceGathering()> &capture, IrradianceResult &res)
{
    const int n = in.sample.size();
    res.values.resize(n);
    // Zeroed before the checks, so each early return leaves n zeros instead of the previous
    // spectrum's values.
    std::fill(res.values.begin(), res.values.end(), 0.0);
    if (state.calibrationY.isEmpty()) {
        res.status = IrradianceStatus::NoCalibration;
        return;
    }
    if (!in.haveWhiteDark) {
        res.status = IrradianceStatus::NoReferenceDark;
        return;
    }
    if (!state.gatheringCaptured && capture) {
        state.gathering = capture();
        state.gatheringCaptured = true;
    }
    const DeviceGathering &g = state.gathering;
    const int devices = g.ranges.size();

    // Segmented integration subtracts the dark at its own time: one dark time per device.
    for (int d = 0; d < devices; ++d) {
        // One segmented device is enough to require a dark time for every device, since the times
        // are indexed by device below.
        if (g.subsectionStates.value(d, 0) != 0 && in.darkIntegrationTimes.size() < devices) {
            res.status = IrradianceStatus::NoReferenceDark;
            return;
        }
    }

    // Counts per microsecond, device after device over the marked pixels (kept per thread).
    const int limit = std::min({int(in.wavelengths.size()), n, int(in.dark.size())});
    thread_local std::vector<double> counts;
    thread_local std::vector<int> segmentLengths;
    counts.clear();
    counts.reserve(std::size_t(std::max(limit, 0)));
    segmentLengths.clear();
    int p = 0;
    for (int d = 0; d < devices; ++d) {
        const double t = g.integrationTimes.value(d, 0.0);
        const bool segmented = g.subsectionStates.value(d, 0) != 0;
        int length = 0;
        for (double mark : g.ranges[d]) {
            // Only marked pixels advance p, which runs on across devices: masks {1,1,0} and
            // {0,0,1} give pixels 0 and 1 to the first device, pixel 2 to the second, and lengths
            // 2 and 1.
            if (mark == 0.0)
                continue;
            if (p >= limit) {
                res.status = IrradianceStatus::RangeTooLong;
                return;
            }
            double v;
            if (!segmented) {
                v = in.sample[p] - in.dark[p];
                // Skipping a zero difference avoids 0/0 when the time is 0; a non-zero one becomes
                // infinite and is zeroed by the finite check below.
                if (v != 0.0)
                    v /= t;
            } else if (in.sample[p] == 0.0 || in.dark[p] == 0.0) {
                v = 0.0;
            } else {
                // Sample 1000 over 100 us and dark 50 over 10 us give 10 - 5 = 5.
                v = in.sample[p] / t - in.dark[p] / in.darkIntegrationTimes[d];
            }
            counts.push_back(v);
            ++p;
            ++length;
        }
        segmentLengths.push_back(length);
    }

    // A calibration on another grid is resampled onto the pixel wavelengths, once.
    const int countSize = int(counts.size());
    if (countSize != state.calibrationY.size() && in.calibrationX.size() == state.calibrationY.size())
        state.calibrationY = interpolateLinear(in.calibrationX, state.calibrationY, in.wavelengths);

    // A negative rangeEnd passes through and switches the upper bound off.
    const double upper = in.rangeEnd == 0.0 ? openUpperBound : in.rangeEnd;
    double *values = res.values.data();
    const QVector<double> &factors = state.calibrationY; // read only: never detached from the caller's
    // Pixels beyond the last factor keep their initial zero.
    for (int i = 0; i < countSize && i < factors.size(); ++i) {
        const double v = counts[std::size_t(i)] * factors[i];
        const double w = in.wavelengths[i];
        if (!std::isfinite(v) || (in.rangeStart > 0.0 && w < in.rangeStart) || (upper > 0.0 && w > upper))
            values[i] = 0.0;
        else
            values[i] = v;
    }

    // The device segments joined; the result holds the marked pixels only.
    if (!segmentLengths.empty()) {
        stitchSpectrumSegmentsInPlace(values, segmentLengths.data(), int(segmentLengths.size()));
        // p never exceeds n here, so this only cuts the unmarked tail.
        res.values.resize(p);
    }
    res.status = IrradianceStatus::Computed;
}
