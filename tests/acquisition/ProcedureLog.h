#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <condition_variable>
#include <mutex>

// A counting semaphore on the standard mutex and condition variable, so that
// the race checker sees the hand-over it makes (QSemaphore's is inside Qt).
class Semaphore
{
public:
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++count;
        changed.notify_all();
    }
    void acquire()
    {
        std::unique_lock<std::mutex> guard(mutex);
        changed.wait(guard, [this] { return count > 0; });
        --count;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// The collection procedures a thread entered and left, with steady-clock times.
// It outlives the thread it records, so a procedure still running while the
// thread is destroyed can write to it.
class ProcedureLog
{
public:
    void add(const QString &entry);
    QStringList entries() const;
    QVector<qint64> times() const;

    // Released once when a blocking procedure has started.
    Semaphore started;
    // A procedure that ignores the task code waits for this.
    Semaphore release;

private:
    mutable std::mutex lock;
    QStringList names;
    QVector<qint64> stamps;
};
