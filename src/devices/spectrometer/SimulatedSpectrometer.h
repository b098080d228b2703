#pragma once

#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Stands in for a spectrometer when nothing is attached: one Gaussian peak on a
// constant offset with noise, scaled by the integration time, and a read takes
// as long as the integration time.
//   v(λ) = ceil(A · exp(-0.5 · ((λ - c) / 130)²) + 300 + N(0, 100)), clamped to 0..65535
//   A = double(float(t_us) / 100000.0f) · 65535, c = axis[size / 2]
class SimulatedSpectrometer
{
public:
    SimulatedSpectrometer();

    // The process-wide instance, created on first use and never deleted.
    static SimulatedSpectrometer *getInstance();

    // Set by the GUI thread while the acquisition thread reads.
    void setIntegrationTime(uint32_t us);
    uint32_t getIntegrationTime() const;
    // 350, 351, ... 899 nm; built on the first call.
    QVector<double> getWavelengths();
    // One value per wavelength (the axis is built first if needed); then sleeps
    // integrationTime / 1000 ms.
    // Empty when abortRead ended the wait first.
    QVector<double> getSpectrum();
    // Ends a read waiting on another thread at once (reads after it are not affected).
    void abortRead();

    // The peak height for an integration time (single-precision division, as the device model does).
    static double amplitudeFor(uint32_t us);
    // Test seam: what the read's wait does with its milliseconds (default: sleep).
    void setSleepFunction(std::function<void(uint32_t ms)> sleep);

private:
    std::mutex axisMutex;
    QVector<double> wavelengths;
    std::atomic<uint32_t> integrationTime { 1 };
    std::function<void(uint32_t)> sleepFunction;
    std::mutex abortMutex;
    std::condition_variable abortChanged;
    quint64 aborts = 0;  // raised by every abortRead
};
