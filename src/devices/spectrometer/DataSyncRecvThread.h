#pragma once

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class SpectrometerManager;

// Reads one device of a DataSyncManager once per cycle. The manager numbers its
// cycles under the shared mutex; the thread reads whenever the number moves past
// the cycle it served last, so a wake-up that comes before the thread waits is
// not lost, and the stop request is tested under the same mutex.
class DataSyncRecvThread : public QThread
{
    Q_OBJECT
public:
    // mutex, start (the cycle and stop signal), finished (a device's read has
    // returned), cycle and spectrum belong to the manager and outlive the thread.
    DataSyncRecvThread(const QString &key, QVector<double> *spectrum, std::mutex *mutex,
                       std::condition_variable *start, std::condition_variable *finished, const uint64_t *cycle,
                       SpectrometerManager *manager);

    void setMaster(bool on) { master.store(on); }
    bool isMaster() const { return master.load(); }
    const QString &deviceKey() const { return key; }
    // Set under the mutex by the manager's destructor before it wakes the threads.
    void requestStop() { stop.store(true); }
    // Read under the mutex: the last cycle whose read has returned, and whether it gave a spectrum.
    uint64_t servedCycle() const { return lastServed; }
    bool lastReadOk() const { return readOk.load(); }
    bool isDone() const { return done.load(); }

protected:
    void run() override;

private:
    std::atomic<bool> master { false };
    QString key;
    std::atomic<bool> done { false };
    std::atomic<bool> stop { false };
    std::mutex *mutex;
    std::condition_variable *condition;
    QVector<double> *spectrum;

    std::condition_variable *finished;
    const uint64_t *cycle;
    SpectrometerManager *manager;
    const int pixelCount;
    uint64_t lastServed = 0;
    std::atomic<bool> readOk { false };
};
