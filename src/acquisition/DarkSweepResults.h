#pragma once

#include <QVector>

// What the latest dark-noise sweep measured and fitted. One set for the whole
// program: the sweep's worker fills it, the fit appends to it, and the file
// writers read it once the worker has ended. Emptied at the start of every sweep.
struct DarkSweepResults
{
    QVector<double> integrationTimesMs;  // the step times, whole milliseconds, in step order
    QVector<double> slopes;              // per pixel: counts per ms
    QVector<double> offsets;             // per pixel: counts at zero integration time
    QVector<double> rSquared;            // per pixel: goodness of the line
    QVector<double> deviceParameters;    // per pixel: 1.0, slope, offset

    void clear()
    {
        integrationTimesMs.clear();
        slopes.clear();
        offsets.clear();
        rSquared.clear();
        deviceParameters.clear();
    }
};

// The program's one set. Touched by one thread at a time: the worker while it
// runs, the GUI thread after it has finished.
DarkSweepResults &darkSweepResults();
