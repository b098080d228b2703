#include "DarkSweepResults.h"

DarkSweepResults &darkSweepResults()
{
    static DarkSweepResults results;
    return results;
}
