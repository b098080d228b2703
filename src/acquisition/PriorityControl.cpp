/*
 * Raises and restores the calling thread in two layers, the Qt thread priority and the Linux
 * niceness. The niceness found by the raise is kept per thread, so the restore must run on the
 * thread that raised.
 */
#include "acquisition/PriorityControl.h"

#include <QThread>

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How much the niceness is lowered when the process is allowed to.
constexpr int NiceStep = 5;

class ThreadPriorityControl : public PriorityControl
{
public:
    void raise() override
    {
        QThread::currentThread()->setPriority(QThread::HighPriority);
        const id_t thread = id_t(::syscall(SYS_gettid));
        // -1 is also a valid niceness, so only errno, cleared beforehand, tells a failed read from
        // a real value.
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, thread);
        if (nice == -1 && errno != 0)
            return;
        savedNice = nice;
        // From niceness 0 this asks for -5; if refused, raised stays false and restore leaves the
        // niceness alone.
        raised = ::setpriority(PRIO_PROCESS, thread, nice - NiceStep) == 0;
    }

    void restore() override
    {
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        if (raised)
            ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), savedNice);
        raised = false;
    }

private:
    // Per thread: setpriority on Linux acts on the calling thread alone.
    static thread_local int savedNice;
    static thread_local bool raised;
};

thread_local int ThreadPriorityControl::savedNice = 0;
thread_local bool ThreadPriorityControl::raised = false;

} // namespace

PriorityControl *PriorityControl::system()
{
    static ThreadPriorityControl control;
    return &control;
}
