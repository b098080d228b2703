/*
 * Bridges Eigen vectors to numpy and scipy: a test writes its input as text, a Python script loads
 * it by path, and the printed numbers come back as doubles. The rest builds repeatable inputs and
 * a magnitude for scaling tolerances.
 */
#pragma once

// Small helpers for comparing the processing numerics with numpy/scipy.

#include "TestSupport.h"

#include <Eigen/Dense>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace SmoothingOracle {

inline QString writeValues(const QString &dir, const QString &name, const Eigen::VectorXd &v)
{
    return TestSupport::writeNumbers(dir + "/" + name, std::vector<double>(v.data(), v.data() + v.size()));
}

inline std::vector<double> python(const QString &script, const QStringList &args = {})
{
    return TestSupport::pythonNumbers(script, args);
}

// A smooth-plus-noise test signal from a fixed linear congruential sequence.
inline Eigen::VectorXd testSignal(int n, unsigned seed = 12345u)
{
    Eigen::VectorXd y(n);
    unsigned state = seed;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps, so the sequence repeats for a given seed. Dropping the low 8
        // bits leaves 24, giving noise in [-0.5, 0.5).
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) - 0.5;
        y[i] = 1000.0 * std::sin(i * 0.07) + 300.0 * std::exp(-0.002 * (i - n / 2.0) * (i - n / 2.0)) + 25.0 * noise;
    }
    return y;
}

inline Eigen::VectorXd vec(std::initializer_list<double> values)
{
    Eigen::VectorXd r(Eigen::Index(values.size()));
    Eigen::Index i = 0;
    for (double d : values)
        r[i++] = d;
    return r;
}

inline double maxAbs(const Eigen::VectorXd &v)
{
    // Eigen's maxCoeff needs at least one element, hence 0 for an empty vector.
    return v.size() ? v.cwiseAbs().maxCoeff() : 0.0;
}

} // namespace SmoothingOracle
