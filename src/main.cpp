/*
 * Runs two BLAS thread steps before ProgramStart takes the command line.
 */
#include "app/BlasThreads.h"
#include "startup/ProgramStart.h"

int main(int argc, char *argv[])
{
    BlasThreads::restoreEnvironmentAtStart();
    BlasThreads::endIdlePoolAtStart();
    return ProgramStart::run(argc, argv);
}
