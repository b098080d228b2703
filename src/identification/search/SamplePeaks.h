#pragma once

#include <QVector>

// The sample's peaks as the Raman searches find them: findPeaksCwt of the
// intensities with the wavelet widths 1 to 29 and the ridge threshold 800.
QVector<int> samplePeakIndices(const QVector<double> &y);
