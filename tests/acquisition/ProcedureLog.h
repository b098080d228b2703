#pragma once

#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QVector>

#include <mutex>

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
    QSemaphore started;
    // A procedure that ignores the task code waits for this.
    QSemaphore release;

private:
    mutable std::mutex lock;
    QStringList names;
    QVector<qint64> stamps;
};
