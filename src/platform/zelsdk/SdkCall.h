#pragma once

#include <QString>

#include <cstdint>

// One call the simulated SDK received: what was asked, of which device and
// channel, from which thread and when (steady clock, nanoseconds).
struct SdkCall
{
    QString method;
    int index = -1;
    int channel = 0;
    QString args;
    quint64 threadId = 0;
    qint64 monotonicNs = 0;
};
