/*
 * Evaluates the real part of an inverse transform by a double loop over the spectrum, with no
 * symmetry required of the input.
 */
#include "processing/MyFFT.h"

#include <cmath>

void MyFFT::inverseDftRealPart(const std::vector<std::complex<double>> &spectrum,
                               std::vector<double> &out)
{
    const std::size_t L = spectrum.size();
    out.assign(L, 0.0);
    if (L == 0)
        return;
    const double twoPi = 2.0 * M_PI;
    for (std::size_t t = 0; t < L; ++t) {
        double sum = 0.0;
        for (std::size_t k = 0; k < L; ++k) {
            // Reduce k·t modulo L in integers so the angle stays exact.
            const double angle = twoPi * double((k * t) % L) / double(L);
            sum += spectrum[k].real() * std::cos(angle) - spectrum[k].imag() * std::sin(angle);
        }
        out[t] = sum / double(L);
    }
}
