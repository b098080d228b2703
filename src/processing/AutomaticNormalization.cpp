#include "AutomaticNormalization.h"

#include "ConfigManager.h"
#include "NormalizationPanel.h"
#include "NormalizationType.h"
#include "SpectrumNormalization.h"

namespace {
constexpr int InternalStandardPeak = 4;
}

void normalizeAsConfigured(const QVector<double> &x, QVector<double> &y)
{
    if (y.isEmpty())
        return;  // nothing to scale: no setting is read
    bool enable = false;
    ConfigManager::getInstance()->getNormalization(&enable, nullptr, nullptr, nullptr);
    if (!enable)
        return;
    const NormalizationPanel *panel = NormalizationPanel::registeredPanel();
    if (!panel || !panel->isAutoProcessingChecked())
        return;
    const int method = NormalizationType.load();
    if (method == InternalStandardPeak && !panel->isNormalizationChecked())
        return;
    normalizeSpectrum(x, y, method, panel->normalizationPeak(), panel->normalizationWidth());
}
