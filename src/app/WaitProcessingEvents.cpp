#include "WaitProcessingEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void waitProcessingEvents(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer clock; // monotonic where the platform has one
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const qint64 left = ms - clock.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 1)));
    }
}
