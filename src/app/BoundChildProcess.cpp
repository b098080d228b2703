#include "app/BoundChildProcess.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

BoundChildProcess::BoundChildProcess(QObject *parent) : QProcess(parent), parentPid(::getpid()) {}

void BoundChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the request took effect: the child then already belongs
    // to another parent and would never get the signal.
    if (::getppid() != parentPid)
        ::_exit(127);
}
