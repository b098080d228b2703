#pragma once

#include <vector>

// Whether values look like a transmission or reflection spectrum in percent:
// at least 7 finite values whose range, after dropping the 3 smallest and the 3
// largest, is not a single value and lies within -50 … 150.
bool isPlausibleReflectance(const std::vector<double> &values);

// Solar reflectance in percent (ISO 9050 / EN 410 weighting): the spectrum is read
// by linear interpolation at every table wavelength inside its measured range,
// points below 0 are skipped, and Σ f·R·w / Σ w is limited to 0 … 100. 0 for
// vectors of different lengths or no weight.
double computeSolarReflectance(const std::vector<double> &wavelengths, const std::vector<double> &values,
                               const std::vector<double> &weights);

// Near-infrared reflectance in percent: the spectrum's own points from the first
// at or above 700 nm, each weighted by the near-infrared table read linearly at
// its wavelength (0.0519 held below 780 nm); points below 0 skipped; Σ f·R·w / Σ w
// limited to 0 … 100. 0 for vectors of different lengths or no weight.
double computeNirReflectance(const std::vector<double> &wavelengths, const std::vector<double> &values,
                             const std::vector<double> &weights);
