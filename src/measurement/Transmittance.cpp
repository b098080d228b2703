#include "measurement/Transmittance.h"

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
    computeTransmittanceInto(in, res);
    return res;
}

void computeTransmittanceInto(const TransmittanceInput &in, TransmittanceResult &res)
{
    res.ok = false;
    res.standardMapped = false;
    res.mappedStandardY = QVector<double>();
    const int n = in.sample.size();
    // Copies of the references of the sample's length; the stored slots stay as they are.
    const QVector<double> white = in.white.size() == n ? in.white : QVector<double>(n, 0.0);
    const QVector<double> sampleDark = in.sampleDark.size() == n ? in.sampleDark : QVector<double>(n, 0.0);
    // Read only below (a write would detach the caller's slot): const views.
    const QVector<double> &whiteDark =
        in.whiteDark.isEmpty() || in.whiteDark.size() != sampleDark.size() ? sampleDark : in.whiteDark;

    // Without a standard every factor is 1.
    const bool standard = !in.standardX.isEmpty();
    QVector<double> mappedY = in.standardY;
    const QVector<double> &y = mappedY;
    if (standard && y.size() != n) {
        // Map the standard onto the pixels once; the caller keeps the mapped values.
        if (in.wavelengths.size() < n || (mappedY = lookupStandard(in.standardX, in.standardY, in.wavelengths.mid(0, n))).size() != n) {
            if (!res.values.isEmpty())
                res.values.resize(0);
            return;
        }
        res.standardMapped = true;
        res.mappedStandardY = y;
    }

    const double tS = in.sampleIntegrationUs;
    const double tR = in.referenceIntegrationUs;
    QVector<double> &result = res.values;
    result.resize(n);
    double *out = result.data();
    for (int i = 0; i < n; ++i) {
        const double factor = standard ? y[i] : 1.0;
        const double den = white[i] - whiteDark[i];
        if (den == 0.0)
            out[i] = i == 0 ? (standard ? y[0] : 1.0) * 65535.0 : out[i - 1];
        else if (tR == 0.0 || tR == tS)
            out[i] = (in.sample[i] - sampleDark[i]) * 100.0 / den * factor;
        else
            out[i] = ((in.sample[i] - sampleDark[i]) / tS * 100.0) / (den / tR) * factor;
    }
    if (in.code == 51 || in.absorbance) {
        for (int i = 0; i < n; ++i)
            out[i] = absorbanceOf(out[i]);
    }
    res.ok = true;
}
