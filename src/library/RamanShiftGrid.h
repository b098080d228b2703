#pragma once

#include <QVector>

// The raw part of a library spectrum laid on whole Raman shifts, so the record editor can draw it
// beside the processed part. Pure functions, safe on any thread.

// The raw spectrum (x in nm, intensities) on the grid of whole shifts from max(200, ceil(min x))
// to min(3200, floor(max x)), x first turned into shifts 1e7/λ0 − 1e7/x (λ0 = 0 keeps x as it
// is); answers the resampled intensities, one per grid point, and the grid when asked. Non-finite
// x are left out of the bounds; an end below the start gives no grid.
QVector<double> toRamanShiftGrid(const QVector<double> &x, const QVector<double> &y, double laserWavelength,
                                 QVector<double> *grid = nullptr);

// Linear pieces between the nodes (x, y) read at the grid points: a point takes the segment that
// starts at its nearest node closer than 30 (the first one on equal distances; the last node uses
// the segment before it), and NaN when no node is that close. Fewer than two nodes give nothing.
QVector<double> interpolateOnGrid(const QVector<double> &x, const QVector<double> &y, const QVector<double> &grid);
