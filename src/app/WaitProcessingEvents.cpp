#include "app/WaitProcessingEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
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
        // The timer's quit ends the loop with 0. Anything else is the thread's exit (the
        // application's, e.g. at the end of a shutdown): from then on every nested loop of the
        // thread returns at once without running an event, so the wait would spin through the
        // rest of its length while the replies and timers it waits for stay undelivered.
        if (loop.exec() != 0)
            break;
    }
    // After the exit the thread's events still run, in passes between short sleeps.
    for (qint64 left = ms - clock.elapsed(); left > 0; left = ms - clock.elapsed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(unsigned(qMin<qint64>(left, 2)));
    }
}
