#pragma once

#include "records/PeakRecord.h"
#include "quantitative/semiquant/SemiQuantitativeData.h"

#include <QStringList>
#include <QVector>

#include <functional>

// Judging spectra directly against the marker peaks: the peaks of every spectrum of every test
// data set, a window of ± tolerance around each marker, and a detection rule per spectrum.

// How the peaks of a sample are found: the peak table's marking settings as the window holds them.
struct SamplePeakSettings
{
    bool markingOn = false;      // the box "标峰"
    bool snrSelected = true;     // "信噪比" chosen: the SNR is the threshold, no height test
    double snr = 0.0;            // its "信噪比:" field
    double minimumHeight = 0.0;  // its "最小峰值:" field, for the height test
    bool processedView = false;  // processed spectra shown in a mode whose peaks are not marked
    int axisType = 2;            // XAXIS_*: which record field the widths are read from
    double widthLimit = 0.0;     // peaks narrower than this are dropped
};

// The ridge threshold of the height test, where the SNR field is not used.
constexpr double SamplePeakHeightTestThreshold = 2000.0;

// The peaks of spectrum y over the file's axis x. A and B are the two axes the peak is described
// on (A carries the widths): A = x and B = the converted axis on the wavelength axis type, the
// other way round otherwise. Empty when marking is off, in the processed view, without a positive
// value or for an empty x or y.
QVector<PeakRecord> detectSamplePeaks(const QVector<double> &x, const QVector<double> &y, const QVector<double> &A,
                                      const QVector<double> &B, const SamplePeakSettings &settings);

// The detection rule of one spectrum over its peak positions: pairs of (peak, marker) with
// m − tol ≤ p ≤ m + tol are counted (two peaks in one window count twice). With must-detect
// markers every one of them must be matched as often as there are such markers; without, at
// least 2 pairs must match.
bool isSampleDetected(const QVector<double> &peakPositions, const MarkerPeakMap &markers, double tolerance);

struct DetectionRow
{
    double concentration = 0.0;
    int detected = 0;
    int total = 0;
};

// Converts an x axis to the axis type (the file services' convertXAxis).
using AxisConverter = std::function<QVector<double>(const QVector<double> &, int)>;

// One row per set, in the sets' order. False, with no rows, when a set's folder cannot be read.
bool judgeTestSets(const QVector<TestDataSet> &sets, const MarkerPeakMap &markers, double tolerance,
                   const SamplePeakSettings &settings, const AxisConverter &convert, QVector<DetectionRow> &rows);

// The detection table: header "<concentration>,<detected>,<total>,POD", then per row the three
// numbers and the POD in percent followed by "%".
QString detectionTableText(const QStringList &headerNames, const QVector<DetectionRow> &rows);
