// The device setting operations of SpectrometerManager: thin keyed calls around
// one SDK method each, plus the few that remember a value in the device record.

#include "devices/spectrometer/SpectrometerManager.h"

#include "devices/spectrometer/DeviceLockGuard.h"
#include "devices/spectrometer/DeviceRecord.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {
// COB cooler modules: the SDK takes at most this many values per call.
constexpr int kMaxCobValues = 5;
// Version texts of the COB and multi-channel cooler modules: a fixed 16-byte field
// that need not end in a terminator.
constexpr int kModuleVersionBytes = 16;

// The parameter is a reference to an array of exactly 16 chars, so sizeof gives the field size and
// a plain pointer does not compile. strnlen stops at the first terminator, or at 16 when the text
// fills the field.
QString moduleVersionText(const char (&field)[kModuleVersionBytes])
{
    return QString::fromUtf8(field, int(strnlen(field, sizeof field)));
}

// Limits a vector size to what one SDK call takes: 7 becomes 5 and an empty vector gives 0.
// Entries beyond the fifth are not passed on.
int cobCount(int size)
{
    return std::clamp(size, 0, kMaxCobValues);
}
} // namespace

// Common frame of the keyed setting calls: it takes the device, runs call with a fresh error
// variable and turns the outcome into the answer that A names. Err gives the SDK error, ZeroOne
// gives 0 or 1, Value and Byte give the call's own value whatever the error, and the remaining
// kinds give the value or 0 on an error.
template <SpectrometerManager::SettingAnswer A, typename Call>
auto SpectrometerManager::settingCall(const QString &key, Call &&call)
{
    using Answer = SettingAnswer;
    using Value = std::invoke_result_t<Call &, SettingDevice &>;
    // These two kinds answer from the error variable alone, so their lambdas return nothing and
    // hand results out through the caller's pointers.
    constexpr bool errOnly = A == Answer::Err || A == Answer::ZeroOne;
    // A byte cannot hold -2, so these kinds answer 254 for a missing device.
    constexpr bool byteAnswer = A == Answer::Byte || A == Answer::ByteOrZero;
    // Catches at compile time a lambda whose value would be silently dropped, or one that yields
    // none where a value is promised.
    static_assert(errOnly == std::is_void_v<Value>,
                  "Err and ZeroOne calls yield nothing; the other conventions yield the value");
    using Result = std::conditional_t<byteAnswer, uint8_t,
                                      std::conditional_t<errOnly || A == Answer::Bytes, int, Value>>;

    // Held until the answer is formed, so a lambda can compare the record, call the SDK and update
    // the record as one step with respect to other calls that use enterDevice.
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return Result(byteAnswer ? SpectrometerReturnCodes::ByteNoDevice : SpectrometerReturnCodes::NoDevice);
    int err = 0;
    // Bundles references to locals of this function, so a lambda must not keep the device or its
    // err pointer beyond the call.
    SettingDevice device { *sdk, locked.index, &err, *locked.record };
    // The branch has to be chosen at compile time, because a call returning void has no value that
    // the other branch could convert.
    if constexpr (errOnly) {
        call(device);
        if constexpr (A == Answer::ZeroOne)
            return Result(err == 0 ? SpectrometerReturnCodes::SelectOk : SpectrometerReturnCodes::SelectFailed);
        else
            return Result(err);
    } else {
        // The call runs before err is looked at, since it is the call that fills it. The
        // conversion narrows byte answers to uint8_t and byte counts to int.
        const Result value = Result(call(device));
        // These kinds let the lambda decide the answer itself, as setAverage does when it returns
        // Repeat without having asked the device.
        if constexpr (A == Answer::Value || A == Answer::Byte)
            return value;
        else
            return err == 0 ? value : Result(0);
    }
}

// ---- triggers and timing ----------------------------------------------------------------

int SpectrometerManager::setTriggerMode(const QString &key, int mode)
{
    // The mode is neither checked nor remembered, so giving the same one twice sends it twice.
    // This holds for the other trigger settings below as well.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setTriggerMode(d.index, d.err, mode); });
}

int SpectrometerManager::setTriggerDelay(const QString &key, int32_t delay, int32_t width, int edge)
{
    // The three values travel in one SDK call and share one error, so a refusal does not tell
    // which of them was at fault.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setTriggerDelay(d.index, d.err, delay, width, edge);
    });
}

int SpectrometerManager::setTriggerHighLevelDelay(const QString &key, int32_t delay)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setTriggerHighLevelDelay(d.index, d.err, delay);
    });
}

int SpectrometerManager::setExternalTriggerInDelay(const QString &key, uint16_t a, uint16_t b, uint16_t c)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setExternalTriggerInDelay(d.index, d.err, a, b, c);
    });
}

int SpectrometerManager::setExternalTriggerOutDelay(const QString &key, uint16_t a, uint16_t b, uint16_t c)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setExternalTriggerOutDelay(d.index, d.err, a, b, c);
    });
}

int SpectrometerManager::setExternalTriggerParameter(const QString &key, uint16_t a, uint16_t b, uint16_t c)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setExternalTriggerParameter(d.index, d.err, a, b, c);
    });
}

int SpectrometerManager::getRamanExternalTriggerSignal(const QString &key)
{
    // A 0 may be the signal itself or an SDK error; only the missing device has a distinct answer,
    // -2.
    return settingCall<SettingAnswer::ValueOrZero>(key, [&](SettingDevice &d) {
        return d.sdk.getRamanExternalTriggerSignal(d.index, d.err);
    });
}

int SpectrometerManager::setCCDDelay(const QString &key, uint32_t delay)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setCCDDelay(d.index, d.err, delay); });
}

int SpectrometerManager::cleanFrameNumber(const QString &key)
{
    // Only the device is asked. The numbers in the record stay, so getFrameNumbers repeats those
    // of the last frame read until another read stores new ones.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.cleanFrameNumber(d.index, d.err); });
}

// ---- averaging, smoothing and data format ------------------------------------------------

// The count is remembered before the device is asked, so a count the device
// refused is not sent again until the next scan rebuilds the record.
int SpectrometerManager::setAverage(const QString &key, int n)
{
    // The Value kind is needed because the lambda has two sorts of answer: 12 for a repeat, or the
    // SDK error of the call it made.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        if (d.record.snapshot().hardAverage == n) {
            qDebug() << "hard average repeat";
            return SpectrometerReturnCodes::Repeat;
        }
        d.record.update([n](SPECTROMETER_DEVICE_INFO &info) { info.hardAverage = n; });
        d.sdk.setAverage(d.index, d.err, uint16_t(n));
        return *d.err;
    });
}

// A count the device could not give is not kept, so the next call asks again.
int SpectrometerManager::getAverage(const QString &key)
{
    // A stored count is answered without asking the device; -1 marks one that is not known.
    // setAverage also fills the field, so after a setting this answers the count that was set.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        const int stored = d.record.snapshot().hardAverage;
        if (stored != -1)
            return stored;
        const int count = d.sdk.getAverage(d.index, d.err);
        if (*d.err == 0)
            d.record.update([count](SPECTROMETER_DEVICE_INFO &info) { info.hardAverage = count; });
        // Returned even if the read failed, since Value ignores the error; only the record is
        // protected from a failed read.
        return count;
    });
}

int SpectrometerManager::setAverageMode(const QString &key, uint8_t mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        const int answer = d.sdk.setAverageMode(d.index, d.err, mode);
        d.record.update([answer](SPECTROMETER_DEVICE_INFO &info) { info.hardAverage = answer; });
    });
}

int SpectrometerManager::getAverageMode(const QString &key, uint8_t *mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        const int answer = d.sdk.getAverageMode(d.index, d.err, mode);
        d.record.update([answer](SPECTROMETER_DEVICE_INFO &info) { info.hardAverage = answer; });
    });
}

int SpectrometerManager::cleanHardAvgFlag(const QString &key)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.cleanHardAvgFlag(d.index, d.err); });
}

int SpectrometerManager::setBoxcar(const QString &key, int width)
{
    // Works like setAverage, with the width recorded before the device is asked, but a repeat
    // answers 0 here and so looks the same to the caller as a successful setting.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        if (d.record.snapshot().boxcarWidth == width) {
            qDebug() << "boxcar repeat";
            return 0;
        }
        d.record.update([width](SPECTROMETER_DEVICE_INFO &info) { info.boxcarWidth = width; });
        d.sdk.setBoxcar(d.index, d.err, uint16_t(width));
        return *d.err;
    });
}

int SpectrometerManager::getBoxcar(const QString &key)
{
    // The first successful answer, or a width recorded by setBoxcar, serves the later calls; -1
    // means that neither exists yet.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        const int stored = d.record.snapshot().boxcarWidth;
        if (stored != -1)
            return stored;
        const int width = d.sdk.getBoxcar(d.index, d.err);
        if (*d.err == 0)
            d.record.update([width](SPECTROMETER_DEVICE_INFO &info) { info.boxcarWidth = width; });
        return width;
    });
}

int SpectrometerManager::setBoxcarMode(const QString &key, uint8_t mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setBoxcarMode(d.index, d.err, mode); });
}

uint8_t SpectrometerManager::getBoxcarMode(const QString &key)
{
    // Three outcomes share one byte: the mode, 0 after an SDK error, and 254 for a key without a
    // device.
    return settingCall<SettingAnswer::ByteOrZero>(key, [&](SettingDevice &d) { return d.sdk.getBoxcarMode(d.index, d.err); });
}

int SpectrometerManager::setDataStretchMode(const QString &key, uint8_t mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setDataStretchMode(d.index, d.err, mode);
    });
}

uint8_t SpectrometerManager::getDataStretchMode(const QString &key)
{
    // The mode is read from the device each time, not from the record, so a change made by other
    // means shows up here.
    return settingCall<SettingAnswer::ByteOrZero>(key, [&](SettingDevice &d) {
        return d.sdk.getDataStretchMode(d.index, d.err);
    });
}

int SpectrometerManager::setDataType(const QString &key, uint8_t type)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setDataType(d.index, d.err, type);
        // The record follows only a type the device accepted; otherwise the next read would use
        // the wrong SDK call for the data actually delivered.
        if (*d.err == 0)
            d.record.update([type](SPECTROMETER_DEVICE_INFO &info) {
                // Both flags move together. Type 1 makes readOneFrame use the float call and
                // nonlinearCorrection the higher limits; another type resets both to 0.
                info.floatFormat = info.wideRange = (type == 1) ? 1 : 0;
            });
    });
}

// After a binning change the device delivers another number of pixels: the
// cached axis and count are dropped and the count is read again while the
// device is still held, so no read in between sees the old length.
void SpectrometerManager::forgetAxisAndRereadLength(const QString &key, DeviceRecord &record)
{
    // Count and axis are dropped in one update, so a snapshot taken by another thread does not
    // pair the old axis with the unknown count.
    record.update([](SPECTROMETER_DEVICE_INFO &info) {
        info.wavelengths.clear();
        info.pixelCount = -1;
    });
    // If this read fails and the count stays -1, the next spectrum or wavelength read asks for it
    // again.
    getFormattedSpectrumLength(key);
}

int SpectrometerManager::setPixelBinningMode(const QString &key, uint16_t mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setPixelBinningMode(d.index, d.err, mode);
        // Skipped after a refusal, when the pixel count and the cached axis still hold. After a
        // change of length, a noise figure of the former length no longer fits, and
        // applyNoiseFigure leaves it out until a new one is set.
        if (*d.err == 0)
            forgetAxisAndRereadLength(key, d.record);
    });
}

int SpectrometerManager::getPixelBinningMode(const QString &key, uint16_t *mode)
{
    // The pointer goes to the SDK as it is, and the answer is only the error; the caller should
    // read the mode only after a 0.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getPixelBinningMode(d.index, d.err, mode);
    });
}

int SpectrometerManager::setTimeBinningMode(const QString &key, uint16_t mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setTimeBinningMode(d.index, d.err, mode);
        // Treated like pixel binning: an accepted change invalidates the cached length and axis, a
        // refused one does not.
        if (*d.err == 0)
            forgetAxisAndRereadLength(key, d.record);
    });
}

int SpectrometerManager::getTimeBinningMode(const QString &key, uint16_t *mode)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getTimeBinningMode(d.index, d.err, mode);
    });
}

int SpectrometerManager::setSpectralPixelOcclusion(const QString &key, uint16_t left, uint16_t right, uint8_t a, uint8_t b)
{
    // All four values go out in one call. The record keeps none of them, so the getter has to ask
    // the device.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setSpectralPixelOcclusion(d.index, d.err, left, right, a, b);
    });
}

int SpectrometerManager::getSpectralPixelOcclusion(const QString &key, uint16_t *left, uint16_t *right, uint8_t *a, uint8_t *b)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getSpectralPixelOcclusion(d.index, d.err, left, right, a, b);
    });
}

int SpectrometerManager::setOddEvenAdjustConfig(const QString &key, uint16_t a, uint16_t b, uint8_t c, uint8_t e)
{
    // The last parameter is called e because d already names the device inside the lambda.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setOddEvenAdjustConfig(d.index, d.err, a, b, c, e);
    });
}

int SpectrometerManager::getOddEvenAdjustConfig(const QString &key, uint16_t *a, uint16_t *b, uint8_t *c, uint8_t *e)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getOddEvenAdjustConfig(d.index, d.err, a, b, c, e);
    });
}

// The balance command is a write (1) of one value with an unused second field.
int SpectrometerManager::set4402BalanceCommand(const QString &key, uint8_t value)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.set4402BalanceCommand(d.index, d.err, 1, 0, value, 0.0);
    });
}

// The device answers three fields; the balance value is the low byte of the third.
uint8_t SpectrometerManager::get4402BalanceCommand(const QString &key)
{
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) {
        // Set to zero first, so the answer is 0 if the SDK writes nothing.
        int16_t first = 0, second = 0, third = 0;
        d.sdk.get4402BalanceCommand(d.index, d.err, &first, &second, &third);
        // The cast to unsigned comes before the mask, so the sign plays no part: a third field of
        // -251, which is 0xFF05, gives 5.
        return uint8_t(uint16_t(third) & 0xFFu);
    });
}

int SpectrometerManager::setAdjacentCellCalibrationEnable(const QString &key, uint8_t on)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setAdjacentCellCalibrationEnable(d.index, d.err, on);
    });
}

uint8_t SpectrometerManager::getAdjacentCellCalibrationEnable(const QString &key)
{
    // Byte answers whatever the SDK returned, without a sign of an SDK error. The other Byte
    // getters of this group do the same, and only a missing device can be told, by 254.
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) {
        return d.sdk.getAdjacentCellCalibrationEnable(d.index, d.err);
    });
}

int SpectrometerManager::setHardwareSubDarkLevelEnable(const QString &key, uint8_t on)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setHardwareSubDarkLevelEnable(d.index, d.err, on);
    });
}

uint8_t SpectrometerManager::getHardwareSubDarkLevelEnable(const QString &key)
{
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) {
        return d.sdk.getHardwareSubDarkLevelEnable(d.index, d.err);
    });
}

int SpectrometerManager::setLowpassFilterEnable(const QString &key, uint8_t on)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setLowpassFilterEnable(d.index, d.err, on);
    });
}

uint8_t SpectrometerManager::getLowpassFilterEnable(const QString &key)
{
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) {
        return d.sdk.getLowpassFilterEnable(d.index, d.err);
    });
}

int SpectrometerManager::setAnalogGain(const QString &key, uint8_t gain)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setAnalogGain(d.index, d.err, gain); });
}

uint8_t SpectrometerManager::getAnalogGain(const QString &key)
{
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) { return d.sdk.getAnalogGain(d.index, d.err); });
}

// The read path subtracts the dark figure according to this status, so it is
// remembered even when the device refuses it.
int SpectrometerManager::setAutoBasingStatus(const QString &key, uint8_t status)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Updated before the SDK call. applyNoiseFigure takes its decision from this field and
        // skips the subtraction when it is 0.
        d.record.update([status](SPECTROMETER_DEVICE_INFO &info) { info.autoBasingStatus = status; });
        d.sdk.setAutoBasingStatus(d.index, d.err, status);
    });
}

uint8_t SpectrometerManager::getAutoBasingStatus(const QString &key)
{
    // Answers the remembered status and does not ask the device, so it also gives one the device
    // refused. The device is still entered, which means the call waits for a running read.
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) {
        return d.record.snapshot().autoBasingStatus;
    });
}

// The minimum is read from the device once; a failed read leaves out at 1 and
// caches nothing, so the next call asks again.
int SpectrometerManager::getMinIntegrationTimeMicrosec(const QString &key, int32_t *out)
{
    // Stands in when the caller passes null, so the code below can write through one pointer
    // without testing it each time.
    int32_t scratch = 0;
    // The preset of 1 is written before the device is looked up, so a missing device leaves a
    // usable value in out too, not only a failed read.
    int32_t *minimum = out ? out : &scratch;
    *minimum = 1;
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // 0 means nothing is cached yet. A device that answers 0 is therefore asked again on the
        // next call.
        const int32_t cached = d.record.snapshot().minIntegrationTimeUs;
        if (cached != 0) {
            *minimum = cached;
            // err is still 0 at this point, so a cached minimum is reported as a success.
            return;
        }
        const int32_t us = d.sdk.getMinIntegrationTimeMicrosec(d.index, d.err);
        if (*d.err != 0)
            return;
        *minimum = us;
        // Reached only after a successful read, so the preset 1 does not end up in the record as
        // if it were the device's minimum.
        d.record.update([us](SPECTROMETER_DEVICE_INFO &info) { info.minIntegrationTimeUs = us; });
    });
}

// ---- interfaces, pins, LED and laser -----------------------------------------------------

int SpectrometerManager::set24PinSerialType(const QString &key, uint8_t type)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.set24PinSerialType(d.index, d.err, type); });
}

uint8_t SpectrometerManager::get24PinSerialType(const QString &key)
{
    return settingCall<SettingAnswer::Byte>(key, [&](SettingDevice &d) { return d.sdk.get24PinSerialType(d.index, d.err); });
}

int SpectrometerManager::setSerialPortBaudrate(const QString &key, uint8_t port, uint32_t baud)
{
    // Port and rate are sent together and are not remembered, so getSerialPortBaudrate asks the
    // device.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setSerialPortBaudrate(d.index, d.err, port, baud);
    });
}

int SpectrometerManager::getSerialPortBaudrate(const QString &key, uint8_t *port, uint32_t *baud)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getSerialPortBaudrate(d.index, d.err, port, baud);
    });
}

int SpectrometerManager::setGPIOX(const QString &key, int pin, int level)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setGPIOX(d.index, d.err, pin, level); });
}

int SpectrometerManager::getGPIOX(const QString &key, int pin, int *level)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // The pin is read even when level is null, so the call can serve to check for an error
        // alone. Otherwise level is written whatever the error, and the caller must look at the
        // answer before using it.
        const int answer = d.sdk.getGPIOX(d.index, d.err, pin);
        if (level)
            *level = answer;
    });
}

int SpectrometerManager::setDACParam(const QString &key, uint8_t channel, float value)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setDACParam(d.index, d.err, channel, value);
    });
}

int SpectrometerManager::getADCParam(const QString &key, uint8_t channel, float *value)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Kept in a local first because the SDK returns the reading as its value, while this
        // method's return value is taken up by the error.
        const float answer = d.sdk.getADCParam(d.index, d.err, channel);
        if (value)
            *value = answer;
    });
}

int SpectrometerManager::setPWMShutterStatus(const QString &key, int channel, int16_t state)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setPWMShutterStatus(d.index, d.err, channel, state);
    });
}

int SpectrometerManager::setLEDLightState(const QString &key, uint8_t state)
{
    // ZeroOne reduces each SDK error to 1, so the error code itself does not reach the caller; a
    // missing device still answers -2.
    return settingCall<SettingAnswer::ZeroOne>(key, [&](SettingDevice &d) {
        // The SDK sets state and brightness only together, so the brightness last given to
        // setLEDLightControl is sent again. After a control call with 1 and 300, switching to
        // state 0 sends 0 and 300.
        uint16_t brightness = 0;
        // The new state is stored and the brightness fetched in the same update, so the pair
        // belongs to one version of the record.
        d.record.update([&](SPECTROMETER_DEVICE_INFO &info) {
            info.ledState = state;
            brightness = info.ledBrightness;
        });
        d.sdk.setLEDLightControl(d.index, d.err, state, brightness);
    });
}

int SpectrometerManager::setLEDLightControl(const QString &key, uint8_t state, uint16_t brightness)
{
    return settingCall<SettingAnswer::ZeroOne>(key, [&](SettingDevice &d) {
        // Stored before the device is asked and kept even after a refusal, so a later
        // setLEDLightState sends this brightness.
        d.record.update([&](SPECTROMETER_DEVICE_INFO &info) {
            info.ledState = state;
            info.ledBrightness = brightness;
        });
        d.sdk.setLEDLightControl(d.index, d.err, state, brightness);
    });
}

int SpectrometerManager::setLaserPower(const QString &key, int power)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setLaserPower(d.index, d.err, power); });
}

int SpectrometerManager::getLaserPower(const QString &key)
{
    // A power of 0 may also mean that the SDK reported an error; a missing device gives -2.
    return settingCall<SettingAnswer::ValueOrZero>(key, [&](SettingDevice &d) { return d.sdk.getLaserPower(d.index, d.err); });
}

int SpectrometerManager::setLaserSwitch(const QString &key, int on)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setLaserSwitch(d.index, d.err, on); });
}

int SpectrometerManager::getLaserState(const QString &key)
{
    // As with the power, 0 covers both the state 0 and a failed query, so it does not prove that
    // the laser answered.
    return settingCall<SettingAnswer::ValueOrZero>(key, [&](SettingDevice &d) { return d.sdk.getLaserState(d.index, d.err); });
}

int SpectrometerManager::setGraceLaserClockHz(const QString &key, uint16_t hz)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setGraceLaserClockHz(d.index, d.err, hz); });
}

int SpectrometerManager::setGraceLaserEnable(const QString &key, uint8_t on)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.setGraceLaserEnable(d.index, d.err, on); });
}

// ---- temperatures and coolers ---------------------------------------------------------------

double SpectrometerManager::getTemperatureCompensatedDrift(const QString &key)
{
    // The answer type follows the lambda, so this is a double throughout: 0.0 after an SDK error
    // and -2.0 for a missing device. A drift of exactly -2 looks the same as the latter.
    return settingCall<SettingAnswer::ValueOrZero>(key, [&](SettingDevice &d) {
        return d.sdk.getTemperatureCompensatedDrift(d.index, d.err);
    });
}

int SpectrometerManager::setTemperatureCompensatedDrift(const QString &key, double drift)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setTemperatureCompensatedDrift(d.index, d.err, drift);
    });
}

int SpectrometerManager::setTECTemperatureSetPoint(const QString &key, double celsius)
{
    // The set point goes to the device without a range check and is not recorded; readTECSetPoint
    // asks the device for it.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setTECTemperatureSetPoint(d.index, d.err, celsius);
    });
}

int SpectrometerManager::readTECSetPoint(const QString &key, double *out)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // out receives the answer also when the SDK reports an error, so its content counts only
        // if this method returns 0.
        const double answer = d.sdk.readTECSetPoint(d.index, d.err);
        if (out)
            *out = answer;
    });
}

int SpectrometerManager::readTECTemperature(const QString &key, double *out)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Read from the device at each call, as a temperature must not come from the record.
        const double answer = d.sdk.readTECTemperature(d.index, d.err);
        if (out)
            *out = answer;
    });
}

int SpectrometerManager::getTECModuleCount_COB(const QString &key)
{
    // The count comes back even with an SDK error set, and no vector of the calls below is sized
    // from it.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        return d.sdk.getTECModuleCount_COB(d.index, d.err);
    });
}

int SpectrometerManager::getTECEnable_COB(const QString &key, uint8_t *enabled)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getTECEnable_COB(d.index, d.err, enabled);
    });
}

int SpectrometerManager::setTECEnable_COB(const QString &key, const QVector<uint8_t> &enabled)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // The clamp keeps the call within the SDK's limit: of seven entries the first five are
        // sent, and nothing tells the caller about the other two.
        d.sdk.setTECEnable_COB(d.index, d.err, enabled.constData(), cobCount(enabled.size()));
    });
}

int SpectrometerManager::setTECTargetTemperatures_COB(const QString &key, const QVector<int16_t> &targets)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Element i is the target of one module, so the order of the vector matters and a module
        // cannot be skipped.
        d.sdk.setTECTargetTemperatures_COB(d.index, d.err, targets.constData(), cobCount(targets.size()));
    });
}

// Both vectors hold exactly the count the device fills.
int SpectrometerManager::getTECTargetTemperatures_COB(const QString &key, QVector<int16_t> &targets,
                                                       QVector<uint8_t> &enabled)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // The size of targets alone decides how many are read; enabled is only resized to match.
        // With targets of 3 entries and enabled empty, both end with 3, and with targets of 8 both
        // are cut to 5.
        const int count = cobCount(targets.size());
        targets.resize(count);
        // Must happen before the call, because the SDK writes count bytes through the raw pointer.
        enabled.resize(count);
        d.sdk.getTECTargetTemperatures_COB(d.index, d.err, targets.data(), enabled.data(), count);
    });
}

int SpectrometerManager::getTECTemperature_COB(const QString &key, QVector<double> &temperatures)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // The caller sizes the vector beforehand, as its size says how many readings to take. It
        // is not resized here, so entries beyond the fifth keep their old values and an empty
        // vector asks for none.
        d.sdk.getTECTemperature_COB(d.index, d.err, temperatures.data(), cobCount(temperatures.size()));
    });
}

int SpectrometerManager::getTECVersion_COB(const QString &key, QString &out)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Zeroed in full, so a text shorter than the field ends at a terminator even if the SDK
        // does not write one.
        char field[kModuleVersionBytes] = {};
        d.sdk.getTECVersion_COB(d.index, d.err, field, kModuleVersionBytes);
        // After an error out keeps the text it had, so a former version is not replaced by an
        // empty one.
        if (*d.err == 0)
            out = moduleVersionText(field);
    });
}

int SpectrometerManager::hasMultiChannelTECModule(const QString &key, uint8_t address)
{
    // Value hands the SDK's answer through, so an error is not turned into a plain 0, which a
    // caller could take for the absence of the module.
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        return d.sdk.hasMultiChannelTECModule(d.index, d.err, address);
    });
}

int SpectrometerManager::setMultiChannelTECAddress(const QString &key, uint8_t address)
{
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        return d.sdk.setMultiChannelTECAddress(d.index, d.err, address);
    });
}

int SpectrometerManager::getMultiChannelTECFanCount(const QString &key, uint8_t address)
{
    // Meant to supply the fans argument of getMultiChannelTECFanConfig. It can be 0 after an error
    // and -2 without a device, so it must be checked before it is narrowed to uint8_t, where -2
    // would become 254.
    return settingCall<SettingAnswer::ValueOrZero>(key, [&](SettingDevice &d) {
        return d.sdk.getMultiChannelTECFanCount(d.index, d.err, address);
    });
}

// No fans: nothing to ask, and the caller's vectors stay as they are.
int SpectrometerManager::getMultiChannelTECFanConfig(const QString &key, uint8_t address, uint8_t fans,
                                                      QVector<uint8_t> &modes, QVector<uint8_t> &speeds)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Returns with err still 0, so no fans counts as a success. The key is checked all the
        // same, and an unknown one answers -2.
        if (fans == 0)
            return;
        // Both vectors get one entry per fan before their raw pointers are handed over.
        modes.resize(fans);
        speeds.resize(fans);
        d.sdk.getMultiChannelTECFanConfig(d.index, d.err, address, fans, modes.data(), speeds.data());
    });
}

int SpectrometerManager::setMultiChannelTECFanConfig(const QString &key, uint8_t address,
                                                      const QVector<uint8_t> &modes, const QVector<uint8_t> &speeds)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        // Only fans with both a mode and a speed are sent: 4 modes and 3 speeds configure 3 fans.
        // The 255 keeps the count within the uint8_t it is cast to, since 256 would turn into 0.
        const int count = std::min({ modes.size(), speeds.size(), 255 });
        d.sdk.setMultiChannelTECFanConfig(d.index, d.err, address, uint8_t(count), modes.constData(), speeds.constData());
    });
}

int SpectrometerManager::getMultiChannelTECParam(const QString &key, uint8_t address, QVector<float> &values,
                                                  QVector<char> &flags, int count)
{
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        // A negative count is treated as 0, because a vector cannot be resized to a negative
        // length.
        const int n = std::max(count, 0);
        // Resizing happens once the device is held, so an unknown key leaves the caller's vectors
        // as they were.
        values.resize(n);
        flags.resize(n);
        return d.sdk.getMultiChannelTECParam(d.index, d.err, address, values.data(), flags.data(), n);
    });
}

// The device reads one flag per value: missing flags are sent as zeros.
int SpectrometerManager::setMultiChannelTECParam(const QString &key, uint8_t address, const QVector<float> &values,
                                                  const QByteArray &flags)
{
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        const int count = values.size();
        // The copy shares its data with flags until the append, which detaches it; the caller's
        // array is not changed.
        QByteArray padded = flags;
        // Three values with one flag get two zero bytes appended. Surplus flags need no trimming,
        // as the count passed on is that of the values.
        if (padded.size() < count)
            padded.append(QByteArray(count - padded.size(), '\0'));
        return d.sdk.setMultiChannelTECParam(d.index, d.err, address, values.constData(), padded.constData(), count);
    });
}

int SpectrometerManager::getMultiChannelTECTemperature(const QString &key, uint8_t address,
                                                        QVector<float> &temperatures, int count)
{
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        // The vector gets exactly this length before the SDK writes through its pointer, so its
        // former size does not matter.
        const int n = std::max(count, 0);
        temperatures.resize(n);
        return d.sdk.getMultiChannelTECTemperature(d.index, d.err, address, temperatures.data(), n);
    });
}

int SpectrometerManager::getMultiChannelTECFirmwareVersion(const QString &key, uint8_t address, QString &out)
{
    return settingCall<SettingAnswer::Value>(key, [&](SettingDevice &d) {
        char field[kModuleVersionBytes] = {};
        const int answer = d.sdk.getMultiChannelTECFirmwareVersion(d.index, d.err, address, field, kModuleVersionBytes);
        // Unlike getTECVersion_COB, out is set whatever the error. The field starts zeroed, so the
        // text is empty if the SDK wrote nothing.
        out = moduleVersionText(field);
        return answer;
    });
}

// ---- clock, versions, EEPROM, raw endpoints, dark coefficients -------------------------------

int SpectrometerManager::setDeviceRTCtime(const QString &key, int year, int month, int day, int hour, int minute,
                                          int second)
{
    // Date and time are passed on without a check, and the whole set goes out in one call.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.setDeviceRTCtime(d.index, d.err, year, month, day, hour, minute, second);
    });
}

int SpectrometerManager::getDeviceRTCtime(const QString &key, int *year, int *month, int *day, int *hour,
                                          int *minute, int *second)
{
    // The six fields come from a single SDK call, so they belong to one reading; asking for them
    // separately could straddle a change of minute or day.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getDeviceRTCtime(d.index, d.err, year, month, day, hour, minute, second);
    });
}

int SpectrometerManager::getFpgaVersion(const QString &key, char *text, int length)
{
    // The caller provides the buffer and its length. The text is not copied or terminated here, so
    // callers must not rely on this method for a closing zero.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getFpgaVersion(d.index, d.err, text, length);
    });
}

int SpectrometerManager::getStm32Version(const QString &key, char *text, int length)
{
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) {
        d.sdk.getStm32Version(d.index, d.err, text, length);
    });
}

int SpectrometerManager::readEEPROMSlot(const QString &key, int slot, uint8_t *buffer, int length)
{
    // Answers the number the SDK returned, or 0 after an error, so the error code is lost. A
    // missing device gives -2, hence a test for a positive answer covers both failures.
    return settingCall<SettingAnswer::Bytes>(key, [&](SettingDevice &d) {
        return d.sdk.readEEPROMSlot(d.index, d.err, slot, buffer, length);
    });
}

int SpectrometerManager::writeEEPROMSlot(const QString &key, int slot, const uint8_t *buffer, int length)
{
    // Compare the answer with length rather than with 0, since 0 is what an error gives and a
    // positive number may still be smaller than the length.
    return settingCall<SettingAnswer::Bytes>(key, [&](SettingDevice &d) {
        return d.sdk.writeEEPROMSlot(d.index, d.err, slot, buffer, length);
    });
}

int SpectrometerManager::readRawData(const QString &key, uint8_t endpoint, uint8_t *buffer, uint32_t length,
                                     uint32_t timeoutMs)
{
    // The device stays held for as long as the SDK waits, so a long timeoutMs also delays the
    // other keyed calls that enter this device.
    return settingCall<SettingAnswer::Bytes>(key, [&](SettingDevice &d) {
        return d.sdk.readRawData(d.index, d.err, endpoint, buffer, length, timeoutMs);
    });
}

int SpectrometerManager::writeRawData(const QString &key, uint8_t endpoint, const uint8_t *buffer, uint32_t length)
{
    // Shares the device lock with the spectrum reads, so raw bytes are not sent in the middle of
    // one.
    return settingCall<SettingAnswer::Bytes>(key, [&](SettingDevice &d) {
        return d.sdk.writeRawData(d.index, d.err, endpoint, buffer, length);
    });
}

int SpectrometerManager::readDarkCoef(const QString &key, float *values, int n)
{
    // values must have room for n floats, and n is passed on as given. The coefficients go only to
    // the caller; the noise figure used by the read path is set separately by setNoiseFigure.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.readDarkCoef(d.index, d.err, values, n); });
}

int SpectrometerManager::writeDarkCoef(const QString &key, const float *values, int n)
{
    // Writes to the device only. Spectra already corrected by a noise figure, and the figure
    // itself, are not affected by this call.
    return settingCall<SettingAnswer::Err>(key, [&](SettingDevice &d) { d.sdk.writeDarkCoef(d.index, d.err, values, n); });
}
