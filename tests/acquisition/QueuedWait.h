#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs `start`, then waits (at most ceilingMs) in this thread's event loop until
// `signal` of `sender` has arrived here. The signal is taken through a queued
// connection, so a signal emitted in another thread (a QThread's finished, a
// worker's spectra) is seen in this thread only, unlike a QSignalSpy's direct slot.
template <typename Sender, typename Signal>
bool waitQueued(Sender *sender, Signal signal, int ceilingMs, const std::function<void()> &start = {})
{
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(
        sender, signal, &loop,
        [&arrived, &loop] {
            arrived = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(ceilingMs, &loop, &QEventLoop::quit);
    if (start)
        start();
    if (!arrived)
        loop.exec();
    return arrived;
}
