#pragma once

#include <QString>
#include <QVector>

// One feature peak of a Raman spectrum: a short stretch (start to end, the
// apex between) that characterises a pure substance. The indices and the apex
// are not stored in the feature database; a feature read back has them at -1 / 0.
struct FeaturePeak
{
    int id = -1;          // feature id in the database; -1 until stored
    int startIndex = -1;  // index on the spectrum's axis where the feature starts
    double startShift = 0.0;
    int peakIndex = -1;   // index of the apex
    double peakShift = 0.0;
    int endIndex = -1;    // the intensities stop before it
    double endShift = 0.0;
    QVector<double> data; // intensities from startIndex up to but not including endIndex
    QString info;
};
