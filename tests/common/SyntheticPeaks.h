#pragma once

#include <QVector>

#include <cmath>

namespace TestSupport {

// Three well-separated Gaussian peaks (sigma 8 samples) at samples 200, 450 and
// 750 with heights 10000, 8000 and 12000 on a flat base of 100: peak searches
// must find exactly these centres.
inline QVector<double> threeGaussians(int n)
{
    QVector<double> y(n);
    const double centres[] = {200, 450, 750};
    const double heights[] = {10000, 8000, 12000};
    for (int i = 0; i < n; ++i) {
        double v = 100.0;
        for (int p = 0; p < 3; ++p)
            v += heights[p] * std::exp(-0.5 * std::pow((i - centres[p]) / 8.0, 2));
        y[i] = v;
    }
    return y;
}

// A polystyrene measurement of a synthetic Raman spectrometer: its true pixel → shift map is the
// cubic polystyreneShift, which reaches the six reference bands (620.9 ... 1602.3 cm-1) within
// 0.05 pixel of the integers in polystyreneBandPixels; Lorentzian bands of the given height
// (half width 4 pixels) stand on a baseline of 500 there. The device's own axis x is up to
// 15 cm-1 off the true map.
inline double polystyreneShift(double p)
{
    return 137.4 + 1.0425 * p - 6e-5 * p * p + 8e-9 * p * p * p;
}
constexpr int polystyreneBandPixels[] = {476, 654, 867, 1029, 1345, 1510};

struct PolystyreneSpectrum
{
    explicit PolystyreneSpectrum(int n, double height = 3000.0)
    {
        for (int p = 0; p < n; ++p) {
            x.append(polystyreneShift(p) + 15.0 * std::sin(p / 250.0));
            double v = 500.0;
            for (int c : polystyreneBandPixels)
                v += height / (1.0 + std::pow((p - c) / 4.0, 2));
            y.append(v);
        }
    }
    QVector<double> x, y;
};

} // namespace TestSupport
