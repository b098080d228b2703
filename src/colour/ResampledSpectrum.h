#pragma once

#include <vector>

// A spectrum read from its natural cubic spline at 360, 361, …, 780 nm (421
// points); 0 where the spectrum has no data. The spline's std::invalid_argument
// passes through.
class ResampledSpectrum
{
public:
    ResampledSpectrum(const std::vector<double> &x, const std::vector<double> &y);

    std::vector<double> wavelengths;
    std::vector<double> values;
};
