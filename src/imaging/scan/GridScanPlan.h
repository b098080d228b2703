#pragma once

#include <QVector>

// The grid of a hyperspectral scan: the step between neighbouring points on each axis from the
// scanned area and the point counts, the checks that refuse a grid the stage cannot walk, and the
// order the points are visited in (every row from its start, no serpentine). The stage panel reads
// its fields into plan() and hands an accepted plan to GridScanRun.
namespace GridScan {

// The smallest and largest step between two points, in millimetres, both allowed.
inline constexpr float smallestSpacing = 0.000396875f;
inline constexpr double largestSpacing = 20.0;
// The point counts a grid may have on each axis.
inline constexpr int largestCount = 1000;

enum class Refusal { None, PointCount, SpacingY, SpacingX };

struct Plan
{
    int countX = 1;
    int countY = 1;
    // Millimetres between points. X is walked in steps of −spacingX; for the serial stages (kinds 1
    // and 2), whose X counts the other way, spacingX carries the opposite sign.
    double spacingX = 0.0;
    double spacingY = 0.0;
    Refusal refusal = Refusal::None;

    bool accepted() const { return refusal == Refusal::None; }
    int lastXIndex() const { return countX - 1; }
    int pointCount() const { return countX * countY; }
};

// The plan for an area of areaX × areaY millimetres with countX × countY points on a stage of the
// kind (setting "motoraxistype"). A single point on X checks the area itself as its step; Y is
// checked before X; counts outside 1 … 1000 are refused first.
Plan plan(float areaX, float areaY, int countX, int countY, int stageKind);
// The operator's text for a refusal (untranslated source text; empty for none).
const char *refusalText(Refusal refusal);

// One grid point: X index from 0, Y index (the row) from 1, as the point records carry them.
struct Visit
{
    int indexX = 0;
    int indexY = 1;
    bool operator==(const Visit &other) const { return indexX == other.indexX && indexY == other.indexY; }
};
// Every point in the order the scan takes them: row 1 from X index 0 to the last, then row 2 …
QVector<Visit> visitingOrder(const Plan &plan);
// The progress bar after `done` points have been collected and stepped from (integer percent).
int progressAfter(int done, const Plan &plan);

} // namespace GridScan
