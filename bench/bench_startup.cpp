// Start-up to the first shown window, measured from outside: the program is
// started on the offscreen platform with empty settings and ends itself as
// soon as its window has been shown (TARVEX_QUIT_AFTER_SHOW).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The process is spawned, not forked: a fork copies the page tables of this process, which
// holds the other benchmarks' inputs when the peer script runs them all in one process, and
// that copy (tens of milliseconds there) would be timed as part of either program's start.
bool spawnAndWait(const QString &program, const std::vector<std::string> &environment, double *seconds)
{
    const std::string path = program.toStdString();
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    // What the program prints goes nowhere, as it went into an unread pipe before: the
    // benchmark's own output (JSON for the peer script) stays clean; its errors are shown.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return false;
    // A program that does not end within 30 s is ended and counted as a failed start, as
    // before. The wait is on the process's own descriptor: it wakes as the program ends (the
    // time read is not rounded to a polling step), and a kill through it cannot reach a
    // process that has taken over the number.
    // (Through the system calls: this C library's header declares them without C linkage.)
    const int process = int(syscall(SYS_pidfd_open, pid, 0));
    bool inTime = process >= 0;
    if (inTime) {
        pollfd ending{process, POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&ending, 1, 30000)) < 0 && errno == EINTR) {
        }
        inTime = ready > 0;
        if (!inTime)
            syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (process >= 0)
        close(process);
    return inTime && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts program (beside this one, or one folder up) iterations times and times each run to its end.
void runStartup(benchmark::State &state, const QString &relative)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    if (!QFileInfo(program).isExecutable()) {
        state.SkipWithError("the program is not built");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir settings; // empty settings for every start
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
        env.insert("XDG_DATA_HOME", settings.path() + "/data");
        env.insert("XDG_CONFIG_HOME", settings.path() + "/config");
        env.insert("TARVEX_APP_DIR", settings.path());
        std::vector<std::string> environment;
        for (const QString &entry : env.toStringList())
            environment.push_back(entry.toStdString());
        state.ResumeTiming();

        double seconds = 0.0;
        const bool ended = spawnAndWait(program, environment, &seconds);
        state.SetIterationTime(seconds);
        if (!ended) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
    }
}
} // namespace

static void BM_StartupToFirstShownWindow(benchmark::State &state)
{
    runStartup(state, "../TarvexPlus");
}
BENCHMARK(BM_StartupToFirstShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

// The side-by-side rows (scripts/bench-peers.sh): the program and a minimal Qt main window,
// started the same way, one after the other.
static void peerStartupProgram(benchmark::State &state)
{
    runStartup(state, "../TarvexPlus");
}
static void peerStartupMinimalWindow(benchmark::State &state)
{
    runStartup(state, "tarvex_minimal_window");
}
BENCHMARK(peerStartupProgram)->Name("peers/startupProgram")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(peerStartupMinimalWindow)->Name("peers/startupMinimalWindow")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
