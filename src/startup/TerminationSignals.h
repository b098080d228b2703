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
// previous dispositions come back when it is destroyed, unless a shutdown has begun.
//
// The handler also wakes a watcher thread, which never waits on anything another thread
// may hold: it waits only on its own pipe. At the first signal it writes the off command of
// every laser line published in LineOffCommands at once, whatever the GUI thread is doing.
// Then every shutdown has a deadline:
// - a signal the event loop has not taken (shutdownBegun) within the wait given to
//   setLastResort;
// - a shutdown that has begun (a taken signal, or the window's quit) and has not ended the
//   process within the shutdown's bound, however the GUI thread or the event loop hang.
// At the deadline the watcher runs the last resort itself: the laser lines' off commands
// again, every light off on a thread of its own (it may wait on the drivers' locks, so it
// gets a bound and is not waited for beyond it), the children ended; then it ends the
// process: by the signal's default action when a signal came (its parent sees it ended by
// that signal), else with exit status 1. A deadline once armed stays armed until the
// process ends, also after this object is gone.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the defaults then stay).
    bool isInstalled() const { return installed; }

    // What the watcher does at a deadline: lightsOut may take locks (run on a thread of its
    // own, bounded), endChildren must not. answerWaitMs: how long the event loop has to take a
    // signal; shutdownBoundMs: how long a begun shutdown may take.
    void setLastResort(std::function<void()> lightsOut, std::function<void()> endChildren, int answerWaitMs,
                       int shutdownBoundMs);
    // The program's own shutdown runs (the event loop took a signal, or the window quits): the
    // shutdown's deadline is armed from now; later calls change nothing.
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
