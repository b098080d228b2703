/*
 * Keeps the registry of opened spectrometers, one record per channel under the key "model-serial",
 * and runs keyed device calls under the device's lock. openSpectrometer fills the registry;
 * afterwards enterDevice turns a key into a held lock, its record and the selected channel.
 * registryLock guards the maps and is held neither across an SDK call nor while waiting for a
 * device lock, because holders of a device lock take it themselves. The device lock has to be
 * re-entrant: opening holds it while calling the keyed methods.
 */
#include "devices/spectrometer/SpectrometerManager.h"

#include "app/ConfigManager.h"
#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "devices/spectrometer/DarkNoiseRecord.h"
#include "devices/spectrometer/NoiseFigure.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "devices/spectrometer/DeviceLock.h"
#include "devices/spectrometer/DeviceLockGuard.h"
#include "devices/spectrometer/DeviceRecord.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDebug>

#include <cstring>

namespace {
// Indexes 0 to 31 are tried as USB devices; 32 and up must be listed in networkDeviceMap.
constexpr int kUsbIndexCount = 32;
constexpr int kTextBufferSize = 32;

std::mutex instanceMutex;
std::atomic<SpectrometerManager *> instancePointer { nullptr };

QByteArray textFromBuffer(const char *buffer, int size)
{
    // The length is bounded by the buffer, so a text that fills it without a zero byte is still
    // read correctly.
    return QByteArray(buffer, int(strnlen(buffer, size_t(size))));
}
} // namespace

SpectrometerManager *SpectrometerManager::getInstance()
{
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished object, without taking the mutex.
    SpectrometerManager *existing = instancePointer.load(std::memory_order_acquire);
    if (existing)
        return existing;
    std::lock_guard<std::mutex> guard(instanceMutex);
    // Checked again because another thread may have created the instance while this one waited;
    // the mutex already gives the ordering, so relaxed is enough.
    existing = instancePointer.load(std::memory_order_relaxed);
    if (!existing) {
        existing = new SpectrometerManager();
        instancePointer.store(existing, std::memory_order_release);
    }
    return existing;
}

void SpectrometerManager::resetInstance()
{
    // The mutex stays held while the destructor runs, and the pointer is already null by then.
    // Code the destructor runs or waits for must therefore not call getInstance, which would block
    // on this mutex. Pointers obtained earlier are dangling afterwards.
    std::lock_guard<std::mutex> guard(instanceMutex);
    delete instancePointer.exchange(nullptr);
}

SpectrometerManager::SpectrometerManager()
    : sdk(ZelSDKWrapper::getInstance())
{
    strayLightEnabled.store(ConfigManager::getInstance()->getStrayLightCorrection());
}

SpectrometerManager::~SpectrometerManager()
{
    // The synchronised set's threads read through this object: they end first.
    releaseDataSyncManager();
    std::lock_guard<std::mutex> guard(readerMutex);
    // Waiting with readerMutex held cannot block the hand-over: onCorrectionCoefDataRead reads
    // correctionReader unlocked and takes only registryLock and readyMutex.
    if (correctionReader) {
        correctionReader->wait();
        // The reader's hand-over ends by releasing readyMutex. Qt's wait already
        // orders it before this point, but inside Qt where the race checker
        // cannot see; taking the mutex orders it in plain terms as well.
        std::lock_guard<std::mutex> handedOver(readyMutex);
    }
}

QString SpectrometerManager::getSensorNameFromModelCode(char code)
{
    // Case matters: 'D' is KM3317 but 'd' is HS20480. A code without a case, including the zero
    // byte passed for a short serial number, gives KM3748.
    switch (code) {
    case 'B': return "KM4402";
    case 'C': return "KM2061";
    case 'D': return "KM3317";
    case 'E': return "KM3859";
    case 'F': return "KM5523";
    case 'G': return "KM6148";
    case 'H': return "KT2730";
    case 'I': return "KM7085";
    case 'J': return "KM3964";
    case 'K': return "KT510";
    case 'L': return "KT260";
    case 'M': return "BRIO6000";
    case 'N': return "KQ6000";
    case 'O': return "KQ6000PLUS";
    case 'P': return "RT640";
    case 'Q': return "BRIO6000PLUS";
    case 'R': return "KT9180";
    case 'S': return "KM5871";
    case 'T': return "KM6690";
    case 'U': return "KM3392";
    case 'V': return "KM1876";
    case 'W': return "KM2994";
    case 'X': return "KM3651";
    case 'Y': return "LC3648";
    case 'Z': return "LC2500";
    case 'a': return "SWIFT4000";
    case 'b': return "KT9180";
    case 'd': return "HS20480";
    default: return "KM3748";
    }
}

// ---- keyed call pattern ------------------------------------------------------------------

std::shared_ptr<DeviceRecord> SpectrometerManager::findRecord(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    std::shared_lock<std::shared_mutex> guard(registryLock);
    // The shared pointer is copied out, so the record outlives its removal from the map by a
    // concurrent close.
    return deviceMap.value(key);
}

// Gives the caller exclusive use of the key's device for as long as the result lives. An empty or
// unknown key gives a result that tests false and holds no lock.
SpectrometerManager::LockedDevice SpectrometerManager::enterDevice(const QString &key)
{
    LockedDevice locked;
    if (key.isEmpty())
        return locked;
    std::shared_ptr<DeviceRecord> record;
    std::shared_ptr<DeviceLock> lock;
    {
        // Both lookups happen under one lock, so the record and the device lock belong to the same
        // state of the registry.
        std::shared_lock<std::shared_mutex> guard(registryLock);
        record = deviceMap.value(key);
        lock = lockMap.value(key);
    }
    if (!record || !lock)
        return locked;
    // Taken only after registryLock is released: the current holder may need registryLock
    // exclusively to record a channel, and the two threads would wait for each other.
    locked.guard = std::make_unique<DeviceLockGuard>(lock);
    locked.record = record;
    locked.index = record->deviceIndex;
    int selected;
    {
        // Read only now, because the previous holder of the device may have switched the channel
        // while this thread waited. A device without an entry counts as being on channel 0.
        std::shared_lock<std::shared_mutex> guard(registryLock);
        selected = currentChannel.value(record->deviceIndex, 0);
    }
    // After work on channel 0, entering the key of channel 1 compares 1 with 0 and selects;
    // entering it again sends nothing.
    if (record->channel != selected)
        selectChannel(record->deviceIndex, record->channel);
    return locked;
}

// A failed selection is not reported; currentChannel keeps its value, so the
// next operation on the key tries again.
void SpectrometerManager::selectChannel(int index, int channel)
{
    // The caller must hold the device lock, or another thread could switch the channel between
    // this call and the operation it is meant for.
    int err = 0;
    sdk->setCurMulChanIndex(index, &err, uint16_t(channel));
    if (err == 0) {
        std::unique_lock<std::shared_mutex> guard(registryLock);
        currentChannel[index] = channel;
    }
}

// Selects any channel of the key's device, but only until the next keyed call: after choosing 2
// through the key of channel 0, enterDevice finds 0 != 2 and switches back.
int SpectrometerManager::setCurMulChanIndex(const QString &key, uint16_t channel)
{
    std::shared_ptr<DeviceLock> lock;
    std::shared_ptr<DeviceRecord> record;
    if (!key.isEmpty()) {
        std::shared_lock<std::shared_mutex> guard(registryLock);
        record = deviceMap.value(key);
        lock = lockMap.value(key);
    }
    if (!record || !lock)
        return SpectrometerReturnCodes::NoDevice;
    // Re-entrant: the keyed call pattern selects through here with the lock held.
    DeviceLockGuard hold(lock);
    int err = 0;
    sdk->setCurMulChanIndex(record->deviceIndex, &err, channel);
    if (err != 0)
        return SpectrometerReturnCodes::SelectFailed;
    // Recorded only after success, so that enterDevice does not skip a selection the device never
    // made.
    std::unique_lock<std::shared_mutex> guard(registryLock);
    currentChannel[record->deviceIndex] = channel;
    return SpectrometerReturnCodes::SelectOk;
}

// ---- opening and closing ------------------------------------------------------------------

std::shared_ptr<DeviceLock> SpectrometerManager::lockForIndex(int index)
{
    // Exclusive, since the lookup inserts an entry for a new index. The entry is not dropped on
    // closing, so a device opened again gets the same lock, and the keys of all its channels share
    // it.
    std::unique_lock<std::shared_mutex> guard(registryLock);
    std::shared_ptr<DeviceLock> &lock = indexLocks[index];
    if (!lock)
        lock = std::make_shared<DeviceLock>();
    return lock;
}

int SpectrometerManager::openSpectrometer(int index, QStringList &keys)
{
    if (index < 0)
        return SpectrometerReturnCodes::NoDevice;
    int kind = SpectrometerKindUsb;
    if (index >= kUsbIndexCount) {
        std::lock_guard<std::mutex> guard(networkMapMutex);
        if (!networkDeviceMap.values().contains(index))
            return SpectrometerReturnCodes::NoDevice;
        kind = SpectrometerKindNetwork;
    }

    // The device's one lock is held for the whole opening, so no other thread
    // drives the device while it is being set up.
    const std::shared_ptr<DeviceLock> lock = lockForIndex(index);
    DeviceLockGuard hold(lock);

    int err = 0;
    sdk->openSpectrometer(index, &err);
    if (err != 0)
        return err;
    const uint16_t channels = sdk->getChannelCount(index, &err);

    for (int c = 0; c < channels; ++c) {
        SPECTROMETER_DEVICE_INFO info;
        info.kind = kind;
        info.deviceIndex = index;
        info.channel = c;
        info.isOpen = 1;
        if (channels > 1) {
            // Selected before the texts below are read, so that they are asked for with this
            // channel active.
            sdk->setCurMulChanIndex(index, &err, uint16_t(c));
            if (err == 0) {
                std::unique_lock<std::shared_mutex> guard(registryLock);
                currentChannel[index] = c;
            }
        }
        char modelText[kTextBufferSize] = {};
        char serialText[kTextBufferSize] = {};
        sdk->getModel(index, &err, modelText, kTextBufferSize);
        sdk->getSerialNumber(index, &err, serialText, kTextBufferSize);
        const QByteArray rawSerial = textFromBuffer(serialText, kTextBufferSize);
        // A prefix up to the first '~' is dropped from the serial number, but the sensor code is
        // taken from the raw text. "X1L~900" gives serial number "900" and sensor code 'L', hence
        // KT260.
        const int tilde = rawSerial.indexOf('~');
        info.model = QString::fromUtf8(textFromBuffer(modelText, kTextBufferSize));
        info.serialNumber = QString::fromLatin1(tilde < 0 ? rawSerial : rawSerial.mid(tilde + 1));
        info.sensorName = getSensorNameFromModelCode(rawSerial.size() > 2 ? rawSerial.at(2) : '\0');
        const QString key = info.model + "-" + info.serialNumber;
        const uint8_t frameNumberStatus = sdk->getFrameNumberStatus(index, &err);
        // Either sign is enough: the model name in the key, or a status of 1 from the device.
        info.hasFrameNumbers = (key.toLower().contains("swift4000") || frameNumberStatus == 1) ? 1 : 0;
        keys.append(key);
        {
            // Must come before the reads below, which find the device through these maps. Opening
            // again replaces the record, so values cached in the old one are read anew.
            std::unique_lock<std::shared_mutex> guard(registryLock);
            deviceMap.insert(key, std::make_shared<DeviceRecord>(info));
            lockMap.insert(key, lock);
        }
        // From here on the keyed methods take the device lock a second time on this thread and
        // store what they read in the new record or the registry.
        getDataType(key);
        enterDevice(key);  // selects the key's channel and releases at once
        getFormattedSpectrumLength(key);
        readCorrectionDataForKey(key);
    }

    // The loop ends on the last channel; go back to channel 0.
    if (channels > 1) {
        {
            std::unique_lock<std::shared_mutex> guard(registryLock);
            currentChannel[index] = 0;
        }
        sdk->setCurMulChanIndex(index, &err, 0);
    }
    return err;
}

// Tries every candidate and goes on after a failure. The return value is that of the last index
// tried, so keys, not the result, tells which devices opened.
int SpectrometerManager::openAllSpectrometers(QStringList &keys)
{
    QList<int> candidates;
    for (int i = 0; i < kUsbIndexCount; ++i)
        candidates << i;
    {
        // The indexes are copied out and the mutex released before the loop, because
        // openSpectrometer locks the same non-recursive mutex for a network index.
        std::lock_guard<std::mutex> guard(networkMapMutex);
        candidates << networkDeviceMap.values();  // in address order
    }
    keys.clear();
    int result = 0;
    for (int index : candidates) {
        QStringList opened;
        result = openSpectrometer(index, opened);
        if (result == 0)
            keys << opened;
    }
    // Matrices handed over earlier need not cover the keys just opened; the flag is set again by
    // the reader's next hand-over or by setStrayLightMatrix.
    coefficientsReady.store(false, std::memory_order_release);
    return result;
}

int SpectrometerManager::addTCPIPv4Device(const char *model, const char *ip, int port)
{
    const QString address = QString("%1::%2").arg(QString::fromUtf8(ip ? ip : "")).arg(port);
    // Held across the SDK call, so two threads adding the same address cannot both register it. A
    // known ip and port returns its earlier index, whatever model is passed.
    std::lock_guard<std::mutex> guard(networkMapMutex);
    auto found = networkDeviceMap.constFind(address);
    if (found != networkDeviceMap.constEnd())
        return found.value();
    const int index = sdk->addTCPIPv4Device(model, ip, port);
    networkDeviceMap.insert(address, index);
    return index;
}

int SpectrometerManager::closeSpectrometers(const int &kind)
{
    // Collected first, because the closing below waits for device locks and changes the maps,
    // neither of which may happen while registryLock is held for the walk.
    QList<QPair<QString, std::shared_ptr<DeviceRecord>>> targets;
    {
        std::shared_lock<std::shared_mutex> guard(registryLock);
        for (auto it = deviceMap.constBegin(); it != deviceMap.constEnd(); ++it)
            if (it.value()->kind == kind)
                targets << qMakePair(it.key(), it.value());
    }
    int err = 0;
    for (const auto &target : targets) {
        std::shared_ptr<DeviceLock> lock;
        {
            std::shared_lock<std::shared_mutex> guard(registryLock);
            lock = lockMap.value(target.first);
        }
        {
            // Wait for an operation in flight on the device before closing it.
            DeviceLockGuard hold(lock);
            // Reset for each target, so the return value is the last target's error, or 0 when no
            // device is of this kind.
            err = 0;
            sdk->closeSpectrometer(target.second->deviceIndex, &err);
            target.second->update([](SPECTROMETER_DEVICE_INFO &info) { info.isOpen = 0; });
        }
        std::unique_lock<std::shared_mutex> guard(registryLock);
        // Another thread may have opened the device again since the targets were collected; its
        // new record under the same key must stay.
        if (deviceMap.value(target.first) == target.second) {
            deviceMap.remove(target.first);
            lockMap.remove(target.first);
        }
    }
    // The correction reader reads the closed devices' folders through the settings store.
    // Closing is the last step of the program's shutdown: a reader still running when the
    // process ends reads settings that static destruction has already freed.
    std::shared_ptr<CorrectionCoefReaderThread> reader;
    {
        // Only the pointer is copied under the mutex. Waiting with it held would block the record
        // getters and startCorrectionCoefReader until the reader ends.
        std::lock_guard<std::mutex> guard(readerMutex);
        reader = correctionReader;
    }
    if (reader)
        reader->wait();
    return err;
}

// Unlike closeSpectrometers, this leaves the key in the registry, so getDeviceKeys still lists it,
// and clears isOpen only on success. The SDK error comes back negated: 5 is returned as -5.
int SpectrometerManager::closeSpectrometer(const QString &key)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    int err = 0;
    sdk->closeSpectrometer(locked.index, &err);
    if (err == 0)
        locked.record->update([](SPECTROMETER_DEVICE_INFO &info) { info.isOpen = 0; });
    return -err;
}

// ---- keys and records -------------------------------------------------------------------------

QStringList SpectrometerManager::getDeviceKeys() const
{
    QStringList keys;
    std::shared_lock<std::shared_mutex> guard(registryLock);
    for (auto it = deviceMap.constBegin(); it != deviceMap.constEnd(); ++it)
        if (it.value()->kind != SpectrometerKindNone)
            keys << it.key();
    return keys;
}

// Answers from the record without taking the device lock, so it does not wait for a measurement in
// progress; an unknown key gives an empty string.
QString SpectrometerManager::getModel(const QString &key) const
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    return record ? record->snapshot().model : QString();
}

QString SpectrometerManager::getSerialNumber(const QString &key) const
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    return record ? record->snapshot().serialNumber : QString();
}

int SpectrometerManager::getSensorName(const QString &key, QString &out) const
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    // For an unknown key the caller's string is left as it was.
    if (!record)
        return SpectrometerReturnCodes::NoDevice;
    out = record->snapshot().sensorName;
    return SpectrometerReturnCodes::Success;
}

SPECTROMETER_DEVICE_INFO SpectrometerManager::getDeviceInfo(const QString &key) const
{
    const std::shared_ptr<DeviceRecord> record = findRecord(key);
    return record ? record->snapshot() : SPECTROMETER_DEVICE_INFO();
}

std::shared_ptr<DeviceLock> SpectrometerManager::getDeviceLock(const QString &key) const
{
    std::shared_lock<std::shared_mutex> guard(registryLock);
    // Null for an unknown key. The caller shares ownership, so the lock stays valid after the
    // device is closed.
    return lockMap.value(key);
}

// ---- reads needed by opening ---------------------------------------------------------------------

uint8_t SpectrometerManager::getDataType(const QString &key)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::ByteNoDevice;
    const QString lowered = key.toLower();
    uint8_t type;
    // Both conditions count: a USB device with one of these names is still asked for its type.
    if (locked.record->kind == SpectrometerKindNetwork
        && (lowered.contains("rzmaxplus") || lowered.contains("kt9180"))) {
        type = 1;  // these network models always deliver float data
    } else {
        int err = 0;
        type = sdk->getDataType(locked.index, &err);
    }
    locked.record->update([type](SPECTROMETER_DEVICE_INFO &info) {
        // The two flags move together: 1 for type 1, 0 for every other type.
        info.floatFormat = info.wideRange = (type == 1) ? 1 : 0;
    });
    return type;
}

int SpectrometerManager::getFormattedSpectrumLength(const QString &key)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    // A pixel count of -1 means not yet known; any other value is returned without asking the
    // device.
    const int known = locked.record->snapshot().pixelCount;
    if (known != -1)
        return known;
    int err = 0;
    const int count = sdk->getFormattedSpectrumLength(locked.index, &err);
    // A count below 1 is not kept: the next request asks the device again.
    if (count >= 1)
        locked.record->update([count](SPECTROMETER_DEVICE_INFO &info) { info.pixelCount = count; });
    return count;
}

void SpectrometerManager::readCorrectionDataForKey(const QString &key)
{
    // Both results are ignored, so a device without usable correction values still opens. The
    // first call leaves the laser wavelength in the record; the second stores its coefficients
    // only if every slot it reads holds a number.
    getLaserLength(key);
    readNonlinearCoefficients(key);
}
