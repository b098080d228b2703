/*
 * Turns an area and two point counts into signed steps, or into a reason for refusal, and derives
 * the visiting order and progress from the resulting plan. A refused plan still carries its
 * counts, so accepted() has to be asked before they are used.
 */
#include "imaging/scan/GridScanPlan.h"

#include "app/WorkbenchCodes.h"

#include <QtGlobal>

#include <cmath>

namespace GridScan {

namespace {

bool outside(double spacing)
{
    // Only the size matters, because the X step may be negative. The lower limit is a float
    // widened to double, like the computed steps, so a step exactly on it passes.
    const double size = std::fabs(spacing);
    return size < double(smallestSpacing) || size > largestSpacing;
}

} // namespace

Plan plan(float areaX, float areaY, int countX, int countY, int stageKind)
{
    Plan p;
    p.countX = countX;
    p.countY = countY;
    if (countX < 1 || countY < 1 || countX > largestCount || countY > largestCount) {
        p.refusal = Refusal::PointCount;
        return p;
    }
    // The step is worked out in single precision, as the stage takes its distances.
    const int lastX = countX - 1;
    // Five points over 10 mm have four gaps, giving 2.5 mm; the two kinds below store -2.5.
    p.spacingX = lastX == 0 ? double(areaX) : double(areaX / float(lastX));
    if (stageKind == MOTOR_AXIS_SINGLE || stageKind == MOTOR_AXIS_TWO)
        p.spacingX = -p.spacingX;
    p.spacingY = countY == 1 ? 0.0 : double(areaY / float(countY - 1));
    if (countY > 1 && outside(p.spacingY))
        p.refusal = Refusal::SpacingY;
    else if (outside(p.spacingX))
        p.refusal = Refusal::SpacingX;
    return p;
}

// The refusals are translated where they are shown, in the microscope page's tables.
const char *refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::PointCount:
        return QT_TRANSLATE_NOOP("MicroscopeWidget", "点数应在(1-1000)之间");
    case Refusal::SpacingY:
        return QT_TRANSLATE_NOOP("MicroscopeWidget", "点间距(Y轴)应在(0.001-20)之间");
    case Refusal::SpacingX:
        return QT_TRANSLATE_NOOP("MicroscopeWidget", "点间距(X轴)应在(0.001-20)之间");
    case Refusal::None:
        break;
    }
    return "";
}

QVector<Visit> visitingOrder(const Plan &plan)
{
    QVector<Visit> visits;
    if (!plan.accepted())
        return visits;
    visits.reserve(plan.pointCount());
    for (int y = 1; y <= plan.countY; ++y)
        for (int x = 0; x < plan.countX; ++x)
            visits.append({x, y});
    return visits;
}

int progressAfter(int done, const Plan &plan)
{
    const int total = plan.pointCount();
    // Rounds down: 1 of 3 gives 33. The largest product, 1000 × 1000 × 100, still fits an int.
    return total > 0 ? done * 100 / total : 0;
}

} // namespace GridScan
