#pragma once

#include "SPECTROMETER_DEVICE_INFO.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

class DeviceLock;
class DeviceLockGuard;
class DeviceRecord;
class ZelSDKWrapper;

// The gateway to every spectrometer of the SDK (USB and TCP/IPv4 devices). Each
// channel of a device is named by its key, model + "-" + serial number, and every
// keyed operation runs under the device's first-in-first-out re-entrant lock with
// the channel selected first. Unknown keys answer -2 (see SpectrometerReturnCodes).
//
// The implementation is split by concern: SpectrometerManager.cpp (registry,
// opening and closing, keys), and one further source file per group of device
// operations, each following the keyed call pattern through enterDevice().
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

    // ---- read path and corrections ---------------------------------------------------

    // ---- correction data -----------------------------------------------------------------

    // ---- setting operations ------------------------------------------------------------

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

    SpectrometerManager();
    ~SpectrometerManager() override;

    std::shared_ptr<DeviceLock> lockForIndex(int index);
    void selectChannel(int index, int channel);
    // What opening reads for every new key besides its type and length.
    void readCorrectionDataForKey(const QString &key);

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
    std::atomic<bool> coefficientsReady { false };
};
