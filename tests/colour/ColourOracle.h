/*
 * Gives the colour tests a short route to a Python reference: vectors are written to files, a
 * script reads them, and the numbers it prints come back as a vector.
 */
#pragma once

// Helpers for comparing the colour computation with numpy/scipy/colorspacious.

#include "TestSupport.h"

#include <QFile>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

namespace ColourOracle {

inline QString writeValues(const QString &dir, const QString &name, const std::vector<double> &v)
{
    return TestSupport::writeNumbers(dir + "/" + name, v);
}

inline std::vector<double> python(const QString &script, const QStringList &args = {})
{
    return TestSupport::pythonNumbers(script, args);
}

// A fixed pseudo-random sequence in [0, 1).
struct Sequence
{
    unsigned state;
    explicit Sequence(unsigned seed) : state(seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // Dropping 8 of 32 bits leaves at most 16777215, which divided by 16777216 stays below 1.
        return double(state >> 8) / double(1u << 24);
    }
};

} // namespace ColourOracle
