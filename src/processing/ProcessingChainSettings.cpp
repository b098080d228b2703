/*
 * Compares two chain settings field by field, and operator!= and the comparison of
 * ProcessingSettings rest on it. A field added to the struct must be added here too, or a change
 * to it goes unnoticed. Doubles are compared exactly, so a NaN makes a value unequal even to
 * itself.
 */
#include "processing/ProcessingChainSettings.h"

bool ProcessingChainSettings::operator==(const ProcessingChainSettings &o) const
{
    return autoProcess == o.autoProcess && interpolate == o.interpolate
        && splineInterpolation == o.splineInterpolation && interpStart == o.interpStart && interpEnd == o.interpEnd
        && interpStep == o.interpStep && baseline == o.baseline && baselineMethod == o.baselineMethod
        && baselineLambda == o.baselineLambda && baselineOrder == o.baselineOrder && smooth == o.smooth
        && smoothMethod == o.smoothMethod && smoothLambda == o.smoothLambda && smoothOrder == o.smoothOrder
        && derivative == o.derivative && derivativeOrder == o.derivativeOrder && normalize == o.normalize
        && normalizationType == o.normalizationType && normalizationPeak == o.normalizationPeak
        && normalizationWidth == o.normalizationWidth;
}
