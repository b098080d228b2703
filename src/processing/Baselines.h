#pragma once

// Penalised least squares on one spectrum: the Whittaker smoother and the two baseline
// removers built on it. The points are taken as equally spaced (the x axis plays no part).
// Each solve is a banded LDLᵀ factorisation (O(n·order²)) in buffers kept per thread, so any
// thread may call the functions and a call on the live pipeline allocates only its result. A factorisation that fails, or a fit that is not finite, ends the
// computation: the smoother then returns y, a baseline y minus the last fit that succeeded
// (y itself when none did).

#include <Eigen/Core>

// Whittaker smoother: z solving (I + lambda·DᵀD) z = y, D the (n-order) x n difference operator of
// the given order. With n <= order there is no penalty and z = y.
Eigen::VectorXd whittakerSmooth(const Eigen::VectorXd &y, double lambda, int order);
// The same into z (y's size), which may be y itself: nothing allocated once the thread has
// fitted a spectrum of this size.
void whittakerSmoothInto(Eigen::Ref<Eigen::VectorXd> z, const Eigen::Ref<const Eigen::VectorXd> &y, double lambda,
                         int order);

// Edge windows of airPLS for n points and edge share r: 0 .. ceil(n·r)-1, then floor(n - n·r)-1 .. n-1
// (for n = 2048, r = 0.1: 0..204 and 1842..2047), bounds clamped to 0 .. n.
Eigen::VectorXi airPlsEdgeIndices(int n, double r);

// airPLS baseline removal; returns y - z for the last fitted baseline z. At most 8 weighted fits
// (W + lambda·DᵀD) z = w∘y; stops when 0.001·Σ|y| > dssn = |Σ negative residuals|. Otherwise, in this
// order: w = 0 where the residual d > 0, w = edgeWeight on the edge windows, and
// w = (k+1)·exp(|d|/dssn) where d < 0, k the iteration counted from 0.
// With n <= order the fit equals y and the result is zeros.
Eigen::VectorXd computeAirPlsBaseline(const Eigen::VectorXd &y, double lambda, int order, double r, double edgeWeight);
// The same into out (y's size), which may be y itself.
void computeAirPlsBaselineInto(Eigen::Ref<Eigen::VectorXd> out, const Eigen::Ref<const Eigen::VectorXd> &y,
                               double lambda, int order, double r, double edgeWeight);

// psalsa baseline removal; returns y - z after exactly 6 weighted fits (W + lambda·D2ᵀD2) z = w∘y,
// D2 the second difference. After each fit: w = p·exp(-(y-z)/k) above the fit, 1-p below it, 0 on it,
// with k = (max y - min y)/8 taken once. A constant spectrum (k = 0) or n < 3 gives zeros.
Eigen::VectorXd computePsalsaBaseline(const Eigen::VectorXd &y, double lambda, double p);
