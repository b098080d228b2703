// The read path of SpectrometerManager: averaged, corrected spectra and what
// they depend on (pixel count, wavelength axis, integration time, noise figure).
#include "devices/spectrometer/SpectrometerManager.h"

#include "processing/CountPolynomial.h"
#include "devices/spectrometer/DeviceRecord.h"
#include "app/FixedWaits.h"
#include "devices/spectrometer/NoiseFigure.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

// Per-frame notes of the read path; off unless the category is switched on
// (QT_LOGGING_RULES="tarvex.spectrometer.read.debug=true").
Q_LOGGING_CATEGORY(readPathLog, "tarvex.spectrometer.read", QtInfoMsg)

namespace {
// Two seconds in nanoseconds, the unit of steadyClock, so the difference of two clock readings
// compares with it directly.
constexpr int64_t kFlatFrameGraceNs = 2000000000;  // after a trigger cancellation flat frames are real
constexpr int kIntegrationPauseMs = 100;
// Longest nominal wait of one strayLightCorrection call for the coefficients; an average of
// several frames can wait this long once per frame while they stay unready.
constexpr int kReaderWaitMs = 200;

// A steady clock is used because setting the system time must not lengthen or shorten the grace
// period after a cancellation.
int64_t systemSteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Atomic, so the clock can be exchanged while a read on another thread is calling it. It must not
// hold null, since readers call the loaded pointer without a check; setSteadyClock sees to that.
std::atomic<int64_t (*)()> steadyClock { &systemSteadyNs };
// When the last external trigger wait was cancelled (steady clock, ns); process-wide.
std::atomic<int64_t> lastTriggerCancelTime { 0 };

// Tells a flat frame or axis, which the callers take for a failed read. Only the first count
// values are compared, so {5, 5, 7} with count 2 is flat, and a count of 0 or 1 answers true. The
// count must not exceed the size of v.
bool allEqual(const QVector<double> &v, int count)
{
    for (int i = 1; i < count; ++i)
        if (v[i] != v[0])
            return false;
    return true;
}

// Text for the log only. A mode that is neither hard nor soft is labelled as switched off, which
// matches how the reads treat it.
QString segmentalLabel(int mode)
{
    if (mode == SegmentalHard)
        return "hard segmental";
    if (mode == SegmentalSoft)
        return "soft segmental";
    return "disable segmental";
}
} // namespace

void SpectrometerManager::setSteadyClock(int64_t (*clock)())
{
    // Null brings back the system clock. The stored cancellation time is not converted, so a clock
    // exchanged after a cancellation is compared with a stamp taken from the former one.
    steadyClock.store(clock ? clock : &systemSteadyNs);
}

void SpectrometerManager::setPauseFunction(std::function<void(int)> pauseMs)
{
    // An empty function restores the real sleep, because pause tests the member before calling it.
    pauseFunction = std::move(pauseMs);
}

void SpectrometerManager::pause(int nominalMs)
{
    // The replacement receives the nominal milliseconds; only the real sleep goes through
    // FixedWaits::pace.
    if (pauseFunction)
        pauseFunction(nominalMs);
    else
        QThread::msleep(ulong(FixedWaits::pace(nominalMs)));
}

// ---- one corrected spectrum ---------------------------------------------------------------

int SpectrometerManager::getFormattedSpectrum(const QString &key, QVector<double> &out, bool allowSoftSegmental)
{
    // The device stays held until this method returns, so the slices and frames of one spectrum
    // are not mixed with other calls that use enterDevice. stopCollect and abortRead go around
    // that lock to reach the read through terminateRequested.
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    DeviceRecord &record = *locked.record;
    record.terminateRequested.store(false);  // a stop request ends the read in flight only

    // A count of -1 means the length has not been read yet. The call stores it in the record,
    // which is why the snapshot is taken afterwards; if it stays -1, the check below ends the
    // read.
    if (record.snapshot().pixelCount == -1)
        getFormattedSpectrumLength(key);
    // One snapshot serves the whole read, so a setter that does not take the device, such as
    // setNonlinearCorrectionEnabled, cannot change the treatment between two frames.
    const SPECTROMETER_DEVICE_INFO info = record.snapshot();
    if (info.pixelCount < 1)
        return 0;  // the device reports no pixels: nothing to size buffers for

    int answer = 0;
    // The slice must be at least 1 before it is cast and divided by: zero would divide by zero and
    // a negative value would turn into a huge unsigned one. A slice as long as the whole time
    // needs no splitting.
    const bool softSegmental = allowSoftSegmental && info.segmentalMode == SegmentalSoft
        && info.sliceTimeUs >= 1 && uint32_t(info.sliceTimeUs) < info.integrationTimeUs;
    if (softSegmental) {
        // Only whole slices are collected. For 100000 µs and slices of 30000 µs this gives 3, and
        // the remaining 10000 µs is dropped, in line with the 90000 µs of
        // getEffectiveIntegrationTime.
        const uint32_t n = info.integrationTimeUs / uint32_t(info.sliceTimeUs);
        QVector<double> sum(info.pixelCount, 0.0);
        QVector<double> work(info.pixelCount, 0.0);
        for (uint32_t k = 1; k <= n; ++k) {
            qCDebug(readPathLog) << QString("segmental collect [%1/%2]").arg(k).arg(n);
            // Each slice is itself an average of softAverage corrected frames, taken with the
            // slice time that setIntegrationTime or setLongIntegration gave the device.
            const int slice = readAveragedFrames(key, info, work);
            // The slice a stop came in is not added (an aborted one is no slice at all).
            if (record.terminateRequested.load()) {
                // Leaving the loop keeps the slices already summed, and answer still holds their
                // pixel count. This test must precede the one for 0, because an aborted read also
                // answers 0 and would otherwise throw the whole slices away.
                qCDebug(readPathLog) << "segmental collect terminated";
                break;
            }
            // A failed slice voids the entire spectrum: the sum is dropped and out keeps its
            // former content.
            if (slice == 0) {
                qCDebug(readPathLog) << "SpectrometerManager::getFormattedSpectrum" << "Data reading exception";
                record.terminateRequested.store(false);
                return 0;
            }
            // This is the pixel count of the latest slice, not the number of slices.
            answer = slice;
            for (int i = 0; i < info.pixelCount; ++i)
                sum[i] += work[i];
        }
        // Stopped before the first whole slice: no spectrum, out as it was.
        if (answer != 0)
            out = sum;
    } else {
        // Hard segmental mode comes through here as well, with a single averaged read;
        // applyNoiseFigure still counts its slices.
        answer = readAveragedFrames(key, info, out);
    }
    record.terminateRequested.store(false);
    if (answer == 0)
        return 0;  // out was left as it was; there is nothing to subtract from
    // Subtracted once from the finished sum or average, after the corrections that
    // readAveragedFrames makes on each frame.
    applyNoiseFigure(key, out, info);
    return answer;
}

// Reads one frame through the SDK call that fits the data format and answers the number of valid
// pixels, 0 for a failed read. The float format takes precedence, so frame numbers are not
// refreshed while it is set.
int SpectrometerManager::readOneFrame(DeviceRecord &record, const SPECTROMETER_DEVICE_INFO &info,
                                      QVector<double> &frame, int *err)
{
    const int n = frame.size();
    int count;
    if (info.floatFormat) {
        count = sdk->getFloatFormattedSpectrum(record.deviceIndex, err, frame.data(), n);
    } else if (info.hasFrameNumbers) {
        // The numbers come with the spectrum itself and are kept in the record, where
        // getFrameNumbers finds them without asking the device.
        uint16_t a = 0, b = 0;
        count = sdk->getFormattedAppendFrameNumberSpectrum(record.deviceIndex, err, frame.data(), n, &a, &b);
        record.update([a, b](SPECTROMETER_DEVICE_INFO &r) {
            r.frameNumberA = a;
            r.frameNumberB = b;
        });
    } else {
        count = sdk->getFormattedSpectrum(record.deviceIndex, err, frame.data(), n);
    }
    // A negative answer becomes 0, the failure value of the callers, and one above n becomes n, so
    // the fill below cannot start past the end. With n 2048 and a count of 2000, the last 48
    // values are zeroed.
    count = std::clamp(count, 0, n);
    std::fill(frame.begin() + count, frame.end(), 0.0);  // a short read leaves no stale values
    return count;
}

int SpectrometerManager::readAveragedFrames(const QString &key, const SPECTROMETER_DEVICE_INFO &info,
                                                   QVector<double> &out)
{
    // The shared pointer keeps the record, and with it the stop flag polled below, alive for the
    // duration of the read.
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    QVector<double> sum(info.pixelCount, 0.0);
    if (!record || info.softAverage < 1) {
        out = sum;
        return 0;
    }
    QVector<double> frame(info.pixelCount, 0.0);
    int added = 0;
    int lastCount = 0;
    for (int k = 1; k <= info.softAverage; ++k) {
        qCDebug(readPathLog) << QString("soft average collect [%1/%2]").arg(k).arg(info.softAverage);
        bool reread = false;
        // Reads a frame at most twice. A flat first frame sets reread and is read again; a second
        // flat one is accepted, so a truly uniform signal cannot hold the loop forever.
        for (;;) {
            int err = 0;
            lastCount = readOneFrame(*record, info, frame, &err);
            // No pixels at all is a failure without a retry. It ends the average at once, even
            // when earlier frames were good, and leaves out untouched.
            if (lastCount == 0) {
                qCDebug(readPathLog) << "SpectrometerManager::readAveragedFrames"
                         << "Data reading exception,readLen=0,err:" << err;
                return 0;
            }
            // Soon after a trigger wait was cancelled a flat frame is a real (dark) frame.
            const int64_t sinceCancel = steadyClock.load()() - lastTriggerCancelTime.load();
            // A read ended by abortRead is not read again: the whole read is being ended.
            if (sinceCancel < kFlatFrameGraceNs || !allEqual(frame, lastCount) || record->terminateRequested.load())
                break;
            qCDebug(readPathLog) << key << "Formatted Spectrum read faild. retry:" << reread;
            if (reread)
                break;
            reread = true;
        }
        // The frame during which the stop came may be incomplete, so it is dropped. A stop during
        // frame 4 of 10 leaves the average of the first three.
        if (record->terminateRequested.load()) {
            qCDebug(readPathLog) << "avg collect terminated";
            break;
        }
        // Both corrections work on the single frame before it is summed. A polynomial of an
        // average is not the average of the polynomials, so correcting after the division would
        // give other values.
        strayLightCorrection(key, frame);
        nonlinearCorrection(key, info, frame);
        for (int i = 0; i < info.pixelCount; ++i)
            sum[i] += frame[i];
        ++added;
    }
    // Ended before a single frame was whole: there is no spectrum to answer.
    if (added == 0)
        return 0;
    // Dividing by the frames really added, not by softAverage, keeps the scale right after a stop:
    // three frames of 1000 give 3000 / 3 = 1000.
    if (added > 1)
        for (double &v : sum)
            v /= added;
    // out receives pixelCount values even if the answered count is smaller; the tail then holds
    // what the zero padding of short frames became.
    out = sum;
    return lastCount;
}

// Corrects the frame in place, or leaves it as it is when the correction is off, the coefficients
// are late or missing, or the sizes differ. The read goes on in each of these cases.
void SpectrometerManager::strayLightCorrection(const QString &key, QVector<double> &frame)
{
    if (!strayLightEnabled.load())
        return;
    // The acquire load pairs with a release store of the flag, making coefficient data written
    // before that store visible to this thread.
    if (!coefficientsReady.load(std::memory_order_acquire)) {
        // Waiting makes sense only if a reader exists that can set the flag. The predicate covers
        // both a notification sent before the wait began and a spurious wakeup.
        if (readerExists.load()) {
            std::unique_lock<std::mutex> guard(readyMutex);
            readyChanged.wait_for(guard, std::chrono::milliseconds(FixedWaits::ms(kReaderWaitMs)),
                                  [this] { return coefficientsReady.load(std::memory_order_acquire); });
        }
        // Asked again because the wait may have run out, or may not have taken place at all.
        if (!coefficientsReady.load(std::memory_order_acquire)) {
            qCDebug(readPathLog) << "strayLightCorrection:: CorrectionCoefReaderThread finished but coef not Ready";
            return;
        }
    }
    std::shared_ptr<const StrayLightMatrix> matrix;
    {
        // The registry is locked only to copy the shared pointer. The matrix then stays alive
        // during the long calculation even if the registry entry is replaced.
        std::shared_lock<std::shared_mutex> guard(registryLock);
        matrix = strayLightMatrices.value(key);
    }
    if (!matrix) {
        qCDebug(readPathLog) << "strayLightCorrection:: The correction parameter does not exist";
        return;
    }
    if (!matrix->fits(frame.size())) {
        qWarning() << "错误：向量 A 的大小与矩阵 B 的行大小不匹配！";
        return;
    }
    matrix->correct(frame);
}

void SpectrometerManager::nonlinearCorrection(const QString &key, const SPECTROMETER_DEVICE_INFO &record,
                                              QVector<double> &frame)
{
    if (!record.nonlinearEnabled)
        return;
    QVector<double> c;
    {
        std::shared_lock<std::shared_mutex> guard(registryLock);
        // A key without coefficients yields an empty vector, so the size check below covers both a
        // missing entry and one that is too short.
        c = nonlinearCoefficients.value(key);
    }
    // Eight values are indexed below; further ones are ignored.
    if (c.size() < 8) {
        qCDebug(readPathLog) << "nonlinearCorrection:: The correction parameter does not exist";
        return;
    }
    // The stored coefficients run from the constant term up; the polynomial takes them highest first.
    const QVector<double> highestFirst { c[7], c[6], c[5], c[4], c[3], c[2], c[1], c[0] };
    // wideRange is set by setDataType, and the limits must change with it because they are in
    // counts of the chosen range.
    const CountCorrectionLimits limits = record.wideRange
        ? CountCorrectionLimits { 5000.0, 220000.0, 262143.0, 262144.0 }
        : CountCorrectionLimits { 5000.0, 54000.0, 65535.0, 65535.0 };
    correctCounts(frame, highestFirst, limits);
    qCDebug(readPathLog) << "nonlinearCorrection";
}

// ---- noise figure ----------------------------------------------------------------------------

int SpectrometerManager::setNoiseFigure(const QString &key, QVector<double> slope, QVector<double> offset)
{
    // Stores the per-pixel slope and offset that applyNoiseFigure subtracts. The device is held so
    // that the pixel count cannot change between the check and the insertion through a setting
    // call.
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    // While the length is still unread this is -1, which no vector size equals, so a figure is
    // refused until the count is known.
    const int pixels = locked.record->snapshot().pixelCount;
    if (slope.size() != pixels || offset.size() != pixels)
        return SpectrometerReturnCodes::NoiseFigureLengthMismatch;
    // Built before the registry is locked and inserted as a new object. A read that already
    // fetched the former figure finishes with that one.
    auto figure = std::make_shared<NoiseFigure>(NoiseFigure { std::move(slope), std::move(offset) });
    std::unique_lock<std::shared_mutex> guard(registryLock);
    noiseFigureMap.insert(key, figure);
    return SpectrometerReturnCodes::Success;
}

int SpectrometerManager::clearNoiseFigure(const QString &key)
{
    // Needs no device, only the registry. Removing a figure that does not exist is a success too.
    std::unique_lock<std::shared_mutex> guard(registryLock);
    noiseFigureMap.remove(key);
    return SpectrometerReturnCodes::Success;
}

void SpectrometerManager::applyNoiseFigure(const QString &key, QVector<double> &spectrum,
                                           const SPECTROMETER_DEVICE_INFO &record)
{
    std::shared_ptr<NoiseFigure> figure;
    {
        std::shared_lock<std::shared_mutex> guard(registryLock);
        figure = noiseFigureMap.value(key);
    }
    // Without a figure, or with a status of 0 from setAutoBasingStatus, the spectrum stays
    // unchanged.
    if (!figure || record.autoBasingStatus == 0)
        return;
    // A figure stored before a binning change has the old length and is left out until one of the
    // new length is set.
    if (spectrum.size() != figure->slope.size() || spectrum.size() != figure->offset.size()) {
        qCDebug(readPathLog) << key + ":The noise figure length is not too";
        return;
    }
    // t is the time of one exposure and s the number of them. For 100000 µs in slices of 30000 µs,
    // t becomes 30000 and s becomes 3, so each pixel loses (30 * slope + offset) * 3: the offset
    // counts once per slice.
    uint32_t t = record.integrationTimeUs;
    uint32_t s = 1;
    if ((record.segmentalMode == SegmentalHard || record.segmentalMode == SegmentalSoft)
        && record.sliceTimeUs >= 1 && uint32_t(record.sliceTimeUs) < t) {
        s = t / uint32_t(record.sliceTimeUs);
        t = uint32_t(record.sliceTimeUs);
    }
    // The slope is per millisecond. The division is done in integers, so 12500 µs counts as 12.
    const double tMs = double(t / 1000);
    for (int i = 0; i < spectrum.size(); ++i)
        spectrum[i] -= (tMs * figure->slope[i] + figure->offset[i]) * s;
}

// ---- axis, columns, integration ---------------------------------------------------------------

int SpectrometerManager::getWavelengths(const QString &key, QVector<double> &out)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    // The cached axis counts only while its length equals the pixel count;
    // forgetAxisAndRereadLength clears both after a binning change.
    if (info.pixelCount >= 1 && info.wavelengths.size() == info.pixelCount) {
        out = info.wavelengths;
        return SpectrometerReturnCodes::Success;
    }
    if (info.pixelCount == -1)
        getFormattedSpectrumLength(key);
    info = locked.record->snapshot();
    if (info.pixelCount < 1)
        return ZelSDKWrapper::ErrNoDevice;  // no pixels to read an axis for
    int err = 0;
    // An axis of equal values is taken for a failed read and requested once more. Only an axis
    // whose values differ is cached and copied to out.
    for (bool reread = false;; reread = true) {
        QVector<double> axis(info.pixelCount, 0.0);
        err = 0;
        sdk->getWavelengths(locked.index, &err, axis.data(), axis.size());
        if (!allEqual(axis, axis.size())) {
            locked.record->update([&axis](SPECTROMETER_DEVICE_INFO &r) { r.wavelengths = axis; });
            out = axis;
            return err;
        }
        qDebug() << key << "Wavelength read faild. retry:" << reread;
        if (reread)
            return err;
    }
}

// out must have room for count values. Hard segmental mode is summed here slice by slice, while
// other modes make a single SDK call straight into out.
int SpectrometerManager::getColumnSpectrum(const QString &key, int column, double *out, int count)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    if (!out || count < 1)
        return 0;
    const SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    int err = 0;
    if (info.segmentalMode == SegmentalHard && info.sliceTimeUs >= 1
        && uint32_t(info.sliceTimeUs) < info.integrationTimeUs) {
        const uint32_t n = info.integrationTimeUs / uint32_t(info.sliceTimeUs);
        // The slices are summed in a buffer of their own, and out is written once after the last
        // of them.
        QVector<double> sum(count, 0.0), work(count, 0.0);
        int result = 0;
        for (uint32_t k = 0; k < n; ++k) {
            result = sdk->getColumnSpectrum(locked.index, &err, column, work.data(), count);
            for (int i = 0; i < count; ++i)
                sum[i] += work[i];
        }
        std::copy(sum.constBegin(), sum.constEnd(), out);
        // The answer is that of the last slice's call.
        return result;
    }
    return sdk->getColumnSpectrum(locked.index, &err, column, out, count);
}

int SpectrometerManager::setIntegrationTime(const QString &key, uint32_t us)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    const SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    // A repeat returns before the device is asked and thereby also saves the pause.
    if (us == info.integrationTimeUs) {
        qDebug() << "integration time repeat";
        return SpectrometerReturnCodes::Repeat;
    }
    // The record takes the full time even when the device is given only a slice, since the reads
    // derive the number of slices from it. A refusal is undone below.
    locked.record->update([us](SPECTROMETER_DEVICE_INFO &r) { r.integrationTimeUs = us; });
    int err = 0;
    // With 100000 µs asked and a soft slice of 30000 µs, the device is set to 30000 and
    // getFormattedSpectrum adds up three reads.
    if (info.segmentalMode == SegmentalSoft && info.sliceTimeUs >= 1 && uint32_t(info.sliceTimeUs) < us) {
        sdk->setIntegrationTimeMicrosec(locked.index, &err, uint32_t(info.sliceTimeUs));
        qDebug() << key << info.sliceTimeUs << "us";
    } else {
        sdk->setIntegrationTimeMicrosec(locked.index, &err, us);
        qDebug() << key << us << "us";
        if (info.segmentalMode == SegmentalSoft && info.hardSegmentalCapable == 1) {
            // A separate error variable, so a failure of this call neither undoes the recorded
            // time nor changes the answer.
            int infoErr = 0;
            sdk->setLongIntegralInfo(locked.index, &infoErr, 1, uint32_t(info.sliceTimeUs));
        }
    }
    if (err != 0) {
        // The device kept its time: so does the record, or the same time asked again would
        // pass for a repeat.
        locked.record->update([&info](SPECTROMETER_DEVICE_INFO &r) { r.integrationTimeUs = info.integrationTimeUs; });
        return err;
    }
    pause(kIntegrationPauseMs);  // the device needs the pause before the new time holds
    return err;
}

int SpectrometerManager::setLongIntegration(const QString &key, int16_t mode, int sliceUs)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    const SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    // Both values must match; the same mode with another slice is a new setting.
    if (mode == info.segmentalMode && sliceUs == info.sliceTimeUs) {
        qDebug() << "long integration repeat";
        return SpectrometerReturnCodes::LongIntegrationRepeat;
    }
    if (mode == SegmentalHard && info.hardSegmentalCapable != 1) {
        qDebug() << key + "hard not support long integration";
        return SpectrometerReturnCodes::HardSegmentalUnsupported;
    }
    if ((mode == SegmentalHard || mode == SegmentalSoft) && sliceUs < 1)
        return SpectrometerReturnCodes::InvalidSliceTime;  // every later division is by the slice

    // A setting the device refused is not recorded as in force: the same setting asked again
    // would otherwise pass for a repeat, and the reads would divide by a slice the device never
    // took.
    int err = 0;
    // Remembers whether the device's time was changed, so a later refusal knows if there is
    // something to put back.
    bool timeSent = false;
    if (mode == SegmentalSoft) {
        sdk->setIntegrationTimeMicrosec(locked.index, &err, uint32_t(sliceUs));
        // Leaving soft mode for unsegmented reading: the device still has the slice time, and the
        // full time must be restored.
        timeSent = true;
    } else if (mode != SegmentalHard && info.segmentalMode == SegmentalSoft) {
        sdk->setIntegrationTimeMicrosec(locked.index, &err, info.integrationTimeUs);
        timeSent = true;
    }
    if (err != 0)
        return err;
    qDebug() << key << ":" << segmentalLabel(mode) << " slice:" << sliceUs << "us";
    // When segmentation is switched off the slice may be negative, and the clamp keeps it from
    // becoming a huge unsigned number.
    if (info.hardSegmentalCapable == 1)
        sdk->setLongIntegralInfo(locked.index, &err, mode == SegmentalHard ? 1 : 0, uint32_t(std::max(sliceUs, 0)));
    if (err != 0) {
        // The device keeps its former setting, and the time that went with it.
        if (timeSent) {
            // The error of the restoring call is set aside, so the caller learns of the refusal
            // that caused it.
            int ignored = 0;
            // The device had the slice time only if soft slicing was in effect before; otherwise
            // it had the full time.
            const bool sliced = info.segmentalMode == SegmentalSoft && info.sliceTimeUs > 0
                                && uint32_t(info.sliceTimeUs) < info.integrationTimeUs;
            sdk->setIntegrationTimeMicrosec(locked.index, &ignored,
                                            sliced ? uint32_t(info.sliceTimeUs) : info.integrationTimeUs);
        }
        return err;
    }
    locked.record->update([mode, sliceUs](SPECTROMETER_DEVICE_INFO &r) {
        r.segmentalMode = mode;
        r.sliceTimeUs = sliceUs;
    });
    return err;
}

int SpectrometerManager::getLongIntegration(const QString &key, int16_t *mode, int *sliceUs)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    const SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    if (mode)
        *mode = info.segmentalMode;
    if (sliceUs)
        *sliceUs = info.sliceTimeUs;
    return SpectrometerReturnCodes::Success;
}

int SpectrometerManager::setHardSegmentalCapable(const QString &key, bool capable)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    locked.record->update([capable](SPECTROMETER_DEVICE_INFO &r) { r.hardSegmentalCapable = capable ? 1 : 0; });
    return SpectrometerReturnCodes::Success;
}

uint32_t SpectrometerManager::getEffectiveIntegrationTime(const QString &key) const
{
    // No device lock is taken, so the answer is available while a long read holds the device. An
    // unknown key gives 1.
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    if (!record)
        return 1;
    const SPECTROMETER_DEVICE_INFO info = record->snapshot();
    const uint32_t t = info.integrationTimeUs;
    // The remainder is cut off as in the reads: 100000 µs with slices of 30000 µs gives 90000. A
    // slice equal to the time gives the time itself.
    if ((info.segmentalMode == SegmentalHard || info.segmentalMode == SegmentalSoft) && info.sliceTimeUs >= 1
        && uint32_t(info.sliceTimeUs) <= t)
        return t - t % uint32_t(info.sliceTimeUs);
    return t;  // a slice longer than the time is not used: the device integrates t
}

int SpectrometerManager::cancelExternalTrigger(const QString &key)
{
    // Uses findRecord rather than enterDevice, because the read waiting for the trigger holds the
    // device and would block its own cancellation.
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    if (!record)
        return SpectrometerReturnCodes::NoDevice;
    int err = 0;
    sdk->cancelExternalTrigger(record->deviceIndex, &err);
    // Starts the grace period in which readAveragedFrames accepts flat frames at the first read.
    // The stamp is shared, so it applies to reads of all devices.
    lastTriggerCancelTime.store(steadyClock.load()());
    return err;
}

int SpectrometerManager::setSoftAverage(const QString &key, int n)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    // The count is not checked here; with one below 1, readAveragedFrames answers 0 without asking
    // the device.
    locked.record->update([n](SPECTROMETER_DEVICE_INFO &r) { r.softAverage = n; });
    return SpectrometerReturnCodes::Success;
}

int SpectrometerManager::stopCollect(const QString &key)
{
    // Taking the device here would wait for the very read that is to be stopped. The flag is
    // polled between frames, so the current frame still runs to its end.
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    if (!record)
        return SpectrometerReturnCodes::NoDevice;
    record->terminateRequested.store(true);
    return SpectrometerReturnCodes::Success;
}

int SpectrometerManager::abortRead(const QString &key)
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    if (!record)
        return SpectrometerReturnCodes::NoDevice;
    // The frames still to average or sum are not read; the one being integrated is cancelled in
    // the device, which is the SDK's one call that may enter a device another thread is inside.
    record->terminateRequested.store(true);
    // The flag is set before the cancellation: a read that returns flat because of it must already
    // see the flag, or it would be started again.
    int err = 0;
    sdk->cancelExternalTrigger(record->deviceIndex, &err);
    return err;
}

bool SpectrometerManager::setNonlinearCorrectionEnabled(const QString &key, bool on)
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    if (!record)
        return false;
    bool present;
    {
        std::shared_lock<std::shared_mutex> guard(registryLock);
        present = nonlinearCoefficients.contains(key);
    }
    // Switching on takes effect only if coefficients are stored for the key, and the caller gets
    // the state really in force.
    const bool enabled = on && present;
    record->update([enabled](SPECTROMETER_DEVICE_INFO &r) { r.nonlinearEnabled = enabled ? 1 : 0; });
    return enabled;
}

int SpectrometerManager::getFrameNumbers(const QString &key, int16_t *a, int16_t *b)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    const SPECTROMETER_DEVICE_INFO info = locked.record->snapshot();
    if (!info.hasFrameNumbers)
        return SpectrometerReturnCodes::NoFrameNumbers;
    // Numbers above 32767 come out negative in the signed type: 40000 reads as -25536.
    if (a)
        *a = int16_t(info.frameNumberA);
    if (b)
        *b = int16_t(info.frameNumberB);
    return SpectrometerReturnCodes::Success;
}

double SpectrometerManager::getLastBUSReadTimeUS(const QString &key)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return -2.0;
    // The SDK call takes no device index; the key only decides whether the call is made, and -2.0
    // is the missing-device answer.
    return sdk->getLastBUSReadTimeUS();
}

// ---- temperature shift ---------------------------------------------------------------------------

int SpectrometerManager::getCurrentTemperature(const QString &key, float *out)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    int err = 0;
    const float t = sdk->getCurrentTemperatureforfloat(locked.index, &err);
    if (out)
        *out = t;
    return err;
}

int SpectrometerManager::compensateTemperatureShift(const QString &key, QVector<double> &spectrum)
{
    float t = 0.0f;
    // The device is held only within this call; the shift afterwards works on the caller's vector
    // alone.
    const int err = getCurrentTemperature(key, &t);
    if (err != 0)
        return err;  // no temperature, no shift
    // Each limit belongs to the colder band: 24.0 shifts right by one, 30.0 shifts nothing, and
    // 34.5 shifts left by one.
    if (t <= 20.5f)
        shiftSpectrumRight(spectrum, 2);
    else if (t <= 24.0f)
        shiftSpectrumRight(spectrum, 1);
    else if (t <= 30.0f)
        ;
    else if (t <= 34.5f)
        shiftSpectrumLeft(spectrum, 1);
    else
        shiftSpectrumLeft(spectrum, 2);
    return SpectrometerReturnCodes::Success;
}

// Moves the values in place, and the last n keep their old content: {1, 2, 3, 4} by 1 becomes {2,
// 3, 4, 4}. A shift of the full length or more does nothing.
void SpectrometerManager::shiftSpectrumLeft(QVector<double> &v, int n)
{
    if (n <= 0 || n >= v.size())
        return;
    // Runs upwards so each value is read before it is overwritten.
    for (int i = 0; i + n < v.size(); ++i)
        v[i] = v[i + n];
}

// The mirror case, where the first n values stay: {1, 2, 3, 4} by 1 becomes {1, 1, 2, 3}.
void SpectrometerManager::shiftSpectrumRight(QVector<double> &v, int n)
{
    if (n <= 0 || n >= v.size())
        return;
    // Must run downwards; upwards, the first value would be copied through the whole vector.
    for (int i = v.size() - 1; i >= n; --i)
        v[i] = v[i - n];
}
