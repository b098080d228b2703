/*
 * Builds the resampling grid, moves series onto it, and runs the processing steps on the y values
 * in place. The caller links the stages: it passes the grid to resample, then gives applySteps the
 * axis that now belongs to y. Of these methods only applySteps checks the master switch; gridInto,
 * resample and smooth run whenever called. Settings and options are const copies, so one object
 * treats every spectrum alike.
 */
#include "processing/AcquisitionChain.h"

#include "processing/AutomaticNormalization.h"
#include "processing/Baselines.h"
#include "processing/Derivatives.h"
#include "processing/Smoothing.h"
#include "processing/SplineInterpolation.h"
#include "processing/VectorToolbox.h"
#include "processing/YRounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {
// The map only views v; returning it as a VectorXd copies the values, so the result survives y
// being reassigned.
Eigen::VectorXd toEigen(const QVector<double> &v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
}

QVector<double> fromEigen(const Eigen::VectorXd &v)
{
    return QVector<double>(v.data(), v.data() + v.size());
}

// The spectrum's own buffer as a vector (detached first when it is shared).
Eigen::Map<Eigen::VectorXd> mapOf(QVector<double> &v)
{
    return Eigen::Map<Eigen::VectorXd>(v.data(), v.size());
}
}

AcquisitionChain::AcquisitionChain(const ProcessingChainSettings &settings, const AcquisitionChainOptions &options)
    : settings(settings)
    , options(options)
{
}

QVector<double> AcquisitionChain::grid(const QVector<double> &x) const
{
    QVector<double> out;
    gridInto(x, out);
    return out;
}

bool AcquisitionChain::gridInto(const QVector<double> &x, QVector<double> &out) const
{
    // Emptied before any return, so a failed call leaves no older grid behind.
    if (!out.isEmpty())
        out.resize(0);
    if (x.isEmpty())
        return false;
    // The smallest and largest values are searched for, so the axis may run in either direction.
    const auto range = std::minmax_element(x.constBegin(), x.constEnd());
    double lo, hi;
    if (options.integerLimits) {
        // An axis from 400.3 to 900.7 with limits 300 and 850.5 gives 401 to 850. Rounding the
        // axis ends inwards keeps the grid inside the measured range.
        lo = std::trunc(std::max(settings.interpStart, std::ceil(*range.first)));
        hi = std::trunc(std::min(settings.interpEnd, std::floor(*range.second)));
    } else {
        lo = std::max(*range.first, settings.interpStart);
        hi = std::min(*range.second, settings.interpEnd);
    }
    // Limits wholly outside the axis cross over (hi < lo) and give no grid; equal limits pass.
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return false;
    arangeWithStepInto(lo, hi, settings.interpStep, out);
    return !out.isEmpty();
}

bool AcquisitionChain::resample(const QVector<double> &x, const QVector<double> &grid,
                                const QList<QVector<double> *> &series) const
{
    const std::vector<QVector<double> *> list(series.begin(), series.end());
    return resample(x, grid, list.data(), int(list.size()));
}

bool AcquisitionChain::resample(const QVector<double> &x, const QVector<double> &grid, QVector<double> *const *series,
                                int count) const
{
    if (grid.isEmpty() || x.size() < 2)
        return false;
    // The interpolation reads x.size() values from each series, so one wrong length refuses the
    // whole call.
    for (int i = 0; i < count; ++i) {
        if (series[i]->size() != x.size())
            return false;
    }
    // Every series is resampled before any is changed: a failure leaves them all as they were.
    thread_local std::vector<std::vector<double>> out;
    // The per-thread scratch list only grows; each buffer used is then sized to exactly m, which
    // the copy back relies on.
    if (out.size() < std::size_t(count))
        out.resize(std::size_t(count));
    const int m = grid.size();
    try {
        for (int i = 0; i < count; ++i) {
            out[std::size_t(i)].resize(std::size_t(m));
            cubicSplineInterpolateInto(out[std::size_t(i)].data(), x.constData(), series[i]->constData(), x.size(),
                                       grid.constData(), m, settings.splineInterpolation);
        }
    } catch (const std::invalid_argument &) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        series[i]->resize(m);
        std::copy(out[std::size_t(i)].begin(), out[std::size_t(i)].end(), series[i]->begin());
    }
    return true;
}

AcquisitionChainOutcome AcquisitionChain::smooth(QVector<double> &y) const
{
    AcquisitionChainOutcome outcome;
    if (y.isEmpty())
        return outcome;
    switch (settings.smoothMethod) {
    case 0:
        // Input and output map the same buffer, so y is overwritten in place.
        whittakerSmoothInto(mapOf(y), mapOf(y), settings.smoothLambda, int(settings.smoothOrder));
        break;
    case 1: {
        // For this method smoothLambda carries the window length. An even window leaves y alone
        // and suggests an odd one: 8 gives "7", 0 gives "1".
        const int window = int(settings.smoothLambda);
        if (window % 2 != 0) {
            y = fromEigen(savitzkyGolaySmooth(toEigen(y), int(settings.smoothOrder), window));
        } else {
            outcome.evenWindow = true;
            outcome.correctedLambdaText = QString::number(window <= 1 ? window + 1 : window - 1);
        }
        break;
    }
    case 2: {
        const Eigen::VectorXd &kernel = multiSpectrumSmoothingKernel();
        const Eigen::VectorXd full = convolve(toEigen(y), kernel, "full");
        // The full convolution is kernel.size() - 1 longer than y. With 11 taps and 100 points it
        // has 110 values; dropping 5 at each end restores 100, still aligned with the axis.
        const Eigen::Index trim = kernel.size() / 2;
        if (full.size() > 2 * trim)
            y = fromEigen(full.segment(trim, full.size() - 2 * trim));
        break;
    }
    case 3:
        y = fromEigen(smoothMovingWindow(toEigen(y), int(settings.smoothLambda)));
        break;
    default:
        break;
    }
    return outcome;
}

AcquisitionChainOutcome AcquisitionChain::applySteps(QVector<double> &y, const QVector<double> &axis) const
{
    AcquisitionChainOutcome outcome;
    if (!settings.autoProcess)
        return outcome;
    if (options.baselineAllowed && settings.baseline && !y.isEmpty()) {
        if (settings.baselineMethod == 0)
            computeAirPlsBaselineInto(mapOf(y), mapOf(y), settings.baselineLambda, int(settings.baselineOrder), 0.1, 0.05);
        else if (settings.baselineMethod == 1)
            y = fromEigen(computePsalsaBaseline(toEigen(y), settings.baselineLambda, settings.baselineOrder));
    }
    // An even window does not stop the chain: the later steps run on the unsmoothed y and the
    // outcome is still returned.
    if (settings.smooth)
        outcome = smooth(y);
    // The derivative and the normalisation pair y with the axis; without a matching axis they
    // leave it as it is.
    if (settings.derivative && axis.size() == y.size() && y.size() >= 2) {
        // Worked in place: the first (order 0) or the first twice (order 1).
        const int passes = settings.derivativeOrder == 0 ? 1 : settings.derivativeOrder == 1 ? 2 : 0;
        if (passes > 0) {
            double *values = y.data();
            for (int pass = 0; pass < passes; ++pass)
                computeDerivativeInto(values, axis.constData(), values, y.size());
        }
    }
    if (settings.normalize && axis.size() == y.size() && !y.isEmpty())
        normalizeAsSet(settings, axis, y);
    // Rounding comes last so that no earlier step works on rounded values.
    if (options.rounding)
        applyYRounding(y, options.roundingMode);
    return outcome;
}
