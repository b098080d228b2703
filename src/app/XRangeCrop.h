#pragma once

#include <QVector>

// Keeps the points of an ascending x axis from the first x not below start up to
// (excluding) the first x above end, with their y values. Lengths that differ or
// are 0 leave the outputs unchanged; a start above end gives empty outputs.
void cropToXRange(const QVector<double> &x, const QVector<double> &y, double start, double end,
                  QVector<double> &xOut, QVector<double> &yOut);
