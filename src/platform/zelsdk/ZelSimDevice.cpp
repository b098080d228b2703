#include "ZelSimDevice.h"

#include <algorithm>
#include <cmath>

ZelSimDevice::ZelSimDevice(const ZelSimDeviceScript &script)
    : config(script), rng(script.seed)
{
}

double ZelSimDevice::darkAt(int i, double tMs) const
{
    const double b = i < config.darkLevels.size() ? config.darkLevels[i] : config.darkLevel;
    const double k = i < config.darkSlopes.size() ? config.darkSlopes[i] : config.darkSlope;
    return b + k * tMs;
}

double ZelSimDevice::wavelength(int pixel) const
{
    double value = 0.0;
    double power = 1.0;
    for (double c : config.wavelengthPolynomial) {
        value += c * power;
        power *= pixel;
    }
    return value;
}

int ZelSimDevice::readFrame(double *out, int n, int *err)
{
    ++frameNumber;
    if (zeroReads > 0) {
        --zeroReads;
        *err = zeroReadCode;
        return 0;
    }
    const int count = std::max(0, std::min(n, config.pixelCount));
    if (!scriptedFrames.empty()) {
        const QVector<double> frame = scriptedFrames.front();
        scriptedFrames.pop_front();
        const int m = std::min(count, int(frame.size()));
        std::copy(frame.constBegin(), frame.constBegin() + m, out);
        std::fill(out + m, out + count, 0.0);
        return count;
    }
    const double tMs = integrationUs / 1000.0;
    const double ceiling = config.saturation();
    for (int i = 0; i < count; ++i) {
        const double nm = wavelength(i);
        double signal = 0.0;
        for (const ZelSimDeviceScript::Peak &p : config.peaks) {
            const double d = (nm - p.nm) / p.width;
            signal += p.countsPerMs * std::exp(-0.5 * d * d);
        }
        double v = darkAt(i, tMs) + signal * tMs;
        if (config.noiseSigma > 0.0)
            v += config.noiseSigma * noise(rng);
        v = std::clamp(v, 0.0, ceiling);
        out[i] = config.dataType == 1 ? v : std::floor(v + 0.5);
    }
    return count;
}

int ZelSimDevice::readWavelengths(double *out, int n)
{
    const int count = std::max(0, std::min(n, config.pixelCount));
    if (flatWavelengths > 0) {
        --flatWavelengths;
        std::fill(out, out + count, wavelength(0));
        return count;
    }
    for (int i = 0; i < count; ++i)
        out[i] = wavelength(i);
    return count;
}

int64_t ZelSimDevice::readLatencyUs() const
{
    return int64_t(double(integrationUs) * config.readLatencyFactor);
}

void ZelSimDevice::queueFlat(int count, double level)
{
    for (int i = 0; i < count; ++i)
        scriptedFrames.push_back(QVector<double>(config.pixelCount, level));
}

void ZelSimDevice::queueZero(int count, int code)
{
    zeroReads = count;
    zeroReadCode = code;
}

void ZelSimDevice::queueFrames(const QVector<QVector<double>> &frames)
{
    for (const QVector<double> &f : frames)
        scriptedFrames.push_back(f);
}

void ZelSimDevice::queueFlatWavelengths(int count)
{
    flatWavelengths = count;
}
