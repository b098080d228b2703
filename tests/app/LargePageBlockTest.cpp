// The dense kernels' working memory: whole huge pages from a huge-page boundary, owned once.
#include "app/LargePageBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {
constexpr std::size_t hugeDoubles = (std::size_t(2) << 20) / sizeof(double);
}

TEST(LargePageBlock, WholeHugePagesFromABoundaryEveryDoubleWritable)
{
    struct Case { std::size_t count, capacity; };
    for (const Case c : {Case{0, hugeDoubles}, Case{1, hugeDoubles}, Case{hugeDoubles, hugeDoubles},
                         Case{hugeDoubles + 1, 2 * hugeDoubles}, Case{5 * hugeDoubles - 3, 5 * hugeDoubles}}) {
        LargePageBlock block(c.count);
        ASSERT_NE(block.data(), nullptr) << c.count;
        EXPECT_EQ(block.capacity(), c.capacity) << c.count;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (std::uintptr_t(2) << 20), 0u) << c.count;
        // The first and the last double of the block are its own (a wrong unmapping faults here).
        block.data()[0] = 1.0;
        block.data()[block.capacity() - 1] = 2.0;
        EXPECT_EQ(block.data()[0] + block.data()[block.capacity() - 1], 3.0);
    }
}

TEST(LargePageBlock, AMoveHandsTheBlockOnAndLeavesNothingBehind)
{
    LargePageBlock first(10);
    double *values = first.data();
    values[3] = 7.0;
    LargePageBlock second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.capacity(), 0u);
    EXPECT_EQ(second.data(), values);
    EXPECT_EQ(second.data()[3], 7.0);

    LargePageBlock third(3 * hugeDoubles);
    third = std::move(second); // third's own block is given back
    EXPECT_EQ(third.data(), values);
    EXPECT_EQ(third.capacity(), hugeDoubles);
    EXPECT_EQ(second.data(), nullptr);
    LargePageBlock empty;
    EXPECT_EQ(empty.capacity(), 0u);
}

// A block given back is kept for the thread's next block of its size (its pages then need no
// clearing by the system), never for one of less than half its size, and never twice at once.
TEST(LargePageBlock, AGivenBackBlockServesTheNextOfItsSize)
{
    double *given = nullptr;
    {
        LargePageBlock block(3 * hugeDoubles);
        given = block.data();
        block.data()[0] = 1.0;
    }
    LargePageBlock again(3 * hugeDoubles - 5);
    EXPECT_EQ(again.data(), given);
    // Blocks kept from earlier in the thread may have served the first: at most twice the size.
    EXPECT_GE(again.capacity(), 3 * hugeDoubles);
    EXPECT_LE(again.capacity(), 6 * hugeDoubles);
    again.data()[again.capacity() - 1] = 4.0; // writable to its end
    LargePageBlock other(3 * hugeDoubles);
    EXPECT_NE(other.data(), given);
    EXPECT_GE(other.capacity(), 3 * hugeDoubles);
    EXPECT_LE(other.capacity(), 6 * hugeDoubles);
    {
        LargePageBlock released(std::move(other));
    }
    LargePageBlock small(hugeDoubles);
    EXPECT_LE(small.capacity(), 2 * hugeDoubles) << "a block of three huge pages serves no block of one";
}
