#pragma once

#include <QVector>

// The dark level of a device per pixel: for an integration of t ms, pixel i
// reads t * slope[i] + offset[i] counts with no light.
struct NoiseFigure
{
    QVector<double> slope;   // counts per millisecond
    QVector<double> offset;  // counts
};
