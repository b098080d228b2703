#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <mutex>

// SDK indices of network spectrometers by "address::port", so a device is added
// to the SDK once. Only valid indices (32 and above; USB devices use 0-31) are
// kept: a failed lookup is asked again the next time, so one failure does not
// keep a device unreachable.
class NetworkDeviceIndexCache
{
public:
    using Lookup = std::function<int(const QString &model, const QString &ip, int port)>;

    // The lookup asks the SDK (production: SpectrometerManager::addTCPIPv4Device).
    explicit NetworkDeviceIndexCache(Lookup lookup);

    // The process-wide cache over SpectrometerManager.
    static NetworkDeviceIndexCache &instance();
    static constexpr int kFirstNetworkIndex = 32;

    int indexOf(const QString &model, const QString &ip, int port);
    void clear();

private:
    Lookup lookup;
    std::mutex mutex;
    QMap<QString, int> indices;
};
