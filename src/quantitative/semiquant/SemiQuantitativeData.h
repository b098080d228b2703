#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// One test data set: spectra of the substance at one known concentration.
struct TestDataSet
{
    double concentration = 0.0; // mg/kg as entered (the POD table labels it "ppm")
    QString folder;             // folder of its "*.csv" spectra

    bool operator==(const TestDataSet &o) const { return concentration == o.concentration && folder == o.folder; }
};

// Marker peak position (Raman shift, cm-1, a whole number 0 to 4000) → must it be detected.
using MarkerPeakMap = QMap<double, bool>;

// The spectra the thresholds are learnt from: one folder at one known concentration.
struct SemiQuantitativeModelFolder
{
    double concentration = 0.0;
    QString folder;
};

// One marker peak inside the model x range.
struct MarkerPeakRecord
{
    double position = 0.0;
    int index = -1;         // of the position in the model x axis
    double threshold = 0.0; // mean − 2.33 σ of the model window maxima ("standard peak")
    double score = 0.0;
};

// Selection sort by ascending concentration: for each place the first strictly smallest later
// set is swapped in.
void sortTestDataSets(QVector<TestDataSet> &sets);

// The values as the panel lists them: QString::number(v, 'g', 6), joined by ",".
QString joinSemiQuantitativeValues(const QVector<double> &values);

// The description file the report script reads: "Name,N", "Concentration,c1,c2,…," and
// "Addr,S", each line ended by "\n".
QByteArray semiQuantitativeInfoText(const QString &substanceName, const QVector<TestDataSet> &sets,
                                    const QString &saveFolder);
