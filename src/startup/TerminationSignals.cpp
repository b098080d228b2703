#include "TerminationSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int handledCount = int(sizeof handledSignals / sizeof handledSignals[0]);

// Read by the handler: a plain int written before the handlers go in and after they come out.
volatile sig_atomic_t writeEnd = -1;
struct sigaction previous[handledCount];

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pipe full a wake-up is already pending, so the byte may be lost.
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (writeEnd >= 0) {
        qWarning() << "termination signals are already handled in this process";
        return;
    }
    int ends[2];
    // Close-on-exec: started programs do not inherit the pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "no pipe for the termination signals:" << std::strerror(errno);
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = true;
    for (int i = 0; i < handledCount; ++i) {
        if (::sigaction(handledSignals[i], &action, &previous[i]) != 0) {
            qWarning() << "cannot handle signal" << handledSignals[i] << ":" << std::strerror(errno);
            installed = false;
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd < 0)
        return;
    for (int i = 0; i < handledCount; ++i)
        ::sigaction(handledSignals[i], &previous[i], nullptr);
    const int end = writeEnd;
    writeEnd = -1;
    ::close(end);
    delete notifier;
    notifier = nullptr;
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::drain()
{
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = ::read(readEnd, bytes, sizeof bytes);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                Q_EMIT received(int(bytes[i]));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // empty (EAGAIN) or closed
    }
}
