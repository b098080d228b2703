// SpectrometerManager: the synchronised set of devices it owns.
#include "devices/spectrometer/SpectrometerManager.h"

#include "devices/spectrometer/DataSyncManager.h"

std::shared_ptr<DataSyncManager> SpectrometerManager::getDataSyncManager() const
{
    std::lock_guard<std::mutex> lock(dataSyncMutex);
    return dataSyncManager;
}

void SpectrometerManager::releaseDataSyncManager()
{
    std::shared_ptr<DataSyncManager> old;
    {
        std::lock_guard<std::mutex> lock(dataSyncMutex);
        old.swap(dataSyncManager);
    }
    // Destroyed here (its threads joined) unless a reader still holds it.
}

void SpectrometerManager::rebuildDataSyncManager(const QVector<double> &splicePoints)
{
    releaseDataSyncManager();
    // Built outside the lock: building reads every device under its device lock.
    auto built = std::make_shared<DataSyncManager>(getDeviceKeys(), splicePoints);
    std::lock_guard<std::mutex> lock(dataSyncMutex);
    dataSyncManager = std::move(built);
}

int SpectrometerManager::setSyncMode(int mode)
{
    const QStringList keys = getDeviceKeys();
    const std::shared_ptr<DataSyncManager> sync = getDataSyncManager();
    int refused = 0;
    auto take = [&refused](int code) {
        if (refused == 0 && code != 0)
            refused = code;
    };
    if (mode == 1) {
        for (int i = 0; i < keys.size(); ++i)
            take(setTriggerMode(keys[i], i == 0 ? 0 : 2));
        if (sync)
            sync->setMaster(keys.value(0));
        return refused;
    }
    for (const QString &key : keys)
        take(setTriggerMode(key, mode == 2 ? 2 : 0));
    if (sync)
        sync->setMaster(QString());
    return refused;
}
