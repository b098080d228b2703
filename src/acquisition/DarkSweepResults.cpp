/*
 * Holds the one shared result set, created on first use.
 */
#include "acquisition/DarkSweepResults.h"

DarkSweepResults &darkSweepResults()
{
    static DarkSweepResults results;
    return results;
}
