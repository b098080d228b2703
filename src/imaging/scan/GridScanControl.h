#pragma once

#include <QString>

// What a neighbour of the stage panel may ask of its grid scan: the four fields of the scan grid
// and the start of a scan. The slope measurement runs its coarse and fine scans through it; the
// stage panel implements it.
class GridScanControl
{
public:
    virtual ~GridScanControl() = default;

    // The grid's texts as typed into the panel: point counts on X and Y, lengths (mm) on X and Y.
    virtual void setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                             const QString &yLength) = 0;
    // Starts a grid scan as the panel's scan button does; false when no scan began (the stage is
    // not ready, a scan runs or is stopping, the grid was refused or no folder was chosen).
    virtual bool startGridScan() = 0;
    // After a start that began no scan: true when the operator cancelled the folder dialog;
    // otherwise lastStartRefusal says why (empty when nothing was said).
    virtual bool lastStartCancelled() const = 0;
    virtual QString lastStartRefusal() const = 0;
};
