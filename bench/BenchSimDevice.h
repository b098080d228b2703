#pragma once

#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QStringList>

// Opens one simulated USB spectrometer on a fresh simulation, with the log
// silenced so messages do not weigh on the figures; returns its key.
inline QString openBenchDevice(const ZelSimDeviceScript &script)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    sdk->attachUsbDevice(0, script);
    QStringList keys;
    SpectrometerManager::getInstance()->openSpectrometer(0, keys);
    return keys.value(0);
}
