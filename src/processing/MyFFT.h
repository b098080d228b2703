#pragma once

#include <complex>
#include <vector>

// Plain discrete transforms kept as references for the filter design.
class MyFFT
{
public:
    // out_t = (1/L) Σ_k (Re_k cos(2πkt/L) − Im_k sin(2πkt/L)), t = 0 … L−1, summed
    // directly (L² terms). out is resized to L.
    static void inverseDftRealPart(const std::vector<std::complex<double>> &spectrum,
                                   std::vector<double> &out);
};
