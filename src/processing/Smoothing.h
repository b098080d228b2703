#pragma once

#include <Eigen/Dense>

// Smoothers of the processing chain. Every function returns a new vector and
// leaves its input alone.

// Box average over `window` samples, padded with zeros at both ends and always
// divided by `window`, so the first and last values lean toward 0:
//   0 0 | y0 y1 ... yn-1 | 0 0
// An even window of 2h covers y[i-h] .. y[i+h-1]. window <= 1 returns a copy.
Eigen::VectorXd smoothMovingWindow(const Eigen::VectorXd &y, int window);

// The w x w least-squares projection B = J (JᵀJ)⁻¹ Jᵀ with J[k][j] = x_k^j over the
// abscissae -h .. h (h = (w - 1) / 2); row i gives the fitted value at position i.
// Empty for a window below 1, a negative order or order >= window.
Eigen::MatrixXd savitzkyGolayProjection(int order, int window);

// Savitzky-Golay smoothing: the first and last h values come from the polynomial
// fitted to the first and last window, the interior is the centre row of the
// projection applied as a causal FIR filter read with a delay of h.
// A window below 1 or above y's length, a negative order, or order >= window
// returns a copy.
Eigen::VectorXd savitzkyGolaySmooth(const Eigen::VectorXd &y, int order, int window);

// The 11-tap kernel of "多光谱平滑" (symmetric, summing to 1.0001), convolved in "full" mode and
// trimmed by 5 values at each end so the spectrum keeps its length.
const Eigen::VectorXd &multiSpectrumSmoothingKernel();
