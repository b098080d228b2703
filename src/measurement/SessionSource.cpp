/*
 * Keeps the selected spectrometer's least integration time and the synchronisation mode in force,
 * and steers the acquisition thread with them when there is one. Both values are kept here, so
 * they can be read without a thread.
 */
#include "measurement/SessionSource.h"

#include "acquisition/CollectThread.h"
#include "measurement/DeviceSessionHost.h"
#include "measurement/DeviceWrites.h"
#include "measurement/SessionSpectrometers.h"

#include <QCoreApplication>

void SessionSource::selectDevice(int index, const QString &key)
{
    int32_t minimum = 1;
    // A failed query may leave anything in the output, so it is set back to 1. The clamp below
    // covers a successful answer under 1: a reported 0 also gives 1.
    if (key.isEmpty() || spectrometers.minIntegrationTimeUs(key, &minimum) != 0)
        minimum = 1;
    minIntegrationUs = qMax(1, int(minimum));
    if (!thread)
        return;
    thread->setDeviceIndex(index);
    thread->setDeviceKey(key);
}

void SessionSource::setSourceKind(int kind)
{
    if (thread)
        thread->setSourceKind(kind);
}

int SessionSource::sourceKind() const
{
    return thread ? thread->getSourceKind() : int(CollectThread::SourceSdk);
}

QVector<double> SessionSource::sourceWavelengths()
{
    return thread ? thread->sourceWavelengths() : QVector<double>();
}

DeviceAnswer SessionSource::setSyncMode(int mode)
{
    const DeviceAnswer answer = device.setSyncMode(mode);
    if (answer.isRefused()) {
        host.reportRefusal(QCoreApplication::translate("DeviceSession", "光谱仪未接受同步模式%1(错误码%2)。")
                               .arg(mode)
                               .arg(answer.code));
        return answer;
    }
    // Reached only when the devices did not refuse, so a refused mode changes neither this value
    // nor the thread.
    sync = mode;
    if (thread)
        thread->setSyncMode(mode);
    return answer;
}

void SessionSource::readIndependently()
{
    sync = SyncIndependent;
    if (thread)
        thread->setSyncMode(SyncIndependent);
}
