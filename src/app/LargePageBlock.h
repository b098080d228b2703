#pragma once

#include <cstddef>

// Working memory of a dense kernel: count doubles or more, not cleared (the kernels write
// before they read), mapped afresh (or a block of up to twice the size that this thread gave back,
// kept marked free to the system, see LargePageBlock.cpp) and starting on a 2 MiB boundary, so that Linux may back
// all of it by its huge pages (given on request). Memory from the heap may already be backed
// by 4 KiB pages (a library read frees hundreds of megabytes there), which the request does
// not turn into huge ones, and a buffer of the allocator starts a little past a boundary, so
// its first and last partial huge pages fault in 4 KiB at a time. A fresh 4 KiB page costs a
// fault of two microseconds or more at its first write, and a product over 4 KiB pages runs a
// sixth slower. Elsewhere it is an aligned allocation.
class LargePageBlock
{
public:
    LargePageBlock() = default;
    // Throws std::bad_alloc when the system gives no memory.
    explicit LargePageBlock(std::size_t count);
    ~LargePageBlock();
    LargePageBlock(LargePageBlock &&other) noexcept;
    LargePageBlock &operator=(LargePageBlock &&other) noexcept;
    LargePageBlock(const LargePageBlock &) = delete;
    LargePageBlock &operator=(const LargePageBlock &) = delete;

    double *data() const { return values; }
    // The doubles it holds: count rounded up to whole huge pages; 0 for an empty block.
    std::size_t capacity() const { return bytes / sizeof(double); }

private:
    void release();

    double *values = nullptr;
    std::size_t bytes = 0;
};
