#include "DataSyncRecvThread.h"

#include "FixedWaits.h"
#include "SpectrometerManager.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QWaitCondition>

namespace {
// The master starts its read this long after the others, so that the devices it
// triggers are already waiting for the trigger.
constexpr int MasterDelayMs = 100;
}

DataSyncRecvThread::DataSyncRecvThread(const QString &deviceKey, QVector<double> *buffer, QMutex *sharedMutex,
                                       QWaitCondition *start, QWaitCondition *readFinished, const uint64_t *cycleNumber,
                                       SpectrometerManager *spectrometers)
    : key(deviceKey), mutex(sharedMutex), condition(start), spectrum(buffer), finished(readFinished),
      cycle(cycleNumber), manager(spectrometers), pixelCount(buffer->size())
{
}

void DataSyncRecvThread::run()
{
    const QString prefix = "DataSyncRecvThread->" + key;
    qDebug().noquote() << prefix + " Thread ready";
    mutex->lock();
    for (;;) {
        while (!stop.load() && *cycle == lastServed)
            condition->wait(mutex);
        if (stop.load())
            break;
        const uint64_t serving = *cycle;
        done.store(false);
        if (master.load()) {
            // A wait, not a sleep: the stop request ends it at once.
            QDeadlineTimer delay(FixedWaits::ms(MasterDelayMs));
            while (!stop.load() && !delay.hasExpired())
                condition->wait(mutex, delay);
            if (stop.load())
                break;
            qDebug().noquote() << prefix + " Master Wait 100ms";
        }
        mutex->unlock();

        qDebug().noquote() << prefix + " data recv begin";
        const int answer = manager->getFormattedSpectrum(key, *spectrum, true);
        // A device whose pixel count changed since the table was built no longer fits its section.
        const bool ok = answer > 0 && spectrum->size() == pixelCount;

        mutex->lock();
        readOk.store(ok);
        lastServed = serving;
        done.store(true);
        finished->wakeAll();
        qDebug().noquote() << prefix + " data recv finish";
        qDebug().noquote() << prefix + " Thread ready";
    }
    mutex->unlock();
}
