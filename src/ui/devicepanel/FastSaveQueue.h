#pragma once

#include <QList>
#include <QMutex>
#include <QVector>

#include <atomic>

// The queue between continuous collection and the fast-save writer: time stamps and spectra
// appended together under one mutex, with the dark the writer subtracts. This form has no
// writer: it never runs, so the acquisition thread queues nothing, and asking it to start
// answers that saving is not available.
class FastSaveQueue
{
public:
    // True while a writer drains the queue (never, in this form).
    bool isRunning() const { return running.load(); }
    // Starts the writer; false: fast saving is not available.
    bool start() { return false; }

    // Appends a stamp and its spectrum under the mutex.
    void enqueue(qint64 stamp, const QVector<double> &spectrum);
    // Empties the queue (a new continuous run starts).
    void clear();
    int size() const;
    // The queued entries in order, leaving the queue empty.
    QList<QPair<qint64, QVector<double>>> takeAll();

    // The dark the writer subtracts, replaced under the mutex.
    void setDark(const QVector<double> &spectrum);
    QVector<double> dark() const;

    mutable QMutex queueMutex;

private:
    std::atomic<bool> running { false };
    QList<qint64> queuedStamps;
    QList<QVector<double>> queuedSpectra;
    QVector<double> darkSpectrum;
};
