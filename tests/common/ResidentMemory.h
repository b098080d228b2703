#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

// This process's resident memory in KiB, as the kernel counts it (0 when it cannot be read).
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
