#include "BlasThreads.h"
#include "ProgramStart.h"

int main(int argc, char *argv[])
{
    BlasThreads::endIdlePoolAtStart();
    return ProgramStart::run(argc, argv);
}
