/*
 * Reduces a measured spectrum to tristimulus values and two weighted reflectances, then derives
 * the other colour coordinates from them for display. compute checks its input, resamples the
 * spectrum and sums it against the process-wide observer and illuminant tables, which must be
 * loaded beforehand. show recalculates nothing from the spectrum: it converts the stored X, Y and
 * Z, so it has to follow compute.
 */
#include "colour/ColorResult.h"

#include "colour/ColourMatchingTables.h"
#include "colour/ColourResultPanel.h"
#include "colour/ColourSpaces.h"
#include "colour/ReflectanceWeighting.h"
#include "colour/ResampledSpectrum.h"

#include <QDebug>

#include <algorithm>
#include <stdexcept>

void ColorResult::compute(const ColourResultPanel &panel, const std::vector<double> &wavelengths,
                          const std::vector<double> &values, const std::vector<double> &weights)
{
    if (!panel.isComputeEnabled())
        return;
    if (wavelengths.size() != values.size() || wavelengths.size() != weights.size()) {
        qWarning() << "The length of time series is not consistent.";
        return;
    }
    if (!isPlausibleReflectance(values)) {
        qWarning() << "The reflectance data is not in the range of 0~100.";
        return;
    }
    try {
        const ResampledSpectrum resampled(wavelengths, values);
        const std::size_t points = resampled.wavelengths.size();
        // The shortest of the six vectors sets the limit, because the observer and illuminant
        // tables are loaded separately and may differ in length.
        const std::size_t rows = std::min({observerWavelengths.size(), observerXBar.size(), observerYBar.size(),
                                           observerZBar.size(), illuminantWavelengths.size(),
                                           illuminantPower.size()});
        double sumX = 0.0, sumY = 0.0, sumZ = 0.0, N = 0.0;
        // Row i and grid point j advance together only where both tables hold exactly the
        // wavelength of point j; otherwise just i moves on. Both tables must therefore list the
        // grid wavelengths at the same row index. With tables starting at 360 nm in 1 nm steps,
        // row 0 meets 360 and row 420 meets 780, after which j ends the loop.
        for (std::size_t i = 0, j = 0; i < rows && j < points; ++i) {
            const double lambda = resampled.wavelengths[j];
            if (observerWavelengths[i] != lambda || illuminantWavelengths[i] != lambda)
                continue;
            const double S = illuminantPower[i];
            const double R = resampled.values[j];
            sumX += (S * R) * observerXBar[i];
            sumY += (S * R) * observerYBar[i];
            sumZ += (S * R) * observerZBar[i];
            // N leaves out R, so a reflectance of 100 at every point gives Y = 100 · N / N = 100.
            N += observerYBar[i] * S;
            ++j;
        }
        // N stays 0 when no row matched, for instance with empty tables; X, Y and Z then keep
        // their values and the two reflectances are still computed.
        if (N != 0.0) {
            X = sumX / N;
            Y = sumY / N;
            Z = sumZ / N;
        }
    } catch (const std::invalid_argument &e) {
        qWarning() << "Colour computation skipped:" << e.what();
        return;
    }
    // These take the measured points, not the resampled ones, because weights holds one entry per
    // measured point.
    solar = computeSolarReflectance(wavelengths, values, weights);
    nir = computeNirReflectance(wavelengths, values, weights);
}

void ColorResult::show(ColourResultPanel &panel) const
{
    if (!panel.isComputeEnabled())
        return;
    panel.setXYZ(X, Y, Z);
    const ColourTriple xyY = xyzToxyY(X, Y, Z);
    panel.setxyY(xyY[0], xyY[1], xyY[2]);
    const ColourTriple lab = xyzToLab(X, Y, Z);
    panel.setLab(lab[0], lab[1], lab[2]);
    const ColourTriple lchAb = labToLch(lab[0], lab[1], lab[2]);
    panel.setLCHab(lchAb[0], lchAb[1], lchAb[2]);
    const ColourTriple luv = xyzToLuv(X, Y, Z);
    panel.setLuv(luv[0], luv[1], luv[2]);
    const ColourTriple lchUv = luvToLch(luv[0], luv[1], luv[2]);
    panel.setLCHuv(lchUv[0], lchUv[1], lchUv[2]);
    const ColourTriple rgb = xyzToSrgb(X, Y, Z);
    panel.setSRGB(rgb[0], rgb[1], rgb[2]);
    panel.setCctAndDominantWavelength(computeCctRobertson(X, Y, Z), computeDominantWavelength(xyY[0], xyY[1], xyY[2]));
    panel.setReflectance(solar, nir);
    panel.setSpectrumName(panel.currentRecordName());
}
