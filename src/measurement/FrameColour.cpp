#include "FrameColour.h"

#include "ColorResult.h"
#include "WorkbenchCodes.h"

#include <algorithm>
#include <vector>

bool evaluateFrameColour(int runningMode, const QVector<double> &wavelengths, const QVector<double> &quantity,
                         ColorResult &colour)
{
    if (runningMode == RUNNING_MODE_SPECTROMETER || runningMode == RUNNING_MODE_RAMAN || quantity.isEmpty())
        return false;
    const auto range = std::minmax_element(quantity.constBegin(), quantity.constEnd());
    if (*range.first == *range.second)
        return false;
    const std::vector<double> weights(size_t(quantity.size()), 1.0);
    colour.compute(std::vector<double>(wavelengths.constBegin(), wavelengths.constEnd()),
                   std::vector<double>(quantity.constBegin(), quantity.constEnd()), weights);
    return true;
}
