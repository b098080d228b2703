#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, files this process writes may grow to at most `bytes`, as on a
// nearly full disk: a write past the limit fails with EFBIG instead of raising
// SIGXFSZ. The old limit and signal disposition come back at the end.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ok = ::getrlimit(RLIMIT_FSIZE, &previous) == 0;
        if (ok) {
            struct rlimit limited = previous;
            limited.rlim_cur = bytes;
            ok = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (ok)
            ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return ok; }

private:
    struct rlimit previous {};
    void (*previousHandler)(int) = nullptr;
    bool ok = false;
};
