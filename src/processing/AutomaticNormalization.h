#pragma once

#include <QVector>

struct ProcessingChainSettings;

// The normalisation step as the automatic processing runs it, from the settings value the
// automatic-processing panel last gave: only under its master switch, by its method (method 4,
// the internal-standard peak, needs the normalisation box ticked and takes the peak and
// half-window shown). Otherwise y is left as it is.
void normalizeAsSet(const ProcessingChainSettings &settings, const QVector<double> &x, QVector<double> &y);
