/*
 * Checks the settings, then has normalizeSpectrum work on y with the chosen method, peak and
 * width.
 */
#include "processing/AutomaticNormalization.h"

#include "processing/ProcessingChainSettings.h"
#include "processing/SpectrumNormalization.h"

namespace {
constexpr int InternalStandardPeak = 4;
}

void normalizeAsSet(const ProcessingChainSettings &settings, const QVector<double> &x, QVector<double> &y)
{
    if (y.isEmpty() || !settings.autoProcess)
        return;
    const int method = settings.normalizationType;
    // Other methods pass even with normalize off; applySteps checks that switch beforehand.
    if (method == InternalStandardPeak && !settings.normalize)
        return;
    normalizeSpectrum(x, y, method, settings.normalizationPeak, settings.normalizationWidth);
}
