/*
 * Simulates a spectrometer SDK inside the process, with scripted devices in place of hardware. An
 * SDK-style call builds a Call object on the stack, which takes the one state lock, logs the call,
 * finds the device by index and settles the error code before the method body runs. Frame reads,
 * trigger waits and scripted delays give the lock up while they wait, and share one condition
 * variable that wakes them. The control methods take the same lock directly to attach devices,
 * queue frames, script failures or inspect the log. Devices must be attached, and network ones
 * also added by address, before opening them can succeed.
 */
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "platform/zelsdk/ZelSimDevice.h"
#include "platform/zelsdk/ZelSimScenario.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>


namespace {
// USB devices use indices 0 to 31 and network numbering starts one above, so the first network
// device gets 32 and the two ranges cannot collide.
constexpr int kMaxUsbIndex = 31;
constexpr size_t kCallLogLimit = 200000;

// Only the difference between two of these stamps has a meaning, because the epoch of steady_clock
// is unspecified. Changes to the wall clock do not disturb them.
qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

quint64 currentThreadKey()
{
    return quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

// Builds the key of networkScripts. Storing a script and looking it up must both use this exact
// form, or addTCPIPv4Device finds no match.
QString addressText(const QString &ip, int port)
{
    return QString("%1::%2").arg(ip).arg(port);
}

// Copies at most length - 1 bytes and always ends the text, so "ABCDE" with length 4 gives "ABC"
// and a terminator. Bytes behind the terminator keep their old content, and a null buffer or a
// length of zero or less writes nothing.
void copyText(const QByteArray &text, char *out, int length)
{
    if (!out || length <= 0)
        return;
    const int n = std::min(int(text.size()), length - 1);
    std::memcpy(out, text.constData(), size_t(n));
    out[n] = '\0';
}
} // namespace

// Everything the calls and the control methods share. Read or change it only with mutex held. The
// mutex is not recursive, so code that holds it must not call a wrapper method that locks again.
struct ZelSDKWrapper::State
{
    mutable std::mutex mutex;
    std::map<int, std::shared_ptr<ZelSimDevice>> devices;     // by SDK index
    QMap<QString, ZelSimDeviceScript> networkScripts;         // by "ip::port"
    int nextNetworkIndex = kMaxUsbIndex + 1;
    std::deque<SdkCall> log;
    size_t logLimit = kCallLogLimit;
    QStringList violations;
    QHash<int, QVector<quint64>> inside;                       // threads inside a call, by index
    QHash<QPair<int, QString>, QPair<int, int>> failures;      // (index, method) → (code, remaining)
    QHash<QPair<int, QString>, QPair<int, int>> delays;        // (index, method) → (ms, remaining)
    QHash<QPair<int, QString>, int> waiting;                   // calls inside their delay now
    QHash<QPair<int, QString>, quint64> releases;              // raised by releaseDelayed of that method
    quint64 resets = 0;                                        // raised by resetSimulation
    // One variable serves scripted delays, trigger waits and integrations of all devices. That is
    // why wakers use notify_all and the waiters check a condition of their own after waking.
    std::condition_variable released;
    int dwellUs = 0;
    double lastBusReadUs = 0.0;
};

namespace {
// A running total over all threads. Relaxed order is enough because no other data is published
// through it.
std::atomic<int64_t> simulationCpuNs{0};

// Processor time of the calling thread only. It stands still while the thread is blocked, so
// sleeps and waits hardly add to the simulation's counted cost.
int64_t threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

double ZelSDKWrapper::simulatedCpuSeconds()
{
    return double(simulationCpuNs.load(std::memory_order_relaxed)) * 1e-9;
}

// One SDK call: logs it, notices a second thread inside the same device, finds
// the device and applies scripted failures. Holds the SDK's state lock while the
// call computes; the dwell and read latencies sleep without it.
class ZelSDKWrapper::Call
{
public:
    // NeedsOpen rejects a device that is not open. Exclusive enters the thread in the overlap
    // check. Passing 0 leaves a call that is only logged and looked up.
    enum Flags { NeedsOpen = 1, Exclusive = 2, Default = NeedsOpen | Exclusive };

    // Settles the error code in a fixed order: missing device, closed device, scripted failure.
    // The lock stays held when the constructor returns, so the method body may touch the state and
    // the device directly.
    Call(ZelSDKWrapper *sdk, const char *method, int index, int *err, const QString &args, int flags = Default)
        : s(*sdk->state), lock(s.mutex), index(index), exclusive(flags & Exclusive), err(err ? err : &localErr)
    {
        *this->err = ErrNone;
        const quint64 me = currentThreadKey();
        auto found = s.devices.find(index);
        device = found == s.devices.end() ? nullptr : found->second.get();

        SdkCall entry;
        entry.method = QString::fromLatin1(method);
        entry.index = index;
        entry.channel = device ? device->channel : 0;
        entry.args = args;
        entry.threadId = me;
        entry.monotonicNs = steadyNowNs();
        // Logged before any check, so calls that fail are recorded too, with channel 0 when the
        // index has no device.
        s.log.push_back(entry);
        while (s.log.size() > s.logLimit)
            s.log.pop_front();

        // An overlap shows only while the other call has given up the lock in a wait or its dwell;
        // otherwise this thread would still be blocked on the mutex. The call is noted as a
        // violation but goes on normally.
        if (exclusive) {
            QVector<quint64> &threads = s.inside[index];
            for (quint64 other : threads) {
                if (other != me) {
                    s.violations << QString("%1 on device %2 while thread %3 is inside a call on it")
                                        .arg(entry.method).arg(index).arg(other);
                    break;
                }
            }
            threads.append(me);
        }

        // A missing or closed device ends the checks here, so such calls use up neither a scripted
        // failure nor a scripted delay.
        if (!device) {
            *this->err = ErrNoDevice;
        } else if ((flags & NeedsOpen) && !device->open) {
            *this->err = ErrNotOpen;
        } else {
            auto failure = s.failures.find(qMakePair(index, entry.method));
            if (failure != s.failures.end() && failure->second > 0) {
                *this->err = failure->first;
                if (--failure->second == 0)
                    s.failures.erase(failure);
            }
            // The delay also applies to a call that was just given a scripted failure; its code is
            // kept through the wait.
            waitScriptedDelay(qMakePair(index, entry.method));
        }
    }

    // Order matters: dwell first, then leave the overlap list, then add the processor time. The
    // lock itself is released afterwards, by the destructor of its member.
    ~Call()
    {
        // The thread is still listed as inside during this sleep, which gives calls from other
        // threads time to arrive and be noticed.
        if (s.dwellUs > 0)
            sleepUnlocked(s.dwellUs);
        if (exclusive) {
            QVector<quint64> &threads = s.inside[index];
            const int at = threads.indexOf(currentThreadKey());
            // A reset during the call empties the list, so the thread's entry may already be gone.
            if (at >= 0)
                threads.remove(at);
        }
        simulationCpuNs.fetch_add(threadCpuNs() - startedCpuNs, std::memory_order_relaxed);
    }

    bool ok() const { return *err == ErrNone; }
    void fail(int code) { *err = code; }

    // A scripted delay of this method: waits (without the state lock) for its
    // time or its release. The device stays alive through the wait even when a
    // reset detaches it meanwhile.
    void waitScriptedDelay(const QPair<int, QString> &method)
    {
        auto delay = s.delays.find(method);
        if (delay == s.delays.end() || delay->second <= 0)
            return;
        // Copied out because the erase below invalidates the iterator.
        const int ms = delay->first;
        // Counted down before the wait, so a second call that arrives meanwhile sees the reduced
        // number. With a count of 1 only the first call waits.
        if (--delay->second == 0)
            s.delays.erase(delay);
        keepDevice = s.devices[index];
        // The counters are remembered and compared instead of using a flag. A release at 4 that
        // becomes 5 ends this wait, and nobody has to clear anything for the next one.
        const quint64 release = s.releases.value(method);
        const quint64 reset = s.resets;
        ++s.waiting[method];
        const auto releasedNow = [&] { return s.releases.value(method) != release || s.resets != reset; };
        // A negative time has no timeout: only releaseDelayed for this method or a reset ends the
        // wait.
        if (ms < 0)
            s.released.wait(lock, releasedNow);
        else
            s.released.wait_for(lock, std::chrono::milliseconds(ms), releasedNow);
        if (--s.waiting[method] <= 0)
            s.waiting.remove(method);
    }

    // A device that waits for its trigger: until one arrived, or the device is cancelled or the
    // simulation reset meanwhile. False when it ended without a trigger.
    bool awaitTrigger()
    {
        if (!device || !device->waitsForTrigger())
            return true;
        keepDevice = s.devices[index];
        // Only a cancel that comes after this point ends the wait, since the count is compared
        // with the value it has now.
        const quint64 cancels = device->cancels;
        const quint64 reset = s.resets;
        s.released.wait(lock, [&] { return device->triggersWaiting > 0 || device->cancels != cancels || s.resets != reset; });
        // After a reset the result is false even if a trigger is there. Without a reset, a trigger
        // that arrived together with a cancel still counts.
        if (s.resets != reset || device->triggersWaiting <= 0)
            return false;
        // Uses up one trigger, so two waiting triggers serve two reads.
        --device->triggersWaiting;
        return true;
    }

    // The integration of a frame: waits us microseconds without the state lock, and ends at once
    // when the device is cancelled meanwhile (cancelExternalTrigger from another thread) or the
    // simulation is reset. False when it ended early.
    bool integrate(int64_t us)
    {
        if (us <= 0 || !device)
            return true;
        keepDevice = s.devices[index];
        const quint64 cancels = device->cancels;
        const quint64 reset = s.resets;
        // wait_for returns the value of the condition: true means a cancel or reset came first,
        // false means the full time passed. Wake-ups meant for other waiters leave the condition
        // false and the wait goes on.
        const bool ended = s.released.wait_for(lock, std::chrono::microseconds(us),
                                               [&] { return device->cancels != cancels || s.resets != reset; });
        return !ended;
    }

    // Must be entered with the lock held and returns with it held again. Other threads may change
    // the state in between, so look things up again afterwards.
    void sleepUnlocked(int64_t us)
    {
        if (us <= 0)
            return;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        lock.lock();
    }

    // The calling thread's processor time when the call began (the simulation's cost is counted).
    const int64_t startedCpuNs = threadCpuNs();
    State &s;
    // Initialised from s.mutex, so s has to stay declared before it.
    std::unique_lock<std::mutex> lock;
    ZelSimDevice *device = nullptr;

private:
    int index;
    bool exclusive;
    // Takes the code when the caller passed no err, so ok() and fail() never need a null test.
    int localErr = 0;
    int *err;
    // Declared last and therefore destroyed first, while the lock is still held.
    std::shared_ptr<ZelSimDevice> keepDevice;
};

namespace {
// Shared bodies of the many settings the simulation only remembers.
template <typename T>
void storeValue(ZelSDKWrapper::Call &call, const char *name, T value)
{
    if (call.ok())
        call.device->values.insert(QString::fromLatin1(name), QVariant::fromValue(value));
}

// The fallback is for a setting that was never stored; a failed call gives T() instead. The
// minimum integration time thus reads 10 when unset, but 0 when the device is closed.
template <typename T>
T fetchValue(ZelSDKWrapper::Call &call, const char *name, T fallback = T())
{
    if (!call.ok())
        return T();
    const QVariant v = call.device->values.value(QString::fromLatin1(name));
    return v.isValid() ? v.value<T>() : fallback;
}
} // namespace

ZelSDKWrapper *ZelSDKWrapper::getInstance()
{
    // Initialising a function static is thread-safe and happens once, so the environment variable
    // is read on the first call only. A scenario that fails to load leaves a warning and a usable
    // instance.
    static ZelSDKWrapper *instance = [] {
        auto *sdk = new ZelSDKWrapper();
        const QString scenario = qEnvironmentVariable("TARVEX_SIM_DEVICES");
        if (!scenario.isEmpty()) {
            QString error;
            if (!sdk->loadScenarioFile(scenario, &error))
                qWarning() << "ZelSDK simulation: scenario not loaded:" << error;
        }
        return sdk;
    }();
    return instance;
}

ZelSDKWrapper::ZelSDKWrapper() : state(new State) {}
ZelSDKWrapper::~ZelSDKWrapper() = default;

// ---- opening and identity ---------------------------------------------------------

int ZelSDKWrapper::openSpectrometer(int index, int *err)
{
    // NeedsOpen is left out, as it would refuse the closed device that this call is meant to open.
    Call call(this, "openSpectrometer", index, err, QString(), Call::Exclusive);
    if (call.ok()) {
        call.device->open = true;
        call.device->adoptStoredWavelengthPolynomial();
        return 0;
    }
    return -1;
}

int ZelSDKWrapper::closeSpectrometer(int index, int *err)
{
    Call call(this, "closeSpectrometer", index, err, QString());
    if (call.ok()) {
        // Only the flag falls. The device object stays attached, and its channel, integration time
        // and stored values are still there on the next open.
        call.device->open = false;
        return 0;
    }
    return -1;
}

uint16_t ZelSDKWrapper::getChannelCount(int index, int *err)
{
    Call call(this, "getChannelCount", index, err, QString());
    return call.ok() ? uint16_t(call.device->script().channels.size()) : 0;
}

void ZelSDKWrapper::setCurMulChanIndex(int index, int *err, uint16_t channel)
{
    Call call(this, "setCurMulChanIndex", index, err, QString("channel=%1").arg(channel));
    if (!call.ok())
        return;
    // With two channels, 0 and 1 are accepted; 2 sets ErrBadArgument and the earlier selection
    // stays.
    if (channel >= call.device->script().channels.size())
        call.fail(ErrBadArgument);
    else
        call.device->channel = channel;
}

// Text comes from the selected channel, so setCurMulChanIndex decides what is returned. A failed
// call leaves the caller's buffer as it was.
void ZelSDKWrapper::getModel(int index, int *err, char *text, int length)
{
    Call call(this, "getModel", index, err, QString("length=%1").arg(length));
    if (call.ok())
        copyText(call.device->script().channels.value(call.device->channel).model, text, length);
}

void ZelSDKWrapper::getSerialNumber(int index, int *err, char *text, int length)
{
    Call call(this, "getSerialNumber", index, err, QString("length=%1").arg(length));
    if (call.ok())
        copyText(call.device->script().channels.value(call.device->channel).serial, text, length);
}

uint8_t ZelSDKWrapper::getFrameNumberStatus(int index, int *err)
{
    Call call(this, "getFrameNumberStatus", index, err, QString());
    return call.ok() ? call.device->script().frameNumberStatus : 0;
}

// Hands out a new index on each call, even for an address already added or one without a script.
// An index without a script has no device behind it, so later calls on it report ErrNoDevice.
int ZelSDKWrapper::addTCPIPv4Device(const char *model, const char *ip, int port)
{
    const QString address = addressText(QString::fromUtf8(ip ? ip : ""), port);
    int index;
    {
        // The guard ends with this block because Call locks the same mutex next; holding both
        // would deadlock.
        std::lock_guard<std::mutex> guard(state->mutex);
        index = state->nextNetworkIndex++;
    }
    // At this moment the index has no device yet, so the call is built without flags and its error
    // code is ignored.
    Call call(this, "addTCPIPv4Device", index, nullptr,
              QString("model=%1 address=%2").arg(QString::fromUtf8(model ? model : ""), address), 0);
    auto script = state->networkScripts.find(address);
    if (script != state->networkScripts.end())
        state->devices[index] = std::make_shared<ZelSimDevice>(*script);
    return index;
}

// One value is shared by all devices: it belongs to whichever read stored it last. The call is
// logged under index -1.
double ZelSDKWrapper::getLastBUSReadTimeUS()
{
    Call call(this, "getLastBUSReadTimeUS", -1, nullptr, QString(), 0);
    return state->lastBusReadUs;
}

// ---- spectra ------------------------------------------------------------------------

uint8_t ZelSDKWrapper::getDataType(int index, int *err)
{
    Call call(this, "getDataType", index, err, QString());
    return call.ok() ? call.device->script().dataType : 0;
}

void ZelSDKWrapper::setDataType(int index, int *err, uint8_t type)
{
    Call call(this, "setDataType", index, err, QString("type=%1").arg(type));
    if (call.ok())
        call.device->script().dataType = type;
}

int ZelSDKWrapper::getFormattedSpectrumLength(int index, int *err)
{
    Call call(this, "getFormattedSpectrumLength", index, err, QString());
    return call.ok() ? call.device->script().pixelCount : 0;
}

// A null buffer returns 0 without setting an error, so a count of 0 alone does not mean failure.
int ZelSDKWrapper::getWavelengths(int index, int *err, double *out, int n)
{
    Call call(this, "getWavelengths", index, err, QString("n=%1").arg(n));
    if (!call.ok() || !out)
        return 0;
    return call.device->readWavelengths(out, n);
}

namespace {
// Common path of the spectrum calls: wait for a trigger if the device needs one, fetch the frame,
// then wait out the integration. Returns the number of samples written, and *busUs is written with
// the lock held.
int readOneFrame(ZelSDKWrapper::Call &call, double *out, int n, int *err, double *busUs)
{
    if (!call.ok() || !out)
        return 0;
    // A trigger wait that is cancelled gives the flat frame of an exposure that never began.
    if (!call.awaitTrigger()) {
        // The zeros fill the smaller of n and the pixel count, so n = 100 on 2048 pixels gives 100
        // zeros and returns 100. The error code stays ErrNone, and the outer max covers a negative
        // n.
        const int flat = std::min(n, call.device->script().pixelCount);
        std::fill(out, out + std::max(flat, 0), 0.0);
        *busUs = 0.0;
        return std::max(flat, 0);
    }
    int localErr = 0;
    // The samples are fetched before the integration wait, so a cancel afterwards overwrites them
    // with zeros but keeps the count. A count of 0 becomes an error only if readFrame also gave a
    // code. A full frame of 2048 samples sets the bus time to 2.0 + 102.4 = 104.4 microseconds.
    const int count = call.device->readFrame(out, n, &localErr);
    if (count == 0 && localErr != 0)
        call.fail(localErr);
    *busUs = 2.0 + 0.05 * count;
    // A read cancelled while the device integrates delivers the flat frame of an exposure that
    // never ended, as a trigger wait that is cancelled does.
    if (!call.integrate(call.device->frameTimeUs()))
        std::fill(out, out + count, 0.0);
    (void)err;
    return count;
}
} // namespace

int ZelSDKWrapper::getFormattedSpectrum(int index, int *err, double *out, int n)
{
    Call call(this, "getFormattedSpectrum", index, err, QString("n=%1").arg(n));
    return readOneFrame(call, out, n, err, &state->lastBusReadUs);
}

int ZelSDKWrapper::getFloatFormattedSpectrum(int index, int *err, double *out, int n)
{
    Call call(this, "getFloatFormattedSpectrum", index, err, QString("n=%1").arg(n));
    return readOneFrame(call, out, n, err, &state->lastBusReadUs);
}

int ZelSDKWrapper::getFormattedAppendFrameNumberSpectrum(int index, int *err, double *out, int n,
                                                          uint16_t *frameA, uint16_t *frameB)
{
    Call call(this, "getFormattedAppendFrameNumberSpectrum", index, err, QString("n=%1").arg(n));
    const int count = readOneFrame(call, out, n, err, &state->lastBusReadUs);
    if (call.ok() && call.device) {
        // Both numbers are cut to 16 bits, so a frame number of 65535 gives 65535 and 0. After a
        // failed call the outputs are not written.
        if (frameA)
            *frameA = uint16_t(call.device->frameNumber);
        if (frameB)
            *frameB = uint16_t(call.device->frameNumber + 1);
    }
    return count;
}

// The column goes into the log only; the samples come from the same frame path as the other reads.
int ZelSDKWrapper::getColumnSpectrum(int index, int *err, int column, double *out, int count)
{
    Call call(this, "getColumnSpectrum", index, err, QString("column=%1 count=%2").arg(column).arg(count));
    return readOneFrame(call, out, count, err, &state->lastBusReadUs);
}

void ZelSDKWrapper::setIntegrationTimeMicrosec(int index, int *err, uint32_t us)
{
    Call call(this, "setIntegrationTimeMicrosec", index, err, QString("us=%1").arg(us));
    if (call.ok())
        call.device->integrationUs = us;
}

void ZelSDKWrapper::setLongIntegralInfo(int index, int *err, uint16_t enable, uint32_t sliceUs)
{
    Call call(this, "setLongIntegralInfo", index, err, QString("enable=%1 slice=%2").arg(enable).arg(sliceUs));
    storeValue(call, "longIntegralEnable", int(enable));
    storeValue(call, "longIntegralSlice", uint(sliceUs));
}

int32_t ZelSDKWrapper::getMinIntegrationTimeMicrosec(int index, int *err)
{
    Call call(this, "getMinIntegrationTimeMicrosec", index, err, QString());
    return fetchValue<int>(call, "minIntegrationTime", 10);
}

// Exclusive is left out, since overlapping with a waiting read is the purpose here and must not
// count as a violation. The lock is free to take because the waiting read has given it up.
void ZelSDKWrapper::cancelExternalTrigger(int index, int *err)
{
    // A trigger wait, or the integration of a frame, is cancelled from another thread while a
    // read waits inside the device: the read ends at once without a frame.
    Call call(this, "cancelExternalTrigger", index, err, QString(), Call::NeedsOpen);
    if (call.ok()) {
        ++call.device->cancels;
        state->released.notify_all();
    }
}

// ---- temperature (the device settings are in ZelSDKSettings.cpp) -----------------------------

float ZelSDKWrapper::getCurrentTemperatureforfloat(int index, int *err)
{
    Call call(this, "getCurrentTemperatureforfloat", index, err, QString());
    return call.ok() ? call.device->script().temperature : 0.0f;
}

// ---- high-speed measurement ---------------------------------------------------------------------

void ZelSDKWrapper::startHighSpeedMeasure(int index, int *err, void *reserved)
{
    (void)reserved;
    Call call(this, "startHighSpeedMeasure", index, err, QString());
    if (call.ok())
        call.device->startHighSpeed(steadyNowNs());
}

void ZelSDKWrapper::getHighSpeedMeasureSpectrum(int index, int *err, zelsdk::tag_HIGH_SPEED_MEASURE_DATA *block)
{
    Call call(this, "getHighSpeedMeasureSpectrum", index, err, QString());
    // Cleared before any check, so each early return leaves the caller with zero frames and a null
    // pointer.
    if (block) {
        block->frameCount = 0;
        block->frames = nullptr;
    }
    // Tests the device itself rather than ok(), because a scripted failure must still get as far
    // as building a block.
    if (!call.device || !call.device->open)
        return;
    ZelSimDevice &device = *call.device;
    if (!device.highSpeedRunning) {
        // No measurement was started: nothing to hand over.
        call.fail(ErrNotOpen);
        return;
    }
    // A scripted failure still hands over a block, as a device that lost frames does.
    device.makeHighSpeedBlock(steadyNowNs(), call.ok() ? 0 : 1);
    // Ten frames of 2048 pixels give 2.0 + 1024 = 1026 microseconds.
    state->lastBusReadUs = 2.0 + 0.05 * double(device.blockFrames.size()) * device.script().pixelCount;
    if (block && !device.blockFrames.empty()) {
        block->frameCount = uint32_t(device.blockFrames.size());
        // Points into the device's own container. The caller must not free it, and should copy
        // what it needs before the device builds another block or goes away.
        block->frames = device.blockFrames.data();
    }
}

void ZelSDKWrapper::stopHighSpeedMeasure(int index, int *err)
{
    Call call(this, "stopHighSpeedMeasure", index, err, QString());
    if (call.ok())
        call.device->highSpeedRunning = false;
}

// Sizes are added behind those already queued. Negative ones become 0, and an index without a
// device is ignored.
void ZelSDKWrapper::queueHighSpeedBlocks(int index, const QVector<int> &sizes)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    auto found = state->devices.find(index);
    if (found == state->devices.end())
        return;
    for (int size : sizes)
        found->second->scriptedBlockSizes.push_back(std::max(0, size));
}

// ---- simulation -----------------------------------------------------------------------------------

void ZelSDKWrapper::resetSimulation()
{
    // The counter goes up and the waiters are woken under this lock, so they see the reset once
    // they get the lock back. The waiting counts are not cleared, because each delayed call takes
    // its own entry back when it wakes.
    std::lock_guard<std::mutex> guard(state->mutex);
    state->devices.clear();
    state->networkScripts.clear();
    state->nextNetworkIndex = kMaxUsbIndex + 1;
    state->log.clear();
    state->violations.clear();
    state->inside.clear();
    state->failures.clear();
    state->delays.clear();
    ++state->resets;
    state->released.notify_all();
    state->dwellUs = 0;
    state->lastBusReadUs = 0.0;
}

// An index outside 0 to 31 is ignored. Attaching to a used index puts a new device there, without
// the state of the old one.
void ZelSDKWrapper::attachUsbDevice(int index, const ZelSimDeviceScript &script)
{
    if (index < 0 || index > kMaxUsbIndex)
        return;
    std::lock_guard<std::mutex> guard(state->mutex);
    state->devices[index] = std::make_shared<ZelSimDevice>(script);
}

// Stores only the script. A device comes into being when addTCPIPv4Device names the same address
// and port.
void ZelSDKWrapper::attachNetworkDevice(const QString &ip, int port, const ZelSimDeviceScript &script)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->networkScripts.insert(addressText(ip, port), script);
}

void ZelSDKWrapper::detachUsbDevice(int index)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->devices.erase(index);
}

// Adds to what is already attached rather than replacing it. Parsing comes first, so input that
// does not parse changes nothing.
bool ZelSDKWrapper::loadScenario(const QByteArray &json, QString *error)
{
    QMap<int, ZelSimDeviceScript> usb;
    QMap<QString, ZelSimDeviceScript> network;
    if (!ZelSimScenario::parse(json, &usb, &network, error))
        return false;
    for (auto it = usb.constBegin(); it != usb.constEnd(); ++it)
        attachUsbDevice(it.key(), it.value());
    // Taken only after the USB loop, because attachUsbDevice locks the same mutex itself.
    std::lock_guard<std::mutex> guard(state->mutex);
    // The parser's keys are stored unchanged, so they must already have the form addressText
    // builds.
    for (auto it = network.constBegin(); it != network.constEnd(); ++it)
        state->networkScripts.insert(it.key(), it.value());
    return true;
}

bool ZelSDKWrapper::loadScenarioFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QString("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return loadScenario(file.readAll(), error);
}

namespace {
// Runs f under the state lock, so f must be short and must not call wrapper methods that lock.
// Without a device f is not called, and getters built on it return their preset value.
template <typename F>
void withDevice(ZelSDKWrapper::State &s, int index, F f)
{
    std::lock_guard<std::mutex> guard(s.mutex);
    auto found = s.devices.find(index);
    if (found != s.devices.end())
        f(*found->second);
}
} // namespace

// Replaces an earlier entry for the same index and method. With code 5 and count 2, the next two
// such calls on the open device report 5 and the third succeeds; a count of 0 switches a pending
// failure off.
void ZelSDKWrapper::failNext(int index, const QString &method, int code, int count)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->failures.insert(qMakePair(index, method), qMakePair(code, count));
}

// A negative ms holds the call until releaseDelayed or a reset. A new entry replaces the old one
// instead of adding to its count.
void ZelSDKWrapper::delayNext(int index, const QString &method, int ms, int count)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->delays.insert(qMakePair(index, method), qMakePair(ms, count));
}

// Frees the calls waiting now and also drops the remaining count, so later calls of this method
// run without delay.
void ZelSDKWrapper::releaseDelayed(int index, const QString &method)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->delays.remove(qMakePair(index, method));
    ++state->releases[qMakePair(index, method)];
    state->released.notify_all();
}

// Lets a caller poll until a call has really entered its delay before releasing it.
int ZelSDKWrapper::delayedCalls(int index, const QString &method) const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->waiting.value(qMakePair(index, method));
}

void ZelSDKWrapper::queueFlatFrames(int index, int count, double level)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.queueFlat(count, level); });
}

void ZelSDKWrapper::queueZeroReads(int index, int count, int code)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.queueZero(count, code); });
}

void ZelSDKWrapper::queueFrames(int index, const QVector<QVector<double>> &frames)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.queueFrames(frames); });
}

void ZelSDKWrapper::queueFlatWavelengths(int index, int count)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.queueFlatWavelengths(count); });
}

void ZelSDKWrapper::setTemperature(int index, float celsius)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.script().temperature = celsius; });
}

// Keeps at most the first 16 bytes; shorter content is stored without padding.
void ZelSDKWrapper::setEEPROMSlot(int index, int slot, const QByteArray &bytes)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.script().eeprom[slot] = bytes.left(16); });
}

QByteArray ZelSDKWrapper::eepromSlot(int index, int slot) const
{
    QByteArray bytes;
    withDevice(*state, index, [&](ZelSimDevice &d) { bytes = d.script().eeprom.value(slot); });
    return bytes;
}

void ZelSDKWrapper::setReadLatencyFactor(int index, double factor)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.script().readLatencyFactor = factor; });
}

void ZelSDKWrapper::setPeaks(int index, const QVector<ZelSimDeviceScript::Peak> &peaks)
{
    withDevice(*state, index, [&](ZelSimDevice &d) { d.script().peaks = peaks; });
}

QVector<ZelSimDeviceScript::Peak> ZelSDKWrapper::peaks(int index) const
{
    QVector<ZelSimDeviceScript::Peak> out;
    withDevice(*state, index, [&](ZelSimDevice &d) { out = d.script().peaks; });
    return out;
}

void ZelSDKWrapper::setCallDwellMicroseconds(int us)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->dwellUs = std::max(0, us);
}

// Returns a copy, so the caller can go through it while other threads keep logging.
QVector<SdkCall> ZelSDKWrapper::callLog() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return QVector<SdkCall>(state->log.begin(), state->log.end());
}

// Drops the oldest entries at once if the log is already longer. With a limit of 0 the log stays
// empty, as new entries are removed right after being added.
void ZelSDKWrapper::setCallLogLimit(std::size_t calls)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->logLimit = calls;
    while (state->log.size() > state->logLimit)
        state->log.pop_front();
}

void ZelSDKWrapper::clearCallLog()
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->log.clear();
}

// A negative index counts the method on all devices. Only entries still in the log count, so
// trimming or clearing it lowers the result.
int ZelSDKWrapper::callCount(const QString &method, int index) const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return int(std::count_if(state->log.begin(), state->log.end(), [&](const SdkCall &c) {
        return c.method == method && (index < 0 || c.index == index);
    }));
}

QStringList ZelSDKWrapper::violations() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return state->violations;
}

uint32_t ZelSDKWrapper::deviceIntegrationTime(int index) const
{
    uint32_t us = 0;
    withDevice(*state, index, [&](ZelSimDevice &d) { us = d.integrationUs; });
    return us;
}

bool ZelSDKWrapper::isDeviceOpen(int index) const
{
    bool open = false;
    withDevice(*state, index, [&](ZelSimDevice &d) { open = d.open; });
    return open;
}

// Gives -1 for an index without a device, which keeps that case apart from channel 0.
int ZelSDKWrapper::selectedChannel(int index) const
{
    int channel = -1;
    withDevice(*state, index, [&](ZelSimDevice &d) { channel = d.channel; });
    return channel;
}

// ---- hooks for the methods defined in other source files -----------------------------------

void ZelSDKWrapper::deviceCall(const char *method, int index, int *err, const QString &args,
                               const std::function<void(ZelSimDevice *device, int &code)> &body)
{
    // Declared before the Call because the Call keeps a pointer to it until its destructor is
    // done.
    int localErr = 0;
    int *code = err ? err : &localErr;
    Call call(this, method, index, code, args);
    // The body runs with the lock held, and also when the call has failed. It must look at code
    // before using device, which is null when the index is unknown.
    body(call.device, *code);
}

void ZelSDKWrapper::withSimDevice(int index, const std::function<void(ZelSimDevice &device)> &f) const
{
    withDevice(*state, index, f);
}

// Needed after a change made through withSimDevice, such as a new trigger: waiting reads look at
// their condition again only when woken.
void ZelSDKWrapper::wakeWaitingReads()
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->released.notify_all();
}
