#pragma once

#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// The Raman semi-quantitative detection model of one substance. From a folder of model spectra it
// learns a detection threshold per marker peak (mean − 2.33 σ of the spectra's maxima around the
// peak); for every test data set it finds the share of spectra above that threshold (the
// probability of detection, POD) and scores each marker. It writes the POD table
// "<save folder>/pod_<substance>.csv" and appends the maxima it used to "ModelPeak/ModelPeak.csv"
// and "Test/<set folder><j + 2>.csv" under the application folder. One object serves one run, on
// the GUI thread.
class DataSemiQuantitative : public QObject
{
    Q_OBJECT
public:
    DataSemiQuantitative(double snr, QString substanceName, const MarkerPeakMap &markers,
                         SemiQuantitativeModelFolder model, QVector<TestDataSet> testSets, QObject *parent = nullptr);

    // Column 0 of the first listed file: the folder's x axis. False without a file or when the
    // first file yields no column.
    static bool readFolderXAxis(const QString &folder, const QStringList &names, QVector<double> &x);
    // Column 1 of every listed file, in list order. A refused file fails the read, but the
    // remaining files are still read (its entry stays empty).
    static bool readFolderSpectra(const QString &folder, const QStringList &names, QVector<QVector<double>> &spectra);

    // The index of the axis value within 1e-12 of position, by bisection of an ascending axis;
    // -1 when there is none.
    static int findAxisIndex(const QVector<double> &x, double position);
    // Per spectrum, the maximum of s[index − halfWidth … index + halfWidth], clamped to the
    // spectrum's own points and taken on whole numbers (each value truncated toward zero).
    // False when index < 0 or index is not below the length of the first spectrum. A spectrum
    // without a point in the window gets no value: hasWindow (when given) is false there.
    static bool windowMaxima(const QVector<QVector<double>> &spectra, int index, int halfWidth,
                             QVector<double> &maxima, QVector<bool> *hasWindow = nullptr);
    // mean − 2.33 σ, σ the standard deviation over n (not n − 1); 0 for no value.
    static double detectionThreshold(const QVector<double> &maxima);
    // 50 × 2^(P_last − (P_0 + … + P_(m−2))) over the PODs of one marker in set order; 0 for none.
    static double markerScore(const QVector<double> &pods);

    // The marker records of the last run, ascending by position.
    const QVector<MarkerPeakRecord> &markerRecords() const { return records; }
    // The POD table of a run into saveFolder: the substance name made a safe file name.
    QString podFilePath(const QString &saveFolder) const;

public Q_SLOTS:
    // Runs the whole computation; always ends with signalHandleFinish.
    void handle(QString saveFolder);

Q_SIGNALS:
    void signalHandleFinish(bool ok);
    void signalProgressBarvalue(int value);
    void signalExportPdf();

private:
    bool readModelFolder();
    bool computeMarkerStatistics();
    QVector<double> evaluateTestSet(int set);
    void computeScores(const QVector<QVector<double>> &pods);
    void writePodCsv(const QString &saveFolder, const QVector<QVector<double>> &pods) const;
    void appendIntensityLine(const QString &folder, const QString &fileName, double position,
                             const QVector<double> &maxima, const QVector<bool> &hasWindow) const;

    MarkerPeakMap markers;
    QStringList nameFilters;
    double snr = 0.0;
    QString substanceName;
    QVector<MarkerPeakRecord> records;
    double modelConcentration = 0.0;
    QString modelFolder;
    QVector<TestDataSet> testSets;
    QVector<double> modelXAxis;
    QVector<QVector<double>> modelSpectra;
    int runCounter = 1;
};
