/*
 * Copies a spectrum from Qt vectors into reused buffers, has computeRadiantFlux integrate it, and
 * hands the result over only after two checks: the spline accepted the points and both sums are
 * finite.
 */
#include "colour/radiometry/RadiantFluxMeter.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>

bool RadiantFluxMeter::measure(const QVector<double> &wavelengths, const QVector<double> &values, RadiantFlux *flux)
{
    wavelengthBuffer.assign(wavelengths.constBegin(), wavelengths.constEnd());
    valueBuffer.assign(values.constBegin(), values.constEnd());
    RadiantFlux computed;
    try {
        computed = computeRadiantFlux(wavelengthBuffer, valueBuffer);
    } catch (const std::invalid_argument &e) {
        qWarning() << "Flux not computed:" << e.what();
        return false;
    }
    // A NaN sample carries through both sums, so testing the totals covers the grid.
    if (!std::isfinite(computed.radiant) || !std::isfinite(computed.luminous)) {
        qWarning() << "Flux not computed: the spectrum holds values that are not finite numbers.";
        return false;
    }
    *flux = computed;
    return true;
}
