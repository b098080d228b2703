/*
 * Joins the spectra of several spectrometers into one, with a reading thread per device. The
 * constructor sorts the devices by start wavelength, settles the splice points, cuts each axis to
 * its part and only then starts the threads. getSpectrum raises the cycle counter, waits until
 * each thread has served that cycle, and strings the used pixels together in the order of
 * wavelengthAxis. Levelling the joins with spliceThree is a separate step left to the caller.
 */
#include "devices/spectrometer/DataSyncManager.h"

#include "devices/spectrometer/DataSyncRecvThread.h"
#include "app/FixedWaits.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// The smallest step at a join that is corrected: single-precision 0.03, as the
// device panel has always compared it.
const double StepThreshold = double(0.03f);
// A step this large is taken for a broken section, not a join, except at the
// first of three joins.
constexpr double StepLimit = 1000.0;
constexpr int JoinMinimumValues = 11;
constexpr double JoinWindowNm = 5.0;
constexpr int MasterDelayMs = 100;
// Beyond the devices' own read time: the bus and the thread hand-overs.
constexpr int CycleMarginMs = 1000;
}

DataSyncManager::DataSyncManager(const QStringList &keys, const QVector<double> &points)
    : splicePoints(points), cycleMarginMs(CycleMarginMs), manager(SpectrometerManager::getInstance())
{
    // Has to be finished before the loop, which gives each thread a pointer into its device's
    // entry; adding or moving entries later would leave those pointers dangling.
    buildSpliceRanges(keys);
    for (DataSyncDevice &device : devices) {
        auto *thread = new DataSyncRecvThread(device.key, &device.spectrum, &mutex, &condition, &finished, &cycle,
                                              manager);
        threads.insert(device.key, thread);
        thread->start(QThread::InheritPriority);
    }
}

DataSyncManager::~DataSyncManager()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (DataSyncRecvThread *thread : threads)
            thread->requestStop();
        condition.notify_all();
    }
    // A thread in the middle of a read finishes it first: the device lock is held
    // inside it and the buffer it fills is ours.
    for (DataSyncRecvThread *thread : threads)
        thread->wait();
    // Each thread's last step released the mutex; taking it once more orders all
    // their work before the deletions in terms the race checker sees too (Qt's
    // wait does the same inside Qt, where it cannot look).
    { std::lock_guard<std::mutex> ended(mutex); }
    qDeleteAll(threads);
    threads.clear();
}

void DataSyncManager::prepareDevices(const QStringList &keys)
{
    for (const QString &key : keys) {
        DataSyncDevice device;
        device.key = key;
        const int n = manager->getFormattedSpectrumLength(key);
        manager->getWavelengths(key, device.wavelengths);
        // Axis and spectrum are paired by index later, so a device is used only if both have the
        // same length.
        if (n < 1 || device.wavelengths.isEmpty() || device.wavelengths.size() != n) {
            qDebug().noquote() << "DataSyncManager: device" << key << "left out: pixel count" << n << "axis length"
                               << device.wavelengths.size();
            continue;
        }
        device.spectrum.resize(n);
        device.range = device.wavelengths;
        const double first = device.wavelengths.first();
        // Inserting before the first device that starts higher keeps the list sorted: 500 goes
        // between 200 and 900. Equal starts keep the order of the keys.
        auto at = std::find_if(devices.begin(), devices.end(),
                               [first](const DataSyncDevice &d) { return d.wavelengths.first() > first; });
        devices.insert(at, device);
    }
}

void DataSyncManager::fitSplicePoints()
{
    const int n = devices.size();
    if (n == 1)
        splicePoints.append(devices.first().wavelengths.last());
    // Point i - 1 separates devices i - 1 and i. For bands 200 to 600 and 500 to 900, a given 550
    // stays, 450 becomes 500, and a missing point becomes 500 too.
    for (int i = 1; i < n; ++i) {
        const double first = devices[i].wavelengths.first();
        const double last = devices[i - 1].wavelengths.last();
        if (splicePoints.size() < i) {
            splicePoints.append(first);
            continue;
        }
        double &s = splicePoints[i - 1];
        if (first > last)
            s = first;   // no overlap: the upper device begins where its band begins
        else if (s < first || s > last)
            s = first;   // outside the overlap, e.g. the stored default 0
    }
}

void DataSyncManager::buildSpliceRanges(const QStringList &keys)
{
    prepareDevices(keys);
    fitSplicePoints();
    const int n = devices.size();
    for (int i = 0; i < n; ++i) {
        DataSyncDevice &device = devices[i];
        device.usedCount = 0;
        const double lower = i == 0 ? 0.0 : splicePoints[i - 1];
        // 0 stands for no limit: the last of several devices is open at the top, while a single
        // one is bounded by its point.
        const double upper = (i == n - 1 && n > 1) ? 0.0 : splicePoints[i];
        clipRange(device.range, lower, upper);
        for (double v : device.range) {
            if (v > 0.0) {
                wavelengthAxis.append(v);
                ++device.usedCount;
            }
        }
    }
}

void DataSyncManager::clipRange(QVector<double> &range, double lower, double upper)
{
    // A cut pixel becomes 0 but keeps its place, so the range still matches the spectrum by index.
    // A pixel exactly on a limit is kept.
    for (double &v : range) {
        if (lower > 0.0 && v < lower)
            v = 0.0;
        if (upper > 0.0 && v > upper)
            v = 0.0;
    }
}

int DataSyncManager::cycleBoundMs() const
{
    // The devices read in parallel, so the slowest one counts, not the sum. An integration time of
    // 100000 with a soft average of 2 and a hard average of 1 gives 100 * 2 * 1 * 2 = 400 ms
    // before the fixed waits. An average of 0 counts as 1.
    double slowestMs = 0.0;
    bool anyMaster = false;
    for (const DataSyncDevice &device : devices) {
        const SPECTROMETER_DEVICE_INFO info = manager->getDeviceInfo(device.key);
        const double ms = manager->getEffectiveIntegrationTime(device.key) / 1000.0 * std::max(1, info.softAverage)
                          * std::max(1, info.hardAverage) * 2.0;
        slowestMs = std::max(slowestMs, ms);
        anyMaster = anyMaster || threads.value(device.key)->isMaster();
    }
    const double bound = slowestMs + (anyMaster ? FixedWaits::ms(MasterDelayMs) : 0) + FixedWaits::ms(cycleMarginMs.load());
    // Capped before the conversion, because converting a double beyond the range of int is
    // undefined.
    return bound > 1e9 ? 1000000000 : int(std::ceil(bound));
}

bool DataSyncManager::collectOnce()
{
    // Without devices the wait below would succeed at once, since its test passes for an empty
    // set.
    if (threads.isEmpty())
        return false;
    const int boundMs = cycleBoundMs();
    std::unique_lock<std::mutex> lock(mutex);
    // The number tells answers apart: a thread that finishes cycle 7 late does not count while
    // cycle 8 is awaited.
    const uint64_t current = ++cycle;
    condition.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    const bool all = finished.wait_until(lock, deadline, [this, current] {
        for (DataSyncRecvThread *thread : threads)
            if (thread->servedCycle() != current)
                return false;
        return true;
    });
    if (!all) {
        qDebug().noquote() << "DataSyncManager: devices did not answer within" << boundMs << "ms";
        return false;
    }
    for (DataSyncRecvThread *thread : threads) {
        if (!thread->lastReadOk()) {
            qDebug().noquote() << "DataSyncManager: read of" << thread->deviceKey() << "failed";
            return false;
        }
    }
    return true;
}

bool DataSyncManager::getSpectrum(QVector<double> &out)
{
    // Held for the whole call, so a second caller cannot start a new cycle while this one copies
    // the buffers.
    std::lock_guard<std::mutex> caller(callerMutex);
    out.resize(0);   // keeps the capacity
    if (!collectOnce())
        return false;
    // Every thread has served this cycle and waits for the next one, which only
    // we start: the buffers are ours to read.
    std::lock_guard<std::mutex> lock(mutex);
    for (const DataSyncDevice &device : devices) {
        const int n = std::min(device.range.size(), device.spectrum.size());
        for (int i = 0; i < n; ++i)
            if (device.range[i] > 0.0)
                out.append(device.spectrum[i]);
    }
    return true;
}

void DataSyncManager::getWavelengths(QVector<double> &out) const
{
    out = wavelengthAxis;
}

QStringList DataSyncManager::getDeviceKeys() const
{
    QStringList keys;
    for (const DataSyncDevice &device : devices)
        keys.append(device.key);
    return keys;
}

QList<QVector<double>> DataSyncManager::getDeviceRanges() const
{
    QList<QVector<double>> ranges;
    for (const DataSyncDevice &device : devices)
        ranges.append(device.range);
    return ranges;
}

QVector<double> DataSyncManager::getSplicePoints() const
{
    return splicePoints;
}

QVector<int> DataSyncManager::getUsedCounts() const
{
    QVector<int> used;
    for (const DataSyncDevice &device : devices)
        used.append(device.usedCount);
    return used;
}

void DataSyncManager::setMaster(const QString &key)
{
    for (DataSyncRecvThread *thread : threads)
        thread->setMaster(!key.isEmpty() && thread->deviceKey() == key);
}

void DataSyncManager::setCycleMargin(int nominalMs)
{
    cycleMarginMs.store(std::max(0, nominalMs));
}

QString DataSyncManager::getMaster() const
{
    for (DataSyncRecvThread *thread : threads)
        if (thread->isMaster())
            return thread->deviceKey();
    return QString();
}

// Averages outward from index a, to the left for a negative direction. It takes at least 11 values
// and goes on while the next pixel lies within 5 nm of the start, or until the spectrum ends. At
// 0.25 nm per pixel that makes 21 values; at 1 nm only 6 lie within 5 nm, so the minimum of 11
// decides.
double DataSyncManager::joinAverage(const QVector<double> &X, const QVector<double> &S, int a, int direction)
{
    const int n = S.size();
    if (a < 0 || a >= n)
        return 0.0;
    if (X.size() != n)
        return S[a];
    const int step = direction < 0 ? -1 : 1;
    double sum = 0.0;
    int count = 0;
    for (int i = a;; i += step) {
        sum += S[i];
        ++count;
        const int next = i + step;
        if (next < 0 || next >= n)
            break;
        if (count >= JoinMinimumValues && std::abs(X[next] - X[a]) > JoinWindowNm)
            break;
    }
    return sum / count;
}

// Levels the steps between sections in place, with ramps that are strongest at the join and fade
// towards the far end. With other than two or three sections S stays unchanged.
void DataSyncManager::spliceThree(const QVector<int> &used, const QVector<double> &X, QVector<double> &S)
{
    const int n = S.size();
    if (used.size() == 2) {
        const int b = used[0];
        const int u1 = used[1];
        const double R = joinAverage(X, S, b, +1);
        const double L = joinAverage(X, S, b - 1, -1);
        const double d = L - R;
        if (std::abs(d) > StepThreshold && std::abs(d) < StepLimit) {
            // Each side takes half the step. With b = u1 = 100, L = 12 and R = 10, h is 1: index
            // 99 drops by 0.99, index 100 rises by 1 and index 199 by only 0.01, so the sides meet
            // near 11.
            const double h = d * 0.5;
            for (int k = std::min(b - 1, n - 1); k >= 1; --k)
                S[k] -= (double(k) / b) * h;
            for (int m = 0; m < u1 && b + m < n; ++m)
                if (b + m >= 0)
                    S[b + m] += (double(u1 - m) / u1) * h;
        }
    } else if (used.size() == 3) {
        // The first join shifts only the section below it and the second only the one above it;
        // the middle section keeps its values.
        const int b1 = used[0];
        const double R1 = joinAverage(X, S, b1, +1);
        const double L1 = joinAverage(X, S, b1 - 1, -1);
        const double d1 = L1 - R1;
        if (std::abs(d1) > StepThreshold) {
            for (int k = std::min(b1 - 1, n - 1); k >= 1; --k)
                S[k] -= (double(k) / b1) * d1 * 0.5;
        }
        const int b2 = used[0] + used[1];
        const int u2 = used[2];
        const double L2 = joinAverage(X, S, b2 - 1, -1);
        const double R2 = joinAverage(X, S, b2, +1);
        const double d2 = L2 - R2;
        if (std::abs(d2) > StepThreshold && std::abs(d2) < StepLimit) {
            for (int m = 0; m < u2 && b2 + m < n; ++m)
                if (b2 + m >= 0)
                    S[b2 + m] += (double(u2 - m) / u2) * d2 * 0.5;
        }
    }
}

void DataSyncManager::spliceThree(QVector<double> &spectrum) const
{
    // Counts and axis are this object's own, so the join positions fit only a spectrum laid out as
    // getSpectrum delivers it.
    spliceThree(getUsedCounts(), wavelengthAxis, spectrum);
}
