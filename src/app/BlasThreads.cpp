#include "BlasThreads.h"

#include <cblas.h>

#include <cstdlib>
#include <mutex>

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

} // namespace BlasThreads
