#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP as a Qt signal on the thread that made this object. The
// handler itself only writes the signal's number to a pipe (async-signal-safe); a socket
// notifier on the pipe's other end emits received() from the event loop, where the
// program may shut down as it does for a close. The handlers stay installed for the
// object's life, so a second signal during the shutdown is delivered the same way
// instead of ending the process half-way. One object at a time in a process; the
// previous dispositions come back when it is destroyed.
//
// A GUI thread that is blocked (a read that never returns, a long computation) never sees
// the pipe. So the handler also wakes a watcher thread: unless shutdownBegun() is called
// within the wait given to setLastResort, the watcher runs the last resort itself (lights
// off, children ended: only calls safe from any thread) and ends the process by the
// signal's default action, so its parent sees it ended by that signal.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the defaults then stay).
    bool isInstalled() const { return installed; }

    // What the watcher does when the event loop has not taken a signal within waitMs.
    void setLastResort(std::function<void()> action, int waitMs);
    // The event loop has taken a signal and the program's own shutdown runs: the watcher
    // stands down for this and every later signal.
    void shutdownBegun();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();
    class Watcher;
    std::unique_ptr<Watcher> watcher;

    int readEnd = -1;
    QSocketNotifier *notifier = nullptr;
    bool installed = false;
};
