/*
 * Measures averaged frames at a series of integration times and fits slope and offset for each
 * pixel, which become the device's noise figure. run() clears the shared results, calls sweep()
 * and then restores the integration time. sweep() takes its times from stepTimes() and its frames
 * through addFrame(), and hands the fit to the device only if it is finite and no stop was asked
 * for. Device and parameters must be set before the thread starts, because run() reads them
 * without a lock.
 */
#include "acquisition/DarkCalibrateThread.h"

#include "acquisition/DarkPixelFit.h"
#include "acquisition/DarkSweepResults.h"
#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
// The device settles on a new integration time (after the manager's own pause).
constexpr int kSettleMs = 20;
} // namespace

DarkCalibrateThread::DarkCalibrateThread(double minimumMs, double maximumMs, int steps, int framesPerStep,
                                         QObject *parent)
    : QThread(parent), minimumMs(minimumMs), maximumMs(maximumMs), steps(steps), framesPerStep(framesPerStep)
{
}

// Waits for run() to return, since a QThread must not be destroyed while running; a frame read in
// progress is finished first.
DarkCalibrateThread::~DarkCalibrateThread()
{
    stopFlag.store(true);
    wait();
}

void DarkCalibrateThread::setDevice(const QString &deviceKey, uint64_t restoreUs)
{
    key = deviceKey;
    restoreIntegrationUs = restoreUs;
}

void DarkCalibrateThread::setParameters(int minimum, int maximum, int n)
{
    minimumMs = minimum;
    maximumMs = maximum;
    steps = n;
}

void DarkCalibrateThread::stop()
{
    stopFlag.store(true);
}

QVector<double> DarkCalibrateThread::stepTimes(double minimum, double maximum, int n)
{
    QVector<double> times;
    // The fraction b / n stays below 1, so the maximum itself is not measured: 10 to 100 ms in 4
    // steps gives 10, 33, 55 and 78, with 32.5 and 77.5 rounded up.
    for (int b = 0; b < n; ++b)
        times.append(std::ceil(minimum + (maximum - minimum) * b / n));
    return times;
}

bool DarkCalibrateThread::addFrame(const QString &deviceKey, QVector<double> &frame, QVector<double> &sum)
{
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    for (int attempt = 0; attempt <= kReadRetries; ++attempt) {
        const int count = manager->getFormattedSpectrum(deviceKey, frame, false);
        qDebug("collect time:%.2f ms", (manager->getLastBUSReadTimeUS(deviceKey) - 50) / 1000);
        // Nothing is added until both lengths match, so a failed try leaves the sum unchanged for
        // the next one.
        if (count == sum.size() && frame.size() == sum.size()) {
            const double *in = frame.constData();
            double *acc = sum.data();
            for (int i = 0, n = sum.size(); i < n; ++i)
                acc[i] += in[i];
            return true;
        }
        qDebug("dark calibration: frame read answered %d of %d values (try %d of %d)", count, int(sum.size()),
               attempt + 1, kReadRetries + 1);
    }
    return false;
}

void DarkCalibrateThread::run()
{
    darkSweepResults().clear();
    // Stored before progress 100 is emitted, so a receiver of that signal finds the outcome in
    // place. The 100 also follows a stopped or failed sweep.
    lastOutcome.store(sweep());
    // The user's integration time comes back however the sweep ended.
    SpectrometerManager::getInstance()->setIntegrationTime(key, uint32_t(restoreIntegrationUs));
    emit updateprogress(100);
}

DarkCalibrateThread::Outcome DarkCalibrateThread::sweep()
{
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    DarkSweepResults &results = darkSweepResults();
    const int m = framesPerStep <= 0 ? 1 : framesPerStep;
    const int pixels = manager->getFormattedSpectrumLength(key);
    emit updateprogress(5);

    const int n = std::max(steps, 0);
    results.integrationTimesMs = stepTimes(minimumMs, maximumMs, n);
    QVector<QVector<double>> means(n, QVector<double>(std::max(pixels, 0), 0.0));
    emit updateprogress(10);
    manager->clearNoiseFigure(key);  // raw dark frames from here on

    float progress = 10.0f;
    // The steps share the progress from 10 to 90: four steps report 30, 50, 70 and 90.
    const float increment = 80.0f / float(n);
    QVector<double> frame(std::max(pixels, 0), 0.0);
    for (int b = 0; b < n; ++b) {
        if (stopFlag.load())
            return Stopped;
        const double t = results.integrationTimesMs[b];
        // Milliseconds to microseconds: a step of 33 ms is set as 33000.
        manager->setIntegrationTime(key, uint32_t(t * 1000));
        QThread::msleep(ulong(FixedWaits::ms(kSettleMs)));
        QVector<double> sum(std::max(pixels, 0), 0.0);
        for (int f = 1; f <= m; ++f) {
            if (stopFlag.load())
                return Stopped;
            qDebug("time:%.2f ms, %d/%d", t, f, m);
            if (!addFrame(key, frame, sum))
                return ReadFailed;
        }
        QVector<double> &mean = means[b];
        for (int i = 0; i < pixels; ++i)
            mean[i] = sum[i] / m;
        progress += increment;
        emit updateprogress(int(progress));
    }

    QVector<double> y(n);
    for (int j = 0; j < pixels; ++j) {
        // Gathers one pixel's means across the steps, in the same order as integrationTimesMs, so
        // that each value meets its own time in the fit.
        for (int b = 0; b < n; ++b)
            y[b] = means[b][j];
        fitDarkPixel(results.integrationTimesMs, y, 1, results);
    }
    const auto notFinite = [](double v) { return !std::isfinite(v); };
    // One pixel without a finite result rejects the whole fit before setNoiseFigure() is reached.
    if (std::any_of(results.slopes.cbegin(), results.slopes.cend(), notFinite)
        || std::any_of(results.offsets.cbegin(), results.offsets.cend(), notFinite))
        return FitNotFinite;
    if (stopFlag.load())
        return Stopped;
    manager->setNoiseFigure(key, results.slopes, results.offsets);
    return Completed;
}
