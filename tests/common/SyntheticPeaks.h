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

} // namespace TestSupport
