#include "measurement/RamanSpectrum.h"

#include "processing/VectorToolbox.h"

#include <algorithm>
#include <utility>

namespace {
// The grid of the resampling, kept per thread between spectra.
QVector<double> &ramanGridBuffer()
{
    thread_local QVector<double> grid;
    return grid;
}
} // namespace

RamanSpectrum buildRamanSpectrum(const RamanSpectrumInput &in, const QVector<double> &offsets)
{
    RamanSpectrum out;
    buildRamanSpectrumInto(in, offsets, out);
    return out;
}

void buildRamanSpectrumInto(const RamanSpectrumInput &in, const QVector<double> &offsets, RamanSpectrum &out)
{
    SpectrumArraySet &a = out.arrays;
    const QVector<double> &x0 = in.wavelengths;
    const int n = in.spectrum.size();
    for (auto member : {&SpectrumArraySet::wavenumbers, &SpectrumArraySet::processedWavenumbers,
                        &SpectrumArraySet::wavelengths, &SpectrumArraySet::ramanShifts,
                        &SpectrumArraySet::processedWavelengths, &SpectrumArraySet::processedRamanShifts})
        assignValues(a.*member, x0);
    // Never written here or by the chain: the input's own arrays serve.
    a.darkSpectra = in.dark;
    a.rawSpectra = in.spectrum;
    assignValues(a.resampledDarkSpectra, in.dark);
    assignValues(a.resampledSpectra, in.spectrum);
    out.intensityCalibrated = false;

    // Dark subtraction; a saturated pixel keeps its raw count unless the slices were summed.
    QVector<double> &l = out.darkSubtracted;
    l.resize(n);
    for (int i = 0; i < n; ++i) {
        const double d = i < in.dark.size() ? in.dark[i] : 0.0;
        l[i] = (in.spectrum[i] >= in.fullScale && in.subsectionIntegralState == 0) ? in.spectrum[i]
                                                                                     : in.spectrum[i] - d;
    }
    assignValues(out.offDark, l);
    if (in.ambientBackground.size() == n)
        for (int i = 0; i < n; ++i)
            l[i] -= in.ambientBackground[i];

    // The axes: a valid table gives the shifts and, through the excitation, the wavelengths; the
    // wavenumbers take the offsets on top of those wavelengths (x is the wavelengths array).
    const double laser = 1e7 / in.excitation;
    const QVector<double> &x = a.wavelengths;
    const bool table = in.axisTable.size() == n && x.size() == n;
    if (table) {
        for (int i = 0; i < n; ++i) {
            a.wavelengths[i] = 1e7 / (laser - in.axisTable[i]);
            a.processedWavelengths[i] = a.wavelengths[i];
        }
    }
    const bool offset = offsets.size() == n;
    for (int i = 0; i < n && i < x.size(); ++i) {
        const double w = offset ? x[i] + offsets[i] : x[i];
        a.ramanShifts[i] = laser - 1e7 / w;
        a.wavenumbers[i] = 1e7 / w;
    }
    assignValues(a.processedWavenumbers, a.wavenumbers);
    if (table)
        assignValues(a.ramanShifts, in.axisTable);
    assignValues(a.processedRamanShifts, a.ramanShifts);

    // l is the working intensity L; the processed intensity Y starts from it.
    if (in.intensityCalibration.size() == n) {
        for (int i = 0; i < n; ++i)
            l[i] *= in.intensityCalibration[i];
        assignValues(a.resampledSpectra, l);
        out.intensityCalibrated = true;
    }
    QVector<double> &y = a.processedSpectra;
    assignValues(y, l);
    if (!in.radiaCalibrationX.isEmpty() && in.radiaCalibrationY.size() == in.radiaCalibrationX.size()
        && y.size() == in.radiaCalibrationY.size())
        for (int i = 0; i < y.size(); ++i)
            y[i] *= in.radiaCalibrationY[i];
    assignValues(a.darkSubtractedSpectra, l);
}

AcquisitionChainOutcome runRamanChain(RamanSpectrum &raman, const QVector<double> &rawSpectrum,
                                      const AcquisitionChain &chain, int xAxisType, double excitation)
{
    SpectrumArraySet &a = raman.arrays;
    AcquisitionChainOutcome outcome;
    if (chain.enabled()) {
        // The processed intensity is worked on in place.
        QVector<double> &p = a.processedSpectra;
        if (chain.interpolates()) {
            const QVector<double> &source = xAxisType == 1   ? a.processedWavelengths
                                            : xAxisType == 3 ? a.processedWavenumbers
                                                             : a.processedRamanShifts;
            QVector<double> &g = ramanGridBuffer();
            chain.gridInto(source, g);
            // Fewer than two points, or arrays that do not pair: this spectrum is not resampled.
            QVector<double> *series[] = {&a.resampledSpectra, &a.resampledDarkSpectra};
            if (chain.resample(source, g, series, 2)) {
                const QVector<double> &input = a.resampledSpectra;
                const QVector<double> &dark = a.resampledDarkSpectra;
                assignValues(p, input);
                if (!raman.intensityCalibrated)
                    for (int i = 0; i < p.size(); ++i)
                        p[i] -= dark[i];
                // The source axis is read no more: the three processed axes take the grid's.
                const double laser = 1e7 / excitation;
                const int m = g.size();
                a.processedWavelengths.resize(m);
                a.processedRamanShifts.resize(m);
                a.processedWavenumbers.resize(m);
                double *wl = a.processedWavelengths.data();
                double *shift = a.processedRamanShifts.data();
                double *wn = a.processedWavenumbers.data();
                for (int i = 0; i < m; ++i) {
                    if (xAxisType == 1) {
                        wl[i] = g[i];
                        shift[i] = laser - 1e7 / g[i];
                        wn[i] = 1e7 / g[i];
                    } else if (xAxisType == 3) {
                        wn[i] = g[i];
                        wl[i] = 1e7 / g[i];
                        shift[i] = laser - 1e7 / wl[i];
                    } else {
                        shift[i] = g[i];
                        wl[i] = 1e7 / (laser - g[i]);
                        wn[i] = 1e7 / wl[i];
                    }
                }
            }
        }
        outcome = chain.applySteps(p, a.processedRamanShifts);
    }
    if (a.processedWavelengths.isEmpty())
        a.processedWavelengths = a.wavelengths;
    if (a.resampledSpectra.isEmpty())
        a.resampledSpectra = rawSpectrum;
    if (a.processedSpectra.isEmpty())
        a.processedSpectra = raman.darkSubtracted;
    return outcome;
}
