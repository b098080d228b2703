// Times a program's start as its user sees it, on the X display named by DISPLAY (a virtual one of
// its own, where no other client maps a window):
//   mapped   from the program's spawn to the X server's map of its first top-level window;
//   settled  from the spawn to the last moment the program used the processor before it stayed
//            idle for the quiet span (its window built and drawn, waiting for its user), or
//            its end, for a program that ends once shown.
// Usage: tarvex_first_map [--quiet-ms N] [--ceiling-ms N] -- PROGRAM [ARGS...]
// Prints "mapped_ms settled_ms" on one line, then ends the program (SIGTERM, then SIGKILL).
// Exits 1 when the program ended or stayed unmapped within the ceiling.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time (user + system, in clock ticks) of a process and its threads; -1 once gone.
long long cpuTicks(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // The name may hold spaces and parentheses: the fields start after the last ')'.
    const char *p = std::strrchr(buffer, ')');
    if (!p)
        return -1;
    char state = 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &utime, &stime) != 3)
        return -1;
    if (state == 'Z' || state == 'X')
        return -1;
    return (long long)(utime + stime);
}

void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    int quietMs = 300, ceilingMs = 60000, first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--quiet-ms" && first + 1 < argc)
            quietMs = std::atoi(argv[++first]);
        else if (a == "--ceiling-ms" && first + 1 < argc)
            ceilingMs = std::atoi(argv[++first]);
        else if (a == "--") {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--quiet-ms N] [--ceiling-ms N] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "first map: no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const Clock::time_point start = Clock::now();
    // What the program prints goes nowhere: this line of times is the only output.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[first], &files, nullptr, argv + first, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        std::fprintf(stderr, "first map: cannot start %s: %s\n", argv[first], std::strerror(errno));
        return 2;
    }
    // The first top-level window mapped (not a menu or tooltip, which bypass the window manager).
    double mapped = -1.0;
    const int fd = xcb_get_file_descriptor(x);
    while (mapped < 0.0 && msSince(start) < ceilingMs) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (!m->override_redirect && mapped < 0.0)
                    mapped = msSince(start);
            }
            std::free(e);
        }
        if (mapped >= 0.0 || waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
    }
    if (mapped < 0.0) {
        std::fprintf(stderr, "first map: no window mapped\n");
        endProgram(pid);
        return 1;
    }
    // Settled: the processor time stops growing for the quiet span.
    long long last = cpuTicks(pid);
    double lastChange = msSince(start);
    while (last >= 0 && msSince(start) - lastChange < quietMs && msSince(start) < ceilingMs) {
        usleep(1000);
        const long long now = cpuTicks(pid);
        if (now != last) {
            last = now;
            lastChange = msSince(start);
        }
    }
    // A program that ends by itself once shown (the yardstick) has settled when it ends.
    std::printf("%.1f %.1f\n", mapped, last < 0 ? msSince(start) : lastChange);
    if (last < 0) {
        waitpid(pid, nullptr, 0);
        return 0;
    }
    endProgram(pid);
    xcb_disconnect(x);
    return 0;
}
