/*
 * Runs a timed loop that queues a heartbeat call to the server's thread once per period, until the
 * stop flag is set or the client is gone. The flag starts out true, so clearStop has to come
 * before start or run ends without a beat.
 */
#include "remote/HeartBeatThread.h"

#include "app/FixedWaits.h"
#include "remote/TcpServer.h"

#include <QMetaObject>
#include <QString>

#include <chrono>

HeartBeatThread::HeartBeatThread(TcpServer *server, QObject *parent)
    : QThread(parent)
    , server(server)
{
}

HeartBeatThread::~HeartBeatThread()
{
    requestStop();
    wait();
}

int HeartBeatThread::periodMs()
{
    return FixedWaits::ms(15000);
}

void HeartBeatThread::requestStop()
{
    {
        std::lock_guard<std::mutex> guard(waitLock);
        stopFlag.store(true);
    }
    waitCondition.notify_all();
}

void HeartBeatThread::clearStop()
{
    stopFlag.store(false);
}

void HeartBeatThread::wake()
{
    {
        // The loop holds this lock except while waiting, so taking it keeps the notification from
        // falling between its check of the connected flag and its wait.
        std::lock_guard<std::mutex> guard(waitLock);
    }
    waitCondition.notify_all();
}

void HeartBeatThread::run()
{
    using Clock = std::chrono::steady_clock;
    if (!server || !server->clientConnectedFlag())
        return;
    const auto period = std::chrono::milliseconds(periodMs());
    auto lastBeat = Clock::now();
    std::unique_lock<std::mutex> guard(waitLock);
    while (!stopFlag.load()) {
        if (!server->clientConnectedFlag())
            return;
        const auto now = Clock::now();
        if (now - lastBeat >= period) {
            // Queued to the server's thread, which owns the socket.
            QMetaObject::invokeMethod(
                server, [target = server] { target->replyHeartBeat(0, QStringLiteral("success")); },
                Qt::QueuedConnection);
            lastBeat = now;
            continue;
        }
        // Waiting to a fixed deadline means an early wake-up doesn't postpone the beat.
        waitCondition.wait_until(guard, lastBeat + period);
    }
}
