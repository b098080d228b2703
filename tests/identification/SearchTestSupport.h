#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <QVector>

#include <cmath>

// Synthetic spectra and library records for the search tests.
namespace SearchTestSupport {

inline QByteArray doubleBytes(const QVector<double> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * sizeof(double)));
}

inline QByteArray intBytes(const QVector<qint32> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * sizeof(qint32)));
}

// x from start in steps of step, n points.
inline QVector<double> axis(double start, double step, int n)
{
    QVector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = start + i * step;
    return x;
}

// Sum of Lorentzians of half-width gamma centred at the given positions, height h each, on x.
inline QVector<double> lorentzians(const QVector<double> &x, const QVector<double> &centres, double gamma = 6.0,
                                   double height = 10000.0)
{
    QVector<double> y(x.size(), 0.0);
    for (int i = 0; i < x.size(); ++i)
        for (double c : centres) {
            const double d = (x[i] - c) / gamma;
            y[i] += height / (1.0 + d * d);
        }
    return y;
}

// A library record as DbManager::getAllSpectra delivers it (host-order arrays).
inline QVariantMap libraryRecord(const QString &name, const QVector<double> &x, const QVector<double> &y,
                                 const QVector<qint32> &peakIndices = {})
{
    QVariantMap r;
    r["name"] = name;
    r["prelength"] = x.size();
    r["prewavelength"] = doubleBytes(x);
    r["preintensity"] = doubleBytes(y);
    r["peakrshitidx"] = intBytes(peakIndices);
    QVector<double> heights;
    for (qint32 p : peakIndices)
        heights << (p >= 0 && p < y.size() ? y[p] : 0.0);
    r["peakintensity"] = doubleBytes(heights);
    QVector<double> shifts;
    for (qint32 p : peakIndices)
        shifts << (p >= 0 && p < x.size() ? x[p] : 0.0);
    r["peakshift"] = doubleBytes(shifts);
    return r;
}

} // namespace SearchTestSupport
