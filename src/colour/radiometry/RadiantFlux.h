#pragma once

#include <vector>

// Radiant and luminous flux of a radiometric spectrum.
struct RadiantFlux
{
    double radiant = 0.0;  // Φ in W
    double luminous = 0.0; // Φv in lm
};

// The maximum luminous efficacy of photopic vision, lm/W.
constexpr double maximumLuminousEfficacy = 683.0;

// The natural spline S through (wavelengths in nm, values) read at λ_i = 360 … 830 nm every 1 nm
// (0 where the spectrum does not reach): Φ = Σ S(λ_i), Φv = 683 · Σ S(λ_i) · V(λ_i) with V the
// photopic luminous efficiency. Each sample stands for its 1 nm interval. Throws
// std::invalid_argument when the spline refuses the spectrum (lengths differ, fewer than two
// points, wavelengths not strictly ascending).
RadiantFlux computeRadiantFlux(const std::vector<double> &wavelengths, const std::vector<double> &values);
