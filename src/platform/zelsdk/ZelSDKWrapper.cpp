#include "ZelSDKWrapper.h"

#include "ZelSimDevice.h"
#include "ZelSimScenario.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>


namespace {
constexpr int kMaxUsbIndex = 31;
constexpr size_t kCallLogLimit = 200000;

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

quint64 currentThreadKey()
{
    return quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

QString addressText(const QString &ip, int port)
{
    return QString("%1::%2").arg(ip).arg(port);
}

void copyText(const QByteArray &text, char *out, int length)
{
    if (!out || length <= 0)
        return;
    const int n = std::min(int(text.size()), length - 1);
    std::memcpy(out, text.constData(), size_t(n));
    out[n] = '\0';
}
} // namespace

struct ZelSDKWrapper::State
{
    mutable std::mutex mutex;
    std::map<int, std::shared_ptr<ZelSimDevice>> devices;     // by SDK index
    QMap<QString, ZelSimDeviceScript> networkScripts;         // by "ip::port"
    int nextNetworkIndex = kMaxUsbIndex + 1;
    std::deque<SdkCall> log;
    QStringList violations;
    QHash<int, QVector<quint64>> inside;                       // threads inside a call, by index
    QHash<QPair<int, QString>, QPair<int, int>> failures;      // (index, method) → (code, remaining)
    int dwellUs = 0;
    double lastBusReadUs = 0.0;
};

// One SDK call: logs it, notices a second thread inside the same device, finds
// the device and applies scripted failures. Holds the SDK's state lock while the
// call computes; the dwell and read latencies sleep without it.
class ZelSDKWrapper::Call
{
public:
    enum Flags { NeedsOpen = 1, Exclusive = 2, Default = NeedsOpen | Exclusive };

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
        s.log.push_back(entry);
        if (s.log.size() > kCallLogLimit)
            s.log.pop_front();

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
        }
    }

    ~Call()
    {
        if (s.dwellUs > 0)
            sleepUnlocked(s.dwellUs);
        if (exclusive) {
            QVector<quint64> &threads = s.inside[index];
            const int at = threads.indexOf(currentThreadKey());
            if (at >= 0)
                threads.remove(at);
        }
    }

    bool ok() const { return *err == ErrNone; }
    void fail(int code) { *err = code; }

    void sleepUnlocked(int64_t us)
    {
        if (us <= 0)
            return;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        lock.lock();
    }

    State &s;
    std::unique_lock<std::mutex> lock;
    ZelSimDevice *device = nullptr;

private:
    int index;
    bool exclusive;
    int localErr = 0;
    int *err;
};

namespace {
// Shared bodies of the many settings the simulation only remembers.
template <typename T>
void storeValue(ZelSDKWrapper::Call &call, const char *name, T value)
{
    if (call.ok())
        call.device->values.insert(QString::fromLatin1(name), QVariant::fromValue(value));
}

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
    Call call(this, "openSpectrometer", index, err, QString(), Call::Exclusive);
    if (call.ok()) {
        call.device->open = true;
        return 0;
    }
    return -1;
}

int ZelSDKWrapper::closeSpectrometer(int index, int *err)
{
    Call call(this, "closeSpectrometer", index, err, QString());
    if (call.ok()) {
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
    if (channel >= call.device->script().channels.size())
        call.fail(ErrBadArgument);
    else
        call.device->channel = channel;
}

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

int ZelSDKWrapper::addTCPIPv4Device(const char *model, const char *ip, int port)
{
    const QString address = addressText(QString::fromUtf8(ip ? ip : ""), port);
    int index;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        index = state->nextNetworkIndex++;
    }
    Call call(this, "addTCPIPv4Device", index, nullptr,
              QString("model=%1 address=%2").arg(QString::fromUtf8(model ? model : ""), address), 0);
    auto script = state->networkScripts.find(address);
    if (script != state->networkScripts.end())
        state->devices[index] = std::make_shared<ZelSimDevice>(*script);
    return index;
}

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

int ZelSDKWrapper::getWavelengths(int index, int *err, double *out, int n)
{
    Call call(this, "getWavelengths", index, err, QString("n=%1").arg(n));
    if (!call.ok() || !out)
        return 0;
    return call.device->readWavelengths(out, n);
}

namespace {
int readOneFrame(ZelSDKWrapper::Call &call, double *out, int n, int *err, double *busUs)
{
    if (!call.ok() || !out)
        return 0;
    int localErr = 0;
    const int count = call.device->readFrame(out, n, &localErr);
    if (count == 0 && localErr != 0)
        call.fail(localErr);
    *busUs = 2.0 + 0.05 * count;
    call.sleepUnlocked(call.device->readLatencyUs());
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
        if (frameA)
            *frameA = uint16_t(call.device->frameNumber);
        if (frameB)
            *frameB = uint16_t(call.device->frameNumber + 1);
    }
    return count;
}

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

void ZelSDKWrapper::cancelExternalTrigger(int index, int *err)
{
    // A trigger wait is cancelled from another thread while a read waits inside the device.
    Call call(this, "cancelExternalTrigger", index, err, QString(), Call::NeedsOpen);
}

// ---- triggers and timing ----------------------------------------------------------------

void ZelSDKWrapper::setTriggerMode(int index, int *err, int mode)
{
    Call call(this, "setTriggerMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "triggerMode", mode);
}

void ZelSDKWrapper::setTriggerDelay(int index, int *err, int32_t delay, int32_t width, int edge)
{
    Call call(this, "setTriggerDelay", index, err, QString("%1 %2 %3").arg(delay).arg(width).arg(edge));
}

void ZelSDKWrapper::setTriggerHighLevelDelay(int index, int *err, int32_t delay)
{
    Call call(this, "setTriggerHighLevelDelay", index, err, QString("delay=%1").arg(delay));
}

void ZelSDKWrapper::setExternalTriggerInDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    Call call(this, "setExternalTriggerInDelay", index, err, QString("%1 %2 %3").arg(a).arg(b).arg(c));
}

void ZelSDKWrapper::setExternalTriggerOutDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    Call call(this, "setExternalTriggerOutDelay", index, err, QString("%1 %2 %3").arg(a).arg(b).arg(c));
}

void ZelSDKWrapper::setExternalTriggerParameter(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    Call call(this, "setExternalTriggerParameter", index, err, QString("%1 %2 %3").arg(a).arg(b).arg(c));
}

int ZelSDKWrapper::getRamanExternalTriggerSignal(int index, int *err)
{
    Call call(this, "getRamanExternalTriggerSignal", index, err, QString());
    return 0;
}

void ZelSDKWrapper::setCCDDelay(int index, int *err, uint32_t delay)
{
    Call call(this, "setCCDDelay", index, err, QString("delay=%1").arg(delay));
}

void ZelSDKWrapper::cleanFrameNumber(int index, int *err)
{
    Call call(this, "cleanFrameNumber", index, err, QString());
    if (call.ok())
        call.device->frameNumber = 0;
}

// ---- averaging, smoothing, data format ----------------------------------------------------

void ZelSDKWrapper::setAverage(int index, int *err, uint16_t count)
{
    Call call(this, "setAverage", index, err, QString("count=%1").arg(count));
    storeValue(call, "average", int(count));
}

int ZelSDKWrapper::getAverage(int index, int *err)
{
    Call call(this, "getAverage", index, err, QString());
    return fetchValue<int>(call, "average", 1);
}

int ZelSDKWrapper::setAverageMode(int index, int *err, uint8_t mode)
{
    Call call(this, "setAverageMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "averageMode", int(mode));
    return 0;
}

int ZelSDKWrapper::getAverageMode(int index, int *err, uint8_t *mode)
{
    Call call(this, "getAverageMode", index, err, QString());
    if (mode)
        *mode = uint8_t(fetchValue<int>(call, "averageMode"));
    return 0;
}

void ZelSDKWrapper::cleanHardAvgFlag(int index, int *err)
{
    Call call(this, "cleanHardAvgFlag", index, err, QString());
}

void ZelSDKWrapper::setBoxcar(int index, int *err, uint16_t width)
{
    Call call(this, "setBoxcar", index, err, QString("width=%1").arg(width));
    storeValue(call, "boxcar", int(width));
}

int ZelSDKWrapper::getBoxcar(int index, int *err)
{
    Call call(this, "getBoxcar", index, err, QString());
    return fetchValue<int>(call, "boxcar", 0);
}

void ZelSDKWrapper::setBoxcarMode(int index, int *err, uint8_t mode)
{
    Call call(this, "setBoxcarMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "boxcarMode", int(mode));
}

uint8_t ZelSDKWrapper::getBoxcarMode(int index, int *err)
{
    Call call(this, "getBoxcarMode", index, err, QString());
    return uint8_t(fetchValue<int>(call, "boxcarMode"));
}

void ZelSDKWrapper::setDataStretchMode(int index, int *err, uint8_t mode)
{
    Call call(this, "setDataStretchMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "dataStretchMode", int(mode));
}

uint8_t ZelSDKWrapper::getDataStretchMode(int index, int *err)
{
    Call call(this, "getDataStretchMode", index, err, QString());
    return uint8_t(fetchValue<int>(call, "dataStretchMode"));
}

void ZelSDKWrapper::setPixelBinningMode(int index, int *err, uint16_t mode)
{
    Call call(this, "setPixelBinningMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "pixelBinningMode", int(mode));
}

void ZelSDKWrapper::getPixelBinningMode(int index, int *err, uint16_t *mode)
{
    Call call(this, "getPixelBinningMode", index, err, QString());
    if (mode)
        *mode = uint16_t(fetchValue<int>(call, "pixelBinningMode"));
}

void ZelSDKWrapper::setTimeBinningMode(int index, int *err, uint16_t mode)
{
    Call call(this, "setTimeBinningMode", index, err, QString("mode=%1").arg(mode));
    storeValue(call, "timeBinningMode", int(mode));
}

void ZelSDKWrapper::getTimeBinningMode(int index, int *err, uint16_t *mode)
{
    Call call(this, "getTimeBinningMode", index, err, QString());
    if (mode)
        *mode = uint16_t(fetchValue<int>(call, "timeBinningMode"));
}

void ZelSDKWrapper::setSpectralPixelOcclusion(int index, int *err, uint16_t left, uint16_t right, uint8_t a, uint8_t b)
{
    Call call(this, "setSpectralPixelOcclusion", index, err, QString("%1 %2 %3 %4").arg(left).arg(right).arg(a).arg(b));
}

void ZelSDKWrapper::getSpectralPixelOcclusion(int index, int *err, uint16_t *left, uint16_t *right, uint8_t *a, uint8_t *b)
{
    Call call(this, "getSpectralPixelOcclusion", index, err, QString());
    if (left) *left = 0;
    if (right) *right = 0;
    if (a) *a = 0;
    if (b) *b = 0;
}

void ZelSDKWrapper::setOddEvenAdjustConfig(int index, int *err, uint16_t a, uint16_t b, uint8_t c, uint8_t d)
{
    Call call(this, "setOddEvenAdjustConfig", index, err, QString("%1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d));
}

void ZelSDKWrapper::getOddEvenAdjustConfig(int index, int *err, uint16_t *a, uint16_t *b, uint8_t *c, uint8_t *d)
{
    Call call(this, "getOddEvenAdjustConfig", index, err, QString());
    if (a) *a = 0;
    if (b) *b = 0;
    if (c) *c = 0;
    if (d) *d = 0;
}

void ZelSDKWrapper::set4402BalanceCommand(int index, int *err, uint8_t write, uint8_t reserved, uint8_t value, double extra)
{
    Call call(this, "set4402BalanceCommand", index, err, QString("%1 %2 %3 %4").arg(write).arg(reserved).arg(value).arg(extra));
    storeValue(call, "balance4402", int(value));
}

void ZelSDKWrapper::get4402BalanceCommand(int index, int *err, int16_t *a, int16_t *b, int16_t *c)
{
    Call call(this, "get4402BalanceCommand", index, err, QString());
    if (a) *a = 0;
    if (b) *b = 0;
    if (c) *c = int16_t(fetchValue<int>(call, "balance4402"));
}

void ZelSDKWrapper::setAdjacentCellCalibrationEnable(int index, int *err, uint8_t on)
{
    Call call(this, "setAdjacentCellCalibrationEnable", index, err, QString("on=%1").arg(on));
    storeValue(call, "adjacentCell", int(on));
}

uint8_t ZelSDKWrapper::getAdjacentCellCalibrationEnable(int index, int *err)
{
    Call call(this, "getAdjacentCellCalibrationEnable", index, err, QString());
    return uint8_t(fetchValue<int>(call, "adjacentCell"));
}

void ZelSDKWrapper::setHardwareSubDarkLevelEnable(int index, int *err, uint8_t on)
{
    Call call(this, "setHardwareSubDarkLevelEnable", index, err, QString("on=%1").arg(on));
    storeValue(call, "hardwareSubDark", int(on));
}

uint8_t ZelSDKWrapper::getHardwareSubDarkLevelEnable(int index, int *err)
{
    Call call(this, "getHardwareSubDarkLevelEnable", index, err, QString());
    return uint8_t(fetchValue<int>(call, "hardwareSubDark"));
}

void ZelSDKWrapper::setLowpassFilterEnable(int index, int *err, uint8_t on)
{
    Call call(this, "setLowpassFilterEnable", index, err, QString("on=%1").arg(on));
    storeValue(call, "lowpass", int(on));
}

uint8_t ZelSDKWrapper::getLowpassFilterEnable(int index, int *err)
{
    Call call(this, "getLowpassFilterEnable", index, err, QString());
    return uint8_t(fetchValue<int>(call, "lowpass"));
}

void ZelSDKWrapper::setAnalogGain(int index, int *err, uint8_t gain)
{
    Call call(this, "setAnalogGain", index, err, QString("gain=%1").arg(gain));
    storeValue(call, "analogGain", int(gain));
}

uint8_t ZelSDKWrapper::getAnalogGain(int index, int *err)
{
    Call call(this, "getAnalogGain", index, err, QString());
    return uint8_t(fetchValue<int>(call, "analogGain"));
}

void ZelSDKWrapper::setAutoBasingStatus(int index, int *err, uint8_t status)
{
    Call call(this, "setAutoBasingStatus", index, err, QString("status=%1").arg(status));
    storeValue(call, "autoBasing", int(status));
}

// ---- interfaces, pins, LED, laser ---------------------------------------------------------

void ZelSDKWrapper::set24PinSerialType(int index, int *err, uint8_t type)
{
    Call call(this, "set24PinSerialType", index, err, QString("type=%1").arg(type));
    storeValue(call, "pin24Serial", int(type));
}

uint8_t ZelSDKWrapper::get24PinSerialType(int index, int *err)
{
    Call call(this, "get24PinSerialType", index, err, QString());
    return uint8_t(fetchValue<int>(call, "pin24Serial"));
}

void ZelSDKWrapper::setSerialPortBaudrate(int index, int *err, uint8_t port, uint32_t baud)
{
    Call call(this, "setSerialPortBaudrate", index, err, QString("port=%1 baud=%2").arg(port).arg(baud));
    storeValue(call, "baudPort", int(port));
    storeValue(call, "baud", uint(baud));
}

void ZelSDKWrapper::getSerialPortBaudrate(int index, int *err, uint8_t *port, uint32_t *baud)
{
    Call call(this, "getSerialPortBaudrate", index, err, QString());
    if (port)
        *port = uint8_t(fetchValue<int>(call, "baudPort"));
    if (baud)
        *baud = fetchValue<uint>(call, "baud", 115200u);
}

void ZelSDKWrapper::setGPIOX(int index, int *err, int pin, int level)
{
    Call call(this, "setGPIOX", index, err, QString("pin=%1 level=%2").arg(pin).arg(level));
    storeValue(call, QString("gpio%1").arg(pin).toLatin1().constData(), level);
}

int ZelSDKWrapper::getGPIOX(int index, int *err, int pin)
{
    Call call(this, "getGPIOX", index, err, QString("pin=%1").arg(pin));
    return fetchValue<int>(call, QString("gpio%1").arg(pin).toLatin1().constData());
}

void ZelSDKWrapper::setDACParam(int index, int *err, uint8_t channel, float value)
{
    Call call(this, "setDACParam", index, err, QString("channel=%1 value=%2").arg(channel).arg(value));
}

float ZelSDKWrapper::getADCParam(int index, int *err, uint8_t channel)
{
    Call call(this, "getADCParam", index, err, QString("channel=%1").arg(channel));
    return 0.0f;
}

void ZelSDKWrapper::setPWMShutterStatus(int index, int *err, int channel, int16_t shutterState)
{
    Call call(this, "setPWMShutterStatus", index, err, QString("channel=%1 state=%2").arg(channel).arg(shutterState));
}

void ZelSDKWrapper::setLEDLightControl(int index, int *err, uint8_t ledState, uint16_t brightness)
{
    Call call(this, "setLEDLightControl", index, err, QString("state=%1 brightness=%2").arg(ledState).arg(brightness));
}

void ZelSDKWrapper::setLaserPower(int index, int *err, int power)
{
    Call call(this, "setLaserPower", index, err, QString("power=%1").arg(power));
    storeValue(call, "laserPower", power);
}

int ZelSDKWrapper::getLaserPower(int index, int *err)
{
    Call call(this, "getLaserPower", index, err, QString());
    return fetchValue<int>(call, "laserPower");
}

void ZelSDKWrapper::setLaserSwitch(int index, int *err, int on)
{
    Call call(this, "setLaserSwitch", index, err, QString("on=%1").arg(on));
    storeValue(call, "laserOn", on);
}

int ZelSDKWrapper::getLaserState(int index, int *err)
{
    Call call(this, "getLaserState", index, err, QString());
    return fetchValue<int>(call, "laserOn");
}

void ZelSDKWrapper::setGraceLaserClockHz(int index, int *err, uint16_t hz)
{
    Call call(this, "setGraceLaserClockHz", index, err, QString("hz=%1").arg(hz));
}

void ZelSDKWrapper::setGraceLaserEnable(int index, int *err, uint8_t on)
{
    Call call(this, "setGraceLaserEnable", index, err, QString("on=%1").arg(on));
}

// ---- temperature and coolers --------------------------------------------------------------

float ZelSDKWrapper::getCurrentTemperatureforfloat(int index, int *err)
{
    Call call(this, "getCurrentTemperatureforfloat", index, err, QString());
    return call.ok() ? call.device->script().temperature : 0.0f;
}

double ZelSDKWrapper::getTemperatureCompensatedDrift(int index, int *err)
{
    Call call(this, "getTemperatureCompensatedDrift", index, err, QString());
    return fetchValue<double>(call, "drift");
}

void ZelSDKWrapper::setTemperatureCompensatedDrift(int index, int *err, double drift)
{
    Call call(this, "setTemperatureCompensatedDrift", index, err, QString("drift=%1").arg(drift));
    storeValue(call, "drift", drift);
}

void ZelSDKWrapper::setTECTemperatureSetPoint(int index, int *err, double celsius)
{
    Call call(this, "setTECTemperatureSetPoint", index, err, QString("celsius=%1").arg(celsius));
    storeValue(call, "tecSetPoint", celsius);
}

double ZelSDKWrapper::readTECSetPoint(int index, int *err)
{
    Call call(this, "readTECSetPoint", index, err, QString());
    return fetchValue<double>(call, "tecSetPoint");
}

double ZelSDKWrapper::readTECTemperature(int index, int *err)
{
    Call call(this, "readTECTemperature", index, err, QString());
    return fetchValue<double>(call, "tecSetPoint");
}

int ZelSDKWrapper::getTECModuleCount_COB(int index, int *err)
{
    Call call(this, "getTECModuleCount_COB", index, err, QString());
    return 0;
}

void ZelSDKWrapper::getTECEnable_COB(int index, int *err, uint8_t *enabled)
{
    Call call(this, "getTECEnable_COB", index, err, QString());
    if (enabled)
        *enabled = 0;
}

void ZelSDKWrapper::setTECEnable_COB(int index, int *err, const uint8_t *enabled, int count)
{
    Call call(this, "setTECEnable_COB", index, err, QString("count=%1").arg(count));
}

void ZelSDKWrapper::setTECTargetTemperatures_COB(int index, int *err, const int16_t *targets, int count)
{
    Call call(this, "setTECTargetTemperatures_COB", index, err, QString("count=%1").arg(count));
}

void ZelSDKWrapper::getTECTargetTemperatures_COB(int index, int *err, int16_t *targets, uint8_t *enabled, int count)
{
    Call call(this, "getTECTargetTemperatures_COB", index, err, QString("count=%1").arg(count));
    for (int i = 0; i < count; ++i) {
        if (targets) targets[i] = 0;
        if (enabled) enabled[i] = 0;
    }
}

void ZelSDKWrapper::getTECTemperature_COB(int index, int *err, double *temperatures, int count)
{
    Call call(this, "getTECTemperature_COB", index, err, QString("count=%1").arg(count));
    for (int i = 0; temperatures && i < count; ++i)
        temperatures[i] = 0.0;
}

void ZelSDKWrapper::getTECVersion_COB(int index, int *err, char *text, int length)
{
    Call call(this, "getTECVersion_COB", index, err, QString("length=%1").arg(length));
    copyText(QByteArray(), text, length);
}

int ZelSDKWrapper::hasMultiChannelTECModule(int index, int *err, uint8_t address)
{
    Call call(this, "hasMultiChannelTECModule", index, err, QString("address=%1").arg(address));
    return 0;
}

int ZelSDKWrapper::setMultiChannelTECAddress(int index, int *err, uint8_t address)
{
    Call call(this, "setMultiChannelTECAddress", index, err, QString("address=%1").arg(address));
    return 0;
}

int ZelSDKWrapper::getMultiChannelTECFanCount(int index, int *err, uint8_t address)
{
    Call call(this, "getMultiChannelTECFanCount", index, err, QString("address=%1").arg(address));
    return 0;
}

void ZelSDKWrapper::getMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, uint8_t *modes, uint8_t *speeds)
{
    Call call(this, "getMultiChannelTECFanConfig", index, err, QString("address=%1 fans=%2").arg(address).arg(fans));
    for (int i = 0; i < fans; ++i) {
        if (modes) modes[i] = 0;
        if (speeds) speeds[i] = 0;
    }
}

void ZelSDKWrapper::setMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, const uint8_t *modes, const uint8_t *speeds)
{
    Call call(this, "setMultiChannelTECFanConfig", index, err, QString("address=%1 fans=%2").arg(address).arg(fans));
}

int ZelSDKWrapper::getMultiChannelTECParam(int index, int *err, uint8_t address, float *values, char *flags, int count)
{
    Call call(this, "getMultiChannelTECParam", index, err, QString("address=%1 count=%2").arg(address).arg(count));
    for (int i = 0; i < count; ++i) {
        if (values) values[i] = 0.0f;
        if (flags) flags[i] = 0;
    }
    return 0;
}

int ZelSDKWrapper::setMultiChannelTECParam(int index, int *err, uint8_t address, const float *values, const char *flags, int count)
{
    Call call(this, "setMultiChannelTECParam", index, err, QString("address=%1 count=%2").arg(address).arg(count));
    return 0;
}

int ZelSDKWrapper::getMultiChannelTECTemperature(int index, int *err, uint8_t address, float *temperatures, int count)
{
    Call call(this, "getMultiChannelTECTemperature", index, err, QString("address=%1 count=%2").arg(address).arg(count));
    for (int i = 0; temperatures && i < count; ++i)
        temperatures[i] = 0.0f;
    return 0;
}

int ZelSDKWrapper::getMultiChannelTECFirmwareVersion(int index, int *err, uint8_t address, char *text, int length)
{
    Call call(this, "getMultiChannelTECFirmwareVersion", index, err, QString("address=%1").arg(address));
    copyText(QByteArray(), text, length);
    return 0;
}

// ---- clock, versions, EEPROM, raw data ------------------------------------------------------

void ZelSDKWrapper::setDeviceRTCtime(int index, int *err, int year, int month, int day, int hour, int minute, int second)
{
    Call call(this, "setDeviceRTCtime", index, err,
              QString("%1-%2-%3 %4:%5:%6").arg(year).arg(month).arg(day).arg(hour).arg(minute).arg(second));
}

void ZelSDKWrapper::getDeviceRTCtime(int index, int *err, int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    Call call(this, "getDeviceRTCtime", index, err, QString());
    for (int *p : { year, month, day, hour, minute, second })
        if (p)
            *p = 0;
}

void ZelSDKWrapper::getFpgaVersion(int index, int *err, char *text, int length)
{
    Call call(this, "getFpgaVersion", index, err, QString("length=%1").arg(length));
    copyText(call.ok() ? QByteArray("SIM-FPGA-1.0") : QByteArray(), text, length);
}

void ZelSDKWrapper::getStm32Version(int index, int *err, char *text, int length)
{
    Call call(this, "getStm32Version", index, err, QString("length=%1").arg(length));
    copyText(call.ok() ? QByteArray("SIM-MCU-1.0") : QByteArray(), text, length);
}

int ZelSDKWrapper::readEEPROMSlot(int index, int *err, int slot, uint8_t *buffer, int length)
{
    Call call(this, "readEEPROMSlot", index, err, QString("slot=%1 length=%2").arg(slot).arg(length));
    if (!call.ok() || !buffer || length <= 0)
        return 0;
    if (slot < 0 || slot > 255) {
        call.fail(ErrBadArgument);
        return 0;
    }
    const QByteArray bytes = call.device->script().eeprom.value(slot).leftJustified(16, '\0', true);
    const int n = std::min(length, 16);
    std::memcpy(buffer, bytes.constData(), size_t(n));
    return n;
}

int ZelSDKWrapper::writeEEPROMSlot(int index, int *err, int slot, const uint8_t *buffer, int length)
{
    Call call(this, "writeEEPROMSlot", index, err, QString("slot=%1 length=%2").arg(slot).arg(length));
    if (!call.ok() || !buffer || length <= 0)
        return 0;
    if (slot < 0 || slot > 255) {
        call.fail(ErrBadArgument);
        return 0;
    }
    const int n = std::min(length, 16);
    call.device->script().eeprom[slot] = QByteArray(reinterpret_cast<const char *>(buffer), n);
    return n;
}

int ZelSDKWrapper::readRawData(int index, int *err, uint8_t endpoint, uint8_t *buffer, uint32_t length, uint32_t timeoutMs)
{
    Call call(this, "readRawData", index, err, QString("endpoint=%1 length=%2 timeout=%3").arg(endpoint).arg(length).arg(timeoutMs));
    if (call.ok())
        call.fail(ErrTimeout);  // nothing is waiting on any endpoint of a simulated device
    return 0;
}

int ZelSDKWrapper::writeRawData(int index, int *err, uint8_t endpoint, const uint8_t *buffer, uint32_t length)
{
    Call call(this, "writeRawData", index, err, QString("endpoint=%1 length=%2").arg(endpoint).arg(length));
    return call.ok() ? int(length) : 0;
}

void ZelSDKWrapper::readDarkCoef(int index, int *err, float *values, int n)
{
    Call call(this, "readDarkCoef", index, err, QString("n=%1").arg(n));
    for (int i = 0; values && i < n; ++i)
        values[i] = 0.0f;
}

void ZelSDKWrapper::writeDarkCoef(int index, int *err, const float *values, int n)
{
    Call call(this, "writeDarkCoef", index, err, QString("n=%1").arg(n));
}

// ---- high-speed measurement ---------------------------------------------------------------------

void ZelSDKWrapper::startHighSpeedMeasure(int index, int *err, void *reserved)
{
    Call call(this, "startHighSpeedMeasure", index, err, QString());
}

void ZelSDKWrapper::getHighSpeedMeasureSpectrum(int index, int *err, zelsdk::tag_HIGH_SPEED_MEASURE_DATA *block)
{
    Call call(this, "getHighSpeedMeasureSpectrum", index, err, QString());
    if (block) {
        block->frameCount = 0;
        block->frames = nullptr;
    }
}

void ZelSDKWrapper::stopHighSpeedMeasure(int index, int *err)
{
    Call call(this, "stopHighSpeedMeasure", index, err, QString());
}

// ---- simulation -----------------------------------------------------------------------------------

void ZelSDKWrapper::resetSimulation()
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->devices.clear();
    state->networkScripts.clear();
    state->nextNetworkIndex = kMaxUsbIndex + 1;
    state->log.clear();
    state->violations.clear();
    state->inside.clear();
    state->failures.clear();
    state->dwellUs = 0;
    state->lastBusReadUs = 0.0;
}

void ZelSDKWrapper::attachUsbDevice(int index, const ZelSimDeviceScript &script)
{
    if (index < 0 || index > kMaxUsbIndex)
        return;
    std::lock_guard<std::mutex> guard(state->mutex);
    state->devices[index] = std::make_shared<ZelSimDevice>(script);
}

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

bool ZelSDKWrapper::loadScenario(const QByteArray &json, QString *error)
{
    QMap<int, ZelSimDeviceScript> usb;
    QMap<QString, ZelSimDeviceScript> network;
    if (!ZelSimScenario::parse(json, &usb, &network, error))
        return false;
    for (auto it = usb.constBegin(); it != usb.constEnd(); ++it)
        attachUsbDevice(it.key(), it.value());
    std::lock_guard<std::mutex> guard(state->mutex);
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
template <typename F>
void withDevice(ZelSDKWrapper::State &s, int index, F f)
{
    std::lock_guard<std::mutex> guard(s.mutex);
    auto found = s.devices.find(index);
    if (found != s.devices.end())
        f(*found->second);
}
} // namespace

void ZelSDKWrapper::failNext(int index, const QString &method, int code, int count)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->failures.insert(qMakePair(index, method), qMakePair(code, count));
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

void ZelSDKWrapper::setCallDwellMicroseconds(int us)
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->dwellUs = std::max(0, us);
}

QVector<SdkCall> ZelSDKWrapper::callLog() const
{
    std::lock_guard<std::mutex> guard(state->mutex);
    return QVector<SdkCall>(state->log.begin(), state->log.end());
}

void ZelSDKWrapper::clearCallLog()
{
    std::lock_guard<std::mutex> guard(state->mutex);
    state->log.clear();
}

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

int ZelSDKWrapper::selectedChannel(int index) const
{
    int channel = -1;
    withDevice(*state, index, [&](ZelSimDevice &d) { channel = d.channel; });
    return channel;
}
