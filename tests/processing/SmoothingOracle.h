#pragma once

// Small helpers for comparing the processing numerics with numpy/scipy.

#include "TestSupport.h"

#include <Eigen/Dense>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace SmoothingOracle {

// Writes the values one a line with 17 significant digits, so Python reads them bit for bit.
inline QString writeValues(const QString &dir, const QString &name, const Eigen::VectorXd &v)
{
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (Eigen::Index i = 0; i < v.size(); ++i)
        f.write(QByteArray::number(v[i], 'g', 17) + "\n");
    return path;
}

// Runs the script and returns every whitespace-separated number it prints.
inline std::vector<double> python(const QString &script, const QStringList &args = {})
{
    bool ok = false;
    const QString out = TestSupport::runPython(script, args, &ok);
    std::vector<double> values;
    if (!ok)
        return values;
    for (const QString &token : out.split(QRegExp("\\s+"), Qt::SkipEmptyParts)) {
        if (token == "nan")
            values.push_back(NAN);
        else if (token == "inf")
            values.push_back(INFINITY);
        else if (token == "-inf")
            values.push_back(-INFINITY);
        else
            values.push_back(token.toDouble());
    }
    return values;
}

// A smooth-plus-noise test signal from a fixed linear congruential sequence.
inline Eigen::VectorXd testSignal(int n, unsigned seed = 12345u)
{
    Eigen::VectorXd y(n);
    unsigned state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) - 0.5;
        y[i] = 1000.0 * std::sin(i * 0.07) + 300.0 * std::exp(-0.002 * (i - n / 2.0) * (i - n / 2.0)) + 25.0 * noise;
    }
    return y;
}

inline double maxAbs(const Eigen::VectorXd &v)
{
    return v.size() ? v.cwiseAbs().maxCoeff() : 0.0;
}

} // namespace SmoothingOracle
