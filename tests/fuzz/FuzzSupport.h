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

// One file of this process under a private temporary folder, rewritten with each input,
// for the readers that take a path.
inline std::string fuzzFile(const char *name, const uint8_t *data, size_t size)
{
    static std::string folder = [] {
        char pattern[] = "/tmp/tarvex-fuzz-XXXXXX";
        const char *made = ::mkdtemp(pattern);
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
