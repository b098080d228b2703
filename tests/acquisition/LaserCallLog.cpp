/*
 * Records calls and light changes under one mutex, so one thread can write while another reads.
 * Readers get copies, which later entries do not alter.
 */
#include "LaserCallLog.h"

#include <chrono>

qint64 LaserCallLog::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

void LaserCallLog::call(const QString &text)
{
    std::lock_guard<std::mutex> guard(lock);
    callTexts.append(text);
    // Stamped while the lock is held, so times stay in order and share their index with the texts.
    times.append(now());
}

void LaserCallLog::level(bool emission, double power)
{
    std::lock_guard<std::mutex> guard(lock);
    history.append(Level { now(), emission, power });
}

QStringList LaserCallLog::calls() const
{
    std::lock_guard<std::mutex> guard(lock);
    return callTexts;
}

QVector<qint64> LaserCallLog::callTimes() const
{
    std::lock_guard<std::mutex> guard(lock);
    return times;
}

QVector<LaserCallLog::Level> LaserCallLog::levels() const
{
    std::lock_guard<std::mutex> guard(lock);
    return history;
}

bool LaserCallLog::emitting() const
{
    std::lock_guard<std::mutex> guard(lock);
    // The empty check comes first because last() needs an element; with no history the light
    // counts as off.
    return !history.isEmpty() && history.last().emission;
}

void LaserCallLog::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    callTexts.clear();
    times.clear();
    history.clear();
}
