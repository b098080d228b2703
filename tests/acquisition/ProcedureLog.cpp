/*
 * Keeps entry names and time stamps in step under one mutex; entries() and times() return copies,
 * each under its own lock.
 */
#include "ProcedureLog.h"

#include "LaserCallLog.h"

void ProcedureLog::add(const QString &entry)
{
    std::lock_guard<std::mutex> guard(lock);
    names.append(entry);
    stamps.append(LaserCallLog::now());
}

QStringList ProcedureLog::entries() const
{
    std::lock_guard<std::mutex> guard(lock);
    return names;
}

QVector<qint64> ProcedureLog::times() const
{
    std::lock_guard<std::mutex> guard(lock);
    return stamps;
}
