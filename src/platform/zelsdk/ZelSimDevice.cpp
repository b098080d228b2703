/*
 * Produces what a simulated spectrometer answers: spectra, wavelength axes and high-speed blocks.
 * Ordinary reads and high-speed fetches both end in makeFrame, so they share the frame counter,
 * the scripted queues and the noise generator. Scripted empty reads go first, then queued frames,
 * and only then is a spectrum computed from the scene and the settings of the selected channel.
 * startHighSpeed sets the time marks from which makeHighSpeedBlock counts, so it has to run before
 * the first fetch.
 */
#include "platform/zelsdk/ZelSimDevice.h"

#include <QLocale>

#include <algorithm>
#include <utility>
#include <cmath>

ZelSimDevice::ZelSimDevice(const ZelSimDeviceScript &script)
    : config(script), rng(script.seed)
{
}

double ZelSimDevice::darkAt(int i, double tMs) const
{
    // The per-pixel lists may be shorter than the detector; pixels beyond their end use the common
    // value. With a level of 1000 and a slope of 2, 100 ms gives 1200.
    const double b = i < config.darkLevels.size() ? config.darkLevels[i] : config.darkLevel;
    const double k = i < config.darkSlopes.size() ? config.darkSlopes[i] : config.darkSlope;
    return b + k * tMs;
}

void ZelSimDevice::adoptStoredWavelengthPolynomial()
{
    // Collected aside, so a slot that is missing or holds no finite number leaves the current
    // polynomial untouched.
    QVector<double> polynomial;
    for (int slot = 1; slot <= 4; ++slot) {
        QByteArray text = config.eeprom.value(slot);
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        bool ok = false;
        // The C locale keeps the decimal point independent of the user's language settings.
        const double c = QLocale::c().toDouble(QString::fromLatin1(text).trimmed(), &ok);
        if (!ok || !std::isfinite(c))
            return;
        polynomial << c;
    }
    config.wavelengthPolynomial = polynomial;
}

double ZelSimDevice::wavelength(int pixel) const
{
    // Coefficients run from the constant upwards: {200, 0.5} puts pixel 10 at 205. An empty
    // polynomial gives 0 everywhere.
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
    return makeFrame(out, n, err, averageCount());
}

int ZelSimDevice::makeFrame(double *out, int n, int *err, int averages)
{
    // Counted before the empty-read check, so a read that delivers nothing still uses up a frame
    // number.
    ++frameNumber;
    // The only path that writes *err; on the others the caller's value stays. Queued frames are
    // left for later reads.
    if (zeroReads > 0) {
        --zeroReads;
        *err = zeroReadCode;
        return 0;
    }
    const int count = std::max(0, std::min(n, config.pixelCount));
    if (!scriptedFrames.empty()) {
        const QVector<double> frame = scriptedFrames.front();
        scriptedFrames.pop_front();
        // A short scripted frame is padded with zeros, a long one cut. Its values are neither
        // clipped to saturation nor rounded.
        const int m = std::min(count, int(frame.size()));
        std::copy(frame.constBegin(), frame.constBegin() + m, out);
        std::fill(out + m, out + count, 0.0);
        return count;
    }
    const double tMs = integrationUs / 1000.0;
    const double ceiling = config.saturation();
    // A closed shutter keeps every light off the detector.
    const bool shut = !config.shutterOutput.isEmpty() && settings.value(channel, config.shutterOutput, 0).toInt() != 0;
    const bool lit = !shut && config.hasLaserScene() && laserOn();
    // The absorber, swung in by its output, passes its share of every light.
    const bool absorbing = !config.absorberOutput.isEmpty() && settings.value(channel, config.absorberOutput, 0).toInt() != 0;
    const double filter = absorbing ? config.absorberTransmittance : 1.0;
    const QVector<ZelSimDeviceScript::Peak> flashLamp = flashing() ? config.flashPeaks : QVector<ZelSimDeviceScript::Peak>();
    // Wavelength in nm becomes wavenumber in 1/cm, the scale of the Raman shifts: a 785 nm laser
    // gives about 12739, so light at 850 nm (about 11765) has a shift near 974.
    const double excitation = lit ? 1e7 / config.laserNm : 0.0;
    // Read through const references: a range loop over a shared copy would detach it, a copy of
    // the peaks for every pixel of every frame.
    static const QVector<ZelSimDeviceScript::Peak> noPeaks;
    const QVector<ZelSimDeviceScript::Peak> &peaks = shut ? noPeaks : std::as_const(config.peaks);
    const QVector<ZelSimDeviceScript::Peak> &lampPeaks = shut ? noPeaks : flashLamp;
    for (int i = 0; i < count; ++i) {
        const double nm = wavelength(i);
        double signal = 0.0;
        for (const ZelSimDeviceScript::Peak &p : peaks) {
            // The width is the Gaussian's standard deviation, not its full width at half maximum:
            // one width off centre leaves about 61 % of the peak.
            const double d = (nm - p.nm) / p.width;
            signal += p.countsPerMs * std::exp(-0.5 * d * d);
        }
        for (const ZelSimDeviceScript::Peak &p : lampPeaks) {
            const double d = (nm - p.nm) / p.width;
            signal += p.countsPerMs * std::exp(-0.5 * d * d);
        }
        if (lit && nm > 0.0) {
            const double shift = excitation - 1e7 / nm;
            for (const QVector<ZelSimDeviceScript::RamanLine> *lines : { &config.ramanLines, &config.fluorescence }) {
                for (const ZelSimDeviceScript::RamanLine &line : *lines) {
                    const double d = (shift - line.shift) / line.width;
                    signal += line.countsPerMs * std::exp(-0.5 * d * d);
                }
            }
        }
        double exposed = signal * tMs * filter;
        // The response bends towards responseScale: with 50000, an exposure of 50000 reads about
        // 31606, while small ones stay nearly linear. A scale of 0 or less keeps it linear.
        if (config.responseScale > 0.0)
            exposed = config.responseScale * -std::expm1(-exposed / config.responseScale);
        // Dark is added after the absorber and the response curve, so neither changes it, and it
        // remains with the shutter closed.
        const double v = averagedReading(darkAt(i, tMs) + exposed, ceiling, averages);
        out[i] = config.dataType == 1 ? v : std::floor(v + 0.5);
    }
    return count;
}

int ZelSimDevice::averageCount() const
{
    // The floor of 1 also keeps averagedReading from dividing by zero.
    return std::max(1, settings.value(channel, "Average", 1).toInt());
}

double ZelSimDevice::averagedReading(double level, double ceiling, int averages)
{
    const double sigma = config.noiseSigma;
    if (sigma <= 0.0)
        return std::clamp(level, 0.0, ceiling);
    // Far from both ends of the range no exposure is clipped, and the mean of n readings is
    // exactly normal with sigma / sqrt(n): one draw stands for the n.
    constexpr double Margin = 8.0;
    // With sigma 10 and a ceiling of 65535, levels between 80 and 65455 take the single draw.
    if (averages == 1 || (level - Margin * sigma > 0.0 && level + Margin * sigma < ceiling))
        return std::clamp(level + sigma / std::sqrt(double(averages)) * noise(rng), 0.0, ceiling);
    // Near an end each exposure is clipped by itself before the device averages them.
    double sum = 0.0;
    for (int k = 0; k < averages; ++k)
        sum += std::clamp(level + sigma * noise(rng), 0.0, ceiling);
    return sum / averages;
}

int64_t ZelSimDevice::frameTimeUs() const
{
    return readLatencyUs() * averageCount();
}

bool ZelSimDevice::flashing() const
{
    return !config.flashPeaks.isEmpty() && settings.value(channel, "TriggerMode", 0).toInt() != 0;
}

bool ZelSimDevice::waitsForTrigger() const
{
    return config.waitsForTrigger && settings.value(channel, "TriggerMode", 0).toInt() != 0;
}

bool ZelSimDevice::laserOn() const
{
    // The switch as setLaserSwitch left it on the selected channel; off until switched.
    return settings.value(channel, "LaserSwitch", 0).toInt() != 0;
}

int ZelSimDevice::readWavelengths(double *out, int n)
{
    const int count = std::max(0, std::min(n, config.pixelCount));
    if (flatWavelengths > 0) {
        --flatWavelengths;
        // Every pixel gets the wavelength of pixel 0, so the axis does not rise.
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
    // Replaces any count still outstanding, whereas queued frames add up.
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

void ZelSimDevice::startHighSpeed(int64_t nowNs)
{
    highSpeedRunning = true;
    highSpeedStartNs = nowNs;
    highSpeedMarkNs = nowNs;
    blockFrames.clear();
    blockSpectra.clear();
}

void ZelSimDevice::makeHighSpeedBlock(int64_t nowNs, int minimum)
{
    // The 64-bit product avoids overflow for integrations above about 4.29 s, and the minimum of 1
    // prevents division by zero.
    const int64_t periodNs = std::max<int64_t>(1, int64_t(integrationUs) * 1000);
    int count = 0;
    if (!scriptedBlockSizes.empty()) {
        count = scriptedBlockSizes.front();
        scriptedBlockSizes.pop_front();
    } else {
        // Whole periods only: 35 ms at 10 ms each gives 3 frames, and the remaining 5 ms count
        // towards the next fetch.
        const int64_t made = std::max<int64_t>(0, (nowNs - highSpeedMarkNs) / periodNs);
        count = int(std::min<int64_t>(made, MaxBlockFrames));
    }
    count = std::max(count, minimum);
    // The frames are stamped at the ends of their integrations, in microseconds of the measurement.
    const int64_t firstEndNs = highSpeedMarkNs + periodNs;
    // A block at the cap drops the backlog. Otherwise the mark moves by whole periods, which a
    // scripted size can push past nowNs; timed fetches then find no new frames until the clock
    // catches up.
    highSpeedMarkNs = count >= MaxBlockFrames ? nowNs : highSpeedMarkNs + int64_t(count) * periodNs;
    // All spectra are allocated before the loop stores pointers to them; this also ends the
    // validity of the previous block's pointers.
    blockSpectra.assign(size_t(count), std::vector<double>(size_t(std::max(0, config.pixelCount)), 0.0));
    blockFrames.assign(size_t(count), zelsdk::tag_HIGH_SPEED_FRAME());
    for (int k = 0; k < count; ++k) {
        std::vector<double> &values = blockSpectra[size_t(k)];
        int ignored = 0;
        // The high-speed measurement streams single exposures, one per integration time.
        if (makeFrame(values.data(), int(values.size()), &ignored, 1) == 0)
            std::fill(values.begin(), values.end(), 0.0);
        zelsdk::tag_HIGH_SPEED_FRAME &frame = blockFrames[size_t(k)];
        // Only the low 16 bits are kept, so 65535 is followed by 0.
        frame.firstFrameNumber = uint16_t(frameNumber);
        frame.secondFrameNumber = uint16_t(frameNumber + 1);
        // Counted from the start of the measurement: at 10 ms per frame the first block's stamps
        // are 10000, 20000, 30000.
        frame.timeStamp = (firstEndNs + int64_t(k) * periodNs - highSpeedStartNs) / 1000;
        frame.spectrum = values.data();
    }
}
