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

#ifdef __linux__
// Blocks given back by this thread's kernels, kept for the next of their size: the system clears
// a fresh huge page at its first write, and under load gathers it first, which took a tenth of a
// decomposition of 2,000 spectra of 2,048 points that maps some 150 MB afresh at every call. A kept
// block is marked free to the system (MADV_FREE): it takes its pages back when memory runs short,
// and they are then cleared again at the next write, as fresh ones; else they are reused as they are.
struct KeptBlock
{
    char *start = nullptr;
    std::size_t bytes = 0;
};
constexpr int keptBlocks = 6;
constexpr std::size_t keptLimit = std::size_t(512) << 20;
// Set once the thread's kept blocks are gone: a block released later in the thread's end (another
// thread-local object's) is unmapped.
thread_local bool keptGone = false;
struct KeptBlocks
{
    KeptBlock blocks[keptBlocks];
    ~KeptBlocks()
    {
        keptGone = true;
        for (KeptBlock &b : blocks)
            if (b.start)
                munmap(std::exchange(b.start, nullptr), std::exchange(b.bytes, 0));
    }
};
thread_local KeptBlocks kept;

// A kept block of wanted bytes to at most twice as many, or null.
char *takeKept(std::size_t wanted, std::size_t *bytes)
{
    if (keptGone)
        return nullptr;
    KeptBlock *best = nullptr;
    for (KeptBlock &b : kept.blocks)
        if (b.start && b.bytes >= wanted && b.bytes <= 2 * wanted && (!best || b.bytes < best->bytes))
            best = &b;
    if (!best)
        return nullptr;
    char *start = std::exchange(best->start, nullptr);
    *bytes = std::exchange(best->bytes, 0);
    return start;
}

// Whether the block was kept (else it is to be unmapped).
bool keep(char *start, std::size_t bytes)
{
    if (keptGone || bytes > keptLimit / 2)
        return false;
    std::size_t total = bytes;
    KeptBlock *empty = nullptr;
    for (KeptBlock &b : kept.blocks) {
        total += b.bytes;
        if (!b.start && !empty)
            empty = &b;
    }
    if (!empty || total > keptLimit)
        return false;
#ifdef MADV_FREE
    madvise(start, bytes, MADV_FREE);
#endif
    empty->start = start;
    empty->bytes = bytes;
    return true;
}
#endif
} // namespace

LargePageBlock::LargePageBlock(std::size_t count)
{
    const std::size_t wanted = (std::max<std::size_t>(count, 1) * sizeof(double) + hugePage - 1) / hugePage * hugePage;
#ifdef __linux__
    std::size_t keptBytes = 0;
    if (char *reused = takeKept(wanted, &keptBytes)) {
        values = reinterpret_cast<double *>(reused);
        bytes = keptBytes;
        return;
    }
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
    if (!keep(reinterpret_cast<char *>(values), bytes))
        munmap(values, bytes);
#else
    std::free(values);
#endif
    values = nullptr;
    bytes = 0;
}
