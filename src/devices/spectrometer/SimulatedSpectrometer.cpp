/*
 * Computes a whole spectrum first and only then waits out the integration time, so a time set
 * during the wait takes effect with the next read. getSpectrum takes the axis under axisMutex and
 * the time from an atomic. Its wait watches the aborts counter under abortMutex, which abortRead
 * raises.
 */
#include "devices/spectrometer/SimulatedSpectrometer.h"

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <random>
#include <thread>

namespace {
constexpr double PeakWidth = 130.0;
constexpr double Offset = 300.0;
constexpr double NoiseSigma = 100.0;
constexpr double FullScale = 65535.0;
}

SimulatedSpectrometer::SimulatedSpectrometer() = default;

SimulatedSpectrometer *SimulatedSpectrometer::getInstance()
{
    static SimulatedSpectrometer *instance = new SimulatedSpectrometer;
    return instance;
}

void SimulatedSpectrometer::setIntegrationTime(uint32_t us)
{
    integrationTime.store(us);
}

uint32_t SimulatedSpectrometer::getIntegrationTime() const
{
    return integrationTime.load();
}

QVector<double> SimulatedSpectrometer::getWavelengths()
{
    std::lock_guard<std::mutex> lock(axisMutex);
    if (wavelengths.isEmpty()) {
        wavelengths.reserve(550);
        for (int nm = 350; nm <= 899; ++nm)
            wavelengths.append(nm);
    }
    return wavelengths;
}

double SimulatedSpectrometer::amplitudeFor(uint32_t us)
{
    // 50000 µs gives 0.5 · 65535 = 32767.5.
    return double(float(us) / 100000.0f) * FullScale;
}

void SimulatedSpectrometer::setSleepFunction(std::function<void(uint32_t)> sleep)
{
    sleepFunction = std::move(sleep);
}

QVector<double> SimulatedSpectrometer::getSpectrum()
{
    const QVector<double> axis = getWavelengths();
    const uint32_t us = integrationTime.load();
    const double amplitude = amplitudeFor(us);
    // Entry 275 of the 550, which is 625 nm.
    const double centre = axis.at(axis.size() / 2);

    std::random_device seed;
    std::mt19937 engine(seed());
    std::normal_distribution<double> noise(0.0, NoiseSigma);

    QVector<double> spectrum;
    spectrum.reserve(axis.size());
    for (double lambda : axis) {
        const double z = (lambda - centre) / PeakWidth;
        double v = std::ceil(amplitude * std::exp(-0.5 * z * z) + Offset + noise(engine));
        if (v <= 0.0)
            v = 0.0;
        else if (v > FullScale)
            v = FullScale;
        spectrum.append(v);
    }

    // Whole milliseconds only: 999 µs gives 0, and the read returns without waiting.
    const uint32_t ms = us / 1000;
    if (ms > 0) {
        if (sleepFunction) {
            sleepFunction(ms);
        } else {
            std::unique_lock<std::mutex> lock(abortMutex);
            // Taken under the lock, so aborts raised before this wait do not end it and a spurious
            // wake-up is told from a real one.
            const quint64 mark = aborts;
            if (abortChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return aborts != mark; }))
                return {};  // ended before its frame was made
        }
    }
    return spectrum;
}

void SimulatedSpectrometer::abortRead()
{
    {
        // Raised under the mutex; otherwise the wake-up could fall between the waiter's check and
        // its going to sleep, and be lost.
        std::lock_guard<std::mutex> lock(abortMutex);
        ++aborts;
    }
    abortChanged.notify_all();
}
