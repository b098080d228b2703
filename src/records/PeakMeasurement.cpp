/*
 * Measures marked peaks and prepares the points they are measured on. fitLorentzPeak is the main
 * path: it takes half-height crossings and area straight from the samples, then sends the segment
 * through lorentzFitPoints, lorentzStartValues and fitLorentzProfile. An early return before the
 * fit leaves the crossing widths and the area in place, and the fit itself can only narrow fwhm.
 * pchipInterpolate fills in sparse segments on that path, while resampleToStep and
 * peakCentroidAboveFifth stand apart from it. Both interpolations handle a descending axis by
 * negating x, so their inner loops can rely on rising values.
 */
#include "records/PeakMeasurement.h"

#include "processing/VectorToolbox.h"

#include <QDebug>

#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Amplitudes from here on are saturated fits whose width is not believed.
constexpr double SaturatedAmplitude = 300000.0;
// Segments spaced wider than this are resampled before the fit.
constexpr double FitSpacing = 0.05;
constexpr double ResampleStep = 0.1;

// Only the two ends are compared, so x is expected to run in one direction throughout. Fewer than
// two points count as not decreasing.
bool isDecreasing(const QVector<double> &x)
{
    return x.size() >= 2 && x.last() < x.first();
}

QVector<double> negated(const QVector<double> &v)
{
    QVector<double> out(v.size());
    for (int i = 0; i < v.size(); ++i)
        out[i] = -v[i];
    return out;
}

// Needs at least two points and strictly rising x, since equal neighbours would make h zero and
// divide by it. pchipInterpolate checks the lengths but not the spacing.
QVector<double> pchipIncreasing(const QVector<double> &x, const QVector<double> &y, const QVector<double> &query)
{
    const int n = x.size();
    QVector<double> h(n - 1);
    QVector<double> s(n - 1);
    for (int k = 0; k < n - 1; ++k) {
        h[k] = x[k + 1] - x[k];
        s[k] = (y[k + 1] - y[k]) / h[k];
    }
    QVector<double> m(n, 0.0);
    // The end slopes are the plain end secants, so two points alone give a straight line.
    m[0] = s[0];
    m[n - 1] = s[n - 2];
    for (int k = 1; k < n - 1; ++k) {
        // A sign change or a flat secant leaves the slope at 0, which keeps the curve from
        // overshooting at an extremum and avoids dividing by a zero secant. With unit spacing and
        // secants 1 and 3, both weights are 3 and the slope is 6 / (3 + 1) = 1.5.
        if (s[k - 1] * s[k] > 0) {
            const double w1 = 2 * h[k] + h[k - 1];
            const double w2 = h[k] + 2 * h[k - 1];
            m[k] = (w1 + w2) / (w1 / s[k - 1] + w2 / s[k]);
        }
    }
    QVector<double> out(query.size());
    for (int q = 0; q < query.size(); ++q) {
        const double v = query[q];
        int k = 0;
        // The search stops at the last interval, so a query outside the samples is extrapolated
        // with the cubic of the nearest end interval.
        while (k < n - 2 && v > x[k + 1])
            ++k;
        const double t = (v - x[k]) / h[k];
        // The four Hermite terms: t = 0 gives exactly y[k] and t = 1 gives y[k + 1], so
        // neighbouring intervals join without a jump.
        out[q] = (1 - t) * (1 - t) * t * h[k] * m[k] + (1 + 2 * t) * (1 - t) * (1 - t) * y[k]
                 + (3 - 2 * t) * t * t * y[k + 1] + t * t * (t - 1) * h[k] * m[k + 1];
    }
    return out;
}

// The index of the first value nearest to level among values[from .. to).
int firstNearest(const QVector<double> &values, double level, int from, int to)
{
    int best = from;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = from; i < to; ++i) {
        const double d = std::fabs(values[i] - level);
        // The strict comparison keeps the earliest of equally near values. An empty range returns
        // from.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The left and right points nearest to level around the first maximum imax.
void crossingsAround(const QVector<double> &y, int imax, double level, int &left, int &right)
{
    // Nearness is measured in value, not in position, so a sample far from the maximum can be
    // chosen. A maximum at index 0 has nothing to its left and serves as its own left bound.
    left = imax == 0 ? 0 : firstNearest(y, level, 0, imax);
    right = firstNearest(y, level, imax, y.size());
}

// r_k = Y_k - (A / (((X_k - x0) / gamma)^2 + 1) + y0) over the parameters (A, x0, gamma, y0).
struct LorentzResidualFunctor
{
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;

    // The samples are copied into the functor's own vectors, so it stays valid when Eigen's
    // difference wrapper copies it.
    LorentzResidualFunctor(const Eigen::VectorXd &X, const Eigen::VectorXd &Y)
        : X(X)
        , Y(Y)
    {
    }
    int inputs() const { return 4; }
    int values() const { return int(X.size()); }
    int operator()(const Eigen::VectorXd &p, Eigen::VectorXd &r) const
    {
        for (Eigen::Index k = 0; k < X.size(); ++k) {
            const double u = (X[k] - p[1]) / p[2];
            r[k] = Y[k] - (p[0] / (u * u + 1.0) + p[3]);
        }
        // Zero lets the solver go on; a negative value would make it stop.
        return 0;
    }

    Eigen::VectorXd X;
    Eigen::VectorXd Y;
};

} // namespace

QVector<double> pchipInterpolate(const QVector<double> &x, const QVector<double> &y, const QVector<double> &query)
{
    if (x.size() < 2 || x.size() != y.size())
        return QVector<double>();
    // Negating both x and the queries turns the axis round while y keeps its order, so nothing has
    // to be reversed.
    if (isDecreasing(x))
        return pchipIncreasing(negated(x), y, negated(query));
    return pchipIncreasing(x, y, query);
}

void resampleToStep(const QVector<double> &x, const QVector<double> &y, QVector<double> &X, QVector<double> &Y)
{
    // X and Y keep their former contents in this case.
    if (x.isEmpty() || y.isEmpty())
        return;
    const bool mirrored = isDecreasing(x);
    const QVector<double> xs = mirrored ? negated(x) : x;
    const int n = std::min(xs.size(), y.size());
    const double lo = *std::min_element(xs.cbegin(), xs.cbegin() + n);
    const double hi = *std::max_element(xs.cbegin(), xs.cbegin() + n);
    const Eigen::VectorXd grid = arangeWithStep(lo, hi, ResampleStep);
    Y.resize(int(grid.size()));
    X.resize(int(grid.size()));
    for (Eigen::Index k = 0; k < grid.size(); ++k) {
        const double g = grid[k];
        double v;
        if (g < xs[0]) {
            v = y[0];
        } else if (g > xs[n - 1]) {
            v = y[n - 1];
        } else {
            // j ends at the first sample not below g, and the value lies on the line from j - 1 to
            // j: samples (10, 0) and (10.4, 8) give 2 at g = 10.1. A single sample has no such
            // line and yields y[0].
            int j = 1;
            while (j < n - 1 && g > xs[j])
                ++j;
            v = n == 1 ? y[0] : y[j - 1] + (g - xs[j - 1]) / (xs[j] - xs[j - 1]) * (y[j] - y[j - 1]);
        }
        Y[int(k)] = v;
        // On a mirrored axis x = 500, 499 is held as -500, -499, so the grid -500, -499.9 comes
        // back as 500, 499.9.
        const double gx = lo + ResampleStep * double(k);
        X[int(k)] = mirrored ? -gx : gx;
    }
}

double peakCentroidAboveFifth(const QVector<double> &y, const QVector<double> &x)
{
    const int n = std::min(x.size(), y.size());
    if (n == 0)
        return 0.0;
    const QVector<double> ys = y.mid(0, n);
    const int imax = int(std::max_element(ys.cbegin(), ys.cend()) - ys.cbegin());
    const double top = ys[imax];
    const double bottom = *std::min_element(ys.cbegin(), ys.cend());
    int left = 0;
    int right = 0;
    // With a top of 1000 and a bottom of 200 the level is 840, so only the upper part of the peak
    // is meant to carry weight.
    crossingsAround(ys, imax, top - 0.2 * (top - bottom), left, right);
    double weighted = 0.0;
    double sum = 0.0;
    for (int i = left; i <= right; ++i) {
        weighted += ys[i] * x[i];
        sum += ys[i];
    }
    return weighted / sum;
}

void lorentzFitPoints(const QVector<double> &segmentX, const QVector<double> &segmentY, QVector<double> &X,
                      QVector<double> &Y)
{
    const int n = std::min(segmentX.size(), segmentY.size());
    X = segmentX.mid(0, n);
    Y = segmentY.mid(0, n);
    // X and Y already hold the segment, so both early returns hand back the samples unchanged.
    if (n < 2)
        return;
    const double span = std::fabs(segmentX[n - 1] - segmentX[0]);
    if (span / (n - 1) <= FitSpacing)
        return;
    // About twenty points for each sample. Ten samples spaced 0.2 apart span 1.8 and give m = 200
    // and a step of 0.009; the last query lies one step short of the segment's end.
    const int m = int(n / FitSpacing);
    const float step = float(span / m);
    const double direction = segmentX[n - 1] < segmentX[0] ? -1.0 : 1.0;
    QVector<double> query(m);
    for (int k = 0; k < m; ++k)
        query[k] = segmentX[0] + direction * double(float(k) * step);
    Y = pchipInterpolate(segmentX.mid(0, n), segmentY.mid(0, n), query);
    X = query;
}

LorentzParameters lorentzStartValues(const QVector<double> &X, const QVector<double> &Y)
{
    LorentzParameters p;
    const int n = std::min(X.size(), Y.size());
    if (n == 0)
        return p;
    p.y0 = (Y[0] + Y[n - 1]) / 2;
    const int imax = int(std::max_element(Y.cbegin(), Y.cbegin() + n) - Y.cbegin());
    p.A = Y[imax] - p.y0;
    p.x0 = X[imax];
    // Negative on a descending axis, which does no harm: the profile squares the term with gamma
    // and fitLorentzPeak takes the absolute value.
    p.gamma = (X[n - 1] - X[0]) / 5;
    return p;
}

LorentzParameters fitLorentzProfile(const QVector<double> &X, const QVector<double> &Y, LorentzParameters start)
{
    const int n = std::min(X.size(), Y.size());
    LorentzResidualFunctor functor(Eigen::Map<const Eigen::VectorXd>(X.constData(), n),
                                   Eigen::Map<const Eigen::VectorXd>(Y.constData(), n));
    Eigen::NumericalDiff<LorentzResidualFunctor> differences(functor);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<LorentzResidualFunctor>> solver(differences);
    solver.parameters.factor = 100.0;
    // The evaluations made for the difference Jacobian count towards this limit too.
    solver.parameters.maxfev = 400;
    solver.parameters.ftol = std::sqrt(Eigen::NumTraits<double>::epsilon());
    solver.parameters.xtol = std::sqrt(Eigen::NumTraits<double>::epsilon());
    solver.parameters.gtol = 0.0;
    Eigen::VectorXd p(4);
    p << start.A, start.x0, start.gamma, start.y0;
    Eigen::LevenbergMarquardtSpace::Status status = solver.minimizeInit(p);
    // Eigen refuses, among other things, fewer samples than the four parameters; the caller then
    // gets its start values back.
    if (status == Eigen::LevenbergMarquardtSpace::ImproperInputParameters)
        return start;
    // Any status other than Running ends the loop, including the evaluation limit, so the returned
    // parameters are not proof of convergence.
    do {
        status = solver.minimizeOneStep(p);
    } while (status == Eigen::LevenbergMarquardtSpace::Running);
    return LorentzParameters{p[0], p[1], p[2], p[3]};
}

void fitLorentzPeak(const QVector<double> &x, const QVector<double> &y, PeakRecord &peak)
{
    const int n = std::min(x.size(), y.size());
    const int l = peak.leftIndex;
    const int p = peak.peakIndex;
    const int r = peak.rightIndex;
    // Nothing in the record has been written yet at this return. The order left, peak, right is
    // not checked and is up to the caller.
    if (l < 0 || p < 0 || r < 0 || l >= n || p >= n || r >= n)
        return;

    // Half-height crossings, interpolated between the samples that straddle each half level.
    const double hL = (y[p] + y[l]) / 2;
    // Each flank has its own half level because the bounds can differ in height: a peak of 100
    // with bounds of 20 and 40 gives 60 on the left and 70 on the right.
    const double hR = (y[p] + y[r]) / 2;
    double xL = x[l];
    int iL = 0;
    // Walking outwards from the peak finds the crossing closest to it; without one, xL stays at
    // the left bound.
    for (int i = p; i >= l && i >= 1; --i) {
        if (y[i] >= hL && y[i - 1] < hL) {
            // For a level of 60 between 50 at x = 10.0 and 70 at x = 10.5, the crossing lies at
            // 10.25.
            xL = x[i - 1] + (x[i] - x[i - 1]) * (hL - y[i - 1]) / (y[i] - y[i - 1]);
            iL = i;
            break;
        }
    }
    double xR = x[r];
    int iR = 0;
    for (int j = p; j <= r && j + 1 < n; ++j) {
        if (y[j] >= hR && y[j + 1] < hR) {
            xR = x[j + 1] - (x[j + 1] - x[j]) * (hR - y[j + 1]) / (y[j] - y[j + 1]);
            iR = j;
            break;
        }
    }
    peak.crossingWidth = peak.fwhm = std::fabs(xR - xL);
    peak.indexWidth = std::abs(iR - iL);
    // 1e7 / x turns nanometres into inverse centimetres, so the value has that meaning only for a
    // wavelength axis. Crossings at 500 and 501 give about 39.9.
    peak.wavenumberWidth = std::fabs(1e7 / xL - 1e7 / xR);

    // Trapezoids from the left to the right bound, less the trapezoid under their chord.
    double under = 0.0;
    for (int v = l; v < r; ++v)
        under += std::fabs(y[v] + y[v + 1]) * (x[v + 1] - x[v]) / 2;
    // For x = 0, 1, 2 and y = 10, 30, 10 the trapezoids sum to 40 and the chord takes off 20,
    // leaving 20. On a descending axis both parts are negative, hence the outer absolute value.
    peak.area = std::fabs(under - (x[r] - x[l]) * (y[r] + y[l]) / 2);

    if (r - l <= 2)
        return;
    QVector<double> segX = x.mid(l, r - l + 1);
    QVector<double> segY = y.mid(l, r - l + 1);
    // A last sample that rises again is off the falling flank; kept, it would lift the start value
    // of y0, which is the mean of the two ends.
    if (segY.size() >= 2 && segY.last() > segY[segY.size() - 2]) {
        segX.removeLast();
        segY.removeLast();
    }
    if (segX.size() < 2)
        return;
    QVector<double> X;
    QVector<double> Y;
    lorentzFitPoints(segX, segY, X, Y);
    // Four parameters need at least four points. Four finely spaced samples that lose their last
    // one above therefore keep the crossing width.
    if (X.size() < 4 || X.size() != Y.size())
        return;
    const LorentzParameters start = lorentzStartValues(X, Y);
    qDebug() << "Peak fitted:" << peak.peakWavelength;
    const LorentzParameters fit = fitLorentzProfile(X, Y, start);
    // The profile falls to half its amplitude at a distance of |gamma| from x0, so the full width
    // is twice that; the fit may return either sign.
    const double width = std::fabs(2 * fit.gamma);
    qDebug().noquote() << QString("Lorentz fit[A=%1 x0=%2  gamma=%3 y0=%4 FWHM=%5]")
                              .arg(fit.A, 0, 'g')
                              .arg(fit.x0, 0, 'g')
                              .arg(fit.gamma, 0, 'g')
                              .arg(fit.y0, 0, 'g')
                              .arg(width, 0, 'g');
    // A crossing width of 4.0 becomes 3.2 for a fit of 3.2 but stays 4.0 for one of 4.6. A fit
    // that ends in NaN fails the comparison and changes nothing.
    if (fit.A < SaturatedAmplitude && peak.fwhm > width)
        peak.fwhm = width;
}
