// One OpenBLAS thread from the moment the library is loaded. OpenBLAS reads its thread
// count in its own ELF constructor and starts its pool there (one thread per processor,
// each spinning for a while before it sleeps), before main can say anything. An entry in
// the program's .preinit_array runs before any shared library's initialiser, so it can
// still put a count in the environment OpenBLAS reads; main takes it out again
// (BlasThreads::restoreEnvironmentAtStart), so the processes the program starts see the
// environment the operator gave. Only programs whose main calls that function link this
// object, so no library ever changes its host's environment.
//
// At that point the C library is not initialised yet: its environ is still null and
// setenv would build an array the C library then drops, when it takes the process's own
// environment array. So the entry puts the count into a slot of that array in place, in
// the slot of a variable only a shell sets for itself ("_", the command it ran; SHLVL;
// OLDPWD; PWD, which nothing reads before main), or in the slot of an empty
// OPENBLAS_NUM_THREADS; main puts the variable back in its slot. Without such a slot nothing
// changes: main then ends the pool OpenBLAS started (BlasThreads::endIdlePoolAtStart).
#include "app/BlasThreads.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern char **environ;

namespace {

char oneThread[] = "OPENBLAS_NUM_THREADS=1";
// The variable whose slot the entry below took (null: it took none).
char *displaced = nullptr;

bool named(const char *entry, const char *name)
{
    const size_t length = std::strlen(name);
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// The operator's OPENBLAS_NUM_THREADS stays; OMP_NUM_THREADS and GOTO_NUM_THREADS do not
// choose the program's count (BlasThreads::useOneUnlessAsked), and OpenBLAS prefers
// OPENBLAS_NUM_THREADS to both, so they stay in the environment for other libraries.
void oneBlasThreadBeforeLibrariesLoad(int, char **, char **env)
{
    if (!env)
        return;
    char **taken = nullptr;
    for (char **slot = env; *slot; ++slot) {
        if (named(*slot, "OPENBLAS_NUM_THREADS")) {
            if ((*slot)[sizeof "OPENBLAS_NUM_THREADS"] != '\0')
                return; // a count is given
            taken = slot;
            break;
        }
    }
    for (const char *name : {"_", "SHLVL", "OLDPWD", "PWD"}) {
        for (char **slot = env; *slot && !taken; ++slot)
            if (named(*slot, name))
                taken = slot;
    }
    if (!taken)
        return;
    displaced = *taken;
    *taken = oneThread;
}

__attribute__((section(".preinit_array"), used)) void (*const oneBlasThreadEntry)(int, char **, char **) =
    oneBlasThreadBeforeLibrariesLoad;

} // namespace

namespace BlasThreads {

void restoreEnvironmentAtStart()
{
    if (!displaced)
        return;
    // A library that set a variable before main made the C library copy the array: the
    // count is then in a slot of the copy, if nobody replaced it.
    bool restored = false;
    for (char **slot = environ; slot && *slot; ++slot) {
        if (*slot == oneThread) {
            *slot = displaced;
            restored = true;
            break;
        }
    }
    if (!restored && !std::getenv(std::string(displaced, std::strchr(displaced, '=')).c_str()))
        putenv(displaced);
    displaced = nullptr;
}

} // namespace BlasThreads
