/*
 * Judges test spectra by matching their detected peaks against the marker peaks. judgeTestSets()
 * reads each folder, prepares the two axes, and passes every spectrum through detectSamplePeaks()
 * and then isSampleDetected(), counting the hits per set. detectionTableText() turns those counts
 * into percentages.
 */
#include "quantitative/semiquant/SemiQuantitativeJudge.h"

#include "quantitative/semiquant/DataSemiQuantitative.h"
#include "records/PeakMeasurement.h"
#include "fileformats/SpectrumCsvText.h"
#include "processing/VectorToolbox.h"
#include "processing/WaveletPeaks.h"
#include "app/WorkbenchCodes.h"

#include <Eigen/Core>

#include <algorithm>

QVector<PeakRecord> detectSamplePeaks(const QVector<double> &x, const QVector<double> &y, const QVector<double> &A,
                                      const QVector<double> &B, const SamplePeakSettings &settings)
{
    QVector<PeakRecord> peaks;
    if (!settings.markingOn || settings.processedView || x.isEmpty() || y.isEmpty())
        return peaks;
    // A spectrum without a positive value has no peak to look for, so the wavelet search is
    // skipped.
    if (std::none_of(y.cbegin(), y.cend(), [](double v) { return v > 0; }))
        return peaks;
    // Every point must have its value on both axes.
    const int n = std::min({int(x.size()), int(y.size()), int(A.size()), int(B.size())});
    if (n == 0)
        return peaks;

    // Either the height or the SNR selects peaks, never both: without SNR selection the search
    // uses a fixed threshold and minimumHeight filters its results below.
    const bool heightTest = !settings.snrSelected;
    const double threshold = heightTest ? SamplePeakHeightTestThreshold : settings.snr;
    const Eigen::VectorXd data = Eigen::Map<const Eigen::VectorXd>(y.constData(), n);
    const CwtPeakList found = findPeaksCwt(data, arange(1, 30), threshold);
    const QVector<double> yn = y.mid(0, n);
    const QVector<double> An = A.mid(0, n);

    // A on the wavelength axis type is the file's own axis (Raman shift), B the converted one.
    const bool fileAxisIsA = settings.axisType == XAXIS_WAVELENGTH;
    // Fills one point of a peak record. The file's own value is stored as the Raman shift on every
    // axis type; the converted value goes to the wavenumber or the wavelength field.
    const auto setPoint = [&](double &wavelength, double &ramanShift, double &wavenumber, qint32 &index,
                              double &intensity, int i) {
        const double fileValue = fileAxisIsA ? A.at(i) : B.at(i);
        const double converted = fileAxisIsA ? B.at(i) : A.at(i);
        ramanShift = fileValue;
        if (settings.axisType == XAXIS_WAVENUMBER)
            wavenumber = converted;
        else
            wavelength = converted;
        index = i;
        intensity = y.at(i);
    };

    for (int k = 0; k < found.size(); ++k) {
        const int i = found.positions[k];
        const int l = found.leftBounds[k];
        const int r = found.rightBounds[k];
        // Positions and bounds index y, A and B in setPoint, so a peak with one outside 0 to n − 1
        // is dropped first.
        if (i < 0 || i >= n || l < 0 || l >= n || r < 0 || r >= n)
            continue;
        if (heightTest && settings.minimumHeight > y.at(i))
            continue;
        if (x.at(i) < 0)
            continue;
        PeakRecord peak;
        setPoint(peak.leftWavelength, peak.leftRamanShift, peak.leftWavenumber, peak.leftIndex, peak.leftIntensity, l);
        setPoint(peak.peakWavelength, peak.peakRamanShift, peak.peakWavenumber, peak.peakIndex, peak.peakIntensity, i);
        setPoint(peak.rightWavelength, peak.rightRamanShift, peak.rightWavenumber, peak.rightIndex,
                 peak.rightIntensity, r);
        // The fit needs the three points set above, and the width test comes after it. A peak
        // exactly as wide as the limit is kept.
        fitLorentzPeak(An, yn, peak);
        const double width = settings.axisType == XAXIS_RAMAN_SHIFT ? peak.crossingWidth : peak.fwhm;
        if (settings.widthLimit > width)
            continue;
        peaks.append(peak);
    }
    return peaks;
}

// Counts pairs of a peak and a marker, with both ends of the tolerance included. With tolerance 5,
// a required marker at 1000 and others at 1200 and 1400, a peak at 1003 is enough. If none were
// required, two matches would be needed, such as 1003 and 1398. An empty marker map gives false.
bool isSampleDetected(const QVector<double> &peakPositions, const MarkerPeakMap &markers, double tolerance)
{
    int mustCount = 0;
    for (bool must : markers)
        mustCount += must ? 1 : 0;
    int matched = 0;
    int mustMatched = 0;
    for (double p : peakPositions) {
        for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
            const double m = it.key();
            if (m - tolerance <= p && p <= m + tolerance) {
                ++matched;
                if (it.value())
                    ++mustMatched;
            }
        }
    }
    return mustCount > 0 ? mustMatched >= mustCount : matched >= 2;
}

bool judgeTestSets(const QVector<TestDataSet> &sets, const MarkerPeakMap &markers, double tolerance,
                   const SamplePeakSettings &settings, const AxisConverter &convert, QVector<DetectionRow> &rows)
{
    rows.clear();
    // Rows are collected here and handed over at the end, so an unreadable set leaves the caller
    // with an empty list instead of a partial one.
    QVector<DetectionRow> judged;
    for (const TestDataSet &set : sets) {
        const QStringList names = SpectrumCsvText::listDirectoryFiles(set.folder, {QStringLiteral("*.csv")});
        QVector<double> x;
        QVector<QVector<double>> spectra;
        if (!DataSemiQuantitative::readFolderXAxis(set.folder, names, x)
            || !DataSemiQuantitative::readFolderSpectra(set.folder, names, spectra))
            return false;
        // Without a converter both axes are the file's own. A and B are assigned to match the
        // choice in detectSamplePeaks(), so the two must change together.
        const QVector<double> converted = convert ? convert(x, settings.axisType) : x;
        const bool fileAxisIsA = settings.axisType == XAXIS_WAVELENGTH;
        const QVector<double> &A = fileAxisIsA ? x : converted;
        const QVector<double> &B = fileAxisIsA ? converted : x;

        DetectionRow row;
        row.concentration = set.concentration;
        row.total = spectra.size();
        for (const QVector<double> &y : qAsConst(spectra)) {
            QVector<double> positions;
            // Positions are taken from the file's axis, whichever axis type is shown, because the
            // markers are Raman shifts.
            for (const PeakRecord &peak : detectSamplePeaks(x, y, A, B, settings))
                positions.append(x.at(peak.peakIndex));
            if (isSampleDetected(positions, markers, tolerance))
                ++row.detected;
        }
        judged.append(row);
    }
    rows = judged;
    return true;
}

QString detectionTableText(const QStringList &headerNames, const QVector<DetectionRow> &rows)
{
    QString text = headerNames.value(0) + "," + headerNames.value(1) + "," + headerNames.value(2) + ",POD\n";
    for (const DetectionRow &row : rows) {
        // POD is a percentage here, not the share from 0 to 1 used for scoring: 3 of 8 gives
        // "37.5%". A set without spectra gives 0%.
        const double pod = row.total > 0 ? double(row.detected) / double(row.total) * 100.0 : 0.0;
        text += QString::number(row.concentration, 'g', 6) + "," + QString::number(row.detected) + ","
                + QString::number(row.total) + "," + QString::number(pod, 'g', 6) + "%\n";
    }
    return text;
}
