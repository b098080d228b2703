#pragma once

#include "processing/ProcessingChainSettings.h"

#include <QList>
#include <QString>
#include <QVector>

// Where the measurement and the Raman pipelines run the automatic chain differently.
struct AcquisitionChainOptions
{
    // The interpolation limits become whole numbers inside the axis (ceil of its smallest value,
    // floor of its largest, both truncated); otherwise the limits are used as they are.
    bool integerLimits = true;
    // The baseline step runs (the Raman pipeline only).
    bool baselineAllowed = false;
    // The export rounding, applied as the chain's last step.
    bool rounding = false;
    int roundingMode = 0;
};

// What a run of the chain's steps asks of its caller.
struct AcquisitionChainOutcome
{
    // The Savitzky-Golay window was even: the operator is told, the λ field gets this text and
    // the spectrum was not smoothed.
    bool evenWindow = false;
    QString correctedLambdaText;
};

// The automatic processing chain of finished spectra, as the automatic-processing panel sets
// it: interpolation and cut, baseline, smoothing, derivative, normalisation and rounding. Each
// step runs only under the master switch and its own switch. A step that cannot run (a spline
// with fewer than two points, an empty grid, vectors of different lengths) leaves the spectrum
// as it was. No widgets: the caller reads the panel and shows the message.
class AcquisitionChain
{
public:
    AcquisitionChain(const ProcessingChainSettings &settings, const AcquisitionChainOptions &options);

    bool enabled() const { return settings.autoProcess; }
    bool interpolates() const { return settings.autoProcess && settings.interpolate; }

    // The grid of the interpolation over the axis x; empty when x is empty or the range holds
    // no point.
    QVector<double> grid(const QVector<double> &x) const;
    // The same grid into out (emptied when there is none); false when there is none.
    bool gridInto(const QVector<double> &x, QVector<double> &out) const;

    // Resamples every series given over x onto grid (spline or linear as set); false, with
    // nothing changed, when it cannot run.
    bool resample(const QVector<double> &x, const QVector<double> &grid, const QList<QVector<double> *> &series) const;
    // The same for count series; each keeps its buffer when it has it to itself and room for
    // the grid, so a resampling at a size met before allocates nothing.
    bool resample(const QVector<double> &x, const QVector<double> &grid, QVector<double> *const *series,
                  int count) const;

    // Baseline (when allowed), smoothing, derivative and normalisation over axis, then the
    // rounding; nothing without the master switch.
    AcquisitionChainOutcome applySteps(QVector<double> &y, const QVector<double> &axis) const;

    // Smoothing alone, as set (method 0 Whittaker, 1 Savitzky-Golay, 2 the 11-tap kernel, 3
    // moving window).
    AcquisitionChainOutcome smooth(QVector<double> &y) const;

    const ProcessingChainSettings settings;
    const AcquisitionChainOptions options;
};
