/*
 * Forwards each operation on one TEC module to SpectrometerManager, adding the stored key and
 * address to the call. Readings are not cached here, so each read asks the manager again. The
 * full-state read drops the individual result codes, while the temperature read and the two writes
 * hand theirs back to the caller.
 */
#include "accessories/tec/MultiChannelTecModule.h"

#include "devices/spectrometer/SpectrometerManager.h"

#include <algorithm>

bool MultiChannelTecModule::isPresent() const
{
    return devices.hasMultiChannelTECModule(key, address) == 1;
}

MultiChannelTecState MultiChannelTecModule::readState() const
{
    MultiChannelTecState state;
    devices.getMultiChannelTECFirmwareVersion(key, address, state.version);
    devices.getMultiChannelTECParam(key, address, state.targets, state.switches, kChannels);
    devices.getMultiChannelTECTemperature(key, address, state.temperatures, kChannels);
    return state;
}

MultiChannelTecTemperatures MultiChannelTecModule::readTemperatures() const
{
    MultiChannelTecTemperatures reading;
    reading.result = devices.getMultiChannelTECTemperature(key, address, reading.values,
                                                                                        kChannels);
    return reading;
}

int MultiChannelTecModule::writeChannels(const QVector<float> &targets, const QByteArray &switches) const
{
    return devices.setMultiChannelTECParam(key, address, targets, switches);
}

MultiChannelTecFans MultiChannelTecModule::readFans() const
{
    MultiChannelTecFans fans;
    fans.count = devices.getMultiChannelTECFanCount(key, address);
    // The count is narrowed to one byte below, so a negative answer must not get that far: -1
    // would become 255 fans.
    if (fans.count > 0) {
        // The device's count is one byte.
        if (devices.getMultiChannelTECFanConfig(key, address, uint8_t(fans.count), fans.work, fans.clean) != 0) {
            // The count is kept, so a caller can still tell that fans exist although their
            // durations are unknown.
            fans.work.clear();
            fans.clean.clear();
        }
    }
    return fans;
}

int MultiChannelTecModule::writeFans(int fanCount, uint8_t work, uint8_t clean) const
{
    // A list cannot have a negative size; -1 becomes 0 and two empty lists are sent.
    const int n = std::max(fanCount, 0);
    return devices.setMultiChannelTECFanConfig(key, address, QVector<uint8_t>(n, work),
                                                                           QVector<uint8_t>(n, clean));
}
