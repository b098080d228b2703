#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP as a Qt signal on the thread that made this object. The
// handler itself only writes the signal's number to a pipe (async-signal-safe); a socket
// notifier on the pipe's other end emits received() from the event loop, where the
// program may shut down as it does for a close. The handlers stay installed for the
// object's life, so a second signal during the shutdown is delivered the same way
// instead of ending the process half-way. One object at a time in a process; the
// previous dispositions come back when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the defaults then stay).
    bool isInstalled() const { return installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    int readEnd = -1;
    QSocketNotifier *notifier = nullptr;
    bool installed = false;
};
