#include "RamanSpectrum.h"

RamanSpectrum buildRamanSpectrum(const RamanSpectrumInput &in, QVector<double> &offsets)
{
    RamanSpectrum out;
    SpectrumArraySet &a = out.arrays;
    const QVector<double> &x0 = in.wavelengths;
    const int n = in.spectrum.size();
    for (auto member : {&SpectrumArraySet::wavenumbers, &SpectrumArraySet::processedWavenumbers,
                        &SpectrumArraySet::wavelengths, &SpectrumArraySet::ramanShifts,
                        &SpectrumArraySet::processedWavelengths, &SpectrumArraySet::processedRamanShifts})
        a.*member = x0;
    a.darkSpectra = in.dark;
    a.rawSpectra = in.spectrum;
    a.resampledDarkSpectra = in.dark;
    a.resampledSpectra = in.spectrum;

    // Dark subtraction; a saturated pixel keeps its raw count unless the slices were summed.
    QVector<double> l(n);
    for (int i = 0; i < n; ++i) {
        const double d = i < in.dark.size() ? in.dark[i] : 0.0;
        l[i] = (in.spectrum[i] >= in.fullScale && in.subsectionIntegralState == 0) ? in.spectrum[i]
                                                                                     : in.spectrum[i] - d;
    }
    out.offDark = l;
    if (in.ambientBackground.size() == n)
        for (int i = 0; i < n; ++i)
            l[i] -= in.ambientBackground[i];
    QVector<double> y = l;

    // The axes: a valid table gives the shifts and, through the excitation, the wavelengths; the
    // wavenumbers take the offsets on top of those wavelengths.
    const double laser = 1e7 / in.excitation;
    QVector<double> x = x0;
    const bool table = in.axisTable.size() == n && x.size() == n;
    if (table) {
        for (int i = 0; i < n; ++i) {
            x[i] = 1e7 / (laser - in.axisTable[i]);
            a.wavelengths[i] = x[i];
            a.processedWavelengths[i] = x[i];
        }
    }
    if (offsets.size() != n)
        offsets = QVector<double>(n, 0.0);
    for (int i = 0; i < n && i < x.size(); ++i) {
        const double w = x[i] + offsets[i];
        a.ramanShifts[i] = laser - 1e7 / w;
        a.wavenumbers[i] = 1e7 / w;
    }
    a.processedWavenumbers = a.wavenumbers;
    if (table)
        a.ramanShifts = in.axisTable;
    a.processedRamanShifts = a.ramanShifts;

    if (in.intensityCalibration.size() == n) {
        for (int i = 0; i < n; ++i)
            l[i] *= in.intensityCalibration[i];
        a.resampledSpectra = l;
        y = l;
        out.intensityCalibrated = true;
    }
    if (!in.radiaCalibrationX.isEmpty() && in.radiaCalibrationY.size() == in.radiaCalibrationX.size()
        && y.size() == in.radiaCalibrationY.size())
        for (int i = 0; i < y.size(); ++i)
            y[i] *= in.radiaCalibrationY[i];
    out.darkSubtracted = l;
    a.darkSubtractedSpectra = l;
    a.processedSpectra = y;
    return out;
}

AcquisitionChainOutcome runRamanChain(RamanSpectrum &raman, const QVector<double> &rawSpectrum,
                                      const AcquisitionChain &chain, int xAxisType, double excitation)
{
    SpectrumArraySet &a = raman.arrays;
    AcquisitionChainOutcome outcome;
    if (chain.enabled()) {
        QVector<double> p = a.processedSpectra;
        if (chain.interpolates()) {
            const QVector<double> &source = xAxisType == 1   ? a.processedWavelengths
                                            : xAxisType == 3 ? a.processedWavenumbers
                                                             : a.processedRamanShifts;
            const QVector<double> g = chain.grid(source);
            QVector<double> input = a.resampledSpectra;
            QVector<double> dark = a.resampledDarkSpectra;
            // Fewer than two points, or arrays that do not pair: this spectrum is not resampled.
            if (chain.resample(source, g, {&input, &dark})) {
                p = input;
                if (!raman.intensityCalibrated)
                    for (int i = 0; i < p.size(); ++i)
                        p[i] -= dark[i];
                const double laser = 1e7 / excitation;
                const int m = g.size();
                QVector<double> wl(m), shift(m), wn(m);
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
                a.processedWavelengths = wl;
                a.processedRamanShifts = shift;
                a.processedWavenumbers = wn;
                a.resampledDarkSpectra = dark;
                a.resampledSpectra = input;
            }
        }
        outcome = chain.applySteps(p, a.processedRamanShifts);
        a.processedSpectra = p;
    }
    if (a.processedWavelengths.isEmpty())
        a.processedWavelengths = a.wavelengths;
    if (a.resampledSpectra.isEmpty())
        a.resampledSpectra = rawSpectrum;
    if (a.processedSpectra.isEmpty())
        a.processedSpectra = raman.darkSubtracted;
    return outcome;
}
