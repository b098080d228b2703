#include "startup/TerminationSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

const int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int handledCount = int(sizeof handledSignals / sizeof handledSignals[0]);

// Read by the handler: plain ints written before the handlers go in and after they come out.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t watcherWriteEnd = -1;
struct sigaction previous[handledCount];

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pipe full a wake-up is already pending, so the byte may be lost.
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    if (watcherWriteEnd >= 0)
        (void)!::write(watcherWriteEnd, &byte, 1);
    errno = savedErrno;
}

// However a device hangs the last resort's calls, the process ends within this many seconds
// (SIGALRM's default action).
constexpr unsigned LastResortBoundSeconds = 20;

// Ends the process as the signal would have without a handler.
[[noreturn]] void endBySignal(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

} // namespace

// Waits on its own pipe, which the handler also writes, so that a signal is acted on whatever
// the GUI thread is doing. A byte 0 asks it to end.
class TerminationSignals::Watcher
{
public:
    Watcher(std::function<void()> action, int waitMs) : action(std::move(action)), waitMs(waitMs) {}

    bool start()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // The handler must never block on it; the watcher's own read blocks.
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        readEnd = ends[0];
        writeEnd = ends[1];
        thread = std::thread([this] { run(); });
        watcherWriteEnd = writeEnd;
        return true;
    }

    ~Watcher()
    {
        if (readEnd < 0)
            return;
        watcherWriteEnd = -1;
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        answered.notify_all();
        const unsigned char stop = 0;
        (void)!::write(writeEnd, &stop, 1);
        thread.join();
        ::close(writeEnd);
        ::close(readEnd);
    }

    void shutdownBegun()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            begun = true;
        }
        answered.notify_all();
    }

private:
    void run()
    {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(readEnd, &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || byte == 0)
                return;
            std::unique_lock<std::mutex> guard(lock);
            if (begun)
                continue;
            if (answered.wait_for(guard, std::chrono::milliseconds(waitMs), [this] { return begun || stopping; })) {
                if (stopping)
                    return;
                continue;
            }
            guard.unlock();
            lastResort(int(byte));
        }
    }

    [[noreturn]] void lastResort(int signalNumber)
    {
        std::fprintf(stderr, "signal %d: the window did not begin its shutdown within %d ms; "
                             "switching every light off and ending the children here\n",
                     signalNumber, waitMs);
        ::alarm(LastResortBoundSeconds);
        if (action)
            action();
        std::fprintf(stderr, "signal %d: lights off, ending\n", signalNumber);
        endBySignal(signalNumber);
    }

    const std::function<void()> action;
    const int waitMs;
    int readEnd = -1;
    int writeEnd = -1;
    std::thread thread;
    std::mutex lock;
    std::condition_variable answered;
    bool begun = false;
    bool stopping = false;
};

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
    watcher.reset();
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

void TerminationSignals::setLastResort(std::function<void()> action, int waitMs)
{
    if (!installed || watcher)
        return;
    auto made = std::make_unique<Watcher>(std::move(action), waitMs);
    if (!made->start()) {
        qWarning() << "no watcher for the termination signals:" << std::strerror(errno);
        return;
    }
    watcher = std::move(made);
}

void TerminationSignals::shutdownBegun()
{
    if (watcher)
        watcher->shutdownBegun();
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
