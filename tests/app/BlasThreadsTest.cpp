#include "app/BlasThreads.h"

#include <gtest/gtest.h>

#include <cblas.h>

#include <cstdlib>
#include <vector>

namespace {
// C = A·B with A (n x n) all 2 and B all 3: every entry of C is 6n, exactly.
bool productOfConstantsIsExact(int n)
{
    std::vector<double> a(size_t(n) * n, 2.0), b(size_t(n) * n, 3.0), c(size_t(n) * n, -1.0);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    for (double v : c)
        if (v != 6.0 * n)
            return false;
    return true;
}
} // namespace

// The pool ended at start-up: products still run, on one thread, and a kernel that asks for
// more threads gets a pool again whose products are right too.
TEST(BlasThreads, ProductsRunAfterTheIdlePoolEndedAndWithMoreThreadsAsked)
{
    const char *given = std::getenv("OPENBLAS_NUM_THREADS");
    BlasThreads::endIdlePoolAtStart();
    if (!given || !*given) {
        EXPECT_EQ(BlasThreads::current(), 1);
    }
    EXPECT_TRUE(productOfConstantsIsExact(7));
    EXPECT_TRUE(productOfConstantsIsExact(300));

    BlasThreads::useThreads(2);
    EXPECT_EQ(BlasThreads::current(), 2);
    EXPECT_TRUE(productOfConstantsIsExact(300)); // large enough for OpenBLAS to share it out
    BlasThreads::useThreads(1);
    EXPECT_EQ(BlasThreads::current(), 1);
    EXPECT_TRUE(productOfConstantsIsExact(300));
}

// A second call (as every kernel makes one) changes nothing.
TEST(BlasThreads, OneThreadUnlessAskedIsIdempotent)
{
    BlasThreads::useOneUnlessAsked();
    const int first = BlasThreads::current();
    BlasThreads::useOneUnlessAsked();
    EXPECT_EQ(BlasThreads::current(), first);
    EXPECT_GE(first, 1);
}
