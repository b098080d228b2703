/*
 * Stands in for the panels the loop talks to: it keeps frames by slot, queues stamps with their
 * spectra and records the panel calls. The queue and the record each have a mutex; the slots have
 * none, so a test reads them after the run. The callbacks let a test change the state at an exact
 * frame.
 */
#include "ContinuousHost.h"

#include <algorithm>


void ContinuousHost::setBatchFrameIndex(int index)
{
    nextSlot.store(index);
    if (onIndex)
        onIndex(index);
}

void ContinuousHost::storeBatchFrame(int slot, QVector<double> frame)
{
    if (slot < 0 || slot >= frameSlots.size())
        return;
    frameSlots[slot] = std::move(frame);
}

void ContinuousHost::queueFastSave(qint64 stamp, QVector<double> spectrum)
{
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        stamps.append(stamp);
        spectra.append(spectrum);
    }
    // Counted and reported after the lock is released, so the callback may itself read the queue
    // without blocking on the mutex.
    const int n = ++appended;
    if (onQueued)
        onQueued(n);
}

void ContinuousHost::startStore(int count, int width)
{
    frameSlots = QVector<QVector<double>>(count, QVector<double>(width, 0.0));
    slotNumbers = QVector<QPair<uint16_t, uint16_t>>(count, qMakePair(uint16_t(0), uint16_t(0)));
    slotWidth = width;
    nextSlot.store(0);
    // Set last: a loop that sees state 1 finds the slots, width and index ready.
    storeState.store(1);
}

QList<qint64> ContinuousHost::queuedStamps() const
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return stamps;
}

QList<QVector<double>> ContinuousHost::queuedSpectra() const
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return spectra;
}

void ContinuousHost::clearQueue()
{
    std::lock_guard<std::mutex> guard(queueMutex);
    stamps.clear();
    spectra.clear();
    appended.store(0);
}

bool ContinuousHost::showDeviceTemperature() const
{
    // Counts in a const method, hence the mutable counter. The callback runs before the base class
    // answers, so it can still influence that answer.
    const int n = ++temperatureUpdates;
    if (onTemperature)
        onTemperature(n);
    return FakeAcquisitionHost::showDeviceTemperature();
}

void ContinuousHost::setBatchFrameNumbers(int slot, uint16_t first, uint16_t second)
{
    if (slot >= 0 && slot < slotNumbers.size())
        slotNumbers[slot] = qMakePair(first, second);
}

void ContinuousHost::superSpeedStart()
{
    std::lock_guard<std::mutex> guard(panelLock);
    // The index is taken at the time of the call, which shows how far the store had got.
    calls.append({ "start", QThread::currentThread(), nextSlot.load(), {} });
}

void ContinuousHost::superSpeedFinish(qint64)
{
    std::lock_guard<std::mutex> guard(panelLock);
    calls.append({ "finish", QThread::currentThread(), nextSlot.load(), {} });
}

void ContinuousHost::addReadTimes(QVector<double> ms)
{
    std::lock_guard<std::mutex> guard(panelLock);
    calls.append({ "times", QThread::currentThread(), nextSlot.load(), ms });
}

QVector<ContinuousHost::Call> ContinuousHost::panelCalls() const
{
    std::lock_guard<std::mutex> guard(panelLock);
    return calls;
}

int ContinuousHost::panelCallCount(const QString &what) const
{
    std::lock_guard<std::mutex> guard(panelLock);
    return int(std::count_if(calls.cbegin(), calls.cend(), [&what](const Call &c) { return c.what == what; }));
}
