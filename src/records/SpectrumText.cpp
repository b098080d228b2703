#include "records/SpectrumText.h"

#include <algorithm>
#include <cmath>

namespace {
// The absorbance shown for T = 0: the smallest non-zero share of a 16-bit count range, as the
// single-precision value the measurement pages use.
const double zeroTransmittanceAbsorbance = static_cast<double>(static_cast<float>(-std::log10(1.0 / 65535.0)));
} // namespace

double percentToAbsorbance(double percent)
{
    if (percent == 0.0)
        return zeroTransmittanceAbsorbance;
    return -std::log10(std::fabs(percent) / 100.0);
}

QString spectrumText(const QVector<double> &x, const QVector<double> &y, bool asAbsorbance)
{
    QString text;
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        const double value = asAbsorbance ? percentToAbsorbance(y[i]) : y[i];
        text += QString::number(x[i], 'g', 6) + QLatin1Char('\t') + QString::number(value, 'g', 6) + QLatin1Char('\n');
    }
    return text;
}
