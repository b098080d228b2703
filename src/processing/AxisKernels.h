#pragma once

#include <Eigen/Dense>

// Element-wise axis conversions and the equally spaced fill.

// a - b / x_i; with a = 1e7 / λ0 and b = 1e7 wavelengths in nm become Raman shifts in cm⁻¹.
Eigen::VectorXd ramanShiftKernel(const Eigen::VectorXd &x, double a, double b);
// c / x_i; with c = 1e7 wavelengths in nm become wavenumbers in cm⁻¹.
Eigen::VectorXd reciprocalScaleKernel(const Eigen::VectorXd &x, double c);
// n equally spaced values from low to high, step (high - low) / (n - 1).
// Filled from the low end the last value is exactly high; filled from the high
// end (flip) element i is high - (n - 1 - i)·step and the first is exactly low.
Eigen::VectorXd linspaceFillKernel(double low, double high, int n, bool flip);
