#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// A broken promise of the code under test: stop so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// One file of this process under a private temporary folder, rewritten with each input
// (the folder is left behind: libFuzzer ends the process with _exit),
// for the readers that take a path.
inline std::string fuzzFile(const char *name, const uint8_t *data, size_t size)
{
    static std::string folder = [] {
        // Memory-backed when the machine has it: a disk file per input is slow.
        char shm[] = "/dev/shm/tarvex-fuzz-XXXXXX";
        char tmp[] = "/tmp/tarvex-fuzz-XXXXXX";
        const char *made = ::mkdtemp(shm);
        if (!made)
            made = ::mkdtemp(tmp);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    const std::string path = folder + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}
