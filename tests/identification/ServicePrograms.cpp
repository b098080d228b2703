/*
 * Wraps the build's path macros in functions, so callers get the paths by linking.
 */
#include "ServicePrograms.h"

const char *analysisServiceStandInProgram()
{
    return TARVEX_ANALYSIS_SERVICE_PROGRAM;
}

const char *socketServiceProgram()
{
    return TARVEX_SOCKET_SERVICE_PROGRAM;
}

const char *analysisServiceClientProgram()
{
    return TARVEX_ANALYSIS_CLIENT_PROGRAM;
}
