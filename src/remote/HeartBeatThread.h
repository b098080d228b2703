#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class TcpServer;

// Sends the periodic heartbeat of the server role: while started and a client is
// connected, it asks the server once per period, by a queued call of
// TcpServer::replyHeartBeat, to send one. It never touches a socket; it only
// reads the server's connected flag. It waits on a condition, so stopping (and
// the end of the client) wakes it at once.
class HeartBeatThread : public QThread
{
    Q_OBJECT
public:
    explicit HeartBeatThread(TcpServer *server, QObject *parent = nullptr);
    ~HeartBeatThread() override;

    // The beat period in milliseconds: 15 s, from the fixed waits.
    static int periodMs();

    // Asks the thread to end and wakes it; true when the thread has been asked to end.
    void requestStop();
    void clearStop();
    bool stopRequested() const { return stopFlag.load(); }
    // Wakes the thread so it looks at the server's connected flag again.
    void wake();

protected:
    void run() override;

private:
    TcpServer *server;
    std::atomic<bool> stopFlag{true};
    std::mutex waitLock;
    std::condition_variable waitCondition;
};
