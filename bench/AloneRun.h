#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Times a kernel as the live pipeline calls it, once per frame in a process that
// has not been warmed by other benchmarks: in a child process whose allocator
// keeps glibc's start-up thresholds (blocks of 128 KiB and more are mapped and
// handed back to the system on free, as in a fresh program), so a kernel that
// allocates large temporaries per call pays their page faults on every call.
// Reports the mean time per call after a few first calls, whose one-time costs
// (the copy-on-write pages of the fork, the kernel's first workspace) no frame
// after the first pays.
inline void runAlone(benchmark::State &state, const std::function<void()> &kernel, int calls = 300)
{
    int fds[2];
    if (pipe(fds) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        for (int i = 0; i < 5; ++i)
            kernel();
        double total = 0.0;
        struct rusage before {}, after {};
        getrusage(RUSAGE_SELF, &before);
        for (int i = 0; i < calls; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            kernel();
            const auto t1 = std::chrono::steady_clock::now();
            total += std::chrono::duration<double>(t1 - t0).count();
        }
        getrusage(RUSAGE_SELF, &after);
        const double report[2] = {total / calls, double(after.ru_minflt - before.ru_minflt) / calls};
        const ssize_t written = write(fds[1], report, sizeof report);
        _exit(written == sizeof report ? 0 : 1);
    }
    close(fds[1]);
    double report[2] = {0.0, 0.0};
    const bool got = child > 0 && read(fds[0], report, sizeof report) == sizeof report;
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!got) {
        state.SkipWithError("the child process gave no time");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(report[0]);
    state.counters["faults_per_call"] = report[1];
}
