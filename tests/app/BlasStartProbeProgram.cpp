/*
 * Returns the probe program's path, which the build supplies through BLAS_START_PROBE.
 */
#include "BlasStartProbeProgram.h"

const char *blasStartProbeProgram()
{
    return BLAS_START_PROBE;
}
