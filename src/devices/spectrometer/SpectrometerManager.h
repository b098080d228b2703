#pragma once

#include "devices/spectrometer/DeviceLockGuard.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class CorrectionCoefReaderThread;
class DataSyncManager;
class DeviceLock;
class DeviceRecord;
class StrayLightMatrix;
class ZelSDKWrapper;
struct DarkNoiseRecord;
struct NoiseFigure;

// The gateway to every spectrometer of the SDK (USB and TCP/IPv4 devices). Each
// channel of a device is named by its key, model + "-" + serial number, and every
// keyed operation runs under the device's first-in-first-out re-entrant lock with
// the channel selected first. Unknown keys answer -2 (see SpectrometerReturnCodes).
//
// The implementation is split by concern: SpectrometerManager.cpp (registry,
// opening and closing, keys), SpectrometerReadPath.cpp, SpectrometerCorrectionData.cpp
// and one further source file per group of device operations, each following the
// keyed call pattern through enterDevice(). Record fields are read with
// DeviceRecord::snapshot() and changed with DeviceRecord::update().
class SpectrometerManager : public QObject
{
    Q_OBJECT
public:
    static SpectrometerManager *getInstance();
    // Drops the singleton so the next getInstance starts afresh (tests; no
    // operation may be running).
    static void resetInstance();

    // ---- registry: opening, closing, keys ---------------------------------------
    // Opens USB indices 0..31, then the network indices in address order; keys
    // receives the keys of every device that opened.
    int openAllSpectrometers(QStringList &keys);
    int openSpectrometer(int index, QStringList &keys);
    // SDK index of the network device at ip::port, asking the SDK only the first time.
    int addTCPIPv4Device(const char *model, const char *ip, int port);
    // Closes and unregisters every key of that kind (SpectrometerKind).
    int closeSpectrometers(const int &kind);
    // Closes the device of the key; the key stays registered with isOpen 0.
    // Answers the SDK code negated.
    int closeSpectrometer(const QString &key);
    QStringList getDeviceKeys() const;
    QString getModel(const QString &key) const;
    QString getSerialNumber(const QString &key) const;
    int getSensorName(const QString &key, QString &out) const;
    // 0 selected, 1 SDK error, -2 unknown key.
    int setCurMulChanIndex(const QString &key, uint16_t channel);
    // A copy of the key's record; a default record (kind 0) for an unknown key.
    SPECTROMETER_DEVICE_INFO getDeviceInfo(const QString &key) const;
    static QString getSensorNameFromModelCode(char code);
    // The lock shared by every channel key of the key's device; nullptr when unknown.
    std::shared_ptr<DeviceLock> getDeviceLock(const QString &key) const;

    bool isStrayLightEnabled() const { return strayLightEnabled.load(); }
    void setStrayLightEnabled(bool on) { strayLightEnabled.store(on); }

    // ---- reads needed by opening ---------------------------------------------------
    // Data type of the key's device (1: float format); 254 for an unknown key.
    uint8_t getDataType(const QString &key);
    // Pixel count, read from the device once and kept.
    int getFormattedSpectrumLength(const QString &key);

    // ---- read path and corrections (SpectrometerReadPath.cpp) -------------------------
    // One corrected spectrum: softAverage frames averaged (flat frames read once
    // more, each frame corrected for stray light and non-linearity), soft segmental
    // slices summed when allowed, then the dark noise figure subtracted. Answers the
    // value count of the last read, 0 on a read failure (out unchanged), -2.
    int getFormattedSpectrum(const QString &key, QVector<double> &out, bool allowSoftSegmental = true);
    // Steps of the read, open to calibration tools and benchmarks.
    void strayLightCorrection(const QString &key, QVector<double> &frame);
    void nonlinearCorrection(const QString &key, const SPECTROMETER_DEVICE_INFO &record, QVector<double> &frame);
    // Wavelength axis, read from the device once and kept; SDK error code, -2.
    int getWavelengths(const QString &key, QVector<double> &out);
    int getColumnSpectrum(const QString &key, int column, double *out, int count);
    // 12 when us is already set (no device call, no pause).
    int setIntegrationTime(const QString &key, uint32_t us);
    // Mode 0 disabled, 1 hard, 2 soft (SegmentalMode); -12 repeat, -5 hard not
    // supported, -9 slice below 1 µs in modes 1 and 2.
    int setLongIntegration(const QString &key, int16_t mode, int sliceUs);
    int getLongIntegration(const QString &key, int16_t *mode, int *sliceUs);
    // The SDK does not report hard segmental capability; whoever knows the model sets it.
    int setHardSegmentalCapable(const QString &key, bool capable);
    // Integration time the device really integrates, whole slices in segmental modes.
    uint32_t getEffectiveIntegrationTime(const QString &key) const;
    // Takes no device lock: it ends a trigger wait that another thread's read is in.
    int cancelExternalTrigger(const QString &key);
    int setSoftAverage(const QString &key, int n);
    // Ends an averaged or segmental read in flight without waiting for it.
    int stopCollect(const QString &key);
    // Ends the read in flight at once, the frame the device is integrating too, without waiting
    // for the device lock. What that read answers is no spectrum (the device's cancelled, flat
    // frame at most): the caller discards it. Reads after it are not affected.
    int abortRead(const QString &key);
    // Dark level per pixel for t ms: t * slope + offset; -8 unless both have pixelCount values.
    int setNoiseFigure(const QString &key, QVector<double> slope, QVector<double> offset);
    int clearNoiseFigure(const QString &key);
    void applyNoiseFigure(const QString &key, QVector<double> &spectrum, const SPECTROMETER_DEVICE_INFO &record);
    bool setNonlinearCorrectionEnabled(const QString &key, bool on);
    // 5 when the device carries no frame numbers.
    int getFrameNumbers(const QString &key, int16_t *a, int16_t *b);
    double getLastBUSReadTimeUS(const QString &key);
    // Device temperature in °C; SDK error code, -2.
    int getCurrentTemperature(const QString &key, float *out);
    // Shifts the spectrum by whole pixels for the device temperature.
    int compensateTemperatureShift(const QString &key, QVector<double> &spectrum);
    static void shiftSpectrumLeft(QVector<double> &v, int n);
    static void shiftSpectrumRight(QVector<double> &v, int n);

    // Test seams: the steady clock (ns) of the flat-frame rule, and the fixed
    // pauses (nominal milliseconds) the device operations make.
    static void setSteadyClock(int64_t (*clock)());
    void setPauseFunction(std::function<void(int nominalMs)> pause);

    // ---- correction data (SpectrometerCorrectionData.cpp) ------------------------------
    // Reads sl_map.csv of every key and profile.db in the background, then hands
    // the matrices over; a request during a run is served by one more run.
    void startCorrectionCoefReader();
    bool isCoefficientsReady() const { return coefficientsReady.load(std::memory_order_acquire); }
    // Hands a stray-light matrix over directly, as the reader does after a run.
    void setStrayLightMatrix(const QString &key, std::shared_ptr<const StrayLightMatrix> matrix);
    // Non-linearity coefficients c0..c7 from EEPROM slots 6..13: 0, 7 (a slot is
    // not a number), the SDK error of a failed slot read, -2.
    int readNonlinearCoefficients(const QString &key);
    // EEPROM slots 6..15 as ten numbers; valid when the first three are non-zero.
    int readEEPROMCoefficients(const QString &key, bool *valid);
    // Excitation wavelength from EEPROM slot 16, kept once found.
    float getLaserLength(const QString &key);
    // The reader's last results (tests and later calibration tools).
    QVector<DarkNoiseRecord> getDarkNoiseRecords(const QString &key) const;
    QVector<double> getLinearityBlock(const QString &key) const;

    // ---- setting operations (SpectrometerSettings.cpp) ---------------------------------
    // Triggers, averaging, boxcar, data format and binning, pins, LED, laser, TEC,
    // clock, versions, EEPROM and raw transfers. Each passes its arguments to the
    // SDK method of the same name through settingCall(), the keyed call pattern
    // with one of the conventions of SettingAnswer; an unknown key answers -2
    // (byte answers 254) and reaches no device. getDataType (opening) and
    // getCurrentTemperature (read path) are declared above.

    // Triggers and timing.
    int setTriggerMode(const QString &key, int mode);
    int setTriggerDelay(const QString &key, int32_t delay, int32_t width, int edge);
    int setTriggerHighLevelDelay(const QString &key, int32_t delay);
    int setExternalTriggerInDelay(const QString &key, uint16_t a, uint16_t b, uint16_t c);
    int setExternalTriggerOutDelay(const QString &key, uint16_t a, uint16_t b, uint16_t c);
    int setExternalTriggerParameter(const QString &key, uint16_t a, uint16_t b, uint16_t c);
    // Non-zero: the device saw the external trigger since the last poll.
    int getRamanExternalTriggerSignal(const QString &key);
    int setCCDDelay(const QString &key, uint32_t delay);
    int cleanFrameNumber(const QString &key);

    // Averaging, smoothing and data format.
    // Hardware averaging; the count already stored answers 12 without a device call.
    int setAverage(const QString &key, int n);
    int getAverage(const QString &key);
    int setAverageMode(const QString &key, uint8_t mode);
    int getAverageMode(const QString &key, uint8_t *mode);
    int cleanHardAvgFlag(const QString &key);
    // The width already stored answers 0 without a device call.
    int setBoxcar(const QString &key, int width);
    int getBoxcar(const QString &key);
    int setBoxcarMode(const QString &key, uint8_t mode);
    uint8_t getBoxcarMode(const QString &key);
    int setDataStretchMode(const QString &key, uint8_t mode);
    uint8_t getDataStretchMode(const QString &key);
    int setDataType(const QString &key, uint8_t type);
    // A successful binning change forgets the axis and rereads the pixel count.
    int setPixelBinningMode(const QString &key, uint16_t mode);
    int getPixelBinningMode(const QString &key, uint16_t *mode);
    int setTimeBinningMode(const QString &key, uint16_t mode);
    int getTimeBinningMode(const QString &key, uint16_t *mode);
    int setSpectralPixelOcclusion(const QString &key, uint16_t left, uint16_t right, uint8_t a, uint8_t b);
    int getSpectralPixelOcclusion(const QString &key, uint16_t *left, uint16_t *right, uint8_t *a, uint8_t *b);
    int setOddEvenAdjustConfig(const QString &key, uint16_t a, uint16_t b, uint8_t c, uint8_t d);
    int getOddEvenAdjustConfig(const QString &key, uint16_t *a, uint16_t *b, uint8_t *c, uint8_t *d);
    int set4402BalanceCommand(const QString &key, uint8_t value);
    uint8_t get4402BalanceCommand(const QString &key);
    int setAdjacentCellCalibrationEnable(const QString &key, uint8_t on);
    uint8_t getAdjacentCellCalibrationEnable(const QString &key);
    int setHardwareSubDarkLevelEnable(const QString &key, uint8_t on);
    uint8_t getHardwareSubDarkLevelEnable(const QString &key);
    int setLowpassFilterEnable(const QString &key, uint8_t on);
    uint8_t getLowpassFilterEnable(const QString &key);
    int setAnalogGain(const QString &key, uint8_t gain);
    uint8_t getAnalogGain(const QString &key);
    // Remembered whatever the device answers; the getter never asks the device (255: never set).
    int setAutoBasingStatus(const QString &key, uint8_t status);
    uint8_t getAutoBasingStatus(const QString &key);
    // out is 1 until the device (or the cached value) gives the minimum.
    int getMinIntegrationTimeMicrosec(const QString &key, int32_t *out);

    // Interfaces, pins, LED and the built-in laser.
    int set24PinSerialType(const QString &key, uint8_t type);
    uint8_t get24PinSerialType(const QString &key);
    int setSerialPortBaudrate(const QString &key, uint8_t port, uint32_t baud);
    int getSerialPortBaudrate(const QString &key, uint8_t *port, uint32_t *baud);
    int setGPIOX(const QString &key, int pin, int level);
    int getGPIOX(const QString &key, int pin, int *level);
    int setDACParam(const QString &key, uint8_t channel, float value);
    int getADCParam(const QString &key, uint8_t channel, float *value);
    int setPWMShutterStatus(const QString &key, int channel, int16_t state);
    // LED operations answer 0 for success and 1 for a device error.
    int setLEDLightState(const QString &key, uint8_t state);
    int setLEDLightControl(const QString &key, uint8_t state, uint16_t brightness);
    int setLaserPower(const QString &key, int power);
    int getLaserPower(const QString &key);
    int setLaserSwitch(const QString &key, int on);
    int getLaserState(const QString &key);
    int setGraceLaserClockHz(const QString &key, uint16_t hz);
    int setGraceLaserEnable(const QString &key, uint8_t on);

    // Temperatures and coolers. COB modules take at most five values.
    double getTemperatureCompensatedDrift(const QString &key);
    int setTemperatureCompensatedDrift(const QString &key, double drift);
    int setTECTemperatureSetPoint(const QString &key, double celsius);
    int readTECSetPoint(const QString &key, double *out);
    int readTECTemperature(const QString &key, double *out);
    int getTECModuleCount_COB(const QString &key);
    int getTECEnable_COB(const QString &key, uint8_t *enabled);
    int setTECEnable_COB(const QString &key, const QVector<uint8_t> &enabled);
    int setTECTargetTemperatures_COB(const QString &key, const QVector<int16_t> &targets);
    int getTECTargetTemperatures_COB(const QString &key, QVector<int16_t> &targets, QVector<uint8_t> &enabled);
    int getTECTemperature_COB(const QString &key, QVector<double> &temperatures);
    int getTECVersion_COB(const QString &key, QString &out);
    int hasMultiChannelTECModule(const QString &key, uint8_t address);
    int setMultiChannelTECAddress(const QString &key, uint8_t address);
    int getMultiChannelTECFanCount(const QString &key, uint8_t address);
    int getMultiChannelTECFanConfig(const QString &key, uint8_t address, uint8_t fans,
                                    QVector<uint8_t> &modes, QVector<uint8_t> &speeds);
    int setMultiChannelTECFanConfig(const QString &key, uint8_t address,
                                    const QVector<uint8_t> &modes, const QVector<uint8_t> &speeds);
    int getMultiChannelTECParam(const QString &key, uint8_t address, QVector<float> &values,
                                QVector<char> &flags, int count);
    int setMultiChannelTECParam(const QString &key, uint8_t address, const QVector<float> &values,
                                const QByteArray &flags);
    int getMultiChannelTECTemperature(const QString &key, uint8_t address, QVector<float> &temperatures, int count);
    int getMultiChannelTECFirmwareVersion(const QString &key, uint8_t address, QString &out);

    // Clock, versions, EEPROM, raw endpoints and dark coefficients. Transfers
    // answer the bytes moved, 0 when the device reports an error.
    int setDeviceRTCtime(const QString &key, int year, int month, int day, int hour, int minute, int second);
    int getDeviceRTCtime(const QString &key, int *year, int *month, int *day, int *hour, int *minute, int *second);
    int getFpgaVersion(const QString &key, char *text, int length);
    int getStm32Version(const QString &key, char *text, int length);
    int readEEPROMSlot(const QString &key, int slot, uint8_t *buffer, int length);
    int writeEEPROMSlot(const QString &key, int slot, const uint8_t *buffer, int length);
    int readRawData(const QString &key, uint8_t endpoint, uint8_t *buffer, uint32_t length, uint32_t timeoutMs);
    int writeRawData(const QString &key, uint8_t endpoint, const uint8_t *buffer, uint32_t length);
    int readDarkCoef(const QString &key, float *values, int n);
    int writeDarkCoef(const QString &key, const float *values, int n);

private:
    // How a setting operation answers (an unknown key: -2, byte answers 254).
    enum class SettingAnswer {
        Err,         // the SDK error code
        Value,       // the operation's value; the error code is not examined
        ValueOrZero, // the value when the error code is 0, otherwise 0
        Byte,        // a uint8 value
        ByteOrZero,  // the uint8 value when the error code is 0, otherwise 0
        ZeroOne,     // 0 when the error code is 0, otherwise 1
        Bytes,       // bytes transferred, 0 when the error code is not 0
    };
    // What a setting call sees of its device while the device lock is held.
    struct SettingDevice
    {
        ZelSDKWrapper &sdk;
        int index;
        int *err;
        DeviceRecord &record;
    };
    // The keyed call pattern around one device call: `call` receives the
    // SettingDevice, and its result (or the error code) becomes the answer.
    template <SettingAnswer A, typename Call>
    auto settingCall(const QString &key, Call &&call);
    // After a binning change: forget the axis and pixel count, read the count again.
    void forgetAxisAndRereadLength(const QString &key, DeviceRecord &record);

private:
    // The keyed call pattern: a device held for one call, empty for an unknown key; otherwise
    // the device is locked while it is held and the key's channel is selected.
    struct LockedDevice
    {
        std::shared_ptr<DeviceRecord> record;
        std::unique_ptr<DeviceLockGuard> guard;
        int index = -1;
        explicit operator bool() const { return record != nullptr; }
    };
    LockedDevice enterDevice(const QString &key);
    // The record of a key without taking the device lock; nullptr when unknown.
    std::shared_ptr<DeviceRecord> findRecord(const QString &key) const;

    ZelSDKWrapper *sdk;

public Q_SLOTS:
    // Runs in the reader thread when it finishes: takes its matrices over.
    void onCorrectionCoefDataRead();

private:
    SpectrometerManager();
    ~SpectrometerManager() override;

    std::shared_ptr<DeviceLock> lockForIndex(int index);
    void selectChannel(int index, int channel);
    // What opening reads for every new key besides its type and length.
    void readCorrectionDataForKey(const QString &key);
    int readAveragedFrames(const QString &key, const SPECTROMETER_DEVICE_INFO &record, QVector<double> &out);
    int readOneFrame(DeviceRecord &record, const SPECTROMETER_DEVICE_INFO &info, QVector<double> &frame, int *err);
    void pause(int nominalMs);

    // One read-write lock over the registry maps; never held while waiting for a
    // device lock or inside an SDK call.
    mutable std::shared_mutex registryLock;
    QMap<QString, std::shared_ptr<DeviceRecord>> deviceMap;
    QMap<QString, std::shared_ptr<DeviceLock>> lockMap;
    QMap<int, int> currentChannel;                       // SDK index → channel last selected
    QMap<int, std::shared_ptr<DeviceLock>> indexLocks;   // one lock per SDK index, kept across closes

    std::mutex networkMapMutex;
    QMap<QString, int> networkDeviceMap;                 // "ip::port" → SDK index

    std::atomic<bool> strayLightEnabled { true };

    // Correction data, guarded by registryLock.
    QMap<QString, std::shared_ptr<NoiseFigure>> noiseFigureMap;
    QMap<QString, std::shared_ptr<const StrayLightMatrix>> strayLightMatrices;
    QMap<QString, QVector<double>> nonlinearCoefficients;

    // The reader and the hand-over: coefficientsReady is published with release
    // ordering after the matrices are in place.
    mutable std::mutex readerMutex;
    std::shared_ptr<CorrectionCoefReaderThread> correctionReader;
    std::atomic<bool> readerExists { false };
    std::atomic<bool> coefficientsReady { false };
    std::mutex readyMutex;
    std::condition_variable readyChanged;

    std::function<void(int)> pauseFunction;

    // ---- synchronised reading of several devices (SpectrometerSync.cpp) ----------------
public:
    // The synchronised set, or null while none was built. A shared reference: a
    // rebuild never frees a manager that another thread is still reading.
    std::shared_ptr<DataSyncManager> getDataSyncManager() const;
    // Ends the current set (its threads stop once nobody holds it) and builds a new
    // one from getDeviceKeys and the splice points.
    void rebuildDataSyncManager(const QVector<double> &splicePoints);
    // Drops the set, e.g. before its devices close.
    void releaseDataSyncManager();
    // 1: the first key runs in trigger mode 0 and is the master, every other key in
    // mode 2; 2: every key in mode 2, no master; otherwise every key in mode 0, no master.
    // 0 when every device took its trigger mode, else the first refusal's code.
    int setSyncMode(int mode);

private:
    mutable std::mutex dataSyncMutex;
    std::shared_ptr<DataSyncManager> dataSyncManager;
};
