/*
 * Smooths each pixel over time by blending new frames into a running estimate, whose covariance
 * sets how strongly the next value counts.
 */
#include "processing/KarlmanFilter.h"

namespace {
KarlmanFilter *theFilter = nullptr;
}

KarlmanFilter *KarlmanFilter::instance()
{
    if (!theFilter)
        theFilter = new KarlmanFilter();
    return theFilter;
}

void KarlmanFilter::resetInstance()
{
    // Pointers handed out earlier dangle after this; deleting null does nothing.
    delete theFilter;
    theFilter = nullptr;
}

QVector<double> KarlmanFilter::update(QVector<double> &spectrum)
{
    const int n = spectrum.size();
    if (n != state.size()) {
        state.resize(n);
        for (int i = 0; i < n; ++i)
            state[i] = qMakePair(spectrum[i], 0.0);
        return spectrum;
    }
    const double q = Q;
    const double r = R;
    QPair<double, double> *s = state.data();
    double *z = spectrum.data();
    for (int i = 0; i < n; ++i) {
        // With Q = R = 0.01 and P = 0 the prior is 0.01, g 0.5 and the new P 0.005; the next frame
        // then gets g = 0.6.
        const double prior = s[i].second + q;
        const double denominator = prior + r;
        // Q = R = 0 with a settled covariance would give 0/0 and store NaN spectra.
        const double g = denominator != 0.0 ? prior / denominator : 1.0;
        s[i].first = s[i].first + g * (z[i] - s[i].first);
        s[i].second = (1.0 - g) * prior;
        z[i] = s[i].first;
    }
    return spectrum;
}

void KarlmanFilter::reset()
{
    state.clear();
}
