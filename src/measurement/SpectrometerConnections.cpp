/*
 * Calls for opening, closing and the synchronised set go to the spectrometer registry, while the
 * serial spectrometer is reached through a singleton of its own. Nothing is cached here, so the
 * answers follow whatever the registry holds at the call. Closing turns the registry's code into a
 * DeviceAnswer, whereas opening returns the bare code for the caller to pass to isOpenTimeout.
 */
#include "measurement/SpectrometerConnections.h"

#include "devices/spectrometer/DataSyncManager.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

namespace {
SpectrometerManager &connectionRegistry() { return *SpectrometerManager::getInstance(); }
DeviceAnswer connectionAnswer(int code) { return DeviceAnswer::ofKeyedCode(code); }
} // namespace

bool SpectrometerConnections::hasSynchronisedSet() const { return connectionRegistry().getDataSyncManager() != nullptr; }

QStringList SpectrometerConnections::synchronisedKeys() const
{
    // The local shared pointer keeps the set alive until the keys are read, even if the registry
    // lets go of it meanwhile.
    const std::shared_ptr<DataSyncManager> set = connectionRegistry().getDataSyncManager();
    return set ? set->getDeviceKeys() : QStringList();
}

QList<QVector<double>> SpectrometerConnections::synchronisedRanges() const
{
    const std::shared_ptr<DataSyncManager> set = connectionRegistry().getDataSyncManager();
    return set ? set->getDeviceRanges() : QList<QVector<double>>();
}

void SpectrometerConnections::spliceSynchronised(QVector<double> &spectrum) const
{
    // Without a set the condition fails and the caller's spectrum keeps its values.
    if (const std::shared_ptr<DataSyncManager> set = connectionRegistry().getDataSyncManager())
        set->spliceThree(spectrum);
}

int SpectrometerConnections::addNetworkDevice(const char *model, const char *ip, int port)
{
    return connectionRegistry().addTCPIPv4Device(model, ip, port);
}
int SpectrometerConnections::open(int index, QStringList &keys) { return connectionRegistry().openSpectrometer(index, keys); }
DeviceAnswer SpectrometerConnections::close(const QString &key) { return connectionAnswer(connectionRegistry().closeSpectrometer(key)); }
DeviceAnswer SpectrometerConnections::closeAll(int kind) { return connectionAnswer(connectionRegistry().closeSpectrometers(kind)); }
void SpectrometerConnections::rebuildSynchronisedSet(const QVector<double> &splicePoints)
{
    connectionRegistry().rebuildDataSyncManager(splicePoints);
}
void SpectrometerConnections::readCorrectionData() { connectionRegistry().startCorrectionCoefReader(); }

bool SpectrometerConnections::openSerial(const QString &port, int baudRate)
{
    // The serial device has no key and does not pass through the registry, so closeAll is not what
    // closes it here; closeSerial is.
    return SerialSpectrometer::getInstance()->open(port, baudRate);
}
void SpectrometerConnections::closeSerial() { SerialSpectrometer::getInstance()->close(); }
void SpectrometerConnections::serialInformation(char *text, int length) const
{
    SerialSpectrometer::getInstance()->getSerialNumber(text, length);
}

// Every code other than the timeout gives false, so a false result does not mean that the open
// succeeded.
bool SpectrometerConnections::isOpenTimeout(int code) { return code == ZelSDKWrapper::ErrTimeout; }
