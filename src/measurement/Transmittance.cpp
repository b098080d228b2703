#include "Transmittance.h"

#include <cmath>

namespace {
// -log10 of the single-precision 1/65535, rounded to single precision: the absorbance of a
// transmittance of exactly 0, so that an opaque pixel gets a finite value.
double opaqueAbsorbance()
{
    const float smallest = float(1.0 / 65535.0);
    return double(float(-std::log10(double(smallest))));
}
}

double absorbanceOf(double r)
{
    if (r > 0.0)
        return -std::log10(r / 100.0);
    if (r == 0.0)
        return opaqueAbsorbance();
    return -std::log10(std::fabs(r) / 100.0);
}

QVector<double> lookupStandard(const QVector<double> &x, const QVector<double> &y, const QVector<double> &wavelengths)
{
    if (x.size() < 2 || y.size() < x.size())
        return {};
    QVector<double> out;
    out.reserve(wavelengths.size());
    const int last = x.size() - 1;
    for (double wl : wavelengths) {
        const double w = std::trunc(wl);
        for (int j = 0; j < last; ++j) {
            if (x[j] < w && w <= x[j + 1]) {
                out.append(y[j]);
                break;
            }
            if (w <= x[0]) {
                out.append(y[0]);
                break;
            }
            if (w >= x[last]) {
                out.append(y[last]);
                break;
            }
        }
    }
    return out;
}

TransmittanceResult computeTransmittance(const TransmittanceInput &in)
{
    TransmittanceResult res;
    const int n = in.sample.size();
    // Copies of the references of the sample's length; the stored slots stay as they are.
    const QVector<double> white = in.white.size() == n ? in.white : QVector<double>(n, 0.0);
    const QVector<double> sampleDark = in.sampleDark.size() == n ? in.sampleDark : QVector<double>(n, 0.0);
    QVector<double> whiteDark = in.whiteDark;
    if (whiteDark.isEmpty() || whiteDark.size() != sampleDark.size())
        whiteDark = sampleDark;

    QVector<double> x = in.standardX, y = in.standardY;
    if (x.isEmpty()) {
        x = in.wavelengths;
        y = QVector<double>(n, 1.0);
    }
    if (y.size() != n) {
        // Map the standard onto the pixels once; the caller keeps the mapped values.
        if (in.wavelengths.size() < n)
            return res;
        const QVector<double> mapped = lookupStandard(x, y, in.wavelengths.mid(0, n));
        if (mapped.size() != n)
            return res;
        y = mapped;
        res.standardMapped = true;
        res.mappedStandardY = mapped;
    }

    const double tS = in.sampleIntegrationUs;
    const double tR = in.referenceIntegrationUs;
    QVector<double> result(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const double den = white[i] - whiteDark[i];
        if (den == 0.0)
            result[i] = i == 0 ? y[0] * 65535.0 : result[i - 1];
        else if (tR == 0.0 || tR == tS)
            result[i] = (in.sample[i] - sampleDark[i]) * 100.0 / den * y[i];
        else
            result[i] = ((in.sample[i] - sampleDark[i]) / tS * 100.0) / (den / tR) * y[i];
    }
    if (in.code == 51 || in.absorbance) {
        for (double &r : result)
            r = absorbanceOf(r);
    }
    res.ok = true;
    res.values = result;
    return res;
}
