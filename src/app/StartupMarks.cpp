#include "app/StartupMarks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

double nowMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// The process's start on the boot clock, from /proc/self/stat (field 22, in clock ticks).
double processStartMs()
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return -1;
    unsigned long long start = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &start) != 1)
        return -1;
    return double(start) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// TARVEX_STARTUP_MARKS names a file to append to (a value with a '/') or asks for the standard
// error (any other value): a timer that spawns the program may close its standard error.
FILE *openSink()
{
    const char *to = std::getenv("TARVEX_STARTUP_MARKS");
    if (!to)
        return nullptr;
    if (std::strchr(to, '/'))
        if (FILE *f = std::fopen(to, "a")) {
            setvbuf(f, nullptr, _IOLBF, 0);
            return f;
        }
    return stderr;
}

struct Marks
{
    FILE *sink = openSink();
    double startMs = sink ? processStartMs() : 0;
    double firstMs = sink ? nowMs(CLOCK_BOOTTIME) : 0;
};

Marks &marks()
{
    static Marks m;
    return m;
}

} // namespace

void StartupMarks::mark(const char *what)
{
    Marks &m = marks();
    if (!m.sink)
        return;
    const double now = nowMs(CLOCK_BOOTTIME);
    std::fprintf(m.sink, "startup mark %7.1f ms %7.1f ms  %s\n", now - m.startMs, now - m.firstMs, what);
}

bool StartupMarks::enabled()
{
    return marks().sink != nullptr;
}
