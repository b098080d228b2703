/*
 * Learns a detection threshold per marker peak from a folder of model spectra, then measures how
 * often test spectra exceed it. handle() drives one run in a fixed order: the model folder fills
 * modelXAxis, modelSpectra and records; the statistics add an axis index and threshold to each
 * record; each test set then yields one POD per record; scores and the table come last. The index
 * found on the model axis is reused on the test spectra, so a test set must have an axis of the
 * same length. A failure while learning ends the run, whereas an unusable test set just counts as
 * POD 0.
 */
#include "quantitative/semiquant/DataSemiQuantitative.h"

#include "app/AppPaths.h"
#include "app/AppendFile.h"
#include "app/ReplacementFile.h"
#include "app/SafeNames.h"
#include "fileformats/SpectrumCsvText.h"
#include "quantitative/SpectrumFolderReading.h"

#include <QDebug>
#include <QDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// The running maximum is kept as a 32-bit whole number, as the thresholds were always learnt;
// values past its range saturate and a value that is not a number counts as 0.
int truncatedValue(double v)
{
    // The range checks must precede the cast, because converting NaN or an out-of-range double to
    // int is undefined behaviour.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// Six significant digits, not decimals: 1001.25 stays "1001.25", while 1234567 becomes
// "1.23457e+06".
QString number6(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

DataSemiQuantitative::DataSemiQuantitative(double snr, QString substanceName, const MarkerPeakMap &markers,
                                           SemiQuantitativeModelFolder model, QVector<TestDataSet> testSets,
                                           QObject *parent)
    : QObject(parent), markers(markers), nameFilters{QStringLiteral("*.csv")}, snr(snr),
      substanceName(std::move(substanceName)), modelConcentration(model.concentration),
      modelFolder(std::move(model.folder)), testSets(std::move(testSets))
{
}

bool DataSemiQuantitative::readFolderXAxis(const QString &folder, const QStringList &names, QVector<double> &x)
{
    x.clear();
    if (names.isEmpty())
        return false;
    // Only the first file is read, and it stands for the whole folder's axis. x was cleared above,
    // so a failed read leaves it empty rather than holding an older axis.
    QVector<QVector<double>> columns;
    if (!SpectrumFolderReading::readFolderColumn(folder, names.mid(0, 1), 0, columns,
                                                 SpectrumFolderReading::OnFailure::Stop))
        return false;
    x = columns.at(0);
    return true;
}

bool DataSemiQuantitative::readFolderSpectra(const QString &folder, const QStringList &names,
                                             QVector<QVector<double>> &spectra)
{
    return SpectrumFolderReading::readFolderColumn(folder, names, 1, spectra,
                                                   SpectrumFolderReading::OnFailure::ReadRest);
}

// An empty axis gives hi = -1 and skips the loop. For the axis 100, 101, 102, 103 and position
// 102, mid is first 1 (101 is too small), then 2, which is returned.
int DataSemiQuantitative::findAxisIndex(const QVector<double> &x, double position)
{
    int lo = 0;
    int hi = x.size() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (std::fabs(x.at(mid) - position) < 1e-12)
            return mid;
        if (x.at(mid) < position)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

bool DataSemiQuantitative::windowMaxima(const QVector<QVector<double>> &spectra, int index, int halfWidth,
                                        QVector<double> &maxima, QVector<bool> *hasWindow)
{
    maxima.clear();
    if (hasWindow)
        hasWindow->clear();
    // Only the first spectrum decides whether the index is usable at all; shorter spectra after it
    // are handled one by one below.
    if (index < 0 || spectra.isEmpty() || index >= spectra.first().size())
        return false;
    for (const QVector<double> &s : spectra) {
        const int first = std::max(0, index - halfWidth);
        const int last = std::min(int(s.size()) - 1, index + halfWidth);
        // With index 100 and halfWidth 5, a spectrum of 97 points is searched from 95 to 96, but
        // one of 90 points gives first 95 and last 89, so it has no window. The 0.0 placeholder
        // keeps maxima and hasWindow aligned with the spectra.
        if (first > last) {
            maxima.append(0.0);
            if (hasWindow)
                hasWindow->append(false);
            continue;
        }
        int running = truncatedValue(s.at(first));
        for (int k = first + 1; k <= last; ++k) {
            // The raw value is compared with the truncated maximum: after 7.2 the maximum is 7,
            // and 7.9 passes the test but is stored as 7 again. A NaN here compares false and is
            // skipped.
            if (s.at(k) > running)
                running = truncatedValue(s.at(k));
        }
        maxima.append(running);
        if (hasWindow)
            hasWindow->append(true);
    }
    return true;
}

// For maxima 90, 100 and 110 the mean is 100 and σ is √(200/3) ≈ 8.165, so the threshold is about
// 80.98. A single maximum has σ 0 and becomes the threshold itself.
double DataSemiQuantitative::detectionThreshold(const QVector<double> &maxima)
{
    if (maxima.isEmpty())
        return 0.0;
    const double n = maxima.size();
    double sum = 0.0;
    for (double v : maxima)
        sum += v;
    const double mean = sum / n;
    double squares = 0.0;
    for (double v : maxima)
        squares += (v - mean) * (v - mean);
    return mean - 2.33 * std::sqrt(squares / n);
}

// The last set counts for the marker and all earlier ones against it, so the order of the sets
// matters. PODs 0.1, 0.2 and 0.9 give 50 × 2^(0.9 − 0.3) ≈ 75.8; a lone set scores between 50 and
// 100.
double DataSemiQuantitative::markerScore(const QVector<double> &pods)
{
    if (pods.isEmpty())
        return 0.0;
    double others = 0.0;
    for (int j = 0; j + 1 < pods.size(); ++j)
        others += pods.at(j);
    return 50.0 * std::pow(2.0, pods.last() - others);
}

QString DataSemiQuantitative::podFilePath(const QString &saveFolder) const
{
    return SpectrumFolderReading::joinPath(saveFolder, sanitizeFileName("pod_" + substanceName + ".csv"));
}

void DataSemiQuantitative::handle(QString saveFolder)
{
    runCounter = 1;
    records.clear();
    // Zero is accepted for the SNR and the concentrations; only negative values and empty folders
    // are refused.
    bool valid = !saveFolder.isEmpty() && !(snr < 0) && !(modelConcentration < 0) && !modelFolder.isEmpty();
    // The score weighs the last set against the others: without a set there is nothing to score.
    valid = valid && !testSets.isEmpty();
    for (const TestDataSet &set : qAsConst(testSets))
        valid = valid && !(set.concentration < 0) && !set.folder.isEmpty();
    if (!valid) {
        Q_EMIT signalHandleFinish(false);
        return;
    }
    if (!readModelFolder() || !computeMarkerStatistics()) {
        Q_EMIT signalHandleFinish(false);
        return;
    }
    QVector<QVector<double>> pods;
    for (int j = 0; j < testSets.size(); ++j)
        pods.append(evaluateTestSet(j));
    // Scores must be set before the table is written, since its rows read them from records. The
    // table in turn is written before signalExportPdf is emitted.
    computeScores(pods);
    writePodCsv(saveFolder, pods);
    Q_EMIT signalExportPdf();
    Q_EMIT signalHandleFinish(true);
}

bool DataSemiQuantitative::readModelFolder()
{
    const QStringList names = SpectrumCsvText::listDirectoryFiles(modelFolder, nameFilters);
    if (names.isEmpty())
        return false;
    if (!readFolderXAxis(modelFolder, names, modelXAxis))
        return false;
    if (!readFolderSpectra(modelFolder, names, modelSpectra))
        return false;
    // Strictly inside the axis: a descending axis holds no marker.
    for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
        const double p = it.key();
        // A marker on either end point is dropped too: an axis from 200 to 3000 leaves out 200 but
        // keeps 201. If no marker remains the run goes on, and the table has only its header.
        if (modelXAxis.first() < p && p < modelXAxis.last()) {
            MarkerPeakRecord record;
            record.position = p;
            records.append(record);
        }
    }
    Q_EMIT signalProgressBarvalue(20);
    std::stable_sort(records.begin(), records.end(),
                     [](const MarkerPeakRecord &a, const MarkerPeakRecord &b) { return a.position < b.position; });
    return true;
}

// Needs the records and spectra from readModelFolder(). A marker inside the range that is not
// itself an axis point gets index -1, which makes windowMaxima() fail and ends the run.
bool DataSemiQuantitative::computeMarkerStatistics()
{
    const QString folder = QDir(AppPaths::applicationDir()).filePath(QStringLiteral("ModelPeak"));
    for (MarkerPeakRecord &record : records) {
        record.index = findAxisIndex(modelXAxis, record.position);
        QVector<double> maxima;
        QVector<bool> hasWindow;
        if (!windowMaxima(modelSpectra, record.index, 5, maxima, &hasWindow))
            return false;
        // A model spectrum that has no point at the marker cannot take part in its threshold.
        if (hasWindow.contains(false))
            return false;
        appendIntensityLine(folder, QStringLiteral("ModelPeak.csv"), record.position, maxima, hasWindow);
        record.threshold = detectionThreshold(maxima);
    }
    return true;
}

QVector<double> DataSemiQuantitative::evaluateTestSet(int set)
{
    // Counted before any early return, so a skipped set still uses up its number. handle() starts
    // at 1, hence a first set in folder "low" writes "low2.csv".
    ++runCounter;
    QVector<double> pods(records.size(), 0.0);
    const TestDataSet &test = testSets.at(set);
    const QStringList names = SpectrumCsvText::listDirectoryFiles(test.folder, nameFilters);
    QVector<double> x;
    // The result already has one zero per record, so returning early still gives computeScores()
    // and writePodCsv() a full row. Only the number of axis points is compared, not their values.
    if (!readFolderXAxis(test.folder, names, x) || x.size() != modelXAxis.size())
        return pods;
    QVector<QVector<double>> spectra;
    // The result is ignored on purpose: a refused file leaves an empty spectrum, which has no
    // window and counts as not detected.
    readFolderSpectra(test.folder, names, spectra);
    const QString folder = QDir(AppPaths::applicationDir()).filePath(QStringLiteral("Test"));
    const QString fileName = QDir(test.folder).dirName() + QString::number(runCounter) + ".csv";
    for (int i = 0; i < records.size(); ++i) {
        QVector<double> maxima;
        QVector<bool> hasWindow;
        // Records are in ascending position, so once the first spectrum is too short for one
        // marker it is too short for the later ones. Their PODs stay 0.
        if (!windowMaxima(spectra, records.at(i).index, 5, maxima, &hasWindow))
            break;
        appendIntensityLine(folder, fileName, records.at(i).position, maxima, hasWindow);
        int above = 0;
        for (int k = 0; k < maxima.size(); ++k) {
            if (hasWindow.at(k) && maxima.at(k) > records.at(i).threshold)
                ++above;
        }
        // The divisor includes spectra without a window: 9 hits among 10 files, one of them
        // refused, give 0.9. It cannot be zero, as windowMaxima() fails on an empty list.
        pods[i] = double(above) / double(spectra.size());
    }
    return pods;
}

void DataSemiQuantitative::computeScores(const QVector<QVector<double>> &pods)
{
    for (int i = 0; i < records.size(); ++i) {
        QVector<double> ofMarker;
        // pods is indexed by set, then by marker; this gathers one marker's values across the
        // sets, in set order as markerScore() needs.
        for (const QVector<double> &set : pods)
            ofMarker.append(set.at(i));
        records[i].score = markerScore(ofMarker);
    }
}

void DataSemiQuantitative::writePodCsv(const QString &saveFolder, const QVector<QVector<double>> &pods) const
{
    QString text = QStringLiteral(" ");
    for (const TestDataSet &set : testSets)
        text += ",X" + number6(set.concentration) + "ppm";
    text += ",score,standard peak\n";
    // Columns must follow the header's order: position, one POD per set, score, threshold.
    for (int i = 0; i < records.size(); ++i) {
        text += number6(records.at(i).position);
        for (const QVector<double> &set : pods)
            text += "," + number6(set.at(i));
        text += "," + number6(records.at(i).score) + "," + number6(records.at(i).threshold) + "\n";
    }
    const QByteArray bytes = text.toUtf8();
    std::string error;
    if (!ReplacementFile::writeWhole(podFilePath(saveFolder).toStdString(), bytes.constData(), size_t(bytes.size()),
                                     &error))
        qWarning() << "semi-quantitative POD table not written:" << podFilePath(saveFolder)
                   << QString::fromStdString(error);
}

void DataSemiQuantitative::appendIntensityLine(const QString &folder, const QString &fileName, double position,
                                               const QVector<double> &maxima, const QVector<bool> &hasWindow) const
{
    // Spectra without a point at the marker have no maximum to record.
    QString line = number6(position) + ",";
    for (int k = 0; k < maxima.size(); ++k) {
        // Skipped spectra leave no empty cell, so columns need not line up with the file list:
        // maxima 90, 0, 110 with no window for the second give "1001,90,110,". A missing flag
        // counts as having a window.
        if (hasWindow.value(k, true))
            line += number6(maxima.at(k)) + ",";
    }
    line += "\n";
    QString error;
    if (!QDir().mkpath(folder)
        || !AppendFile::appendWhole(QDir(folder).filePath(sanitizeFileName(fileName)), line.toUtf8(), &error))
        qWarning() << "semi-quantitative intensities not appended in" << folder << error;
}
