#include "measurement/FrameColour.h"

#include "colour/ColorResult.h"
#include "measurement/MeasurementPipeline.h"
#include "app/WorkbenchCodes.h"

#include <algorithm>
#include <vector>

bool evaluateFrameColour(int runningMode, const QVector<double> &wavelengths, const QVector<double> &quantity,
                         const ColourResultPanel &panel, ColorResult &colour)
{
    // Which frames have a colour is the pipeline's hand-over rule, the same that sends the
    // radiometry result.
    if (!FrameArrays::handOverOf(runningMode, wavelengths, quantity).colour)
        return false;
    const std::vector<double> weights(size_t(quantity.size()), 1.0);
    colour.compute(panel, std::vector<double>(wavelengths.constBegin(), wavelengths.constEnd()),
                   std::vector<double>(quantity.constBegin(), quantity.constEnd()), weights);
    return true;
}
