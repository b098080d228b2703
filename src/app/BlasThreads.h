#pragma once

// OpenBLAS's threads for the program's dense products. Every kernel of the program
// runs on the thread that calls it (the live chain, a worker of the network's pool,
// the training thread), so a product it makes runs on that thread alone: OpenBLAS's
// own pool would only contend with the program's threads for the same cores and
// memory bandwidth. Plain C++, so the libraries without Qt use it too.
namespace BlasThreads {

// Once per process, before the first product: one OpenBLAS thread, unless
// OPENBLAS_NUM_THREADS in the environment asks for another count (then that count
// stays). Cheap after the first call; safe from any thread.
void useOneUnlessAsked();

// The OpenBLAS threads a product of the calling kernel may use from now on (at
// least 1), for a kernel that asks for more than one.
void useThreads(int count);

// The number OpenBLAS uses now.
int current();

// The name of the processor kernel OpenBLAS runs (what it picked for this processor, or what
// OPENBLAS_CORETYPE forced), e.g. "Haswell": what a comparison with another OpenBLAS user states.
const char *kernelName();

// For the start of main, before any product: unless OPENBLAS_NUM_THREADS is given, ends the
// threads OpenBLAS started when it was loaded (one per processor, each spinning for about a
// tenth of a second before it sleeps: over a second of processor time at every start on a
// machine of 15 processors) and leaves it one thread. A kernel that asks for more threads
// later gets them: OpenBLAS starts its pool again then.
void endIdlePoolAtStart();

// For the first line of main of a program that links tarvex_blas_start (which starts
// OpenBLAS with one thread before any library is loaded, unless OPENBLAS_NUM_THREADS is
// given, by putting that count in the environment it is loaded with): puts it back as the
// operator gave it, so the processes the program starts inherit nothing of it. OpenBLAS
// read its count when it was loaded; a kernel that asks for more threads still gets them.
void restoreEnvironmentAtStart();

} // namespace BlasThreads
