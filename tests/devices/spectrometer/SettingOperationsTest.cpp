// Every device setting operation, each against an unknown key, a device that
// answers an error, and a device that succeeds: the answer, the out-arguments,
// and what the SDK received. A new operation is a new row.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/SpectrometerReturnCodes.h"

#include <QByteArray>

#include <functional>

namespace {

// Passed to attachUsbDevice, preset and the error injection alike, and compared with the index of
// the logged call. Since it is not 0, a call that reached the SDK with a zero index would fail the
// check in expectOneDeviceCall.
constexpr int kIndex = 3;          // USB index of the two-channel device
// Must stay in step with kKey: the rows address the device by key, while preset and settingValue
// address it by this number. With 0 here, presets would land on the first channel and the getters
// for kKey would not see them.
constexpr int kChannel = 1;        // every operation addresses its second channel
// errRow derives its expected text from this constant, but the rows written out by hand spell it
// as "answer=9", so a new value here has to be carried into those strings too.
constexpr int kSdkError = 9;       // the error the device answers in the error case
// The raw and EEPROM rows expect 0 in the error case, so this count must not leak into the answer.
// It equals the length writeEEPROMSlot sends: a manager that returned the count without looking at
// the error would answer 5, the same as success.
constexpr int kBytesOnError = 5;   // transfers report bytes even when they fail
// The second of the two keys that openSpectrometer returns in openTwoChannelDevice, which asserts
// the list. The prepare functions use it directly, whatever key the case under test passes.
const QString kKey = "SIMX-C1";
// Neither is among the keys openTwoChannelDevice obtains. Both must give the same text, the row's
// unknownKey, and leave the SDK call log empty.
const QString kUnknownKeys[] = { QString(), QString("SIMX-NONE") };

// All three cases open the device and run prepare. They differ in the key handed to invoke and in
// whether a failure is armed before it.
enum class Case { UnknownKey, SdkError, Success };

const char *caseName(Case c)
{
    // There is no default label, so a compiler that checks switches over enums can point out an
    // enumerator without a name. The return after the switch covers the path the compiler cannot
    // rule out.
    switch (c) {
    case Case::UnknownKey: return "unknown key";
    case Case::SdkError: return "SDK error";
    case Case::Success: return "success";
    }
    return "";
}

// Turns the vectors a getter filled into comparable text, for example {1, 0, 1} into "1,0,1" and
// an empty vector into an empty string. Elements may be uint8_t, char, int16_t, float or double.
template <typename T>
QString joined(const QVector<T> &values)
{
    QStringList items;
    // The conversion to double picks one overload of QString::number for every element type, so a
    // char flag of 2 prints as "2" and not as a control character. Six significant digits are
    // kept, which the values in the rows fit into.
    for (const T &v : values)
        items << QString::number(double(v));
    return items.join(',');
}

// Prints with up to six significant digits and no trailing zeros: 2.0 becomes "2" and -10.5 stays
// "-10.5". Expected texts must be written in that form, and row values should need no more digits
// than that.
QString number(double v)
{
    return QString::number(v);
}

// One operation with its expected results. The rows are built by position with brace
// initialisation, so the order of the fields matters: three strings in a row hold the expected
// texts, and swapping two of them still compiles.
struct OperationRow
{
    // Also becomes the test name through rowName. The pointer is kept as it is, so it must refer
    // to a string literal or other storage that lives as long as the registered tests.
    const char *operation;
    // The SDK method the operation calls; nullptr: it answers without the device.
    const char *sdkMethod;
    // The arguments the SDK receives, as the simulated SDK logs them.
    QString sdkArgs;
    // Calls the operation for a key; the answer and out-arguments as text.
    std::function<QString(SpectrometerManager *, const QString &key)> invoke;
    // Expected text of invoke for each key in kUnknownKeys. For operations with out-arguments it
    // also states what they hold afterwards, mostly the 77 they started with.
    QString unknownKey;
    // Expected text when the SDK method fails with kSdkError. A row without an SDK method has
    // nothing to fail, so its text here has to match the success text.
    QString sdkError;
    // Expected text when the device accepts the call. For getters it should differ from the error
    // text where possible, so prepare gives the device a value other than the getter's fallback.
    QString success;
    // Brings the device into the state the getter reports (runs in every case).
    std::function<void(ZelSDKWrapper *, SpectrometerManager *)> prepare;
};

// GoogleTest uses this when it prints the parameter of a failed test; without it the struct would
// appear as a dump of its bytes. It sits in the namespace of OperationRow so that
// argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &os, const OperationRow &row)
{
    return os << row.operation;
}

// Setters that answer the SDK error code.
OperationRow errRow(const char *operation, const QString &sdkArgs,
                    std::function<int(SpectrometerManager *, const QString &)> call)
{
    // The operation name serves as the SDK method too, so this fits only methods with the same
    // name on both sides. The call is captured by value because the row outlives this function.
    // There is no prepare, so a setter that needs earlier state must write out its own row.
    return { operation, operation, sdkArgs,
             [call](SpectrometerManager *m, const QString &key) { return QString::number(call(m, key)); },
             "-2", QString::number(kSdkError), "0", nullptr };
}

// Byte getters whose error code is not examined: the failed device answers 0xFF.
OperationRow byteRow(const char *operation, std::function<uint8_t(SpectrometerManager *, const QString &)> call,
                     const QString &success, std::function<void(ZelSDKWrapper *, SpectrometerManager *)> prepare)
{
    // The unknown-key answer -2 does not fit a uint8_t and wraps to 256 - 2 = 254. Callers that
    // read an on/off state should compare with 1, since both 254 and 255 are non-zero.
    // QString::number promotes the byte to int, so it prints as a number.
    return { operation, operation, "",
             [call](SpectrometerManager *m, const QString &key) { return QString::number(call(m, key)); },
             "254", "255", success, prepare };
}

// Byte getters answering 0 on an error.
OperationRow byteOrZeroRow(const char *operation, std::function<uint8_t(SpectrometerManager *, const QString &)> call,
                           const QString &success, std::function<void(ZelSDKWrapper *, SpectrometerManager *)> prepare)
{
    // Starts from byteRow so the unknown key still answers 254; just the error text changes from
    // "255" to "0". With these getters a failed read looks the same as a device that is set to 0.
    OperationRow row = byteRow(operation, call, success, prepare);
    row.sdkError = "0";
    return row;
}

// Puts a value straight into the simulated device, bypassing the manager, for settings that have
// no setter or whose getter should be tested apart from one. Names such as "ADC/1" or
// "MultiChannelTECFanCount/5" end in the ADC channel or module address, which must match the
// number the row passes.
void preset(ZelSDKWrapper *sdk, const QString &name, const QVariant &value)
{
    sdk->presetSetting(kIndex, kChannel, name, value);
}

// Builds the table behind the test suite. Each invoke uses the key it is given, while each prepare
// uses kKey, so the real device is configured even in the unknown-key case and a wrong lookup
// would have something to find. The lambdas keep no pointer to a manager or SDK, because run
// replaces the manager for every case.
QVector<OperationRow> operationRows()
{
    using M = SpectrometerManager;
    using S = ZelSDKWrapper;
    QVector<OperationRow> rows;

    // ---- triggers and timing ----
    rows << errRow("setTriggerMode", "mode=2", [](M *m, const QString &k) { return m->setTriggerMode(k, 2); });
    // The three arguments differ in value and sign, so swapped parameters or a width forced to
    // unsigned would show in the logged text.
    rows << errRow("setTriggerDelay", "delay=100 width=-200 edge=1",
                   [](M *m, const QString &k) { return m->setTriggerDelay(k, 100, -200, 1); });
    rows << errRow("setTriggerHighLevelDelay", "delay=300",
                   [](M *m, const QString &k) { return m->setTriggerHighLevelDelay(k, 300); });
    // 65535 is the largest unsigned 16-bit value; passed through a signed 16-bit type it would be
    // logged as -1.
    rows << errRow("setExternalTriggerInDelay", "a=1 b=2 c=65535",
                   [](M *m, const QString &k) { return m->setExternalTriggerInDelay(k, 1, 2, 65535); });
    rows << errRow("setExternalTriggerOutDelay", "a=4 b=5 c=6",
                   [](M *m, const QString &k) { return m->setExternalTriggerOutDelay(k, 4, 5, 6); });
    rows << errRow("setExternalTriggerParameter", "a=7 b=8 c=9",
                   [](M *m, const QString &k) { return m->setExternalTriggerParameter(k, 7, 8, 9); });
    // The error code is not handed on here: a failed read answers 0, and just the unknown key
    // gives a negative answer. The queued 5 makes success differ from both.
    rows << OperationRow { "getRamanExternalTriggerSignal", "getRamanExternalTriggerSignal", "",
                           [](M *m, const QString &k) { return QString::number(m->getRamanExternalTriggerSignal(k)); },
                           "-2", "0", "5",
                           [](S *s, M *) { s->queueExternalTriggers(kIndex, { 5 }); } };
    // 4000000000 lies above the signed 32-bit maximum of 2147483647. If the delay went through an
    // int on its way to the SDK, the log would show -294967296.
    rows << errRow("setCCDDelay", "delay=4000000000",
                   [](M *m, const QString &k) { return m->setCCDDelay(k, 4000000000u); });
    rows << errRow("cleanFrameNumber", "", [](M *m, const QString &k) { return m->cleanFrameNumber(k); });

    // ---- averaging, smoothing and data format ----
    rows << errRow("setAverage", "count=4", [](M *m, const QString &k) { return m->setAverage(k, 4); });
    // A device error answers -1 whatever the SDK code was, so this cannot use the errRow pattern,
    // which expects 9.
    rows << OperationRow { "getAverage", "getAverage", "",
                           [](M *m, const QString &k) { return QString::number(m->getAverage(k)); },
                           "-2", "-1", "6", [](S *s, M *) { preset(s, "Average", 6); } };
    // hardAverage in the device info follows the mode, not the count. Prepare sets an average of
    // 3, yet after a failed mode call the field is still -1; a successful call stores the mode, 2.
    rows << OperationRow { "setAverageMode", "setAverageMode", "mode=2",
                           [](M *m, const QString &k) {
                               const int answer = m->setAverageMode(k, 2);
                               return QString("answer=%1 hardAverage=%2").arg(answer).arg(m->getDeviceInfo(k).hardAverage);
                           },
                           "answer=-2 hardAverage=-1", "answer=9 hardAverage=-1", "answer=0 hardAverage=2",
                           [](S *, M *m) { m->setAverage(kKey, 3); } };
    // The getter also refreshes hardAverage in the device info. The mode is preset in the device
    // alone, so the 3 in the success text can only have come from this read; the average of 8 set
    // beside it must not appear there. On an error both the out-argument and the remembered value
    // stay as they were.
    rows << OperationRow { "getAverageMode", "getAverageMode", "",
                           [](M *m, const QString &k) {
                               // 77 is used throughout the rows as a starting value that no device
                               // answer here produces, so finding it afterwards proves that the
                               // operation did not write the argument.
                               uint8_t mode = 77;
                               const int answer = m->getAverageMode(k, &mode);
                               return QString("answer=%1 mode=%2 hardAverage=%3")
                                   .arg(answer).arg(mode).arg(m->getDeviceInfo(k).hardAverage);
                           },
                           "answer=-2 mode=77 hardAverage=-1", "answer=9 mode=77 hardAverage=-1",
                           "answer=0 mode=3 hardAverage=3",
                           [](S *s, M *m) { preset(s, "AverageMode", 3); m->setAverage(kKey, 8); } };
    rows << errRow("cleanHardAvgFlag", "", [](M *m, const QString &k) { return m->cleanHardAvgFlag(k); });
    rows << errRow("setBoxcar", "width=5", [](M *m, const QString &k) { return m->setBoxcar(k, 5); });
    rows << OperationRow { "getBoxcar", "getBoxcar", "",
                           [](M *m, const QString &k) { return QString::number(m->getBoxcar(k)); },
                           "-2", "-1", "7", [](S *s, M *) { preset(s, "Boxcar", 7); } };
    rows << errRow("setBoxcarMode", "mode=1", [](M *m, const QString &k) { return m->setBoxcarMode(k, 1); });
    // Prepare goes through the manager's setter, so success checks a full round trip. The mode is
    // 1 in the error case as well, which shows that the 0 there is the fallback and not the stored
    // mode.
    rows << byteOrZeroRow("getBoxcarMode", [](M *m, const QString &k) { return m->getBoxcarMode(k); }, "1",
                          [](S *, M *m) { m->setBoxcarMode(kKey, 1); });
    rows << errRow("setDataStretchMode", "mode=2", [](M *m, const QString &k) { return m->setDataStretchMode(k, 2); });
    rows << byteOrZeroRow("getDataStretchMode", [](M *m, const QString &k) { return m->getDataStretchMode(k); }, "2",
                          [](S *, M *m) { m->setDataStretchMode(kKey, 2); });
    // One type value drives two flags of the device info: after type 1 succeeds both floatFormat
    // and wideRange read 1. A refused call leaves both at 0, so the remembered format keeps
    // matching what the device sends.
    rows << OperationRow { "setDataType", "setDataType", "type=1",
                           [](M *m, const QString &k) {
                               // The answer is stored before the device info is read. Placing both
                               // calls in one expression would leave it less plain that the info
                               // has to be taken after the setter ran.
                               const int answer = m->setDataType(k, 1);
                               const SPECTROMETER_DEVICE_INFO info = m->getDeviceInfo(k);
                               return QString("answer=%1 float=%2 wide=%3").arg(answer).arg(info.floatFormat).arg(info.wideRange);
                           },
                           "answer=-2 float=0 wide=0", "answer=9 float=0 wide=0", "answer=0 float=1 wide=1", nullptr };
    // The device has 16 pixels; binning mode 1 joins pairs.
    rows << OperationRow { "setPixelBinningMode", "setPixelBinningMode", "mode=1",
                           [](M *m, const QString &k) {
                               // Success halves the remembered count, 16 / 2 = 8. After an error
                               // it must stay 16, because the device still delivers unbinned
                               // spectra. An unknown key has no device info and reports -1.
                               const int answer = m->setPixelBinningMode(k, 1);
                               return QString("answer=%1 pixels=%2").arg(answer).arg(m->getDeviceInfo(k).pixelCount);
                           },
                           "answer=-2 pixels=-1", "answer=9 pixels=16", "answer=0 pixels=8", nullptr };
    // Prepared with mode 2, while the setter's row uses mode 1, and read through a 16-bit
    // out-argument that a failed call leaves at 77.
    rows << OperationRow { "getPixelBinningMode", "getPixelBinningMode", "",
                           [](M *m, const QString &k) {
                               uint16_t mode = 77;
                               const int answer = m->getPixelBinningMode(k, &mode);
                               return QString("answer=%1 mode=%2").arg(answer).arg(mode);
                           },
                           "answer=-2 mode=77", "answer=9 mode=77", "answer=0 mode=2",
                           [](S *, M *m) { m->setPixelBinningMode(kKey, 2); } };
    // Unlike pixel binning, this mode must leave the remembered pixel count alone: it is 16 after
    // success as well as after an error.
    rows << OperationRow { "setTimeBinningMode", "setTimeBinningMode", "mode=3",
                           [](M *m, const QString &k) {
                               const int answer = m->setTimeBinningMode(k, 3);
                               return QString("answer=%1 pixels=%2").arg(answer).arg(m->getDeviceInfo(k).pixelCount);
                           },
                           "answer=-2 pixels=-1", "answer=9 pixels=16", "answer=0 pixels=16", nullptr };
    rows << OperationRow { "getTimeBinningMode", "getTimeBinningMode", "",
                           [](M *m, const QString &k) {
                               uint16_t mode = 77;
                               const int answer = m->getTimeBinningMode(k, &mode);
                               return QString("answer=%1 mode=%2").arg(answer).arg(mode);
                           },
                           "answer=-2 mode=77", "answer=9 mode=77", "answer=0 mode=3",
                           [](S *, M *m) { m->setTimeBinningMode(kKey, 3); } };
    rows << errRow("setSpectralPixelOcclusion", "left=10 right=20 a=1 b=0",
                   [](M *m, const QString &k) { return m->setSpectralPixelOcclusion(k, 10, 20, 1, 0); });
    // All four out-arguments are printed, so a partial write on a failed call would show as a
    // mixture of 77 and other values. The prepared 10, 20, 1 and 0 are all different, which
    // exposes swapped outputs.
    rows << OperationRow { "getSpectralPixelOcclusion", "getSpectralPixelOcclusion", "",
                           [](M *m, const QString &k) {
                               uint16_t left = 77, right = 77;
                               uint8_t a = 77, b = 77;
                               const int answer = m->getSpectralPixelOcclusion(k, &left, &right, &a, &b);
                               return QString("answer=%1 %2 %3 %4 %5").arg(answer).arg(left).arg(right).arg(a).arg(b);
                           },
                           "answer=-2 77 77 77 77", "answer=9 77 77 77 77", "answer=0 10 20 1 0",
                           [](S *, M *m) { m->setSpectralPixelOcclusion(kKey, 10, 20, 1, 0); } };
    rows << errRow("setOddEvenAdjustConfig", "a=1 b=2 c=3 d=4",
                   [](M *m, const QString &k) { return m->setOddEvenAdjustConfig(k, 1, 2, 3, 4); });
    // The first pair is 16 bits wide and the second 8, as the signature demands. The values 1 to 4
    // pin the order of the outputs, and a failed read leaves all four at 77.
    rows << OperationRow { "getOddEvenAdjustConfig", "getOddEvenAdjustConfig", "",
                           [](M *m, const QString &k) {
                               uint16_t a = 77, b = 77;
                               uint8_t c = 77, d = 77;
                               const int answer = m->getOddEvenAdjustConfig(k, &a, &b, &c, &d);
                               return QString("answer=%1 %2 %3 %4 %5").arg(answer).arg(a).arg(b).arg(c).arg(d);
                           },
                           "answer=-2 77 77 77 77", "answer=9 77 77 77 77", "answer=0 1 2 3 4",
                           [](S *, M *m) { m->setOddEvenAdjustConfig(kKey, 1, 2, 3, 4); } };
    // The caller supplies only the value 7. The manager fills in the other three fields itself,
    // with write=1 marking the setting direction and zeros for reserved and extra, and the log
    // shows all four.
    rows << errRow("set4402BalanceCommand", "write=1 reserved=0 value=7 extra=0",
                   [](M *m, const QString &k) { return m->set4402BalanceCommand(k, 7); });
    // The device's third field is 0x1234: the answer is its low byte, 0x34.
    rows << OperationRow { "get4402BalanceCommand", "get4402BalanceCommand", "",
                           [](M *m, const QString &k) { return QString::number(m->get4402BalanceCommand(k)); },
                           "254", "0", "52", [](S *s, M *) { preset(s, "4402Balance", 0x1234); } };
    rows << errRow("setAdjacentCellCalibrationEnable", "on=1",
                   [](M *m, const QString &k) { return m->setAdjacentCellCalibrationEnable(k, 1); });
    // Uses byteRow and so expects 255 after a device error, in contrast to the mode getters above,
    // which fall back to 0. The two groups are not interchangeable.
    rows << byteRow("getAdjacentCellCalibrationEnable",
                    [](M *m, const QString &k) { return m->getAdjacentCellCalibrationEnable(k); }, "1",
                    [](S *, M *m) { m->setAdjacentCellCalibrationEnable(kKey, 1); });
    rows << errRow("setHardwareSubDarkLevelEnable", "on=1",
                   [](M *m, const QString &k) { return m->setHardwareSubDarkLevelEnable(k, 1); });
    rows << byteRow("getHardwareSubDarkLevelEnable",
                    [](M *m, const QString &k) { return m->getHardwareSubDarkLevelEnable(k); }, "1",
                    [](S *, M *m) { m->setHardwareSubDarkLevelEnable(kKey, 1); });
    rows << errRow("setLowpassFilterEnable", "on=1", [](M *m, const QString &k) { return m->setLowpassFilterEnable(k, 1); });
    rows << byteRow("getLowpassFilterEnable", [](M *m, const QString &k) { return m->getLowpassFilterEnable(k); }, "1",
                    [](S *, M *m) { m->setLowpassFilterEnable(kKey, 1); });
    rows << errRow("setAnalogGain", "gain=3", [](M *m, const QString &k) { return m->setAnalogGain(k, 3); });
    rows << byteRow("getAnalogGain", [](M *m, const QString &k) { return m->getAnalogGain(k); }, "3",
                    [](S *, M *m) { m->setAnalogGain(kKey, 3); });
    // The remembered status is 0 in the error case just as after success, so the row does not
    // treat the status as dependent on the SDK's answer. For an unknown key the device info
    // reports 255.
    rows << OperationRow { "setAutoBasingStatus", "setAutoBasingStatus", "status=0",
                           [](M *m, const QString &k) {
                               const int answer = m->setAutoBasingStatus(k, 0);
                               return QString("answer=%1 status=%2").arg(answer).arg(m->getDeviceInfo(k).autoBasingStatus);
                           },
                           "answer=-2 status=255", "answer=9 status=0", "answer=0 status=0", nullptr };
    // The manager answers from what it remembers, hence the nullptr. Run then arms no failure, and
    // both cases with a known key give the 1 that prepare set. The check of the call log still
    // fails if an SDK method of the setting is used.
    rows << OperationRow { "getAutoBasingStatus", nullptr, "",
                           [](M *m, const QString &k) { return QString::number(m->getAutoBasingStatus(k)); },
                           "254", "1", "1", [](S *, M *m) { m->setAutoBasingStatus(kKey, 1); } };
    // The simulated device's minimum is 10 µs.
    rows << OperationRow { "getMinIntegrationTimeMicrosec", "getMinIntegrationTimeMicrosec", "",
                           [](M *m, const QString &k) {
                               // The manager overwrites the out-argument even when it fails: 77
                               // becomes 1, so the caller is left with a usable non-zero time. The
                               // remembered minimum is not given that fallback; it stays 0 until
                               // the device has answered, then both read 10.
                               int32_t out = 77;
                               const int answer = m->getMinIntegrationTimeMicrosec(k, &out);
                               return QString("answer=%1 out=%2 cached=%3")
                                   .arg(answer).arg(out).arg(m->getDeviceInfo(k).minIntegrationTimeUs);
                           },
                           "answer=-2 out=1 cached=0", "answer=9 out=1 cached=0", "answer=0 out=10 cached=10", nullptr };

    // ---- interfaces, pins, LED and laser ----
    rows << errRow("set24PinSerialType", "type=1", [](M *m, const QString &k) { return m->set24PinSerialType(k, 1); });
    rows << byteRow("get24PinSerialType", [](M *m, const QString &k) { return m->get24PinSerialType(k); }, "1",
                    [](S *, M *m) { m->set24PinSerialType(kKey, 1); });
    rows << errRow("setSerialPortBaudrate", "port=2 baud=9600",
                   [](M *m, const QString &k) { return m->setSerialPortBaudrate(k, 2, 9600); });
    // The port goes in through a pointer, so it is an input here: the SDK log must show port=2,
    // and it reads 2 in all three cases. The baud rate is the real output and stays 77 unless the
    // call succeeds.
    rows << OperationRow { "getSerialPortBaudrate", "getSerialPortBaudrate", "port=2",
                           [](M *m, const QString &k) {
                               uint8_t port = 2;
                               uint32_t baud = 77;
                               const int answer = m->getSerialPortBaudrate(k, &port, &baud);
                               return QString("answer=%1 port=%2 baud=%3").arg(answer).arg(port).arg(baud);
                           },
                           "answer=-2 port=2 baud=77", "answer=9 port=2 baud=77", "answer=0 port=2 baud=9600",
                           [](S *, M *m) { m->setSerialPortBaudrate(kKey, 2, 9600); } };
    rows << errRow("setGPIOX", "pin=4 level=1", [](M *m, const QString &k) { return m->setGPIOX(k, 4, 1); });
    // The level is the device's answer, whatever its error code.
    rows << OperationRow { "getGPIOX", "getGPIOX", "pin=4",
                           [](M *m, const QString &k) {
                               // Just the unknown key leaves 77 in place. After a device error the
                               // level is overwritten with -1, so callers must not expect their
                               // earlier value to survive.
                               int level = 77;
                               const int answer = m->getGPIOX(k, 4, &level);
                               return QString("answer=%1 level=%2").arg(answer).arg(level);
                           },
                           "answer=-2 level=77", "answer=9 level=-1", "answer=0 level=1",
                           [](S *, M *m) { m->setGPIOX(kKey, 4, 1); } };
    rows << errRow("setDACParam", "channel=2 value=1.5", [](M *m, const QString &k) { return m->setDACParam(k, 2, 1.5f); });
    // The out-argument is replaced by -1 on a device error and left alone for an unknown key. The
    // preset name ends in 1, the ADC channel that the row asks for.
    rows << OperationRow { "getADCParam", "getADCParam", "channel=1",
                           [](M *m, const QString &k) {
                               float value = 77;
                               const int answer = m->getADCParam(k, 1, &value);
                               return QString("answer=%1 value=%2").arg(answer).arg(number(value));
                           },
                           "answer=-2 value=77", "answer=9 value=-1", "answer=0 value=2.25",
                           [](S *s, M *) { preset(s, "ADC/1", 2.25); } };
    // The state is negative on purpose of the check: it must reach the SDK as -1 and not as 255 or
    // another unsigned value.
    rows << errRow("setPWMShutterStatus", "channel=1 state=-1",
                   [](M *m, const QString &k) { return m->setPWMShutterStatus(k, 1, -1); });
    // The state is sent with the brightness last set.
    rows << OperationRow { "setLEDLightState", "setLEDLightControl", "state=1 brightness=300",
                           [](M *m, const QString &k) {
                               // Only the state is passed in; the 300 in the SDK arguments comes
                               // from the brightness that prepare set together with state 0. The
                               // SDK method is therefore setLEDLightControl, not one named after
                               // this operation. A device error is answered as 1, not 9, and the
                               // new state is remembered all the same.
                               const int answer = m->setLEDLightState(k, 1);
                               const SPECTROMETER_DEVICE_INFO info = m->getDeviceInfo(k);
                               return QString("answer=%1 state=%2 brightness=%3").arg(answer).arg(info.ledState).arg(info.ledBrightness);
                           },
                           "answer=-2 state=0 brightness=0", "answer=1 state=1 brightness=300",
                           "answer=0 state=1 brightness=300", [](S *, M *m) { m->setLEDLightControl(kKey, 0, 300); } };
    // The answer is reduced to 0 or 1, so the SDK's 9 arrives as 1. State and brightness are
    // remembered even when the device refused them, which setLEDLightState then builds on with its
    // next call.
    rows << OperationRow { "setLEDLightControl", "setLEDLightControl", "state=1 brightness=500",
                           [](M *m, const QString &k) {
                               const int answer = m->setLEDLightControl(k, 1, 500);
                               const SPECTROMETER_DEVICE_INFO info = m->getDeviceInfo(k);
                               return QString("answer=%1 state=%2 brightness=%3").arg(answer).arg(info.ledState).arg(info.ledBrightness);
                           },
                           "answer=-2 state=0 brightness=0", "answer=1 state=1 brightness=500",
                           "answer=0 state=1 brightness=500", nullptr };
    rows << errRow("setLaserPower", "power=80", [](M *m, const QString &k) { return m->setLaserPower(k, 80); });
    // A failed read answers 0 although the device was set to 80, so 0 is a fallback here and not
    // proof that the laser has no power set.
    rows << OperationRow { "getLaserPower", "getLaserPower", "",
                           [](M *m, const QString &k) { return QString::number(m->getLaserPower(k)); },
                           "-2", "0", "80", [](S *, M *m) { m->setLaserPower(kKey, 80); } };
    rows << errRow("setLaserSwitch", "on=1", [](M *m, const QString &k) { return m->setLaserSwitch(k, 1); });
    // Reads back what setLaserSwitch stored. The switch is on in the error case too, yet the
    // answer is 0, so callers cannot tell a failed read from a laser that is off.
    rows << OperationRow { "getLaserState", "getLaserState", "",
                           [](M *m, const QString &k) { return QString::number(m->getLaserState(k)); },
                           "-2", "0", "1", [](S *, M *m) { m->setLaserSwitch(kKey, 1); } };
    rows << errRow("setGraceLaserClockHz", "hz=1000", [](M *m, const QString &k) { return m->setGraceLaserClockHz(k, 1000); });
    rows << errRow("setGraceLaserEnable", "on=1", [](M *m, const QString &k) { return m->setGraceLaserEnable(k, 1); });

    // ---- temperatures and coolers ----
    rows << OperationRow { "getTemperatureCompensatedDrift", "getTemperatureCompensatedDrift", "",
                           [](M *m, const QString &k) { return number(m->getTemperatureCompensatedDrift(k)); },
                           "-2", "0", "0.125", [](S *s, M *) { preset(s, "TemperatureCompensatedDrift", 0.125); } };
    rows << errRow("setTemperatureCompensatedDrift", "drift=0.25",
                   [](M *m, const QString &k) { return m->setTemperatureCompensatedDrift(k, 0.25); });
    rows << errRow("setTECTemperatureSetPoint", "celsius=-10.5",
                   [](M *m, const QString &k) { return m->setTECTemperatureSetPoint(k, -10.5); });
    // The answer carries the error code and the temperature goes through the pointer. A device
    // error overwrites it with -1, which is also a possible temperature, so the answer has to be
    // examined first.
    rows << OperationRow { "readTECSetPoint", "readTECSetPoint", "",
                           [](M *m, const QString &k) {
                               double out = 77;
                               const int answer = m->readTECSetPoint(k, &out);
                               return QString("answer=%1 out=%2").arg(answer).arg(number(out));
                           },
                           "answer=-2 out=77", "answer=9 out=-1", "answer=0 out=-10.5",
                           [](S *, M *m) { m->setTECTemperatureSetPoint(kKey, -10.5); } };
    // The measured temperature is preset directly in the device. It differs from the set point of
    // -10.5 used above, and a failed read puts -1 into the out-argument.
    rows << OperationRow { "readTECTemperature", "readTECTemperature", "",
                           [](M *m, const QString &k) {
                               double out = 77;
                               const int answer = m->readTECTemperature(k, &out);
                               return QString("answer=%1 out=%2").arg(answer).arg(number(out));
                           },
                           "answer=-2 out=77", "answer=9 out=-1", "answer=0 out=-9.75",
                           [](S *s, M *) { preset(s, "TECTemperature", -9.75); } };
    // Errors give -1, so a count of 0 would remain distinguishable from a failed read.
    rows << OperationRow { "getTECModuleCount_COB", "getTECModuleCount_COB", "",
                           [](M *m, const QString &k) { return QString::number(m->getTECModuleCount_COB(k)); },
                           "-2", "-1", "3", [](S *s, M *) { preset(s, "TECModuleCount_COB", 3); } };
    // Modules 0 and 2 enabled: bits 0 and 2 of the device's answer.
    rows << OperationRow { "getTECEnable_COB", "getTECEnable_COB", "",
                           [](M *m, const QString &k) {
                               // The vector { 1, 0, 1 } from prepare comes back as a bit mask,
                               // with module 0 in the lowest bit: 1 + 4 = 5. On an error the mask
                               // is not written.
                               uint8_t enabled = 77;
                               const int answer = m->getTECEnable_COB(k, &enabled);
                               return QString("answer=%1 enabled=%2").arg(answer).arg(enabled);
                           },
                           "answer=-2 enabled=77", "answer=9 enabled=77", "answer=0 enabled=5",
                           [](S *, M *m) { m->setTECEnable_COB(kKey, { 1, 0, 1 }); } };
    // Seven values go in and five reach the SDK; the last two are dropped without an error. The
    // first five, 1,0,1,1,0, have to arrive in order.
    rows << errRow("setTECEnable_COB", "count=5 values=1,0,1,1,0",
                   [](M *m, const QString &k) { return m->setTECEnable_COB(k, { 1, 0, 1, 1, 0, 1, 1 }); });
    // Fewer than five values are sent as they are: the count is 3, with no padding up to five.
    rows << errRow("setTECTargetTemperatures_COB", "count=3 values=-5,-10,-15",
                   [](M *m, const QString &k) { return m->setTECTargetTemperatures_COB(k, { -5, -10, -15 }); });
    // Seven targets ask for five; both vectors then hold five values.
    rows << OperationRow { "getTECTargetTemperatures_COB", "getTECTargetTemperatures_COB", "count=5",
                           [](M *m, const QString &k) {
                               // The size of the targets vector sets the request, limited to five.
                               // For a known key both vectors are resized before the result is
                               // clear, so an error leaves five 77s in targets and "77,77,0,0,0"
                               // in enabled, the new entries being zero. An unknown key returns
                               // earlier and keeps the sizes 7 and 2.
                               QVector<int16_t> targets(7, 77);
                               QVector<uint8_t> enabled(2, 77);
                               const int answer = m->getTECTargetTemperatures_COB(k, targets, enabled);
                               return QString("answer=%1 targets=%2 enabled=%3").arg(answer).arg(joined(targets), joined(enabled));
                           },
                           "answer=-2 targets=77,77,77,77,77,77,77 enabled=77,77",
                           "answer=9 targets=77,77,77,77,77 enabled=77,77,0,0,0",
                           "answer=0 targets=-5,-10,-15,-20,-25 enabled=1,1,0,1,1",
                           [](S *, M *m) {
                               // The sixth target, -30, must not turn up in the answer, which is
                               // limited to five. The enabled flags are set by a separate call but
                               // come back together with the targets.
                               m->setTECTargetTemperatures_COB(kKey, { -5, -10, -15, -20, -25, -30 });
                               m->setTECEnable_COB(kKey, { 1, 1, 0, 1, 1 });
                           } };
    rows << OperationRow { "getTECTemperature_COB", "getTECTemperature_COB", "count=3",
                           [](M *m, const QString &k) {
                               // The caller's vector size is the number of modules asked for. Four
                               // temperatures are preset, so a manager that ignored the size would
                               // return 4.5 as well. A failed call leaves the contents untouched.
                               QVector<double> temperatures(3, 77);
                               const int answer = m->getTECTemperature_COB(k, temperatures);
                               return QString("answer=%1 temperatures=%2").arg(answer).arg(joined(temperatures));
                           },
                           "answer=-2 temperatures=77,77,77", "answer=9 temperatures=77,77,77",
                           "answer=0 temperatures=1.5,2.5,3.5",
                           [](S *s, M *) { preset(s, "TECTemperature_COB", QVariantList { 1.5, 2.5, 3.5, 4.5 }); } };
    // The version field is 16 bytes without a terminator when full.
    rows << OperationRow { "getTECVersion_COB", "getTECVersion_COB", "length=16",
                           [](M *m, const QString &k) {
                               // The preset text has 18 characters, so the 16-byte field is
                               // completely filled and "COB-TEC-V2.00-XY" is what fits. The
                               // manager must limit the text by length, since reading on to a
                               // terminator would run past the field. On failure the caller's
                               // string is kept.
                               QString version = "old";
                               const int answer = m->getTECVersion_COB(k, version);
                               return QString("answer=%1 version=%2").arg(answer).arg(version);
                           },
                           "answer=-2 version=old", "answer=9 version=old", "answer=0 version=COB-TEC-V2.00-XY",
                           [](S *s, M *) { preset(s, "TECVersion_COB", QByteArray("COB-TEC-V2.00-XYZ1")); } };
    // Answers 1 for a module that is present, -1 for any SDK error and -2 for an unknown key.
    // Callers must compare with 1, because the negative answers would also count as true.
    rows << OperationRow { "hasMultiChannelTECModule", "hasMultiChannelTECModule", "address=5",
                           [](M *m, const QString &k) { return QString::number(m->hasMultiChannelTECModule(k, 5)); },
                           "-2", "-1", "1", [](S *s, M *) { preset(s, "MultiChannelTECModule/5", 1); } };
    // Written out in full because this setter turns the SDK's 9 into -1; errRow would expect the
    // code itself.
    rows << OperationRow { "setMultiChannelTECAddress", "setMultiChannelTECAddress", "address=5",
                           [](M *m, const QString &k) { return QString::number(m->setMultiChannelTECAddress(k, 5)); },
                           "-2", "-1", "0", nullptr };
    // A device error answers 0, the same as a module without fans, so a zero count alone does not
    // prove that the module was read.
    rows << OperationRow { "getMultiChannelTECFanCount", "getMultiChannelTECFanCount", "address=5",
                           [](M *m, const QString &k) { return QString::number(m->getMultiChannelTECFanCount(k, 5)); },
                           "-2", "0", "2", [](S *s, M *) { preset(s, "MultiChannelTECFanCount/5", 2); } };
    rows << OperationRow { "getMultiChannelTECFanConfig", "getMultiChannelTECFanConfig", "address=5 fans=2",
                           [](M *m, const QString &k) {
                               // The vectors start with one and no elements while two fans are
                               // asked for. Both are resized for a known key even if the call then
                               // fails: modes keeps its 77 and gains a 0, speeds becomes 0,0. With
                               // an unknown key neither is touched.
                               QVector<uint8_t> modes(1, 77), speeds;
                               const int answer = m->getMultiChannelTECFanConfig(k, 5, 2, modes, speeds);
                               return QString("answer=%1 modes=%2 speeds=%3").arg(answer).arg(joined(modes), joined(speeds));
                           },
                           "answer=-2 modes=77 speeds=", "answer=9 modes=77,0 speeds=0,0",
                           "answer=0 modes=1,2 speeds=30,60",
                           [](S *, M *m) { m->setMultiChannelTECFanConfig(kKey, 5, { 1, 2 }, { 30, 60 }); } };
    // Three modes meet two speeds. The call goes out for two fans and the third mode is dropped,
    // so the SDK never gets a fan without a speed.
    rows << errRow("setMultiChannelTECFanConfig", "address=5 fans=2 modes=1,2 speeds=30,60",
                   [](M *m, const QString &k) { return m->setMultiChannelTECFanConfig(k, 5, { 1, 2, 3 }, { 30, 60 }); });
    // The vectors arrive empty and are sized to the requested count of 3 before the answer is
    // known, so an error leaves three zeros in each. The SDK error is answered as -1. The third
    // flag reads 0 because prepare supplied just two.
    rows << OperationRow { "getMultiChannelTECParam", "getMultiChannelTECParam", "address=5 count=3",
                           [](M *m, const QString &k) {
                               QVector<float> values;
                               QVector<char> flags;
                               const int answer = m->getMultiChannelTECParam(k, 5, values, flags, 3);
                               return QString("answer=%1 values=%2 flags=%3").arg(answer).arg(joined(values), joined(flags));
                           },
                           "answer=-2 values= flags=", "answer=-1 values=0,0,0 flags=0,0,0",
                           "answer=0 values=0.5,1.5,2.5 flags=1,2,0",
                           [](S *, M *m) { m->setMultiChannelTECParam(kKey, 5, { 0.5f, 1.5f, 2.5f }, QByteArray("\x01\x02", 2)); } };
    // Two flags for three values: the third flag goes out as zero.
    rows << OperationRow { "setMultiChannelTECParam", "setMultiChannelTECParam",
                           "address=5 count=3 values=0.5,1.5,2.5 flags=010200",
                           [](M *m, const QString &k) {
                               // The length is given explicitly for the two flag bytes. They are
                               // logged as hexadecimal pairs, so 01 and 02 followed by the
                               // filled-in zero read "010200".
                               return QString::number(m->setMultiChannelTECParam(k, 5, { 0.5f, 1.5f, 2.5f }, QByteArray("\x01\x02", 2)));
                           },
                           "-2", "-1", "0", nullptr };
    // Two channels are asked for while three temperatures are preset, so 22.5 must stay out of the
    // result. After an error the vector has the requested size and holds zeros, so its size says
    // nothing about success.
    rows << OperationRow { "getMultiChannelTECTemperature", "getMultiChannelTECTemperature", "address=5 count=2",
                           [](M *m, const QString &k) {
                               QVector<float> temperatures;
                               const int answer = m->getMultiChannelTECTemperature(k, 5, temperatures, 2);
                               return QString("answer=%1 temperatures=%2").arg(answer).arg(joined(temperatures));
                           },
                           "answer=-2 temperatures=", "answer=-1 temperatures=0,0", "answer=0 temperatures=20.5,21.5",
                           [](S *s, M *) { preset(s, "MultiChannelTECTemperature/5", QVariantList { 20.5, 21.5, 22.5 }); } };
    rows << OperationRow { "getMultiChannelTECFirmwareVersion", "getMultiChannelTECFirmwareVersion", "address=5 length=16",
                           [](M *m, const QString &k) {
                               // Differs from getTECVersion_COB on a device error: the caller's
                               // text is cleared and the answer is -1. Just an unknown key keeps
                               // "old". The version is shorter than the 16-byte field, so nothing
                               // may be appended after its last character.
                               QString version = "old";
                               const int answer = m->getMultiChannelTECFirmwareVersion(k, 5, version);
                               return QString("answer=%1 version=%2").arg(answer).arg(version);
                           },
                           "answer=-2 version=old", "answer=-1 version=", "answer=0 version=MCT-FW-2.1",
                           [](S *s, M *) { preset(s, "MultiChannelTECFirmwareVersion/5", QByteArray("MCT-FW-2.1")); } };

    // ---- clock, versions, EEPROM, raw endpoints and dark coefficients ----
    rows << errRow("setDeviceRTCtime", "year=2026 month=12 day=16 hour=20 minute=5 second=9",
                   [](M *m, const QString &k) { return m->setDeviceRTCtime(k, 2026, 12, 16, 20, 5, 9); });
    // Each field is returned through its own pointer, and a failed call writes none of them. The
    // text is built without padding, hence 20:5:9 and not 20:05:09.
    rows << OperationRow { "getDeviceRTCtime", "getDeviceRTCtime", "",
                           [](M *m, const QString &k) {
                               int t[6] = { 77, 77, 77, 77, 77, 77 };
                               const int answer = m->getDeviceRTCtime(k, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
                               return QString("answer=%1 %2-%3-%4 %5:%6:%7")
                                   .arg(answer).arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4]).arg(t[5]);
                           },
                           "answer=-2 77-77-77 77:77:77", "answer=9 77-77-77 77:77:77", "answer=0 2026-12-16 20:5:9",
                           [](S *, M *m) { m->setDeviceRTCtime(kKey, 2026, 12, 16, 20, 5, 9); } };
    // The two version getters behave alike, so one body covers both. The method pointers refer to
    // string literals and stay valid after the loop, as the operation field requires.
    for (const char *method : { "getFpgaVersion", "getStm32Version" }) {
        // QByteArray compares the characters; comparing the two pointers would depend on whether
        // the compiler merges equal literals. The flag is captured by value below because it ends
        // with each pass of the loop.
        const bool fpga = QByteArray(method) == "getFpgaVersion";
        rows << OperationRow { method, method, "length=32",
                               [fpga](M *m, const QString &k) {
                                   // The rest of the array is zero-filled, so the text is
                                   // terminated before the call. Its size, 32, must match the
                                   // length passed on, which the SDK log shows. A failed call
                                   // leaves "old" in place.
                                   char text[32] = "old";
                                   const int answer = fpga ? m->getFpgaVersion(k, text, 32) : m->getStm32Version(k, text, 32);
                                   return QString("answer=%1 text=%2").arg(answer).arg(QString::fromLatin1(text));
                               },
                               "answer=-2 text=old", "answer=9 text=old", fpga ? "answer=0 text=FPGA-3.2" : "answer=0 text=MCU-7.1",
                               [fpga](S *s, M *) { preset(s, fpga ? "FpgaVersion" : "Stm32Version", QByteArray(fpga ? "FPGA-3.2" : "MCU-7.1")); } };
    }
    rows << OperationRow { "readEEPROMSlot", "readEEPROMSlot", "slot=16 length=16",
                           [](M *m, const QString &k) {
                               // One byte larger than the 16 requested and zeroed, so the text
                               // stays terminated even if the slot fills all 16. The answer is a
                               // byte count, not an error code: 16 after success although the text
                               // has 13 characters, and 0 after a device error, despite the 5
                               // bytes reported with it.
                               uint8_t buffer[17] = {};
                               const int answer = m->readEEPROMSlot(k, 16, buffer, 16);
                               return QString("answer=%1 text=%2").arg(answer).arg(QString::fromLatin1(reinterpret_cast<char *>(buffer)));
                           },
                           "answer=-2 text=", "answer=0 text=", "answer=16 text=V:1.2,L:785.5",
                           [](S *s, M *) { s->setEEPROMSlot(kIndex, 16, "V:1.2,L:785.5"); } };
    // The expected bytes are the ASCII codes of the page: 4c 3a 35 33 32 is "L:532". Success
    // answers the number of bytes written.
    rows << OperationRow { "writeEEPROMSlot", "writeEEPROMSlot", "slot=16 length=5 bytes=4c3a353332",
                           [](M *m, const QString &k) {
                               const QByteArray page("L:532");
                               const int answer = m->writeEEPROMSlot(k, 16, reinterpret_cast<const uint8_t *>(page.constData()), 5);
                               // Looks into the simulated slot itself, so the row proves that the
                               // data was stored and not just that the answer was right. Such a
                               // look must not be logged as an SDK call, because
                               // expectOneDeviceCall rejects methods it does not know.
                               return QString("answer=%1 slot=%2")
                                   .arg(answer).arg(QString::fromLatin1(ZelSDKWrapper::getInstance()->eepromSlot(kIndex, 16)));
                           },
                           "answer=-2 slot=", "answer=0 slot=", "answer=5 slot=L:532", nullptr };
    rows << OperationRow { "readRawData", "readRawData", "endpoint=129 length=8 timeout=100",
                           [](M *m, const QString &k) {
                               // Eight zero bytes are offered and three are queued, so the answer
                               // is 3 and the last five bytes must remain zero. The endpoint 0x81
                               // appears in the log in decimal, as 129. A device error answers 0
                               // and leaves the buffer as it was.
                               QByteArray buffer(8, '\0');
                               const int answer = m->readRawData(k, 0x81, reinterpret_cast<uint8_t *>(buffer.data()), 8, 100);
                               return QString("answer=%1 data=%2").arg(answer).arg(QString::fromLatin1(buffer.toHex()));
                           },
                           "answer=-2 data=0000000000000000", "answer=0 data=0000000000000000",
                           "answer=3 data=ef01020000000000",
                           [](S *s, M *) { s->queueRawInput(kIndex, 0x81, QByteArray("\xEF\x01\x02", 3)); } };
    rows << OperationRow { "writeRawData", "writeRawData", "endpoint=1 length=3",
                           [](M *m, const QString &k) {
                               // The packet contains a zero byte, so its length has to be given;
                               // without it QByteArray would stop after the first byte.
                               const QByteArray packet("\xFE\x00\x10", 3);
                               const int answer = m->writeRawData(k, 1, reinterpret_cast<const uint8_t *>(packet.constData()), 3);
                               QStringList written;
                               // Joins every packet the endpoint received, so a transfer split in
                               // two or sent twice would show as an extra comma. A failed transfer
                               // must leave nothing here.
                               for (const QByteArray &p : ZelSDKWrapper::getInstance()->rawOutput(kIndex, 1))
                                   written << QString::fromLatin1(p.toHex());
                               return QString("answer=%1 written=%2").arg(answer).arg(written.join(','));
                           },
                           "answer=-2 written=", "answer=0 written=", "answer=3 written=fe0010", nullptr };
    rows << OperationRow { "readDarkCoef", "readDarkCoef", "n=3",
                           [](M *m, const QString &k) {
                               // The three 77s show whether a failed read touched the caller's
                               // array. The length passed on must not exceed the vector's size,
                               // since the manager gets a bare pointer.
                               QVector<float> values(3, 77);
                               const int answer = m->readDarkCoef(k, values.data(), 3);
                               return QString("answer=%1 values=%2").arg(answer).arg(joined(values));
                           },
                           "answer=-2 values=77,77,77", "answer=9 values=77,77,77", "answer=0 values=0.5,-1.25,2",
                           [](S *, M *m) {
                               // Stored through the manager's own writer, so success checks the
                               // round trip. All three numbers are exact as float and survive the
                               // conversion to text, with 2.0 printed as "2".
                               const float stored[] = { 0.5f, -1.25f, 2.0f };
                               m->writeDarkCoef(kKey, stored, 3);
                           } };
    rows << OperationRow { "writeDarkCoef", "writeDarkCoef", "n=3",
                           [](M *m, const QString &k) {
                               const float values[] = { 0.5f, -1.25f, 2.0f };
                               const int answer = m->writeDarkCoef(k, values, 3);
                               QStringList stored;
                               // Reads the stored list from the simulated device, not through
                               // readDarkCoef, so an error shared by writer and reader could not
                               // hide. After a refused write the list is still empty.
                               for (const QVariant &v : ZelSDKWrapper::getInstance()->settingValue(kIndex, kChannel, "DarkCoef").toList())
                                   stored << number(v.toDouble());
                               return QString("answer=%1 stored=%2").arg(answer).arg(stored.join(','));
                           },
                           "answer=-2 stored=", "answer=9 stored=", "answer=0 stored=0.5,-1.25,2", nullptr };
    return rows;
}

// Runs one row through all its cases. Each test resets and reopens the device several times, once
// per unknown key and once for each of the two other cases.
class SettingOperationsTest : public SpectrometerFixture, public ::testing::WithParamInterface<OperationRow>
{
protected:
    // A fresh manager and a two-channel device, so no case sees another's remembered values.
    void openTwoChannelDevice()
    {
        // The simulation is reset before the new device is attached, and the manager pointer is
        // fetched again because resetInstance retires the instance it referred to.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        // The script starts with one channel and is then given two. Their order sets the channel
        // numbers, so XXB~C1 becomes channel 1, the one that kKey and kChannel stand for.
        ZelSimDeviceScript s = script("SIMX", "XXB~C0");
        s.channels = { { "SIMX", "XXB~C0" }, { "SIMX", "XXB~C1" } };
        sdk->attachUsbDevice(kIndex, s);
        QStringList keys;
        // ASSERT macros need a function returning void, which is why the setup is separate from
        // run, which returns the text. Checking the keys here means that a changed naming scheme
        // is reported at its source and not as an unknown key in each row.
        ASSERT_EQ(manager->openSpectrometer(kIndex, keys), 0);
        ASSERT_EQ(keys, QStringList({ "SIMX-C0", kKey }));
    }

    // Performs one case and returns the text of invoke. The order is fixed: open the device,
    // prepare it, clear the log, arm the failure, then invoke. The key affects just the last step.
    QString run(const OperationRow &row, Case c, const QString &key)
    {
        openTwoChannelDevice();
        // Many rows have no prepare, and calling an empty std::function would throw.
        if (row.prepare)
            row.prepare(sdk, manager);
        // Has to follow prepare, whose setters also reach the SDK; their calls would otherwise be
        // counted as those of the operation.
        sdk->clearCallLog();
        // Armed after prepare because the failure applies to the next transfer: a prepare that
        // used the same SDK method would consume it. Rows without an SDK method are left out and
        // run like the success case.
        if (c == Case::SdkError && row.sdkMethod)
            sdk->failNextTransfer(kIndex, row.sdkMethod, kSdkError, kBytesOnError);
        return row.invoke(manager, key);
    }

    // The operation reached the device once, on its channel, with the row's arguments.
    void expectOneDeviceCall(const OperationRow &row)
    {
        // Works on a copy of the log and sorts it: calls of the row's method are collected, the
        // channel selection and the spectrum length query are let through, and anything else is a
        // failure.
        const QVector<SdkCall> log = sdk->callLog();
        QVector<SdkCall> calls;
        for (const SdkCall &call : log)
            if (row.sdkMethod && call.method == row.sdkMethod)
                calls << call;
            else if (call.method != "setCurMulChanIndex" && call.method != "getFormattedSpectrumLength")
                ADD_FAILURE() << "unexpected SDK call " << call.method.toStdString();
        // Placed after the loop, so a row that claims to need no device still fails if another SDK
        // method was logged.
        if (!row.sdkMethod)
            return;
        // Must stop here if the count is wrong, because the lines below index the first call.
        // Exactly one also rules out a silent retry after an error.
        ASSERT_EQ(calls.size(), 1);
        // The channel recorded with the call shows that the second channel was selected when it
        // was made, which the answer alone would not reveal.
        EXPECT_EQ(calls[0].index, kIndex);
        EXPECT_EQ(calls[0].channel, kChannel);
        EXPECT_EQ(calls[0].args.toStdString(), row.sdkArgs.toStdString());
    }
};

TEST_P(SettingOperationsTest, AnswersAndDeviceCallsForEveryCase)
{
    // The order of the cases does not matter, because run builds a fresh device and manager for
    // each of them.
    const OperationRow row = GetParam();
    for (Case c : { Case::UnknownKey, Case::SdkError, Case::Success }) {
        SCOPED_TRACE(caseName(c));
        if (c == Case::UnknownKey) {
            for (const QString &key : kUnknownKeys) {
                SCOPED_TRACE(key.toStdString());
                EXPECT_EQ(run(row, c, key).toStdString(), row.unknownKey.toStdString());
                // Stricter than expectOneDeviceCall: not even the channel selection is allowed.
                // The calls made by prepare are already cleared from the log, and any
                // getDeviceInfo inside invoke has to answer without the SDK as well.
                EXPECT_TRUE(sdk->callLog().isEmpty()) << "the device was touched for an unknown key";
            }
            // There is no device call to examine for an unknown key, so the checks below are
            // skipped.
            continue;
        }
        // The error case passes through the same call check as success: a failing operation must
        // still have sent its one call with the right arguments.
        const QString text = run(row, c, kKey);
        EXPECT_EQ(text.toStdString(), (c == Case::SdkError ? row.sdkError : row.success).toStdString());
        expectOneDeviceCall(row);
    }
    EXPECT_TRUE(sdk->violations().isEmpty());
}

// Names each test after its operation, so a single one can be chosen with a filter. GoogleTest
// requires these names to be unique and made of letters, digits and underscores, so a second row
// for the same operation needs a different name.
std::string rowName(const ::testing::TestParamInfo<OperationRow> &info)
{
    return info.param.operation;
}

// ValuesIn copies the rows, so the vector from operationRows need not outlive the registration.
INSTANTIATE_TEST_SUITE_P(AllOperations, SettingOperationsTest, ::testing::ValuesIn(operationRows()), rowName);

} // namespace
