#include "app/LargePageBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

LargePageBlock::LargePageBlock(std::size_t count)
{
    const std::size_t wanted = (std::max<std::size_t>(count, 1) * sizeof(double) + hugePage - 1) / hugePage * hugePage;
#ifdef __linux__
    // One huge page more, and what lies before and after the first huge-page boundary given back.
    void *mapped = mmap(nullptr, wanted + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char *raw = static_cast<char *>(mapped);
    char *start = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(raw) + hugePage - 1) / hugePage * hugePage);
    const std::size_t head = std::size_t(start - raw);
    if (head > 0)
        munmap(raw, head);
    munmap(start + wanted, hugePage - head);
#ifdef MADV_HUGEPAGE
    madvise(start, wanted, MADV_HUGEPAGE); // advice only: 4 KiB pages do as well, slower
#endif
    values = reinterpret_cast<double *>(start);
#else
    values = static_cast<double *>(std::aligned_alloc(hugePage, wanted));
    if (!values)
        throw std::bad_alloc();
#endif
    bytes = wanted;
}

LargePageBlock::~LargePageBlock()
{
    release();
}

LargePageBlock::LargePageBlock(LargePageBlock &&other) noexcept
    : values(std::exchange(other.values, nullptr)), bytes(std::exchange(other.bytes, 0))
{
}

LargePageBlock &LargePageBlock::operator=(LargePageBlock &&other) noexcept
{
    if (this != &other) {
        release();
        values = std::exchange(other.values, nullptr);
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

void LargePageBlock::release()
{
    if (!values)
        return;
#ifdef __linux__
    munmap(values, bytes);
#else
    std::free(values);
#endif
    values = nullptr;
    bytes = 0;
}
