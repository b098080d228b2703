// How the acquisition thread reads its current source: SDK spectrometers alone
// or in step, the serial spectrometer, or the simulated one.
#include "acquisition/CollectThread.h"

#include "devices/spectrometer/DataSyncManager.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SimulatedSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QElapsedTimer>

// A single device is read alone whatever the mode; reading in step takes at least two.
bool CollectThread::readsInStep() const
{
    return syncMode.load() != SyncIndependent && deviceCount.load() > 1;
}

// Rebuilds the synchronised set for the new splice points and returns the keys in the set's own
// order. When there is no set afterwards, the given order stands.
QStringList CollectThread::orderBySynchronisedSet(const QVector<double> &splicePoints, const QStringList &keys)
{
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->rebuildDataSyncManager(splicePoints);
    const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
    return sync ? sync->getDeviceKeys() : keys;
}

// Signals the missing device here, so callers only have to return on an empty axis.
QVector<double> CollectThread::readWavelengths()
{
    const int kind = sourceKind.load();
    QVector<double> axis = sourceWavelengths();
    // The simulated spectrometer and an unknown source have nothing to report.
    if (axis.isEmpty() && (kind == SourceSdk || kind == SourceSerial))
        Q_EMIT spectrometerNoFound();
    return axis;
}

QVector<double> CollectThread::sourceWavelengths()
{
    QVector<double> axis;
    switch (sourceKind.load()) {
    case SourceSdk: {
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        if (readsInStep()) {
            if (const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager())
                sync->getWavelengths(axis);
        } else {
            manager->getWavelengths(getDeviceKey(), axis);
        }
        break;
    }
    case SourceSerial: {
        // An unknown device reports 0 pixels.
        const int count = serialSpectrometer->getPixelCount();
        if (count > 0) {
            axis.fill(0.0, count);
            // A failed read drops the buffer, since its zeros would otherwise pass for a valid
            // axis.
            if (!serialSpectrometer->getWavelengths(axis.data(), count))
                axis.clear();
        }
        break;
    }
    case SourceSimulated:
        return SimulatedSpectrometer::getInstance()->getWavelengths();
    default:
        break;
    }
    return axis;
}

// Returns one frame, or an empty vector after a stop, an empty read or for an unknown source. Only
// the empty read emits spectrometerNoFound(). The stop flag is tested again after the read because
// it can be raised while the device is integrating.
QVector<double> CollectThread::readSpectrum()
{
    // After a stop no read begins: it would last a whole integration.
    if (stopRequested.load())
        return {};
    QElapsedTimer clock;
    clock.start();
    QVector<double> spectrum;
    switch (sourceKind.load()) {
    case SourceSdk: {
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        if (readsInStep()) {
            const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
            if (!sync || !sync->getSpectrum(spectrum))
                spectrum.clear();
        } else {
            const QString key = getDeviceKey();
            const int result = manager->getFormattedSpectrum(key, spectrum, true);
            // The manager's result decides, not the buffer: values left in it by a failed read are
            // thrown away.
            if (result <= 0)
                spectrum.clear();
            // Frame numbers come from the device record after a good read of a device on its own;
            // reads in step and the other sources leave the previous numbers in place.
            if (!spectrum.isEmpty() && appendsFrameNumbers.load()) {
                const SPECTROMETER_DEVICE_INFO record = manager->getDeviceInfo(key);
                frameNumbers[0].store(record.frameNumberA);
                frameNumbers[1].store(record.frameNumberB);
            }
        }
        break;
    }
    case SourceSerial: {
        const int count = serialSpectrometer->getPixelCount();
        if (count > 0) {
            spectrum.fill(0.0, count);
            if (!serialSpectrometer->getSpectrum(spectrum.data(), count))
                spectrum.clear();
        }
        break;
    }
    case SourceSimulated:
        spectrum = SimulatedSpectrometer::getInstance()->getSpectrum();
        break;
    default:
        return spectrum;
    }
    // A read the operator's stop ended is no spectrum (at most the device's cancelled frame), and
    // no lost device either.
    if (stopRequested.load())
        return {};
    if (spectrum.isEmpty()) {
        Q_EMIT spectrometerNoFound();
        return spectrum;
    }
    // Nanoseconds to milliseconds: 12500000 ns is stored as 12.5. Stopped and empty reads return
    // earlier, so the time of the last good read stays.
    lastReadTimeMs.store(double(clock.nsecsElapsed()) / 1000.0 / 1000.0);
    return spectrum;
}

uint32_t CollectThread::getFullScaleCount() const
{
    const SPECTROMETER_DEVICE_INFO record = SpectrometerManager::getInstance()->getDeviceInfo(getDeviceKey());
    // 2 to the power 18 for a wide-range device, 2 to the power 16 for the others.
    return record.wideRange ? 262144u : 65536u;
}
