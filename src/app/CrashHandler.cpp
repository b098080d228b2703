/*
 * Splits crash reporting into work done in normal conditions and work done inside a signal
 * handler. install() resolves the folders and the time offset into static storage, warms up the
 * unwinder and registers crashDumpFilter, which on a fatal signal calls writeCrashDump to open a
 * file and print into it. The handler path uses fixed stack buffers and raw descriptors, with Qt
 * types kept out of it, because the heap or a lock may be in a broken state when the signal
 * arrives. Anything new the report needs should be computed in install() and stored the same way.
 */
#include "app/CrashHandler.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// signalName needs a case for each entry here; without one the report prints only "signal".
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t PathCapacity = 4096;
// When the handler runs on this stack, it must hold the buffers of 4 KB and more in tracerAttached
// and openReport, so bigger locals there need a bigger size.
constexpr std::size_t AltStackSize = 64 * 1024;

// Prepared outside the signal handler; read inside it.
char primaryDir[PathCapacity];
// In either folder buffer a zero first byte means "no folder", which is also the state before
// install().
char fallbackDir[PathCapacity];
std::atomic<long> utcOffset{0};
std::atomic<bool> installed{false};
// Only the first fatal signal of the process writes a report.
std::atomic<bool> reportStarted{false};

// ---- async-signal-safe text helpers ------------------------------------------

std::size_t textLength(const char *s)
{
    std::size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

void writeAll(int fd, const char *data, std::size_t size)
{
    // write() may accept only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error drops the rest.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= std::size_t(written);
    }
}

void writeText(int fd, const char *s) { writeAll(fd, s, textLength(s)); }

// Writes value in decimal, zero-padded to at least width digits.
std::size_t formatDecimal(char *out, unsigned long long value, int width)
{
    // Digits are produced lowest first and reversed on copying: 7 with width 2 is stored as '7',
    // '0' and comes out as "07". A 64-bit value needs at most 20 digits. No terminator is added;
    // callers use the returned length.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < width)
        digits[n++] = '0';
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return std::size_t(n);
}

void writeDecimal(int fd, long long value)
{
    char buffer[24];
    std::size_t n = 0;
    if (value < 0) {
        buffer[n++] = '-';
        value = -value;
    }
    n += formatDecimal(buffer + n, (unsigned long long)value, 1);
    writeAll(fd, buffer, n);
}

void writeHex(int fd, unsigned long long value)
{
    // Two prefix characters and at most 16 nibbles of a 64-bit value make 18 characters.
    char buffer[20] = {'0', 'x'};
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value > 0);
    for (int i = 0; i < n; ++i)
        buffer[2 + i] = digits[n - 1 - i];
    writeAll(fd, buffer, std::size_t(2 + n));
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long z, int *year, int *month, int *day)
{
    // Counts from 0000-03-01, so that a leap day is the last day of its year. Day 0 becomes
    // 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1 and year 369
    // + 1600 + 1 = 1970.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    *year = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    *month = int(m);
    *day = int(d);
}

// "Tarvex-PLUS-YYYYMMDDhhmmss.dmp" into out (at least 40 bytes); returns the length.
std::size_t formatReportName(char *out, long long when, long offset)
{
    const long long local = when + offset;
    long long days = local / 86400;
    long long secondOfDay = local % 86400;
    // Division truncates towards zero, so times before 1970 need a borrow: -3600 gives day 0 and
    // second -3600, corrected to day -1 and second 82800, which is 1969-12-31 23:00:00.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    int year, month, day;
    civilFromDays(days, &year, &month, &day);
    const char prefix[] = "Tarvex-PLUS-";
    std::size_t n = 0;
    for (const char *p = prefix; *p; ++p)
        out[n++] = *p;
    n += formatDecimal(out + n, (unsigned long long)(year < 0 ? 0 : year), 4);
    n += formatDecimal(out + n, (unsigned long long)month, 2);
    n += formatDecimal(out + n, (unsigned long long)day, 2);
    n += formatDecimal(out + n, (unsigned long long)(secondOfDay / 3600), 2);
    n += formatDecimal(out + n, (unsigned long long)(secondOfDay / 60 % 60), 2);
    n += formatDecimal(out + n, (unsigned long long)(secondOfDay % 60), 2);
    for (const char *p = ".dmp"; *p; ++p)
        out[n++] = *p;
    out[n] = '\0';
    return n;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Reads TracerPid from /proc/self/status with plain system calls.
bool tracerAttached()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    std::size_t used = 0;
    for (;;) {
        // One byte stays free for the terminator, and reading repeats because a single call may
        // return only part of the file.
        const ssize_t got = ::read(fd, buffer + used, sizeof(buffer) - 1 - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += std::size_t(got);
        if (used >= sizeof(buffer) - 1)
            break;
    }
    ::close(fd);
    buffer[used] = '\0';
    const char key[] = "TracerPid:";
    for (std::size_t i = 0; i + sizeof(key) - 1 <= used; ++i) {
        if (std::memcmp(buffer + i, key, sizeof(key) - 1) != 0)
            continue;
        std::size_t j = i + sizeof(key) - 1;
        while (j < used && (buffer[j] == ' ' || buffer[j] == '\t'))
            ++j;
        // A tracer's process id has no leading zero, so its first digit settles it: "0" means no
        // tracer.
        return j < used && buffer[j] >= '1' && buffer[j] <= '9';
    }
    return false;
}

int openReport(const char *dir, const char *name)
{
    // An empty folder would otherwise turn into a path in the root directory.
    if (!dir[0])
        return -1;
    // Fits a folder of up to 4095 bytes, the slash and a report name with its terminator.
    char path[PathCapacity + 64];
    std::size_t n = textLength(dir);
    std::memcpy(path, dir, n);
    path[n++] = '/';
    std::size_t nameLength = textLength(name);
    std::memcpy(path + n, name, nameLength + 1);
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void copyPath(char *target, const QString &dir)
{
    // An empty name must stay empty, since QDir would take it for the current directory. The
    // absolute form stays valid if the working directory changes later.
    const QByteArray bytes = dir.isEmpty() ? QByteArray() : QFile::encodeName(QDir(dir).absolutePath());
    const std::size_t n = std::min<std::size_t>(std::size_t(bytes.size()), PathCapacity - 1);
    std::memcpy(target, bytes.constData(), n);
    target[n] = '\0';
}

// localtime_r is not async-signal-safe, so the offset is taken here and stays fixed until
// install() runs again.
long currentUtcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

} // namespace

namespace CrashHandler {

void install(const QString &crashDir, const QString &fallback)
{
    QString primary = crashDir;
    // The primary folder is only checked, not created; if it is unusable, its buffer is left empty
    // and openReport skips it.
    if (primary.isEmpty() || !QFileInfo(primary).isDir() || ::access(QFile::encodeName(primary).constData(), W_OK) != 0)
        primary.clear();
    if (!fallback.isEmpty())
        QDir().mkpath(fallback);
    copyPath(primaryDir, primary);
    copyPath(fallbackDir, fallback);
    utcOffset.store(currentUtcOffset());

    // The folders and the offset above are refreshed on each call; everything below happens once
    // per process.
    if (installed.exchange(true))
        return;

    // The first backtrace() loads the unwinder; do it now, not inside the handler.
    void *frames[4];
    backtrace(frames, 4);

    // An alternate stack, so a stack overflow can still be reported.
    static char *altStack = new char[AltStackSize];
    // The system keeps using this memory after install() returns, which is why it is static and
    // not freed.
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = AltStackSize;
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = crashDumpFilter;
    // SA_ONSTACK selects the alternate stack. SA_RESETHAND makes a repeat of the same signal
    // inside the handler end the process instead of entering the handler again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}

QString reportDir()
{
    // Decides by the stored text alone; writeCrashDump also turns to the fallback when the file
    // cannot be opened in the primary folder.
    if (primaryDir[0])
        return QFile::decodeName(primaryDir);
    return QFile::decodeName(fallbackDir);
}

QString crashDumpFileName(std::time_t when, long utcOffsetSeconds)
{
    char name[64];
    formatReportName(name, (long long)when, utcOffsetSeconds);
    return QString::fromLatin1(name);
}

bool isDebuggerAttached()
{
    return tracerAttached();
}

} // namespace CrashHandler

int writeCrashDump(int sig, const siginfo_t *info)
{
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char name[64];
    formatReportName(name, (long long)now.tv_sec, utcOffset.load());

    int fd = openReport(primaryDir, name);
    if (fd < 0)
        fd = openReport(fallbackDir, name);
    if (fd < 0)
        return -1;

    writeText(fd, "TarvexPLUS crash report\n");
    writeText(fd, "signal: ");
    writeDecimal(fd, sig);
    writeText(fd, " (");
    writeText(fd, signalName(sig));
    writeText(fd, ")\n");
    if (info) {
        writeText(fd, "code: ");
        writeDecimal(fd, info->si_code);
        writeText(fd, "\naddress: ");
        writeHex(fd, (unsigned long long)(uintptr_t)info->si_addr);
        writeText(fd, "\n");
    }
    writeText(fd, "pid: ");
    writeDecimal(fd, (long long)::getpid());
    writeText(fd, "\nbacktrace:\n");
    void *frames[64];
    const int count = backtrace(frames, 64);
    // Prints straight to the descriptor, whereas backtrace_symbols would call malloc.
    backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
    return 1;
}

void crashDumpFilter(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    if (!tracerAttached()) {
        // The exchange lets exactly one caller through. It comes after the tracer check, so a
        // signal seen under a debugger does not use up the single report.
        if (!reportStarted.exchange(true)) {
            writeCrashDump(sig, info);
        } else {
            // Another thread is writing the report: give it time to finish.
            struct timespec pauseTime{2, 0};
            nanosleep(&pauseTime, nullptr);
        }
    }
    // The handler was reset to the default action on entry (SA_RESETHAND):
    // raising again ends the process the way the signal would have.
    errno = savedErrno;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}
