#include "devices/spectrometer/DataSyncRecvThread.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QDebug>

#include <chrono>

namespace {
// The master starts its read this long after the others, so that the devices it
// triggers are already waiting for the trigger.
constexpr int MasterReadDelayMs = 100;
}

DataSyncRecvThread::DataSyncRecvThread(const QString &deviceKey, QVector<double> *buffer, std::mutex *sharedMutex,
                                       std::condition_variable *start, std::condition_variable *readFinished,
                                       const uint64_t *cycleNumber, SpectrometerManager *spectrometers)
    : key(deviceKey), mutex(sharedMutex), condition(start), spectrum(buffer), finished(readFinished),
      cycle(cycleNumber), manager(spectrometers), pixelCount(buffer->size())
{
}

void DataSyncRecvThread::run()
{
    const QString prefix = "DataSyncRecvThread->" + key;
    qDebug().noquote() << prefix + " Thread ready";
    std::unique_lock<std::mutex> lock(*mutex);
    for (;;) {
        condition->wait(lock, [this] { return stop.load() || *cycle != lastServed; });
        if (stop.load())
            break;
        const uint64_t serving = *cycle;
        done.store(false);
        if (master.load()) {
            // A wait, not a sleep: the stop request ends it at once.
            const auto delay = std::chrono::steady_clock::now() + std::chrono::milliseconds(FixedWaits::ms(MasterReadDelayMs));
            if (condition->wait_until(lock, delay, [this] { return stop.load(); }))
                break;
            qDebug().noquote() << prefix + " Master Wait 100ms";
        }
        lock.unlock();

        qDebug().noquote() << prefix + " data recv begin";
        const int answer = manager->getFormattedSpectrum(key, *spectrum, true);
        // A device whose pixel count changed since the table was built no longer fits its section.
        const bool ok = answer > 0 && spectrum->size() == pixelCount;

        lock.lock();
        readOk.store(ok);
        lastServed = serving;
        done.store(true);
        finished->notify_all();
        qDebug().noquote() << prefix + " data recv finish";
        qDebug().noquote() << prefix + " Thread ready";
    }
}
