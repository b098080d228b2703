#pragma once

#include "DeviceLockGuard.h"
#include "SPECTROMETER_DEVICE_INFO.h"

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
    // clock, versions, EEPROM and raw transfers: each one keyed call through
    // enterDevice() around the SDK method of the same name. getDataType (opening)
    // and getCurrentTemperature (read path) are declared above.

private:
    // The keyed call pattern: an empty session for an unknown key; otherwise the
    // device is locked for the session's life and the key's channel is selected.
    struct DeviceSession
    {
        std::shared_ptr<DeviceRecord> record;
        std::unique_ptr<DeviceLockGuard> guard;
        int index = -1;
        explicit operator bool() const { return record != nullptr; }
    };
    DeviceSession enterDevice(const QString &key);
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
    int __getFormattedSpectrumAvg(const QString &key, const SPECTROMETER_DEVICE_INFO &record, QVector<double> &out);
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
};
