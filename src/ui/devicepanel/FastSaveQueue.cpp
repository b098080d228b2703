/*
 * Pairs stamps and spectra by index alone, so both lists must change inside one lock.
 */
#include "FastSaveQueue.h"

#include <QMutexLocker>

void FastSaveQueue::enqueue(qint64 stamp, const QVector<double> &spectrum)
{
    const QMutexLocker lock(&queueMutex);
    queuedStamps.append(stamp);
    queuedSpectra.append(spectrum);
}

void FastSaveQueue::clear()
{
    const QMutexLocker lock(&queueMutex);
    queuedStamps.clear();
    queuedSpectra.clear();
}

int FastSaveQueue::size() const
{
    const QMutexLocker lock(&queueMutex);
    return queuedSpectra.size();
}

QList<QPair<qint64, QVector<double>>> FastSaveQueue::takeAll()
{
    // Copying and clearing share one lock, so a spectrum enqueued meanwhile is neither lost nor
    // handed out twice.
    const QMutexLocker lock(&queueMutex);
    QList<QPair<qint64, QVector<double>>> entries;
    for (int i = 0; i < queuedSpectra.size(); ++i)
        entries.append({queuedStamps.at(i), queuedSpectra.at(i)});
    queuedStamps.clear();
    queuedSpectra.clear();
    return entries;
}

void FastSaveQueue::setDark(const QVector<double> &spectrum)
{
    const QMutexLocker lock(&queueMutex);
    darkSpectrum = spectrum;
}

QVector<double> FastSaveQueue::dark() const
{
    // The return value is copied before the lock is released, so a concurrent setDark() cannot
    // alter it midway.
    const QMutexLocker lock(&queueMutex);
    return darkSpectrum;
}
