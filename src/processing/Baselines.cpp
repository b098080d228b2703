#include "processing/Baselines.h"

#include "processing/BandedSolver.h"
#include "processing/VectorToolbox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The buffers of one thread's penalised fits, kept between calls so a fit on
// the live pipeline allocates nothing but its result: the penalty λ·DᵀD in band
// storage (the last two kept, rebuilt only when n, the order and λ match neither:
// a chain with a baseline and a smoother uses two), the fits, the weights and the
// factorisation.
struct PenaltyBand
{
    int n = -1;
    int order = -1;
    double lambda = 0.0;
    std::vector<double> band;
    unsigned long long lastUse = 0;
};

struct PenalisedWorkspace
{
    int n = -1;
    int order = -1;
    double lambda = 0.0;
    PenaltyBand bands[2];
    unsigned long long uses = 0;
    const std::vector<double> *penalty = nullptr;
    std::vector<double> fit;
    std::vector<double> trial;
    std::vector<double> weights;
    Eigen::VectorXd source; // y kept while the result is written over it
    BandedSolver solver;

    const std::vector<double> &penaltyFor(int points, int k, double l)
    {
        // NaN never equals itself, so a NaN λ rebuilds (and then fails) every time.
        PenaltyBand *hit = nullptr;
        for (PenaltyBand &b : bands) {
            if (b.n == points && b.order == k && b.lambda == l)
                hit = &b;
        }
        if (!hit) {
            hit = bands[0].lastUse <= bands[1].lastUse ? &bands[0] : &bands[1];
            differencePenaltyBand(points, k, l, hit->band);
            hit->n = points;
            hit->order = k;
            hit->lambda = l;
        }
        hit->lastUse = ++uses;
        n = points;
        order = k;
        lambda = l;
        penalty = &hit->band;
        fit.resize(std::size_t(points));
        trial.resize(std::size_t(points));
        weights.resize(std::size_t(points));
        return *penalty;
    }

    // The weighted fit (W + λDᵀD) z = w∘y into fit, w_i = weight(i) asked as row i is factorised
    // (fit still holds the fit before, for the weights to be made from), each z_i told to visit
    // once final; false when the factorisation fails or the fit is not finite (fit then still
    // holds the last fit that succeeded).
    template <class Weight, class Visit>
    bool fitWeighted(const Eigen::Ref<const Eigen::VectorXd> &y, BandedSolver::Pivots rule, Weight &&weight,
                     Visit &&visit)
    {
        if (!solver.solveWeighted(penalty->data(), n, order, rule, y.data(), weight, visit, trial.data()))
            return false;
        fit.swap(trial);
        return true;
    }
};

PenalisedWorkspace &workspace()
{
    thread_local PenalisedWorkspace instance;
    return instance;
}

// The smoother and airPLS need a positive definite system, as a Cholesky
// factorisation does; psalsa only needs non-zero pivots, as LDLᵀ does.
constexpr BandedSolver::Pivots choleskyRule = BandedSolver::Pivots::Positive;
constexpr BandedSolver::Pivots ldltRule = BandedSolver::Pivots::NonZero;

Eigen::Map<const Eigen::VectorXd> fitOf(const PenalisedWorkspace &w)
{
    return Eigen::Map<const Eigen::VectorXd>(w.fit.data(), w.n);
}

} // namespace

Eigen::VectorXd whittakerSmooth(const Eigen::VectorXd &y, double lambda, int order)
{
    Eigen::VectorXd z(y.size());
    whittakerSmoothInto(z, y, lambda, order);
    return z;
}

void whittakerSmoothInto(Eigen::Ref<Eigen::VectorXd> z, const Eigen::Ref<const Eigen::VectorXd> &y, double lambda,
                         int order)
{
    const auto n = static_cast<int>(y.size());
    if (order < 0 || n <= order) {
        z = y;
        return;
    }
    PenalisedWorkspace &w = workspace();
    w.penaltyFor(n, order, lambda);
    // The fit goes into the workspace, so z may be y.
    if (!w.fitWeighted(y, choleskyRule, [](int) { return 1.0; }, [](int, double) {})) {
        z = y;
        return;
    }
    z = fitOf(w);
}

Eigen::VectorXi airPlsEdgeIndices(int n, double r)
{
    if (n <= 0 || std::isnan(r))
        return Eigen::VectorXi();
    const double size = n;
    // Clamped in double before the conversion, so no bound leaves 0 .. n whatever r is.
    const double lowerEnd = std::clamp(std::ceil(size * r), 0.0, size);
    const double upperStart = std::clamp(std::floor(size - size * r) - 1.0, 0.0, size);
    return concatenateIntVectors(arange(0, static_cast<int>(lowerEnd)), arange(static_cast<int>(upperStart), n));
}

Eigen::VectorXd computeAirPlsBaseline(const Eigen::VectorXd &y, double lambda, int order, double r, double edgeWeight)
{
    Eigen::VectorXd out(y.size());
    computeAirPlsBaselineInto(out, y, lambda, order, r, edgeWeight);
    return out;
}

void computeAirPlsBaselineInto(Eigen::Ref<Eigen::VectorXd> out, const Eigen::Ref<const Eigen::VectorXd> &yIn,
                               double lambda, int order, double r, double edgeWeight)
{
    const auto n = static_cast<int>(yIn.size());
    if (order < 0 || n <= order) {
        out.setZero();
        return;
    }

    constexpr int maxIterations = 8;
    PenalisedWorkspace &w = workspace();
    // Every fit reads y while the result takes y − z: y is kept apart (out may be y).
    w.source = yIn;
    const Eigen::VectorXd &y = w.source;
    // The penalty does not change between iterations; only the weights on the diagonal do.
    w.penaltyFor(n, order, lambda);
    std::fill(w.weights.begin(), w.weights.end(), 1.0);
    // The edge windows 0 … lowerEnd−1 and upperStart … n−1, as airPlsEdgeIndices lists them.
    const double size = n;
    const int lowerEnd = std::isnan(r) ? 0 : static_cast<int>(std::clamp(std::ceil(size * r), 0.0, size));
    const int upperStart = std::isnan(r) ? n : static_cast<int>(std::clamp(std::floor(size - size * r) - 1.0, 0.0, size));
    const double stopLevel = 0.001 * y.cwiseAbs().sum();

    Eigen::Ref<Eigen::VectorXd> result = out;
    result = y;
    // The weights of the next fit are made as its factorisation reaches their rows, from the
    // residuals d = y − z of the fit before (kept in the result), in this order: 0 where d > 0,
    // edgeWeight on the edge windows, (k+1)·exp(|d|/dssn) where d < 0; elsewhere they stay.
    bool fitted = false;
    int made = 0;          // k + 1 of the fit before
    double perDssn = 0.0;  // 1 / dssn of the fit before
    double *const weights = w.weights.data();
    const auto weight = [&](int i) {
        if (!fitted)
            return 1.0;
        const double d = result[i];
        double wi = weights[i];
        if (d > 0.0)
            wi = 0.0;
        if (i < lowerEnd || i >= upperStart)
            wi = edgeWeight;
        if (d < 0.0)
            wi = made * std::exp(std::abs(d) * perDssn);
        weights[i] = wi;
        return wi;
    };
    // d = y − z, kept in the result, which ends as y minus the last fit.
    const auto residual = [&](int i, double z) { result[i] = y[i] - z; };
    for (int k = 0; k < maxIterations; ++k) {
        if (!w.fitWeighted(y, choleskyRule, weight, residual)) {
            // The residuals of the failed fit are undone: y minus the last fit that succeeded.
            if (fitted)
                result = y - fitOf(w);
            else
                result = y;
            break;
        }
        fitted = true;

        double negativeSum = 0.0;
        for (int i = 0; i < n; ++i) {
            if (result[i] < 0.0)
                negativeSum += result[i];
        }
        const double dssn = std::abs(negativeSum);
        if (stopLevel > dssn)
            break;
        made = k + 1;
        perDssn = 1.0 / dssn;
    }
    // Without a single fit the result stays y.
}

Eigen::VectorXd computePsalsaBaseline(const Eigen::VectorXd &y, double lambda, double p)
{
    const auto n = static_cast<int>(y.size());
    if (n < 3)
        return Eigen::VectorXd::Zero(n);
    const double k = (y.maxCoeff() - y.minCoeff()) * 0.125;
    // A constant spectrum is its own baseline (the weight curve would divide by zero).
    if (k == 0.0)
        return Eigen::VectorXd::Zero(n);

    constexpr int passes = 6;
    // D·Dᵀ with D the n x (n-2) second difference is the transpose of the row operator's DᵀD.
    PenalisedWorkspace &w = workspace();
    w.penaltyFor(n, 2, lambda);
    bool anyFit = false;
    const double perK = 1.0 / k;
    // Each pass's weights are made as its factorisation reaches their rows, from the fit before
    // (the first pass weighs every point 1).
    const double *const yv = y.data();
    const auto weight = [&](int i) {
        if (!anyFit)
            return 1.0;
        const double z = w.fit[std::size_t(i)];
        if (yv[i] > z)
            return p * std::exp((z - yv[i]) * perK);
        if (yv[i] < z)
            return 1.0 - p;
        return 0.0;
    };
    for (int pass = 0; pass < passes; ++pass) {
        if (!w.fitWeighted(y, ldltRule, weight, [](int, double) {}))
            break;
        anyFit = true;
    }
    if (!anyFit)
        return y;
    return y - fitOf(w);
}
