// Correction data of SpectrometerManager: the background reader of stray-light
// matrices and profile records, and the values kept in the device's EEPROM.
#include "devices/spectrometer/SpectrometerManager.h"

#include "app/ConfigManager.h"
#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "devices/spectrometer/DeviceRecord.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {
constexpr int kSlotBytes = 16;
constexpr int kFirstCoefficientSlot = 6;
constexpr int kLastNonlinearSlot = 13;
constexpr int kLastCoefficientSlot = 15;
constexpr int kLaserSlot = 16;

// The text of a slot: up to the first zero byte, never past the slot.
QByteArray slotText(const uint8_t *buffer)
{
    const char *text = reinterpret_cast<const char *>(buffer);
    return QByteArray(text, int(strnlen(text, kSlotBytes)));
}

// The leading decimal number of a text (C locale), 0 when there is none.
double leadingNumber(const QByteArray &text)
{
    static const QRegularExpression number("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?");
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}
} // namespace

void SpectrometerManager::startCorrectionCoefReader()
{
    std::lock_guard<std::mutex> guard(readerMutex);
    if (!correctionReader) {
        correctionReader = std::make_shared<CorrectionCoefReaderThread>();
        connect(correctionReader.get(), &QThread::finished, this,
                &SpectrometerManager::onCorrectionCoefDataRead, Qt::DirectConnection);
        readerExists.store(true);
    }
    coefficientsReady.store(false, std::memory_order_release);
    if (correctionReader->requestRun(getDeviceKeys()))
        return;  // the run in progress reads these keys once more before it hands over
    // The previous run may still be handing over; let it end before the next starts.
    correctionReader->wait();
    coefficientsReady.store(false, std::memory_order_release);
    correctionReader->start(QThread::InheritPriority);
}

void SpectrometerManager::onCorrectionCoefDataRead()
{
    // Set once before the reader first started, so it can be read here unlocked.
    CorrectionCoefReaderThread *reader = correctionReader.get();
    if (!reader)
        return;
    // The reader keeps every matrix it read, newest per key; the manager takes
    // a copy of the map, and readers of the old map keep their matrices alive.
    QMap<QString, std::shared_ptr<const StrayLightMatrix>> maps = reader->strayLightMaps();
    {
        std::unique_lock<std::shared_mutex> guard(registryLock);
        strayLightMatrices.swap(maps);
    }
    {
        // Notified under the lock: once the lock is free again the condition
        // variable is no longer in use, which the destructor relies on.
        std::lock_guard<std::mutex> guard(readyMutex);
        coefficientsReady.store(true, std::memory_order_release);
        readyChanged.notify_all();
    }
}

void SpectrometerManager::setStrayLightMatrix(const QString &key, std::shared_ptr<const StrayLightMatrix> matrix)
{
    {
        std::unique_lock<std::shared_mutex> guard(registryLock);
        strayLightMatrices.insert(key, std::move(matrix));
    }
    {
        // Notified under the lock: once the lock is free again the condition
        // variable is no longer in use, which the destructor relies on.
        std::lock_guard<std::mutex> guard(readyMutex);
        coefficientsReady.store(true, std::memory_order_release);
        readyChanged.notify_all();
    }
}

QVector<DarkNoiseRecord> SpectrometerManager::getDarkNoiseRecords(const QString &key) const
{
    std::shared_ptr<CorrectionCoefReaderThread> reader;
    {
        std::lock_guard<std::mutex> guard(readerMutex);
        reader = correctionReader;
    }
    return reader ? reader->darkNoiseRecordsFor(key) : QVector<DarkNoiseRecord>();
}

QVector<double> SpectrometerManager::getLinearityBlock(const QString &key) const
{
    std::shared_ptr<CorrectionCoefReaderThread> reader;
    {
        std::lock_guard<std::mutex> guard(readerMutex);
        reader = correctionReader;
    }
    return reader ? reader->linearityBlockFor(key) : QVector<double>();
}

int SpectrometerManager::readNonlinearCoefficients(const QString &key)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    QVector<double> coefficients(10, 0.0);
    for (int slot = kFirstCoefficientSlot; slot <= kLastNonlinearSlot; ++slot) {
        uint8_t buffer[kSlotBytes] = {};
        int err = 0;
        sdk->readEEPROMSlot(locked.index, &err, slot, buffer, kSlotBytes);
        if (err != 0)
            return err;  // a missing slot would shift every later coefficient
        bool ok = false;
        const double value = QString::fromUtf8(slotText(buffer)).toDouble(&ok);
        if (!ok)
            return SpectrometerReturnCodes::CoefficientNotNumeric;
        coefficients[slot - kFirstCoefficientSlot] = value;
    }
    std::unique_lock<std::shared_mutex> guard(registryLock);
    nonlinearCoefficients.insert(key, coefficients);
    return SpectrometerReturnCodes::Success;
}

int SpectrometerManager::readEEPROMCoefficients(const QString &key, bool *valid)
{
    LockedDevice locked = enterDevice(key);
    if (!locked)
        return SpectrometerReturnCodes::NoDevice;
    double values[10] = {};
    int err = 0;
    for (int slot = kFirstCoefficientSlot; slot <= kLastCoefficientSlot; ++slot) {
        uint8_t buffer[kSlotBytes] = {};
        err = 0;
        sdk->readEEPROMSlot(locked.index, &err, slot, buffer, kSlotBytes);
        const double value = leadingNumber(slotText(buffer));
        if (value != 0.0)
            values[slot - kFirstCoefficientSlot] = value;
    }
    if (valid)
        *valid = std::fabs(values[0]) > 0.0 && values[1] != 0.0 && values[2] != 0.0;
    return err;
}

float SpectrometerManager::getLaserLength(const QString &key)
{
    const std::shared_ptr<DeviceRecord> known = findRecord(key);
    if (!known)
        return float(ConfigManager::getInstance()->getLaserWavelength(key));
    const float cached = known->snapshot().laserWavelengthNm;
    if (cached > 0.0f)
        return cached;

    LockedDevice locked = enterDevice(key);
    if (!locked)
        return float(ConfigManager::getInstance()->getLaserWavelength(key));
    uint8_t buffer[kSlotBytes] = {};
    int err = 0;
    sdk->readEEPROMSlot(locked.index, &err, kLaserSlot, buffer, kSlotBytes);

    float wavelength = locked.record->snapshot().laserWavelengthNm;
    const QStringList items = QString::fromUtf8(slotText(buffer)).split(",");
    for (const QString &item : items) {
        if (!item.contains("L:") && !item.contains("l:"))
            continue;
        QString number = item.toUpper();
        number.remove("L:");
        const float v = number.toFloat();
        wavelength = (v > 100.0f && v < 2000.0f) ? v : float(ConfigManager::getInstance()->getLaserWavelength(key));
    }
    locked.record->update([wavelength](SPECTROMETER_DEVICE_INFO &info) { info.laserWavelengthNm = wavelength; });
    return wavelength;
}
