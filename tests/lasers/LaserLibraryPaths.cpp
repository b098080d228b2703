/*
 * Hands the library and probe paths, set by build macros, to the tests.
 */
#include "LaserLibraryPaths.h"

const char *veltraUsbLaserLibrary()
{
    return VELTRAUSBLASER_SO;
}

const char *veltraUsbLaserProbe()
{
    return VELTRAUSBLASER_PROBE;
}

const char *lxLaserLibrary()
{
    return LXLASER_SO;
}

const char *lxLaserProbe()
{
    return LXLASER_PROBE;
}
