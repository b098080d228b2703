/*
 * Turns two compile-time path macros into functions other files can call.
 */
#include "BenchPaths.h"

const char *benchSourceDir()
{
    return TARVEX_SOURCE_DIR;
}

const char *benchServiceProgram()
{
    return TARVEX_SERVICE_PROGRAM;
}
