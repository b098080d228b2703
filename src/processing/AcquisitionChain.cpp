#include "AcquisitionChain.h"

#include "AutomaticNormalization.h"
#include "Baselines.h"
#include "Derivatives.h"
#include "Smoothing.h"
#include "SplineInterpolation.h"
#include "VectorToolbox.h"
#include "YRounding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
Eigen::VectorXd toEigen(const QVector<double> &v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
}

QVector<double> fromEigen(const Eigen::VectorXd &v)
{
    return QVector<double>(v.data(), v.data() + v.size());
}
}

AcquisitionChain::AcquisitionChain(const ProcessingChainSettings &settings, const AcquisitionChainOptions &options)
    : settings(settings)
    , options(options)
{
}

QVector<double> AcquisitionChain::grid(const QVector<double> &x) const
{
    if (x.isEmpty())
        return {};
    const auto range = std::minmax_element(x.constBegin(), x.constEnd());
    double lo, hi;
    if (options.integerLimits) {
        lo = std::trunc(std::max(settings.interpStart, std::ceil(*range.first)));
        hi = std::trunc(std::min(settings.interpEnd, std::floor(*range.second)));
    } else {
        lo = std::max(*range.first, settings.interpStart);
        hi = std::min(*range.second, settings.interpEnd);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return {};
    return fromEigen(arangeWithStep(lo, hi, settings.interpStep));
}

bool AcquisitionChain::resample(const QVector<double> &x, const QVector<double> &grid,
                                const QList<QVector<double> *> &series) const
{
    if (grid.isEmpty() || x.size() < 2)
        return false;
    QList<QVector<double>> out;
    try {
        for (const QVector<double> *s : series) {
            if (s->size() != x.size())
                return false;
            out.append(fromEigen(cubicSplineInterpolate(toEigen(x), toEigen(*s), toEigen(grid),
                                                        settings.splineInterpolation)));
        }
    } catch (const std::invalid_argument &) {
        return false;
    }
    for (int i = 0; i < series.size(); ++i)
        *series[i] = out[i];
    return true;
}

AcquisitionChainOutcome AcquisitionChain::smooth(QVector<double> &y) const
{
    AcquisitionChainOutcome outcome;
    if (y.isEmpty())
        return outcome;
    switch (settings.smoothMethod) {
    case 0:
        y = fromEigen(whittakerSmooth(toEigen(y), settings.smoothLambda, int(settings.smoothOrder)));
        break;
    case 1: {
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
            y = fromEigen(computeAirPlsBaseline(toEigen(y), settings.baselineLambda, int(settings.baselineOrder), 0.1, 0.05));
        else if (settings.baselineMethod == 1)
            y = fromEigen(computePsalsaBaseline(toEigen(y), settings.baselineLambda, settings.baselineOrder));
    }
    if (settings.smooth)
        outcome = smooth(y);
    // The derivative and the normalisation pair y with the axis; without a matching axis they
    // leave it as it is.
    if (settings.derivative && axis.size() == y.size() && y.size() >= 2) {
        if (settings.derivativeOrder == 0)
            y = fromEigen(computeDerivative(toEigen(axis), toEigen(y)));
        else if (settings.derivativeOrder == 1)
            y = fromEigen(computeSecondDerivative(toEigen(axis), toEigen(y)));
    }
    if (settings.normalize && axis.size() == y.size() && !y.isEmpty())
        normalizeAsSet(settings, axis, y);
    if (options.rounding)
        applyYRounding(y, options.roundingMode);
    return outcome;
}
