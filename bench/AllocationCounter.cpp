// Every allocation of the benchmark program counted, so a benchmark can tell how many blocks a
// pass of the code it times asks for (the counting costs one relaxed atomic add per call). The
// C allocator is counted as well as operator new: Qt's containers and strings, Eigen's matrices
// and the plot's data take their blocks from malloc, not from operator new.
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *p);
}

namespace {
std::atomic<unsigned long long> allocations{0};

inline void count()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

void *allocate(std::size_t size)
{
    count();
    if (void *p = __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

unsigned long long allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

extern "C" {
void *malloc(std::size_t size) noexcept
{
    count();
    return __libc_malloc(size);
}

void *calloc(std::size_t n, std::size_t size) noexcept
{
    count();
    return __libc_calloc(n, size);
}

// A reallocation may move the block: counted as a block asked for.
void *realloc(void *p, std::size_t size) noexcept
{
    count();
    return __libc_realloc(p, size);
}

void free(void *p) noexcept
{
    __libc_free(p);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size) noexcept
{
    count();
    void *p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void *p) noexcept
{
    __libc_free(p);
}

void operator delete[](void *p) noexcept
{
    __libc_free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    __libc_free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    __libc_free(p);
}
