/* The part both library probes share: load the library by path and report
   every expected plain function that it does not export. */
#pragma once

#include <dlfcn.h>
#include <stdio.h>

/* The loaded library, or NULL after printing why it did not load. */
static inline void *probeLoad(const char *path, const char *const *exports, size_t count)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        printf("dlopen failed: %s\n", dlerror());
        return NULL;
    }
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
        if (dlsym(library, exports[i]))
            ++found;
        else
            printf("missing %s\n", exports[i]);
    }
    printf("exports %d\n", found);
    return library;
}
