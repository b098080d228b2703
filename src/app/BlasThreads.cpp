#include "app/BlasThreads.h"

#include <cblas.h>

#include <cstdlib>
#include <mutex>

// OpenBLAS's own end of its thread pool (what it runs before a fork), exported by its
// threaded builds though not declared in cblas.h; the next threaded product starts the pool again.
extern "C" int blas_thread_shutdown_(void);

namespace BlasThreads {

void useOneUnlessAsked()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char *asked = std::getenv("OPENBLAS_NUM_THREADS");
        if (!asked || !*asked)
            openblas_set_num_threads(1);
    });
}

void useThreads(int count)
{
    useOneUnlessAsked();
    openblas_set_num_threads(count < 1 ? 1 : count);
}

int current()
{
    return openblas_get_num_threads();
}

const char *kernelName()
{
    const char *name = openblas_get_corename();
    return name ? name : "";
}

void endIdlePoolAtStart()
{
    const char *asked = std::getenv("OPENBLAS_NUM_THREADS");
    if (asked && *asked)
        return;
    useOneUnlessAsked();
    blas_thread_shutdown_();
}

} // namespace BlasThreads
