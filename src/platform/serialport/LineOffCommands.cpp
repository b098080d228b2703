#include "platform/serialport/LineOffCommands.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <time.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// An entry is free while its owner is null. The owner claims it, fills the command, then makes
// the descriptor visible; a writer reads the command only after it saw the descriptor.
struct Entry
{
    std::atomic<const void *> owner {nullptr};
    std::atomic<int> descriptor {-1};
    char command[LineOffCommands::MaxCommandBytes] = {};
    std::size_t length = 0;
    // Commands (whole or in part) that went out on the line since it was published.
    std::atomic<unsigned> writes {0};
};

Entry entries[LineOffCommands::Capacity];
// A line that stays busy gets this many retries a millisecond apart.
constexpr int MaxRetries = 50;
constexpr long RetryPauseNs = 1000000;
// Writers between reading a descriptor and being done with it: a withdrawal closes its
// duplicate only when none is, so a descriptor number is never reused under a writer.
std::atomic<int> writersInside {0};

static_assert(std::atomic<int>::is_always_lock_free, "the signal path needs lock-free atomics");
static_assert(std::atomic<const void *>::is_always_lock_free, "the signal path needs lock-free atomics");

void release(Entry &entry)
{
    const int old = entry.descriptor.exchange(-1);
    if (old >= 0) {
        while (writersInside.load() != 0)
            std::this_thread::yield();
        ::close(old);
    }
}

} // namespace

bool LineOffCommands::publish(const void *owner, int descriptor, const char *command, std::size_t length)
{
    if (!owner || descriptor < 0 || !command || length == 0 || length > MaxCommandBytes)
        return false;
    withdraw(owner);
    for (Entry &entry : entries) {
        const void *expected = nullptr;
        if (!entry.owner.compare_exchange_strong(expected, owner))
            continue;
        const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            entry.owner.store(nullptr);
            return false;
        }
        // The duplicate shares the line's status flags: a serial port is opened non-blocking
        // already, and a writer of the table must never block on it.
        const int flags = ::fcntl(copy, F_GETFL);
        if (flags >= 0 && !(flags & O_NONBLOCK))
            ::fcntl(copy, F_SETFL, flags | O_NONBLOCK);
        std::memcpy(entry.command, command, length);
        entry.length = length;
        entry.writes.store(0);
        entry.descriptor.store(copy);
        return true;
    }
    return false;
}

void LineOffCommands::withdraw(const void *owner)
{
    if (!owner)
        return;
    for (Entry &entry : entries) {
        if (entry.owner.load() != owner)
            continue;
        release(entry);
        entry.owner.store(nullptr);
    }
}

int LineOffCommands::writeAll()
{
    const int savedErrno = errno;
    int written = 0;
    writersInside.fetch_add(1);
    for (Entry &entry : entries) {
        const int descriptor = entry.descriptor.load();
        if (descriptor < 0)
            continue;
        // A terminal refuses a non-blocking write while another write to it is under way, and
        // a full output buffer takes only part: a few short retries, bounded, never a wait on
        // whoever writes.
        std::size_t done = 0;
        int retries = 0;
        while (done < entry.length && retries < MaxRetries) {
            const ssize_t n = ::write(descriptor, entry.command + done, entry.length - done);
            if (n > 0) {
                done += std::size_t(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                ++retries;
                const timespec pause {0, RetryPauseNs};
                ::nanosleep(&pause, nullptr);
            } else {
                break;
            }
        }
        // Even a part that went out may draw an answer the line's owner must not take as its own.
        if (done > 0)
            entry.writes.fetch_add(1);
        if (done == entry.length)
            ++written;
    }
    writersInside.fetch_sub(1);
    errno = savedErrno;
    return written;
}

unsigned LineOffCommands::writesOf(const void *owner)
{
    if (!owner)
        return 0;
    for (const Entry &entry : entries)
        if (entry.owner.load() == owner)
            return entry.writes.load();
    return 0;
}

int LineOffCommands::published()
{
    int count = 0;
    for (const Entry &entry : entries)
        if (entry.descriptor.load() >= 0)
            ++count;
    return count;
}
