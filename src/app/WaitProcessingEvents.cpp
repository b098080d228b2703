#include "app/WaitProcessingEvents.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void waitProcessingEvents(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer clock; // monotonic where the platform has one
    clock.start();
    // The local loop sleeps in the thread's event dispatcher until an event or
    // the timer arrives, so the thread's slots and timers run during the wait
    // and nothing spins.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        timer.start(int(left));
        loop.exec();
    }
}
