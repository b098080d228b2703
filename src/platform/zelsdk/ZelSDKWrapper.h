#pragma once

#include "platform/zelsdk/SdkCall.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"
#include "platform/zelsdk/ZelSimFirmwareReceiver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zelsdk {
// One frame of a high-speed measurement block; the SDK owns the spectrum.
struct tag_HIGH_SPEED_FRAME
{
    uint16_t firstFrameNumber = 0;
    int64_t timeStamp = 0;
    uint16_t secondFrameNumber = 0;
    double *spectrum = nullptr;
};
// The block of frames getHighSpeedMeasureSpectrum fills; frameCount 0: nothing new.
struct tag_HIGH_SPEED_MEASURE_DATA
{
    uint32_t frameCount = 0;
    tag_HIGH_SPEED_FRAME *frames = nullptr;
};
} // namespace zelsdk

class ZelSimDevice;

// The spectrometer SDK as the workbench sees it: one process-wide object whose
// per-device methods take the device index and an error code (0 success) first.
// USB devices are indices 0..31, network devices get theirs from addTCPIPv4Device.
//
// This build drives simulated devices. Tests script them through the methods in
// the "simulation" section; the running program loads the JSON scenario named by
// TARVEX_SIM_DEVICES (no device at all without it). Every call is logged, and a
// call that enters a device while another thread is inside a call on the same
// device is recorded as a violation.
class ZelSDKWrapper
{
public:
    // Error codes the simulated devices answer.
    enum Error : int {
        ErrNone = 0,
        ErrNoDevice = 1,    // nothing attached at that index or address
        ErrNotOpen = 2,     // the device is attached but not open
        ErrBadArgument = 4, // channel, slot or endpoint out of range
        ErrTimeout = 11,
    };

    static ZelSDKWrapper *getInstance();
    // The processor time the simulated devices' calls spent (every thread, since the start): the
    // simulation's own cost inside the program, which a real device's SDK would not have.
    static double simulatedCpuSeconds();

    // ---- opening and identity ------------------------------------------------
    int openSpectrometer(int index, int *err);
    int closeSpectrometer(int index, int *err);
    uint16_t getChannelCount(int index, int *err);
    void setCurMulChanIndex(int index, int *err, uint16_t channel);
    void getModel(int index, int *err, char *text, int length);
    void getSerialNumber(int index, int *err, char *text, int length);
    uint8_t getFrameNumberStatus(int index, int *err);
    int addTCPIPv4Device(const char *model, const char *ip, int port);
    double getLastBUSReadTimeUS();

    // ---- spectra ----------------------------------------------------------------
    uint8_t getDataType(int index, int *err);
    void setDataType(int index, int *err, uint8_t type);
    int getFormattedSpectrumLength(int index, int *err);
    int getWavelengths(int index, int *err, double *out, int n);
    int getFormattedSpectrum(int index, int *err, double *out, int n);
    int getFloatFormattedSpectrum(int index, int *err, double *out, int n);
    int getFormattedAppendFrameNumberSpectrum(int index, int *err, double *out, int n, uint16_t *frameA, uint16_t *frameB);
    int getColumnSpectrum(int index, int *err, int column, double *out, int count);
    void setIntegrationTimeMicrosec(int index, int *err, uint32_t us);
    void setLongIntegralInfo(int index, int *err, uint16_t enable, uint32_t sliceUs);
    int32_t getMinIntegrationTimeMicrosec(int index, int *err);
    // Ends a read that waits inside the device on another thread (for a trigger, or through a
    // long integration): that read answers at once with a flat frame (every value 0). Reads
    // after it are not affected.
    void cancelExternalTrigger(int index, int *err);

    // ---- triggers and timing ----------------------------------------------------
    void setTriggerMode(int index, int *err, int mode);
    void setTriggerDelay(int index, int *err, int32_t delay, int32_t width, int edge);
    void setTriggerHighLevelDelay(int index, int *err, int32_t delay);
    void setExternalTriggerInDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c);
    void setExternalTriggerOutDelay(int index, int *err, uint16_t a, uint16_t b, uint16_t c);
    void setExternalTriggerParameter(int index, int *err, uint16_t a, uint16_t b, uint16_t c);
    int getRamanExternalTriggerSignal(int index, int *err);
    void setCCDDelay(int index, int *err, uint32_t delay);
    void cleanFrameNumber(int index, int *err);

    // ---- averaging, smoothing, data format ----------------------------------
    void setAverage(int index, int *err, uint16_t count);
    int getAverage(int index, int *err);
    int setAverageMode(int index, int *err, uint8_t mode);
    int getAverageMode(int index, int *err, uint8_t *mode);
    void cleanHardAvgFlag(int index, int *err);
    void setBoxcar(int index, int *err, uint16_t width);
    int getBoxcar(int index, int *err);
    void setBoxcarMode(int index, int *err, uint8_t mode);
    uint8_t getBoxcarMode(int index, int *err);
    void setDataStretchMode(int index, int *err, uint8_t mode);
    uint8_t getDataStretchMode(int index, int *err);
    void setPixelBinningMode(int index, int *err, uint16_t mode);
    void getPixelBinningMode(int index, int *err, uint16_t *mode);
    void setTimeBinningMode(int index, int *err, uint16_t mode);
    void getTimeBinningMode(int index, int *err, uint16_t *mode);
    void setSpectralPixelOcclusion(int index, int *err, uint16_t left, uint16_t right, uint8_t a, uint8_t b);
    void getSpectralPixelOcclusion(int index, int *err, uint16_t *left, uint16_t *right, uint8_t *a, uint8_t *b);
    void setOddEvenAdjustConfig(int index, int *err, uint16_t a, uint16_t b, uint8_t c, uint8_t d);
    void getOddEvenAdjustConfig(int index, int *err, uint16_t *a, uint16_t *b, uint8_t *c, uint8_t *d);
    void set4402BalanceCommand(int index, int *err, uint8_t write, uint8_t reserved, uint8_t value, double extra);
    void get4402BalanceCommand(int index, int *err, int16_t *a, int16_t *b, int16_t *c);
    void setAdjacentCellCalibrationEnable(int index, int *err, uint8_t on);
    uint8_t getAdjacentCellCalibrationEnable(int index, int *err);
    void setHardwareSubDarkLevelEnable(int index, int *err, uint8_t on);
    uint8_t getHardwareSubDarkLevelEnable(int index, int *err);
    void setLowpassFilterEnable(int index, int *err, uint8_t on);
    uint8_t getLowpassFilterEnable(int index, int *err);
    void setAnalogGain(int index, int *err, uint8_t gain);
    uint8_t getAnalogGain(int index, int *err);
    void setAutoBasingStatus(int index, int *err, uint8_t status);

    // ---- interfaces, pins, LED, laser -----------------------------------------
    void set24PinSerialType(int index, int *err, uint8_t type);
    uint8_t get24PinSerialType(int index, int *err);
    void setSerialPortBaudrate(int index, int *err, uint8_t port, uint32_t baud);
    void getSerialPortBaudrate(int index, int *err, uint8_t *port, uint32_t *baud);
    void setGPIOX(int index, int *err, int pin, int level);
    int getGPIOX(int index, int *err, int pin);
    void setDACParam(int index, int *err, uint8_t channel, float value);
    float getADCParam(int index, int *err, uint8_t channel);
    void setPWMShutterStatus(int index, int *err, int channel, int16_t state);
    void setLEDLightControl(int index, int *err, uint8_t state, uint16_t brightness);
    void setLaserPower(int index, int *err, int power);
    int getLaserPower(int index, int *err);
    void setLaserSwitch(int index, int *err, int on);
    int getLaserState(int index, int *err);
    void setGraceLaserClockHz(int index, int *err, uint16_t hz);
    void setGraceLaserEnable(int index, int *err, uint8_t on);

    // ---- temperature and coolers ----------------------------------------------
    float getCurrentTemperatureforfloat(int index, int *err);
    double getTemperatureCompensatedDrift(int index, int *err);
    void setTemperatureCompensatedDrift(int index, int *err, double drift);
    void setTECTemperatureSetPoint(int index, int *err, double celsius);
    double readTECSetPoint(int index, int *err);
    double readTECTemperature(int index, int *err);
    int getTECModuleCount_COB(int index, int *err);
    void getTECEnable_COB(int index, int *err, uint8_t *enabled);
    void setTECEnable_COB(int index, int *err, const uint8_t *enabled, int count);
    void setTECTargetTemperatures_COB(int index, int *err, const int16_t *targets, int count);
    void getTECTargetTemperatures_COB(int index, int *err, int16_t *targets, uint8_t *enabled, int count);
    void getTECTemperature_COB(int index, int *err, double *temperatures, int count);
    void getTECVersion_COB(int index, int *err, char *text, int length);
    int hasMultiChannelTECModule(int index, int *err, uint8_t address);
    int setMultiChannelTECAddress(int index, int *err, uint8_t address);
    int getMultiChannelTECFanCount(int index, int *err, uint8_t address);
    void getMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, uint8_t *modes, uint8_t *speeds);
    void setMultiChannelTECFanConfig(int index, int *err, uint8_t address, uint8_t fans, const uint8_t *modes, const uint8_t *speeds);
    int getMultiChannelTECParam(int index, int *err, uint8_t address, float *values, char *flags, int count);
    int setMultiChannelTECParam(int index, int *err, uint8_t address, const float *values, const char *flags, int count);
    int getMultiChannelTECTemperature(int index, int *err, uint8_t address, float *temperatures, int count);
    int getMultiChannelTECFirmwareVersion(int index, int *err, uint8_t address, char *text, int length);

    // ---- clock, versions, EEPROM, raw data --------------------------------------
    void setDeviceRTCtime(int index, int *err, int year, int month, int day, int hour, int minute, int second);
    void getDeviceRTCtime(int index, int *err, int *year, int *month, int *day, int *hour, int *minute, int *second);
    void getFpgaVersion(int index, int *err, char *text, int length);
    void getStm32Version(int index, int *err, char *text, int length);
    int readEEPROMSlot(int index, int *err, int slot, uint8_t *buffer, int length);
    int writeEEPROMSlot(int index, int *err, int slot, const uint8_t *buffer, int length);
    int readRawData(int index, int *err, uint8_t endpoint, uint8_t *buffer, uint32_t length, uint32_t timeoutMs);
    int writeRawData(int index, int *err, uint8_t endpoint, const uint8_t *buffer, uint32_t length);
    // Dark coefficient transfers answer the bytes moved.
    int readDarkCoef(int index, int *err, float *values, int n);
    int writeDarkCoef(int index, int *err, const float *values, int n);

    // ---- high-speed measurement ---------------------------------------------------
    // Once started, the device makes one frame per integration time. A fetch fills the block
    // with the frames made since the previous fetch (time stamps in µs of the measurement,
    // rising frame numbers); the frames and their spectra stay valid until the next call on
    // that device. Fetching without a started measurement fails with ErrNotOpen.
    void startHighSpeedMeasure(int index, int *err, void *reserved);
    void getHighSpeedMeasureSpectrum(int index, int *err, zelsdk::tag_HIGH_SPEED_MEASURE_DATA *block);
    void stopHighSpeedMeasure(int index, int *err);

    // ---- simulation -----------------------------------------------------------------
    // Forgets every device, address, script, call and violation (tests).
    void resetSimulation();
    // Attaches a device at a USB index (0..31), replacing what was there.
    void attachUsbDevice(int index, const ZelSimDeviceScript &script);
    // A device reachable at ip::port; addTCPIPv4Device for that address reaches it.
    void attachNetworkDevice(const QString &ip, int port, const ZelSimDeviceScript &script);
    void detachUsbDevice(int index);
    // Loads a scenario: {"devices":[{"usb":0 | "ip":"…","port":n, …script fields…}]}.
    // Answers false (and attaches nothing) with the reason in *error for bad JSON.
    bool loadScenario(const QByteArray &json, QString *error = nullptr);
    bool loadScenarioFile(const QString &path, QString *error = nullptr);

    // The next fetches of a high-speed measurement hand over blocks of these sizes, whatever
    // the time since the previous fetch. A fetch failed by failNext still hands over at least
    // one frame (a non-empty block with an error).
    void queueHighSpeedBlocks(int index, const QVector<int> &sizes);
    // The next `count` calls of `method` on `index` fail with `code` (11: time-out).
    void failNext(int index, const QString &method, int code, int count = 1);
    // The next `count` calls of `method` on `index` stay inside the device for `ms`
    // milliseconds before they answer; with a negative `ms` they stay until
    // releaseDelayed (or resetSimulation) lets them go. The answer is computed
    // after the wait, so a device that answers late answers what it holds then.
    void delayNext(int index, const QString &method, int ms, int count = 1);
    // Lets every waiting call of `method` on `index` answer, and drops the delays
    // not yet taken.
    void releaseDelayed(int index, const QString &method);
    // How many calls of `method` on `index` wait inside the device now.
    int delayedCalls(int index, const QString &method) const;
    // The next `count` spectrum reads of `index` answer a flat frame (after the
    // frames queued before) / no values (before any queued frame).
    void queueFlatFrames(int index, int count, double level = 1000.0);
    void queueZeroReads(int index, int count, int code = 0);
    // Frames the next reads return as they are (after them the generator resumes).
    void queueFrames(int index, const QVector<QVector<double>> &frames);
    // The next `count` wavelength reads answer a flat axis.
    void queueFlatWavelengths(int index, int count);
    void setTemperature(int index, float celsius);
    void setEEPROMSlot(int index, int slot, const QByteArray &bytes);
    QByteArray eepromSlot(int index, int slot) const;
    void setReadLatencyFactor(int index, double factor);
    // The lamp in front of the device: its next frames are made from these peaks.
    void setPeaks(int index, const QVector<ZelSimDeviceScript::Peak> &peaks);
    QVector<ZelSimDeviceScript::Peak> peaks(int index) const;
    // Every call stays inside its device this long (microseconds), so overlapping
    // calls from two threads are seen even with fast reads.
    void setCallDwellMicroseconds(int us);

    // What the devices were asked: the newest calls, up to the limit (200,000 unless set; a
    // frame read is a call, so a long acquisition drops the oldest).
    QVector<SdkCall> callLog() const;
    void setCallLogLimit(std::size_t calls);
    void clearCallLog();
    int callCount(const QString &method, int index = -1) const;
    QStringList violations() const;
    // Integration time the device at index was last given (µs), 0 when unknown.
    uint32_t deviceIntegrationTime(int index) const;
    bool isDeviceOpen(int index) const;
    int selectedChannel(int index) const;

    // ---- simulation of device settings ---------------------------------------------
    // Settings are kept per device and channel (names in ZelSimSettings.h); a
    // preset value is what the device reports until a setter changes it.
    void presetSetting(int index, int channel, const QString &name, const QVariant &value);
    QVariant settingValue(int index, int channel, const QString &name) const;
    // The next polls of getRamanExternalTriggerSignal answer these values in order, then 0.
    void queueExternalTriggers(int index, const QVector<int> &signalValues);
    // A trigger reaches the device: a read waiting for one (a device whose script waits for
    // triggers, in a triggered mode) goes on; with none waiting, the next such read takes it.
    void fireExternalTrigger(int index);
    // One packet per readRawData on the endpoint; with none queued the read times out.
    void queueRawInput(int index, uint8_t endpoint, const QByteArray &packet);
    // The packets written to the endpoint, in order.
    QVector<QByteArray> rawOutput(int index, uint8_t endpoint) const;
    // As failNext, and the failing transfer still reports `bytes` moved.
    void failNextTransfer(int index, const QString &method, int code, int bytes, int count = 1);
    // Switches the device's firmware receiver on (a fresh one) or off. While on,
    // packets written to endpoint 1 go to it and its answers wait on 0x81; a read
    // there with no answer waiting lasts its time-out (at most a minute) and fails
    // with ErrTimeout, as a silent device does.
    void enableFirmwareReceiver(int index, bool on);
    void setFirmwareFaults(int index, const ZelSimFirmwareFaults &faults);
    // Part 1 or 2 as the receiver kept it (fill removed).
    QByteArray firmwarePart(int index, int part) const;
    bool firmwarePartComplete(int index, int part) const;

    // Opaque to callers; defined with the implementation.
    struct State;
    class Call;

private:
    ZelSDKWrapper();
    ~ZelSDKWrapper();
    ZelSDKWrapper(const ZelSDKWrapper &) = delete;
    ZelSDKWrapper &operator=(const ZelSDKWrapper &) = delete;

    // For methods defined outside ZelSDKWrapper.cpp: one logged call on the
    // device at index; body gets the device (nullptr when none is attached) and
    // the call's error code, which it may set.
    void deviceCall(const char *method, int index, int *err, const QString &args,
                    const std::function<void(ZelSimDevice *device, int &code)> &body);
    // Runs f on the device at index, if any, under the SDK's state lock.
    void withSimDevice(int index, const std::function<void(ZelSimDevice &device)> &f) const;
    // Wakes the reads waiting inside a device (for a trigger, through an integration).
    void wakeWaitingReads();

    std::unique_ptr<State> state;
};
