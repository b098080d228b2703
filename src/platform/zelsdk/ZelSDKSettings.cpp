// The setting methods of the simulated SDK: every value is kept per device and
// channel, so each getter answers what its setter stored (or what a test
// preset). A failed call changes nothing and writes no output; its answer is
// -1 (0xFF for byte answers), transfers report 0 bytes unless a test scripted
// a byte count along with the failure.

#include "platform/zelsdk/ZelSDKWrapper.h"

#include "platform/zelsdk/ZelSimDevice.h"
#include "platform/zelsdk/ZelSimSettings.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <chrono>
#include <thread>

namespace {
// Getters start their answer at this value and the body overwrites it only on success, so a failed
// call simply leaves it in place. In float and double getters it becomes -1.0.
constexpr int kFailed = -1;
// A stored 255 reads the same as a failure, so a byte answer alone cannot tell the two apart.
constexpr uint8_t kFailedByte = 0xFF;
// Upper limit for the version texts of the cooler modules: a longer caller buffer is written only
// in its first 16 bytes.
constexpr int kModuleVersionBytes = 16;
// Keeps the shift in setPixelBinningMode() within an int: the mode may be as large as 65535, but
// the largest group is 1 << 15 = 32768 pixels.
constexpr int kMaxBinningShift = 15;

using Body = std::function<void(ZelSimDevice *device, int &code)>;

// One value of a logged argument: numbers in the C locale, lists joined by ",".
QString argumentText(const QVariant &value)
{
    // Each item goes through this function again, so numbers in a list are formatted like single
    // ones: 1, 2.5 and 3 give "1,2.5,3". A list inside a list loses its borders, as both levels
    // use the same comma.
    if (value.type() == QVariant::List) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items << argumentText(item);
        return items.join(',');
    }
    // QVariant::Type has no entry for float, so that case is compared by its metatype number.
    // Seven significant digits hide the noise of widening a float: 0.1f is logged as "0.1", not
    // 0.1000000015.
    if (value.type() == QVariant::Double || int(value.type()) == int(QMetaType::Float))
        return QString::number(value.toDouble(), 'g', 7);
    return value.toString();
}

// The argument text of the call log: "name=value" items separated by spaces.
QString args(std::initializer_list<std::pair<const char *, QVariant>> named)
{
    // For example, delay 5 and width 2 give "delay=5 width=2". Both places are filled in one arg()
    // call, so a percent sign within a value is not mistaken for a place marker. An empty value
    // still leaves its "name=" item.
    QStringList parts;
    for (const auto &item : named)
        parts << QString("%1=%2").arg(QLatin1String(item.first), argumentText(item.second));
    return parts.join(' ');
}

// Stores value under name for the device's selected channel when the call succeeds.
Body store(const QString &name, const QVariant &value)
{
    // The lambda copies name and value, because it runs later, inside deviceCall(), when the
    // references may have ended. The channel is looked up only at that time, so the value goes to
    // the channel selected when the call is carried out.
    return [=](ZelSimDevice *device, int &code) {
        if (code == 0)
            device->settings.setValue(device->channel, name, value);
    };
}

// Reads name of the selected channel into *out when the call succeeds.
template <typename T>
Body fetch(const QString &name, const QVariant &fallback, T *out)
{
    // Only the pointer is copied, so the target must be valid and must live until the body has
    // run. Getters pass the address of a local variable that they return right after deviceCall().
    return [=](ZelSimDevice *device, int &code) {
        // T follows from the type of the out pointer, so the stored number is converted to the
        // caller's width here. The fallback answers for a setting that has no stored value.
        if (code == 0)
            *out = device->settings.value(device->channel, name, fallback).template value<T>();
    };
}

// Turns a braced group into one list, so a setting with several fields is stored under one key and
// changes as a whole. Readers find the fields by position, which makes the order of the items part
// of the format.
QVariantList listOf(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

// Numbers are kept as whole numbers or doubles, so bytes never turn into characters.
template <typename T>
QVariantList listFrom(const T *values, int count)
{
    using Kept = std::conditional_t<std::is_floating_point<T>::value, double, qlonglong>;
    // A null pointer or a count of zero or less gives an empty list. The values are copied out of
    // the caller's array, so the list stays valid after the call returns.
    QVariantList list;
    for (int i = 0; values && i < count; ++i)
        list << QVariant::fromValue(Kept(values[i]));
    return list;
}

// Writes exactly count elements, whatever the length of the list: {5, 6} with count 4 gives 5, 6,
// 0, 0, and surplus items are ignored. A caller therefore never sees old contents after a
// successful read. A null out is skipped, which makes such outputs optional.
template <typename T>
void listInto(const QVariantList &list, T *out, int count)
{
    for (int i = 0; out && i < count; ++i)
        out[i] = i < list.size() ? list[i].value<T>() : T();
}

// A fixed-width text field: the text, cut to the field, zero-padded; a text
// as long as the field has no terminator.
void fillField(const QByteArray &text, char *out, int length)
{
    // The length has to be positive before it is cast to size_t, where a negative number would
    // turn into a huge one.
    if (!out || length <= 0)
        return;
    // Clearing the whole field first provides the padding; the copy then covers only the bytes
    // that exist. "ABC" in a field of 5 ends in two zero bytes.
    std::memset(out, 0, size_t(length));
    std::memcpy(out, text.constData(), size_t(std::min(int(text.size()), length)));
}

// A NUL-terminated text in a caller's buffer: a field one byte longer than the text it may hold.
void copyTerminated(const QByteArray &text, char *out, int length)
{
    // One byte is held back for the terminator, so a length of 1 gives an empty text. With a
    // length of 0 there is no room even for that and nothing is written.
    if (length > 0)
        fillField(text.left(length - 1), out, length);
}

// p(a*i + b) as a polynomial in i, coefficients in ascending powers.
QVector<double> composeLinear(const QVector<double> &p, double a, double b)
{
    // Expands each power by the binomial theorem and collects the terms by power of i. With p =
    // {100, 2}, a = 2 and b = 0.5 the result is {101, 4}: the constant gains 2 * 0.5 and the slope
    // becomes 2 * 2. The degree stays the same, so q needs no more places than p.
    QVector<double> q(p.size(), 0.0);
    for (int j = 0; j < p.size(); ++j) {
        // (a i + b)^j = sum_k C(j,k) a^k b^(j-k) i^k
        double binomial = 1.0;
        // k never exceeds j, so q[k] stays within the vector.
        for (int k = 0; k <= j; ++k) {
            // std::pow(0, 0) is 1, which matters when b is 0: only the term k = j remains, and
            // with a = 1 the polynomial comes back unchanged.
            q[k] += p[j] * binomial * std::pow(a, k) * std::pow(b, j - k);
            // Steps from C(j,k) to C(j,k+1) without factorials. For j = 3 the values are 1, 3, 3,
            // 1; the 0 reached after the last step is not used.
            binomial = binomial * (j - k) / (k + 1);
        }
    }
    return q;
}
} // namespace

// ---- triggers and timing ----------------------------------------------------------------

void ZelSDKWrapper::setTriggerMode(int index, int *err, int mode)
{
    // The plain setters share this form: the name and argument text describe the call, and the
    // body from store() does the work. The key must match the one its getter passes to fetch(), or
    // the getter keeps answering its fallback.
    deviceCall("setTriggerMode", index, err, args({ { "mode", mode } }), store("TriggerMode", mode));
}

void ZelSDKWrapper::setTriggerDelay(int index, int *err, int32_t delay, int32_t width, int edge)
{
    // The three values share one entry in the order delay, width, edge, so a test that presets or
    // reads "TriggerDelay" has to use the same order.
    deviceCall("setTriggerDelay", index, err, args({ { "delay", delay }, { "width", width }, { "edge", edge } }),
               store("TriggerDelay", listOf({ delay, width, edge })));
}

void ZelSDKWrapper::setTriggerHighLevelDelay(int index, int *err, int32_t delay)
{
    // Kept under a key of its own, so it neither changes nor follows the delay that
    // setTriggerDelay() stores.
    deviceCall("setTriggerHighLevelDelay", index, err, args({ { "delay", delay } }),
               store("TriggerHighLevelDelay", delay));
}

void ZelSDKWrapper::setExternalTriggerInDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    // The values are kept in argument order. The in delay, the out delay and the trigger parameter
    // have separate keys, so setting one leaves the other two as they were.
    deviceCall("setExternalTriggerInDelay", index, err, args({ { "a", a }, { "b", b }, { "c", c } }),
               store("ExternalTriggerInDelay", listOf({ a, b, c })));
}

void ZelSDKWrapper::setExternalTriggerOutDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    deviceCall("setExternalTriggerOutDelay", index, err, args({ { "a", a }, { "b", b }, { "c", c } }),
               store("ExternalTriggerOutDelay", listOf({ a, b, c })));
}

void ZelSDKWrapper::setExternalTriggerParameter(int index, int *err, uint16_t a, uint16_t b, uint16_t c)
{
    deviceCall("setExternalTriggerParameter", index, err, args({ { "a", a }, { "b", b }, { "c", c } }),
               store("ExternalTriggerParameter", listOf({ a, b, c })));
}

// Each poll takes the next scripted signal; a failed poll consumes nothing.
int ZelSDKWrapper::getRamanExternalTriggerSignal(int index, int *err)
{
    // The lambda writes to this local by reference, so it relies on deviceCall() running the body
    // before it returns. If the body finds an error code, -1 is what the caller gets.
    int answer = kFailed;
    deviceCall("getRamanExternalTriggerSignal", index, err, QString(), [&](ZelSimDevice *device, int &code) {
        if (code == 0)
            answer = device->settings.takeTrigger();
    });
    return answer;
}

void ZelSDKWrapper::setCCDDelay(int index, int *err, uint32_t delay)
{
    // The delay goes into the QVariant as an unsigned int, so values above 2147483647 keep their
    // size.
    deviceCall("setCCDDelay", index, err, args({ { "delay", delay } }), store("CCDDelay", delay));
}

void ZelSDKWrapper::cleanFrameNumber(int index, int *err)
{
    // The frame counter is a field of the device and not a stored setting, so this reset does not
    // depend on the selected channel.
    deviceCall("cleanFrameNumber", index, err, QString(), [](ZelSimDevice *device, int &code) {
        if (code == 0)
            device->frameNumber = 0;
    });
}

// ---- averaging, smoothing, data format ----------------------------------------------------

void ZelSDKWrapper::setAverage(int index, int *err, uint16_t count)
{
    deviceCall("setAverage", index, err, args({ { "count", count } }), store("Average", count));
}

int ZelSDKWrapper::getAverage(int index, int *err)
{
    int answer = kFailed;
    // A channel without a stored count answers 1 rather than 0.
    deviceCall("getAverage", index, err, QString(), fetch("Average", 1, &answer));
    return answer;
}

// The device answers the mode now in force.
int ZelSDKWrapper::setAverageMode(int index, int *err, uint8_t mode)
{
    int answer = kFailed;
    // store() would keep the mode but could not set the answer, hence a body of its own. The
    // answer lies between 0 and 255, so it cannot be confused with -1.
    deviceCall("setAverageMode", index, err, args({ { "mode", mode } }), [&](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        device->settings.setValue(device->channel, "AverageMode", mode);
        answer = mode;
    });
    return answer;
}

// The mode comes back twice, as the answer and through the pointer, which may be null. After a
// failure the answer is -1 and *mode keeps its old value.
int ZelSDKWrapper::getAverageMode(int index, int *err, uint8_t *mode)
{
    int answer = kFailed;
    deviceCall("getAverageMode", index, err, QString(), [&](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        answer = device->settings.value(device->channel, "AverageMode", 0).toInt();
        // The output holds only the low eight bits. If a test presets 300, the answer is 300 and
        // *mode is 44.
        if (mode)
            *mode = uint8_t(answer);
    });
    return answer;
}

void ZelSDKWrapper::cleanHardAvgFlag(int index, int *err)
{
    // Clearing means storing 0 for the selected channel. A test can preset "HardAvgFlag" to
    // another number and check with settingValue() that this call reset it.
    deviceCall("cleanHardAvgFlag", index, err, QString(), store("HardAvgFlag", 0));
}

void ZelSDKWrapper::setBoxcar(int index, int *err, uint16_t width)
{
    deviceCall("setBoxcar", index, err, args({ { "width", width } }), store("Boxcar", width));
}

int ZelSDKWrapper::getBoxcar(int index, int *err)
{
    int answer = kFailed;
    deviceCall("getBoxcar", index, err, QString(), fetch("Boxcar", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setBoxcarMode(int index, int *err, uint8_t mode)
{
    deviceCall("setBoxcarMode", index, err, args({ { "mode", mode } }), store("BoxcarMode", mode));
}

uint8_t ZelSDKWrapper::getBoxcarMode(int index, int *err)
{
    // The type of this local makes fetch() convert the stored number to a byte; the other byte
    // getters work in the same way.
    uint8_t answer = kFailedByte;
    deviceCall("getBoxcarMode", index, err, QString(), fetch("BoxcarMode", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setDataStretchMode(int index, int *err, uint8_t mode)
{
    deviceCall("setDataStretchMode", index, err, args({ { "mode", mode } }), store("DataStretchMode", mode));
}

uint8_t ZelSDKWrapper::getDataStretchMode(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("getDataStretchMode", index, err, QString(), fetch("DataStretchMode", 0, &answer));
    return answer;
}

// Binning mode m joins 2^m neighbouring pixels: the device then delivers that
// many times fewer pixels, each at the centre wavelength of its group.
void ZelSDKWrapper::setPixelBinningMode(int index, int *err, uint16_t mode)
{
    deviceCall("setPixelBinningMode", index, err, args({ { "mode", mode } }), [=](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        // Both are references on purpose: the changes below must reach the device's own script,
        // because the pixel count and the wavelengths are taken from there.
        ZelSimSettings &settings = device->settings;
        ZelSimDeviceScript &script = device->script();
        // The unbinned geometry is saved once, before the first change, and each later mode is
        // worked out from it. Starting from 2048 pixels, mode 2 gives 512 and a following mode 1
        // gives 1024; computing from the current count would give 256 instead.
        if (!settings.hasUnbinnedGeometry())
            settings.rememberUnbinnedGeometry(script.pixelCount, script.wavelengthPolynomial);
        // Mode 3 gives groups of 8 pixels, and mode 0 gives groups of 1, which restores the
        // unbinned geometry. The template argument is needed because mode and the limit have
        // different types.
        const int group = 1 << std::min<int>(mode, kMaxBinningShift);
        // Whole-number division drops an incomplete last group: 2050 pixels in groups of 4 give
        // 512, and two pixels are left out. At least one pixel always remains, even when the group
        // is larger than the detector.
        script.pixelCount = std::max(1, settings.unbinnedPixelCount() / group);
        // New pixel i covers old pixels group * i to group * i + group - 1, whose middle is group
        // * i + (group - 1) / 2. In groups of 4, pixel 1 covers 4 to 7 and has its centre at 5.5.
        // Dividing by 2.0 keeps the half.
        script.wavelengthPolynomial = composeLinear(settings.unbinnedPolynomial(), group, (group - 1) / 2.0);
        // The mode is stored as given, before any limit: mode 20 uses groups of 32768 pixels but
        // reads back as 20.
        settings.setValue(device->channel, "PixelBinningMode", mode);
    });
}

void ZelSDKWrapper::getPixelBinningMode(int index, int *err, uint16_t *mode)
{
    // The value goes straight to the caller's pointer, which must be valid for a successful call.
    // After a failure *mode is left as it was.
    deviceCall("getPixelBinningMode", index, err, QString(), fetch("PixelBinningMode", 0, mode));
}

void ZelSDKWrapper::setTimeBinningMode(int index, int *err, uint16_t mode)
{
    // Unlike setPixelBinningMode(), this body only records the mode and leaves the pixel count and
    // the wavelength polynomial alone.
    deviceCall("setTimeBinningMode", index, err, args({ { "mode", mode } }), store("TimeBinningMode", mode));
}

void ZelSDKWrapper::getTimeBinningMode(int index, int *err, uint16_t *mode)
{
    deviceCall("getTimeBinningMode", index, err, QString(), fetch("TimeBinningMode", 0, mode));
}

void ZelSDKWrapper::setSpectralPixelOcclusion(int index, int *err, uint16_t left, uint16_t right, uint8_t a, uint8_t b)
{
    // The order left, right, a, b is the layout that getSpectralPixelOcclusion() takes apart, so
    // the two methods have to change together.
    deviceCall("setSpectralPixelOcclusion", index, err,
               args({ { "left", left }, { "right", right }, { "a", a }, { "b", b } }),
               store("SpectralPixelOcclusion", listOf({ left, right, a, b })));
}

void ZelSDKWrapper::getSpectralPixelOcclusion(int index, int *err, uint16_t *left, uint16_t *right, uint8_t *a, uint8_t *b)
{
    deviceCall("getSpectralPixelOcclusion", index, err, QString(), [=](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        // No fallback is given, so without a stored value the list is empty and the outputs become
        // 0.
        const QVariantList v = device->settings.value(device->channel, "SpectralPixelOcclusion").toList();
        // The outputs differ in width, so each is filled from a slice of one item. A slice beyond
        // the end is empty, which listInto() turns into 0, and a null pointer just skips its
        // field.
        listInto(v.mid(0, 1), left, 1);
        listInto(v.mid(1, 1), right, 1);
        listInto(v.mid(2, 1), a, 1);
        listInto(v.mid(3, 1), b, 1);
    });
}

void ZelSDKWrapper::setOddEvenAdjustConfig(int index, int *err, uint16_t a, uint16_t b, uint8_t c, uint8_t d)
{
    // The four values are stored by position, and getOddEvenAdjustConfig() reads them back in the
    // same order.
    deviceCall("setOddEvenAdjustConfig", index, err, args({ { "a", a }, { "b", b }, { "c", c }, { "d", d } }),
               store("OddEvenAdjustConfig", listOf({ a, b, c, d })));
}

void ZelSDKWrapper::getOddEvenAdjustConfig(int index, int *err, uint16_t *a, uint16_t *b, uint8_t *c, uint8_t *d)
{
    deviceCall("getOddEvenAdjustConfig", index, err, QString(), [=](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        // An unset configuration gives an empty list and therefore zeros in the outputs that are
        // not null.
        const QVariantList v = device->settings.value(device->channel, "OddEvenAdjustConfig").toList();
        listInto(v.mid(0, 1), a, 1);
        listInto(v.mid(1, 1), b, 1);
        listInto(v.mid(2, 1), c, 1);
        listInto(v.mid(3, 1), d, 1);
    });
}

// The command writes (first field 1) one balance value; the reply carries three
// fields, the value in the third.
void ZelSDKWrapper::set4402BalanceCommand(int index, int *err, uint8_t write, uint8_t reserved, uint8_t value, double extra)
{
    deviceCall("set4402BalanceCommand", index, err,
               args({ { "write", write }, { "reserved", reserved }, { "value", value }, { "extra", extra } }),
               [=](ZelSimDevice *device, int &code) {
                   // With any other first field the call still succeeds but leaves the stored
                   // balance alone. The reserved and extra values appear only in the argument
                   // text.
                   if (code == 0 && write == 1)
                       device->settings.setValue(device->channel, "4402Balance", value);
               });
}

void ZelSDKWrapper::get4402BalanceCommand(int index, int *err, int16_t *a, int16_t *b, int16_t *c)
{
    deviceCall("get4402BalanceCommand", index, err, QString(), [=](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        // The first two fields of the reply are fixed; only the third depends on what was stored,
        // and it is 0 before the first write. Each pointer may be null by itself.
        if (a) *a = 1;
        if (b) *b = 0;
        if (c) *c = int16_t(device->settings.value(device->channel, "4402Balance", 0).toInt());
    });
}

void ZelSDKWrapper::setAdjacentCellCalibrationEnable(int index, int *err, uint8_t on)
{
    // The number is kept as given and not reduced to 0 or 1, so a 2 reads back as 2.
    deviceCall("setAdjacentCellCalibrationEnable", index, err, args({ { "on", on } }),
               store("AdjacentCellCalibrationEnable", on));
}

uint8_t ZelSDKWrapper::getAdjacentCellCalibrationEnable(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("getAdjacentCellCalibrationEnable", index, err, QString(),
               fetch("AdjacentCellCalibrationEnable", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setHardwareSubDarkLevelEnable(int index, int *err, uint8_t on)
{
    deviceCall("setHardwareSubDarkLevelEnable", index, err, args({ { "on", on } }),
               store("HardwareSubDarkLevelEnable", on));
}

uint8_t ZelSDKWrapper::getHardwareSubDarkLevelEnable(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("getHardwareSubDarkLevelEnable", index, err, QString(), fetch("HardwareSubDarkLevelEnable", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setLowpassFilterEnable(int index, int *err, uint8_t on)
{
    deviceCall("setLowpassFilterEnable", index, err, args({ { "on", on } }), store("LowpassFilterEnable", on));
}

uint8_t ZelSDKWrapper::getLowpassFilterEnable(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("getLowpassFilterEnable", index, err, QString(), fetch("LowpassFilterEnable", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setAnalogGain(int index, int *err, uint8_t gain)
{
    deviceCall("setAnalogGain", index, err, args({ { "gain", gain } }), store("AnalogGain", gain));
}

uint8_t ZelSDKWrapper::getAnalogGain(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("getAnalogGain", index, err, QString(), fetch("AnalogGain", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setAutoBasingStatus(int index, int *err, uint8_t status)
{
    // A test can check the value with settingValue() under the key "AutoBasingStatus".
    deviceCall("setAutoBasingStatus", index, err, args({ { "status", status } }), store("AutoBasingStatus", status));
}

// ---- interfaces, pins, LED, laser ---------------------------------------------------------

void ZelSDKWrapper::set24PinSerialType(int index, int *err, uint8_t type)
{
    deviceCall("set24PinSerialType", index, err, args({ { "type", type } }), store("24PinSerialType", type));
}

uint8_t ZelSDKWrapper::get24PinSerialType(int index, int *err)
{
    uint8_t answer = kFailedByte;
    deviceCall("get24PinSerialType", index, err, QString(), fetch("24PinSerialType", 0, &answer));
    return answer;
}

// Ports are numbered; the getter reads the baud rate of the port *port names.
void ZelSDKWrapper::setSerialPortBaudrate(int index, int *err, uint8_t port, uint32_t baud)
{
    // The port number is part of the key, so each port keeps its own rate: port 2 is stored under
    // "SerialPortBaudrate/2".
    deviceCall("setSerialPortBaudrate", index, err, args({ { "port", port }, { "baud", baud } }),
               store(QString("SerialPortBaudrate/%1").arg(port), baud));
}

void ZelSDKWrapper::getSerialPortBaudrate(int index, int *err, uint8_t *port, uint32_t *baud)
{
    // The port is an input here although it is passed by pointer. It is read once before the call,
    // because both the argument text and the key need it. A null pointer asks for port 0, and
    // *port is not written back.
    const uint8_t asked = port ? *port : 0;
    deviceCall("getSerialPortBaudrate", index, err, args({ { "port", asked } }),
               fetch(QString("SerialPortBaudrate/%1").arg(asked), 115200u, baud));
}

void ZelSDKWrapper::setGPIOX(int index, int *err, int pin, int level)
{
    // Each pin has its own entry, for example "GPIO/3", and getGPIOX() builds the same key. The
    // level is kept as any whole number.
    deviceCall("setGPIOX", index, err, args({ { "pin", pin }, { "level", level } }),
               store(QString("GPIO/%1").arg(pin), level));
}

int ZelSDKWrapper::getGPIOX(int index, int *err, int pin)
{
    int answer = kFailed;
    deviceCall("getGPIOX", index, err, args({ { "pin", pin } }), fetch(QString("GPIO/%1").arg(pin), 0, &answer));
    return answer;
}

void ZelSDKWrapper::setDACParam(int index, int *err, uint8_t channel, float value)
{
    // Outputs are kept under "DAC/n" while getADCParam() reads "ADC/n", so setting an output does
    // not show up as a measured input. A test presets the "ADC/n" entry to supply a reading.
    deviceCall("setDACParam", index, err, args({ { "channel", channel }, { "value", value } }),
               store(QString("DAC/%1").arg(channel), value));
}

float ZelSDKWrapper::getADCParam(int index, int *err, uint8_t channel)
{
    // The whole number -1 becomes -1.0f here, so a preset reading of exactly -1 looks the same as
    // a failure.
    float answer = kFailed;
    deviceCall("getADCParam", index, err, args({ { "channel", channel } }),
               fetch(QString("ADC/%1").arg(channel), 0.0f, &answer));
    return answer;
}

void ZelSDKWrapper::setPWMShutterStatus(int index, int *err, int channel, int16_t state)
{
    // The channel argument is part of the key and does not replace the device's selected channel:
    // both together decide which entry is written.
    deviceCall("setPWMShutterStatus", index, err, args({ { "channel", channel }, { "state", state } }),
               store(QString("PWMShutter/%1").arg(channel), state));
}

void ZelSDKWrapper::setLEDLightControl(int index, int *err, uint8_t state, uint16_t brightness)
{
    // State and brightness are one entry, in that order, so a call always replaces both.
    deviceCall("setLEDLightControl", index, err, args({ { "state", state }, { "brightness", brightness } }),
               store("LEDLightControl", listOf({ state, brightness })));
}

void ZelSDKWrapper::setLaserPower(int index, int *err, int power)
{
    // Power and switch are separate entries: turning the laser off does not change the power that
    // getLaserPower() reports.
    deviceCall("setLaserPower", index, err, args({ { "power", power } }), store("LaserPower", power));
}

int ZelSDKWrapper::getLaserPower(int index, int *err)
{
    int answer = kFailed;
    deviceCall("getLaserPower", index, err, QString(), fetch("LaserPower", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setLaserSwitch(int index, int *err, int on)
{
    deviceCall("setLaserSwitch", index, err, args({ { "on", on } }), store("LaserSwitch", on));
}

int ZelSDKWrapper::getLaserState(int index, int *err)
{
    int answer = kFailed;
    // The state is whatever setLaserSwitch() stored, so a test that wants another state has to
    // preset "LaserSwitch"; a key named after this getter would have no effect.
    deviceCall("getLaserState", index, err, QString(), fetch("LaserSwitch", 0, &answer));
    return answer;
}

void ZelSDKWrapper::setGraceLaserClockHz(int index, int *err, uint16_t hz)
{
    deviceCall("setGraceLaserClockHz", index, err, args({ { "hz", hz } }), store("GraceLaserClockHz", hz));
}

void ZelSDKWrapper::setGraceLaserEnable(int index, int *err, uint8_t on)
{
    deviceCall("setGraceLaserEnable", index, err, args({ { "on", on } }), store("GraceLaserEnable", on));
}

// ---- temperature and coolers --------------------------------------------------------------

double ZelSDKWrapper::getTemperatureCompensatedDrift(int index, int *err)
{
    // A drift of -1.0 is a possible setting as well as the failure answer, so the number alone
    // does not show that the call failed.
    double answer = kFailed;
    deviceCall("getTemperatureCompensatedDrift", index, err, QString(),
               fetch("TemperatureCompensatedDrift", 0.0, &answer));
    return answer;
}

void ZelSDKWrapper::setTemperatureCompensatedDrift(int index, int *err, double drift)
{
    deviceCall("setTemperatureCompensatedDrift", index, err, args({ { "drift", drift } }),
               store("TemperatureCompensatedDrift", drift));
}

void ZelSDKWrapper::setTECTemperatureSetPoint(int index, int *err, double celsius)
{
    // This entry serves two readers: readTECSetPoint() returns it directly, and
    // readTECTemperature() uses it when no temperature was preset.
    deviceCall("setTECTemperatureSetPoint", index, err, args({ { "celsius", celsius } }),
               store("TECTemperatureSetPoint", celsius));
}

double ZelSDKWrapper::readTECSetPoint(int index, int *err)
{
    double answer = kFailed;
    // The fallback has to equal the one in readTECTemperature(); otherwise a cooler nobody has set
    // would seem to be away from its own set point.
    deviceCall("readTECSetPoint", index, err, QString(), fetch("TECTemperatureSetPoint", 25.0, &answer));
    return answer;
}

// The cooler holds its set point unless a test preset another temperature.
double ZelSDKWrapper::readTECTemperature(int index, int *err)
{
    double answer = kFailed;
    deviceCall("readTECTemperature", index, err, QString(), [&](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        const ZelSimSettings &s = device->settings;
        // The set point is looked up first and handed over as the fallback of the outer lookup.
        // After a set point of -10 the reading is -10; once a test presets 3 as "TECTemperature",
        // it stays 3 whatever set point follows.
        answer = s.value(device->channel, "TECTemperature",
                         s.value(device->channel, "TECTemperatureSetPoint", 25.0)).toDouble();
    });
    return answer;
}

int ZelSDKWrapper::getTECModuleCount_COB(int index, int *err)
{
    int answer = kFailed;
    // The count does not follow from the stored targets or enable flags: a test presets it, and
    // without a preset the answer is 0.
    deviceCall("getTECModuleCount_COB", index, err, QString(), fetch("TECModuleCount_COB", 0, &answer));
    return answer;
}

// One byte: bit i set when module i is enabled.
void ZelSDKWrapper::getTECEnable_COB(int index, int *err, uint8_t *enabled)
{
    deviceCall("getTECEnable_COB", index, err, QString(), [=](ZelSimDevice *device, int &code) {
        if (code != 0 || !enabled)
            return;
        // The stored list has one entry per module, as setTECEnable_COB() wrote it, and is packed
        // into bits here.
        const QVariantList flags = device->settings.value(device->channel, "TECEnable_COB").toList();
        uint8_t mask = 0;
        // One byte has room for eight modules, so later entries are ignored. Any number other than
        // 0 counts as enabled: {1, 0, 1} gives binary 101, which is 5.
        for (int i = 0; i < std::min(int(flags.size()), 8); ++i)
            if (flags[i].toUInt() != 0)
                mask |= uint8_t(1u << i);
        *enabled = mask;
    });
}

void ZelSDKWrapper::setTECEnable_COB(int index, int *err, const uint8_t *enabled, int count)
{
    // The input is one byte per module, not the bit mask that getTECEnable_COB() returns. A null
    // array gives an empty list, which then replaces the stored flags.
    const QVariantList values = listFrom(enabled, count);
    deviceCall("setTECEnable_COB", index, err, args({ { "count", count }, { "values", values } }),
               store("TECEnable_COB", values));
}

void ZelSDKWrapper::setTECTargetTemperatures_COB(int index, int *err, const int16_t *targets, int count)
{
    // The values are widened with their sign, so targets below zero are kept and logged correctly.
    const QVariantList values = listFrom(targets, count);
    deviceCall("setTECTargetTemperatures_COB", index, err, args({ { "count", count }, { "values", values } }),
               store("TECTargetTemperatures_COB", values));
}

void ZelSDKWrapper::getTECTargetTemperatures_COB(int index, int *err, int16_t *targets, uint8_t *enabled, int count)
{
    deviceCall("getTECTargetTemperatures_COB", index, err, args({ { "count", count } }),
               [=](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   const ZelSimSettings &s = device->settings;
                   // Both outputs are filled up to count, with zeros where nothing was stored. The
                   // enabled flags come from the same entry as in getTECEnable_COB(), but here
                   // each module gets a byte of its own.
                   listInto(s.value(device->channel, "TECTargetTemperatures_COB").toList(), targets, count);
                   listInto(s.value(device->channel, "TECEnable_COB").toList(), enabled, count);
               });
}

void ZelSDKWrapper::getTECTemperature_COB(int index, int *err, double *temperatures, int count)
{
    deviceCall("getTECTemperature_COB", index, err, args({ { "count", count } }), [=](ZelSimDevice *device, int &code) {
        // The temperatures do not follow the stored targets; they come from a list that a test
        // presets, and positions without a value read 0.
        if (code == 0)
            listInto(device->settings.value(device->channel, "TECTemperature_COB").toList(), temperatures, count);
    });
}

void ZelSDKWrapper::getTECVersion_COB(int index, int *err, char *text, int length)
{
    deviceCall("getTECVersion_COB", index, err, args({ { "length", length } }), [=](ZelSimDevice *device, int &code) {
        // At most 16 bytes are written, even into a longer buffer. The default text has 11
        // characters and is followed by five zero bytes; a text of 16 or more fills the field
        // without a terminator, so callers must not rely on one.
        if (code == 0)
            fillField(device->settings.value(device->channel, "TECVersion_COB", "COB-TEC-1.0").toByteArray(),
                      text, std::min(length, kModuleVersionBytes));
    });
}

int ZelSDKWrapper::hasMultiChannelTECModule(int index, int *err, uint8_t address)
{
    int answer = kFailed;
    // The module address is part of the key, so a test can make a module present at one address
    // and absent at the others.
    deviceCall("hasMultiChannelTECModule", index, err, args({ { "address", address } }),
               fetch(QString("MultiChannelTECModule/%1").arg(address), 0, &answer));
    return answer;
}

int ZelSDKWrapper::setMultiChannelTECAddress(int index, int *err, uint8_t address)
{
    int answer = kFailed;
    deviceCall("setMultiChannelTECAddress", index, err, args({ { "address", address } }),
               [&](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   // The address is only recorded. The other calls for these modules build their
                   // keys from the address they are given, so settings stored under an old address
                   // do not move to the new one.
                   device->settings.setValue(device->channel, "MultiChannelTECAddress", address);
                   answer = 0;
               });
    return answer;
}

int ZelSDKWrapper::getMultiChannelTECFanCount(int index, int *err, uint8_t address)
{
    int answer = kFailed;
    deviceCall("getMultiChannelTECFanCount", index, err, args({ { "address", address } }),
               fetch(QString("MultiChannelTECFanCount/%1").arg(address), 0, &answer));
    return answer;
}

void ZelSDKWrapper::getMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, uint8_t *modes, uint8_t *speeds)
{
    deviceCall("getMultiChannelTECFanConfig", index, err, args({ { "address", address }, { "fans", fans } }),
               [=](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   const ZelSimSettings &s = device->settings;
                   // Modes and speeds are two lists, each filled up to the number of fans with
                   // zeros where none is stored. Either pointer may be null if the caller wants
                   // only the other.
                   listInto(s.value(device->channel, QString("FanModes/%1").arg(address)).toList(), modes, fans);
                   listInto(s.value(device->channel, QString("FanSpeeds/%1").arg(address)).toList(), speeds, fans);
               });
}

void ZelSDKWrapper::setMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, const uint8_t *modes, const uint8_t *speeds)
{
    // Both arrays are copied before the call, so the argument text and the stored values come from
    // the same lists.
    const QVariantList modeList = listFrom(modes, fans);
    const QVariantList speedList = listFrom(speeds, fans);
    deviceCall("setMultiChannelTECFanConfig", index, err,
               args({ { "address", address }, { "fans", fans }, { "modes", modeList }, { "speeds", speedList } }),
               [=](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   // Both entries are written in the same body after one check, so a failed call
                   // cannot change the modes without the speeds.
                   device->settings.setValue(device->channel, QString("FanModes/%1").arg(address), modeList);
                   device->settings.setValue(device->channel, QString("FanSpeeds/%1").arg(address), speedList);
               });
}

// The module's channel calls answer 0 when it took or gave the values, as its
// other calls do (the TEC windows read any other answer as a failed read or write).
int ZelSDKWrapper::getMultiChannelTECParam(int index, int *err, uint8_t address, float *values, char *flags, int count)
{
    int answer = kFailed;
    deviceCall("getMultiChannelTECParam", index, err, args({ { "address", address }, { "count", count } }),
               [&](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   const ZelSimSettings &s = device->settings;
                   listInto(s.value(device->channel, QString("TECParamValues/%1").arg(address)).toList(), values, count);
                   // The flags are kept as raw bytes and not as a list, so listInto() cannot fill
                   // them; the loop below does the same padding with zero bytes.
                   const QByteArray stored = s.value(device->channel, QString("TECParamFlags/%1").arg(address)).toByteArray();
                   for (int i = 0; flags && i < count; ++i)
                       flags[i] = i < stored.size() ? stored[i] : '\0';
                   answer = 0;
               });
    return answer;
}

int ZelSDKWrapper::setMultiChannelTECParam(int index, int *err, uint8_t address, const float *values, const char *flags, int count)
{
    const QVariantList valueList = listFrom(values, count);
    // The count is passed along because flags may contain zero bytes, which would otherwise end
    // the text early. A null pointer or a count of zero or less gives no flags.
    const QByteArray flagBytes = flags && count > 0 ? QByteArray(flags, count) : QByteArray();
    int answer = kFailed;
    deviceCall("setMultiChannelTECParam", index, err,
               args({ { "address", address }, { "count", count }, { "values", valueList },
                      { "flags", QString::fromLatin1(flagBytes.toHex()) } }),
               [&](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   device->settings.setValue(device->channel, QString("TECParamValues/%1").arg(address), valueList);
                   device->settings.setValue(device->channel, QString("TECParamFlags/%1").arg(address), flagBytes);
                   answer = 0;
               });
    return answer;
}

int ZelSDKWrapper::getMultiChannelTECTemperature(int index, int *err, uint8_t address, float *temperatures, int count)
{
    int answer = kFailed;
    deviceCall("getMultiChannelTECTemperature", index, err, args({ { "address", address }, { "count", count } }),
               [&](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   // The readings come only from a preset for this address, not from the
                   // parameters set before. The call answers 0 even when nothing was preset, and
                   // the temperatures are then 0.
                   listInto(device->settings.value(device->channel, QString("MultiChannelTECTemperature/%1").arg(address)).toList(),
                            temperatures, count);
                   answer = 0;
               });
    return answer;
}

int ZelSDKWrapper::getMultiChannelTECFirmwareVersion(int index, int *err, uint8_t address, char *text, int length)
{
    int answer = kFailed;
    deviceCall("getMultiChannelTECFirmwareVersion", index, err, args({ { "address", address }, { "length", length } }),
               [&](ZelSimDevice *device, int &code) {
                   if (code != 0)
                       return;
                   // Follows the same field rule as getTECVersion_COB(): 16 bytes at most, and no
                   // terminator once the text fills the field.
                   fillField(device->settings.value(device->channel, QString("MultiChannelTECFirmwareVersion/%1").arg(address),
                                                    "MCT-1.0").toByteArray(),
                             text, std::min(length, kModuleVersionBytes));
                   answer = 0;
               });
    return answer;
}

// ---- clock, versions, EEPROM, raw data, dark coefficients -----------------------------------

void ZelSDKWrapper::setDeviceRTCtime(int index, int *err, int year, int month, int day, int hour, int minute, int second)
{
    // The six fields are stored as given, without a check that they form a date, and the getter
    // returns them unchanged: this clock does not run on between setting and reading.
    deviceCall("setDeviceRTCtime", index, err,
               args({ { "year", year }, { "month", month }, { "day", day }, { "hour", hour }, { "minute", minute },
                      { "second", second } }),
               store("DeviceRTCtime", listOf({ year, month, day, hour, minute, second })));
}

void ZelSDKWrapper::getDeviceRTCtime(int index, int *err, int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    deviceCall("getDeviceRTCtime", index, err, QString(), [=](ZelSimDevice *device, int &code) {
        if (code != 0)
            return;
        // A clock that was not set answers midnight on 1 January 2000.
        const QVariantList t = device->settings.value(device->channel, "DeviceRTCtime",
                                                      listOf({ 2000, 1, 1, 0, 0, 0 })).toList();
        // The order has to match the list stored by setDeviceRTCtime(), since the fields are known
        // only by position. A null pointer in the array skips that field.
        int *fields[] = { year, month, day, hour, minute, second };
        for (int i = 0; i < 6; ++i)
            listInto(t.mid(i, 1), fields[i], 1);
    });
}

void ZelSDKWrapper::getFpgaVersion(int index, int *err, char *text, int length)
{
    deviceCall("getFpgaVersion", index, err, args({ { "length", length } }), [=](ZelSimDevice *device, int &code) {
        // This text always ends in a terminator if length is positive, unlike the version fields
        // of the cooler modules. A length of 8 gives the seven characters "SIM-FPG" and the
        // terminator.
        if (code == 0)
            copyTerminated(device->settings.value(device->channel, "FpgaVersion", "SIM-FPGA-1.0").toByteArray(), text, length);
    });
}

void ZelSDKWrapper::getStm32Version(int index, int *err, char *text, int length)
{
    deviceCall("getStm32Version", index, err, args({ { "length", length } }), [=](ZelSimDevice *device, int &code) {
        // The default text has 11 characters, so the buffer needs 12 bytes to receive it whole; a
        // shorter one gets a cut but terminated text.
        if (code == 0)
            copyTerminated(device->settings.value(device->channel, "Stm32Version", "SIM-MCU-1.0").toByteArray(), text, length);
    });
}

namespace {
// The answer of a transfer: the bytes moved, or after a scripted failure the
// byte count scripted with it (0 unless a test asked for more).
int transferAnswer(ZelSimDevice *device, int code, const char *method, int moved)
{
    if (code == 0)
        return moved;
    // After a failure the device may be null, so it is checked before use. The count is found by
    // method name, which must be spelled as in failNextTransfer().
    return device ? device->settings.failureBytes(QString::fromLatin1(method)) : 0;
}
} // namespace

// EEPROM slots hold 16 bytes each.
int ZelSDKWrapper::readEEPROMSlot(int index, int *err, int slot, uint8_t *buffer, int length)
{
    int answer = 0;
    deviceCall("readEEPROMSlot", index, err, args({ { "slot", slot }, { "length", length } }),
               [&](ZelSimDevice *device, int &code) {
                   // The slot is checked only while no other error is present, so an earlier
                   // failure keeps its code. Changing code here turns the call into a failure:
                   // slot 256 gives ErrBadArgument and moves nothing.
                   if (code == 0 && (slot < 0 || slot > 255))
                       code = ErrBadArgument;
                   int moved = 0;
                   if (code == 0 && buffer && length > 0) {
                       // Brings the slot to exactly 16 bytes, padding short contents with zeros
                       // and cutting longer ones. This keeps the copy below within the array even
                       // for a slot that was never written.
                       const QByteArray bytes = device->script().eeprom.value(slot).leftJustified(16, '\0', true);
                       // The answer counts the bytes copied, not those asked for: a length of 40
                       // gives 16, and the rest of the caller's buffer is not touched.
                       moved = std::min(length, 16);
                       std::memcpy(buffer, bytes.constData(), size_t(moved));
                   }
                   answer = transferAnswer(device, code, "readEEPROMSlot", moved);
               });
    return answer;
}

int ZelSDKWrapper::writeEEPROMSlot(int index, int *err, int slot, const uint8_t *buffer, int length)
{
    int answer = 0;
    // The bytes offered are logged (hex) so tests see exactly what a caller sends.
    const QByteArray offered = buffer && length > 0
                                   ? QByteArray(reinterpret_cast<const char *>(buffer), std::min(length, 16)).toHex()
                                   : QByteArray();
    deviceCall("writeEEPROMSlot", index, err,
               args({ { "slot", slot }, { "length", length }, { "bytes", QString::fromLatin1(offered) } }),
               [&](ZelSimDevice *device, int &code) {
                   // The same slot range as for reading, 0 to 255, and again an earlier error
                   // takes precedence.
                   if (code == 0 && (slot < 0 || slot > 255))
                       code = ErrBadArgument;
                   int moved = 0;
                   if (code == 0 && buffer && length > 0) {
                       moved = std::min(length, 16);
                       // Replaces the whole slot, whatever it held. After writing 4 bytes over a
                       // full slot, a read gives those 4 followed by 12 zeros.
                       device->script().eeprom[slot] = QByteArray(reinterpret_cast<const char *>(buffer), moved);
                   }
                   answer = transferAnswer(device, code, "writeEEPROMSlot", moved);
               });
    return answer;
}

namespace {
// Writes to this endpoint reach the firmware receiver or the area sensor; their replies are queued
// on the next one, where readRawData() collects them.
constexpr uint8_t kFirmwareOutEndpoint = 0x01;
constexpr uint8_t kFirmwareInEndpoint = 0x81;
// Limits the wait in readRawData() to one minute. Without it, the largest possible time-out would
// block the thread for about 49 days.
constexpr uint32_t kLongestSilenceMs = 60000;
} // namespace

// A read takes the next packet queued on the endpoint; with none waiting it times
// out, at once, or after the time-out when the firmware receiver listens there.
int ZelSDKWrapper::readRawData(int index, int *err, uint8_t endpoint, uint8_t *buffer, uint32_t length, uint32_t timeoutMs)
{
    int answer = 0;
    // Carries the decision out of the body, so that the wait takes place after deviceCall() has
    // returned and not during it.
    bool silent = false;
    deviceCall("readRawData", index, err,
               args({ { "endpoint", endpoint }, { "length", length }, { "timeout", timeoutMs } }),
               [&](ZelSimDevice *device, int &code) {
                   int moved = 0;
                   QByteArray packet;
                   // An empty queue becomes a time-out. The check on code comes first, so a call
                   // that has already failed does not use up a packet.
                   if (code == 0 && !device->settings.takeRawInput(endpoint, &packet)) {
                       code = ErrTimeout;
                       silent = device->firmware && endpoint == kFirmwareInEndpoint;
                   }
                   if (code == 0 && buffer) {
                       // A packet longer than the buffer is cut and its rest is lost, because the
                       // whole packet has left the queue: reading 16 bytes of a 64-byte packet
                       // gives 16, and the next read starts with the next packet.
                       moved = int(std::min<uint32_t>(length, uint32_t(packet.size())));
                       std::memcpy(buffer, packet.constData(), size_t(moved));
                   }
                   answer = transferAnswer(device, code, "readRawData", moved);
               });
    // The full time-out passes even though the error is already decided, so a caller waiting for
    // the firmware receiver sees realistic timing.
    if (silent)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, kLongestSilenceMs)));
    return answer;
}

int ZelSDKWrapper::writeRawData(int index, int *err, uint8_t endpoint, const uint8_t *buffer, uint32_t length)
{
    int answer = 0;
    deviceCall("writeRawData", index, err, args({ { "endpoint", endpoint }, { "length", length } }),
               [&](ZelSimDevice *device, int &code) {
                   int moved = 0;
                   if (code == 0 && buffer) {
                       const QByteArray packet(reinterpret_cast<const char *>(buffer), int(length));
                       bool writeFails = false;
                       QByteArray reply;
                       // An enabled receiver takes precedence and sees each packet sent to this
                       // endpoint; it may return a reply or report a failed write. Without one, an
                       // area sensor answers packets that begin with the given three bytes. Their
                       // length is stated because the zero byte among them would otherwise end the
                       // string.
                       if (device->firmware && endpoint == kFirmwareOutEndpoint)
                           reply = device->firmware->take(packet, &writeFails);
                       else if (device->script().areaSensor && endpoint == kFirmwareOutEndpoint
                                && packet.startsWith(QByteArray("\x6C\x00\x0C", 3)))
                           reply = QByteArray("\x01", 1);
                       if (writeFails) {
                           // A failed write shows up as a short count with the error code still 0:
                           // 64 bytes offered give 63. Callers notice it only by comparing the
                           // count. An empty packet gives 0, and the packet is not recorded.
                           moved = length > 0 ? int(length) - 1 : 0;
                       } else {
                           // Keeps the packet for rawOutput(), whichever endpoint it went to.
                           device->settings.recordRawOutput(endpoint, packet);
                           moved = int(length);
                           if (!reply.isEmpty())
                               device->settings.queueRawInput(kFirmwareInEndpoint, reply);
                       }
                   }
                   answer = transferAnswer(device, code, "writeRawData", moved);
               });
    return answer;
}

int ZelSDKWrapper::readDarkCoef(int index, int *err, float *values, int n)
{
    int answer = 0;
    deviceCall("readDarkCoef", index, err, args({ { "n", n } }), [&](ZelSimDevice *device, int &code) {
        int moved = 0;
        if (code == 0 && values && n > 0) {
            // Fills all n values, with zeros where fewer are stored, and so the byte count covers
            // all of them: n = 4 gives 16 bytes.
            listInto(device->settings.value(device->channel, "DarkCoef").toList(), values, n);
            moved = n * int(sizeof(float));
        }
        answer = transferAnswer(device, code, "readDarkCoef", moved);
    });
    return answer;
}

int ZelSDKWrapper::writeDarkCoef(int index, int *err, const float *values, int n)
{
    int answer = 0;
    deviceCall("writeDarkCoef", index, err, args({ { "n", n } }), [&](ZelSimDevice *device, int &code) {
        int moved = 0;
        if (code == 0 && values && n > 0) {
            // Replaces the stored list completely, so writing fewer coefficients than before does
            // not leave old ones at the end. Floats are kept as doubles and read back exactly.
            device->settings.setValue(device->channel, "DarkCoef", listFrom(values, n));
            moved = n * int(sizeof(float));
        }
        answer = transferAnswer(device, code, "writeDarkCoef", moved);
    });
    return answer;
}

// ---- simulation of settings -------------------------------------------------------------------

void ZelSDKWrapper::presetSetting(int index, int channel, const QString &name, const QVariant &value)
{
    // Writes to the channel given here and not to the selected one. The name must be the key used
    // by the getter, including a suffix such as in "GPIO/3". This also supplies values that have
    // no setter, such as "TECTemperature".
    withSimDevice(index, [&](ZelSimDevice &device) { device.settings.setValue(channel, name, value); });
}

QVariant ZelSDKWrapper::settingValue(int index, int channel, const QString &name) const
{
    QVariant value;
    // Reads the stored entry without a getter's fallback, so a test can tell a setting that was
    // stored from one that only reads as its default.
    withSimDevice(index, [&](ZelSimDevice &device) { value = device.settings.value(channel, name); });
    return value;
}

void ZelSDKWrapper::queueExternalTriggers(int index, const QVector<int> &signalValues)
{
    // These signals are handed out one by one by getRamanExternalTriggerSignal(); they are
    // separate from the counter that fireExternalTrigger() raises.
    withSimDevice(index, [&](ZelSimDevice &device) { device.settings.queueTriggers(signalValues); });
}

void ZelSDKWrapper::fireExternalTrigger(int index)
{
    // The trigger is counted before the waiting reads are woken. In the other order, a read could
    // wake, find no trigger and go back to waiting.
    withSimDevice(index, [&](ZelSimDevice &device) { ++device.triggersWaiting; });
    wakeWaitingReads();
}

void ZelSDKWrapper::queueRawInput(int index, uint8_t endpoint, const QByteArray &packet)
{
    // Uses the same queue as the replies made in writeRawData(), so readRawData() treats preset
    // packets and replies alike.
    withSimDevice(index, [&](ZelSimDevice &device) { device.settings.queueRawInput(endpoint, packet); });
}

QVector<QByteArray> ZelSDKWrapper::rawOutput(int index, uint8_t endpoint) const
{
    QVector<QByteArray> packets;
    // The packets are assigned to a local, so the caller gets its own list and can inspect it
    // while further writes go on.
    withSimDevice(index, [&](ZelSimDevice &device) { packets = device.settings.rawOutput(endpoint); });
    return packets;
}

void ZelSDKWrapper::enableFirmwareReceiver(int index, bool on)
{
    withSimDevice(index, [&](ZelSimDevice &device) {
        // Switching on always creates a new receiver, so doing it again discards the parts
        // received and the faults set so far. Switching off removes it, and writes are then only
        // recorded or answered by the area sensor.
        device.firmware = on ? std::make_unique<ZelSimFirmwareReceiver>() : nullptr;
    });
}

void ZelSDKWrapper::setFirmwareFaults(int index, const ZelSimFirmwareFaults &faults)
{
    withSimDevice(index, [&](ZelSimDevice &device) {
        // Without a receiver the faults are dropped, so enableFirmwareReceiver() has to come
        // first; calling it again afterwards loses them.
        if (device.firmware)
            device.firmware->faults = faults;
    });
}

QByteArray ZelSDKWrapper::firmwarePart(int index, int part) const
{
    QByteArray bytes;
    withSimDevice(index, [&](ZelSimDevice &device) {
        // Without a receiver the result is an empty array, so an empty answer does not prove that
        // a receiver is there.
        if (device.firmware)
            bytes = device.firmware->part(part);
    });
    return bytes;
}

bool ZelSDKWrapper::firmwarePartComplete(int index, int part) const
{
    bool complete = false;
    withSimDevice(index, [&](ZelSimDevice &device) {
        // The receiver is tested first, so a device without one answers false.
        complete = device.firmware && device.firmware->partComplete(part);
    });
    return complete;
}

void ZelSDKWrapper::failNextTransfer(int index, const QString &method, int code, int bytes, int count)
{
    // The failure has two halves: failNext() arranges the error code and how many calls it
    // affects, and the line below keeps the byte count that transferAnswer() returns with it. The
    // method name must match the one passed to deviceCall(), for example "readRawData".
    failNext(index, method, code, count);
    withSimDevice(index, [&](ZelSimDevice &device) { device.settings.setFailureBytes(method, bytes); });
}
