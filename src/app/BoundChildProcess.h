#pragma once

#include <QProcess>

#include <sys/types.h>

// A child process that never outlives the program, however the program ends (a kill -9
// included): the kernel sends it SIGKILL when the thread that started it ends, so start it from
// a thread that lives as long as the program (the GUI thread).
class BoundChildProcess : public QProcess
{
public:
    explicit BoundChildProcess(QObject *parent = nullptr);

protected:
    // Runs in the child between fork and exec: only async-signal-safe calls.
    void setupChildProcess() override;

private:
    const pid_t parentPid;
};
