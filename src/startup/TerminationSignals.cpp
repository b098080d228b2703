#include "startup/TerminationSignals.h"

#include "app/FixedWaits.h"
#include "platform/serialport/LineOffCommands.h"

#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

const int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int handledCount = int(sizeof handledSignals / sizeof handledSignals[0]);

// What the watcher's pipe carries besides signal numbers.
constexpr unsigned char StopByte = 0;
constexpr unsigned char BegunByte = 255;

// Read by the handler: plain ints written before the handlers go in and after they come out.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t watcherWriteEnd = -1;
// Set by the handler: a signal has come, so the deadline runs even before the watcher read it.
volatile sig_atomic_t signalSeen = 0;
struct sigaction previous[handledCount];

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    signalSeen = 1;
    // Non-blocking: with the pipe full a wake-up is already pending, so the byte may be lost.
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    if (watcherWriteEnd >= 0)
        (void)!::write(watcherWriteEnd, &byte, 1);
    errno = savedErrno;
}

// The lights-off thread of the last resort gets this long before the process ends without it.
constexpr int LightsOutBoundMs = 3000;
// However the last resort's own calls hang, the process ends within this many seconds of the
// deadline (SIGALRM's default action).
constexpr unsigned LastResortBoundSeconds = 10;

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

using Clock = std::chrono::steady_clock;

} // namespace

// Waits on its own pipe only, which the handler and shutdownBegun write, so that it acts on a
// signal and on a deadline whatever the GUI thread is doing and whatever locks it holds.
class TerminationSignals::Watcher
{
public:
    Watcher(std::function<void()> lightsOut, std::function<void()> endChildren, int answerWaitMs, int boundMs)
        : lightsOut(std::move(lightsOut)), endChildren(std::move(endChildren)), answerWaitMs(answerWaitMs),
          boundMs(boundMs)
    {
    }

    bool start()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // Neither the handler nor the GUI thread may ever block on it.
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        readEnd = ends[0];
        writeEnd = ends[1];
        thread = std::thread([this] { run(); });
        watcherWriteEnd = writeEnd;
        return true;
    }

    // Only while no deadline is armed: an armed watcher outlives the object.
    ~Watcher()
    {
        if (readEnd < 0)
            return;
        watcherWriteEnd = -1;
        (void)!::write(writeEnd, &StopByte, 1);
        thread.join();
        ::close(writeEnd);
        ::close(readEnd);
    }

    void shutdownBegun()
    {
        armed.store(true);
        (void)!::write(writeEnd, &BegunByte, 1);
    }

    // A signal came or a shutdown began: the deadline runs.
    bool isArmed() const { return armed.load() || signalSeen != 0; }

private:
    void run()
    {
        int signalNumber = 0;
        bool begun = false;
        bool deadlineSet = false;
        Clock::time_point deadline;
        for (;;) {
            int timeoutMs = -1;
            if (deadlineSet) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                timeoutMs = left > 0 ? int(left) : 0;
            }
            pollfd wake {readEnd, POLLIN, 0};
            const int ready = ::poll(&wake, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                lastResort(signalNumber, begun);
            unsigned char bytes[64];
            const ssize_t n = ::read(readEnd, bytes, sizeof bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i) {
                const unsigned char byte = bytes[i];
                if (byte == StopByte)
                    return;
                if (byte == BegunByte) {
                    if (!begun) {
                        begun = true;
                        deadline = Clock::now() + std::chrono::milliseconds(boundMs);
                        deadlineSet = true;
                    }
                    continue;
                }
                if (signalNumber != 0)
                    continue;
                signalNumber = byte;
                armed.store(true);
                // At once, before anything else may hang: the laser lines' own off commands.
                const int sent = LineOffCommands::writeAll();
                std::fprintf(stderr, "signal %d: emission off written to %d laser line(s)\n", signalNumber, sent);
                if (!begun) {
                    deadline = Clock::now() + std::chrono::milliseconds(answerWaitMs);
                    deadlineSet = true;
                }
            }
        }
    }

    [[noreturn]] void lastResort(int signalNumber, bool begun)
    {
        ::alarm(LastResortBoundSeconds);
        if (!begun)
            std::fprintf(stderr, "signal %d: the window did not begin its shutdown within %d ms; "
                                 "switching every light off and ending the children here\n",
                         signalNumber, answerWaitMs);
        else
            std::fprintf(stderr, "shutdown: not ended within %d ms; switching every light off and ending the "
                                 "children here\n",
                         boundMs);
        LineOffCommands::writeAll();
        // The drivers' own switch-off takes their locks, which a hung thread may hold: it runs
        // on a thread of its own that the end does not wait for beyond its bound.
        auto *done = new std::atomic<bool>(false);
        bool started = true;
        try {
            std::thread([this, done] {
                if (lightsOut)
                    lightsOut();
                done->store(true);
            }).detach();
        } catch (const std::system_error &) {
            started = false;
        }
        if (endChildren)
            endChildren();
        const int lightsBoundMs = FixedWaits::ms(LightsOutBoundMs);
        const auto lightsDeadline = Clock::now() + std::chrono::milliseconds(lightsBoundMs);
        while (started && !done->load() && Clock::now() < lightsDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done->load())
            std::fprintf(stderr, "lights off, ending\n");
        else
            std::fprintf(stderr, "the lights-off did not end within %d ms (laser lines were sent off); ending\n",
                         lightsBoundMs);
        std::fflush(stderr);
        if (signalNumber != 0)
            endBySignal(signalNumber);
        ::_exit(1);
    }

    const std::function<void()> lightsOut;
    const std::function<void()> endChildren;
    const int answerWaitMs;
    const int boundMs;
    int readEnd = -1;
    int writeEnd = -1;
    std::thread thread;
    std::atomic<bool> armed {false};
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
    // A shutdown under way keeps its deadline and its handlers until the process ends: what
    // follows the event loop (the window's and the application's teardown) may hang as well.
    const bool keepWatching = watcher && watcher->isArmed();
    if (keepWatching)
        (void)watcher.release();
    else
        watcher.reset();
    if (readEnd < 0)
        return;
    if (!keepWatching)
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

void TerminationSignals::setLastResort(std::function<void()> lightsOut, std::function<void()> endChildren,
                                       int answerWaitMs, int shutdownBoundMs)
{
    if (!installed || watcher)
        return;
    auto made = std::make_unique<Watcher>(std::move(lightsOut), std::move(endChildren), answerWaitMs, shutdownBoundMs);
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
