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
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (double d : v)
        f.write(QByteArray::number(d, 'g', 17) + "\n");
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
    for (const QString &token : out.split(QRegExp("\\s+"), Qt::SkipEmptyParts))
        values.push_back(token == "nan" ? NAN : token.toDouble());
    return values;
}

// A fixed pseudo-random sequence in [0, 1).
struct Sequence
{
    unsigned state;
    explicit Sequence(unsigned seed) : state(seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    }
};

} // namespace ColourOracle
