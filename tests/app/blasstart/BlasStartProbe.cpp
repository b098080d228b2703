// A program started the way TarvexPlus starts (the start-up setting of tarvex_blas_start,
// then BlasThreads::restoreEnvironmentAtStart first in main) that prints what the tests
// check: its threads when main begins, OpenBLAS's count then, the environment main leaves,
// and what a kernel that asks for 4 threads gets.
#include "app/BlasThreads.h"

#include <cblas.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// ThreadSanitizer starts a thread of its own beside the first thread the program starts.
#if defined(__SANITIZE_THREAD__)
constexpr int sanitizerThread = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int sanitizerThread = 1;
#else
constexpr int sanitizerThread = 0;
#endif
#else
constexpr int sanitizerThread = 0;
#endif

int threadsOfThisProcess()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

void printVariable(const char *name)
{
    const char *value = std::getenv(name);
    std::printf("%s=%s\n", name, value ? (*value ? value : "(empty)") : "(unset)");
}
} // namespace

int main()
{
    const int threadsAtMain = threadsOfThisProcess();
    BlasThreads::restoreEnvironmentAtStart();
    std::printf("threads-at-main=%d\n", threadsAtMain);
    std::printf("sanitizer-thread=%d\n", sanitizerThread);
    std::printf("blas-threads-at-main=%d\n", BlasThreads::current());
    printVariable("OPENBLAS_NUM_THREADS");
    printVariable("OMP_NUM_THREADS");
    printVariable("_");
    printVariable("SHLVL");
    printVariable("PWD");

    BlasThreads::useThreads(4);
    const int n = 300; // large enough for OpenBLAS to share the product out
    std::vector<double> a(size_t(n) * n, 2.0), b(size_t(n) * n, 3.0), c(size_t(n) * n, -1.0);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    bool exact = true;
    for (double v : c)
        exact = exact && v == 6.0 * n;
    std::printf("blas-threads-asked-4=%d\n", BlasThreads::current());
    std::printf("threads-after-asking-4=%d\n", threadsOfThisProcess());
    std::printf("product-exact=%d\n", exact ? 1 : 0);
    return 0;
}
