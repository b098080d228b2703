/*
 * Remembers the SDK index of each network address and port, so the lookup runs again only for
 * pairs without a stored valid index.
 */
#include "devices/spectrometer/NetworkDeviceIndexCache.h"

#include "devices/spectrometer/SpectrometerManager.h"

NetworkDeviceIndexCache::NetworkDeviceIndexCache(Lookup lookup) : lookup(std::move(lookup)) {}

NetworkDeviceIndexCache &NetworkDeviceIndexCache::instance()
{
    static NetworkDeviceIndexCache cache([](const QString &model, const QString &ip, int port) {
        return SpectrometerManager::getInstance()->addTCPIPv4Device(model.toUtf8().constData(),
                                                                    ip.toUtf8().constData(), port);
    });
    return cache;
}

int NetworkDeviceIndexCache::indexOf(const QString &model, const QString &ip, int port)
{
    const QString key = QStringLiteral("%1::%2").arg(ip).arg(port);
    // The mutex stays held through the lookup, so two threads asking for one new address cannot
    // both add it at once; the lookup must not call back into this cache.
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = indices.constFind(key);
    if (found != indices.constEnd())
        return found.value();
    const int index = lookup(model, ip, port);
    if (index >= kFirstNetworkIndex)
        indices.insert(key, index);
    return index;
}

void NetworkDeviceIndexCache::clear()
{
    std::lock_guard<std::mutex> guard(mutex);
    indices.clear();
}
