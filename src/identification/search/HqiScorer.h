#pragma once

#include <QList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

class HqiLibraryMatrix;

// Hit-quality index of a library record against a sample spectrum: both are
// put on a common integer Raman-shift grid and scored as the squared
// normalised inner product of their non-negative parts,
//   HQI = (Σ s·l)² / (Σ s² · Σ l²) · 100.
// A cheap peak pre-test first gives 0 to records whose listed peaks hardly
// meet the sample's peaks. The pre-test radius is 10 cm-1 for the HQI search
// and 30 cm-1 for mixture analysis; everything else is the same routine.
class HqiScorer
{
public:
    // How far a record got.
    enum Stage {
        BadArrays,     // "prewavelength"/"preintensity" missing or of the wrong size
        PreTestFailed, // fewer than 10 % of its listed peaks meet a sample peak
        NoOverlap,     // empty axis or no common grid
        Scored,        // scored on the grid (the score may still be 0)
    };
    struct Result
    {
        double score = 0.0; // percent, 0 … 100; never NaN or infinite
        Stage stage = BadArrays;
    };

    // samplePeaks: indices into the sample (findPeaksCwt of its intensities).
    HqiScorer(const QVector<double> &sampleX, const QVector<double> &sampleY, const QVector<int> &samplePeaks,
              double pretestRadius = 10.0);

    // Not for use by several threads at once (the sample's grid is cached).
    Result score(const QVariantMap &record) const;

    // The x value that ends the sample on the common grid, when the sample's
    // intensities were cut shorter than its axis (mixture analysis); by default
    // the x of the last intensity.
    void setSampleAxisEnd(double lastX)
    {
        m_axisEnd = lastX;
        m_gridValid = false;
    }

    // Scores every record in order; progress(i × 100 / n) before record i. Returns
    // the scores in record order and leaves the records as they are: writing a
    // score into each of thousands of maps would cost more than the product
    // itself and copy every map its source still shares; the caller writes the
    // scores of the records it keeps (see selectRankedResults).
    // With a matrix (see HqiLibraryMatrix), the library side is kept in it for
    // later searches of other samples, and records kept from earlier searches are
    // scored together by one matrix-vector product.
    QVector<double> scoreLibrary(const QList<QVariantMap> &library, const std::function<void(int)> &progress = {}) const;
    QVector<double> scoreLibrary(const QList<QVariantMap> &library, HqiLibraryMatrix &matrix,
                                 const std::function<void(int)> &progress = {}) const;

    // One spectrum on the grid of bins start, start+1, …, start+bins−1: each
    // point goes to bin trunc(x) − start (points outside are passed over), gaps
    // are filled linearly from the last written bin, a point falling into the
    // bin last written (or an earlier one) is averaged with it. The state starts
    // at bin 0 with value 0. Points with a non-finite x are passed over.
    static QVector<double> resampleOntoGrid(const double *x, const double *y, int n, int start, int bins);
    // (Σ s·l)² / (Σ s² · Σ l²) · 100 over the non-negative parts; 0 when a sum is 0,
    // when the value exceeds 100, or when it is not finite. A value within the
    // rounding of the three sums of 100 is 100 (a record proportional to the
    // sample), whatever order the sums were taken in.
    static double hqiOfGrids(const QVector<double> &sample, const QVector<double> &library);

private:
    struct RecordView;
    // Reads and checks a record up to its grid; Scored when it is to be scored on view's grid.
    Stage viewRecord(const QVariantMap &record, RecordView *view) const;
    // Its arrays and their checks, which do not depend on the sample: BadArrays, or Scored with view's arrays set.
    static Stage readArrays(const QVariantMap &record, RecordView *view);
    // The pre-test and the grid of a record whose arrays passed (view's arrays set).
    Stage placeRecord(const QVariantMap &record, RecordView *view) const;
    // The record's listed peak indices for the pre-test (at most 200, up to the first 0);
    // -1 when its peak lists are too long for the pre-test.
    static int listedPeaks(const QVariantMap &record, qint32 *table);
    // placeRecord on the listed peaks (listed −1: no pre-test).
    Stage placeListed(const qint32 *table, int listed, RecordView *view) const;
    // The common grid of a record whose axis runs from firstX to lastX.
    Stage placeAxis(double firstX, double lastX, RecordView *view) const;
    // Makes the sample's grid (and its non-negative part) the one of start and bins.
    void useSampleGrid(int start, int bins) const;
    // The score of a viewed record on its own.
    double scoreOnGrid(const RecordView &view) const;
    static void resampleInto(const double *x, const double *y, int n, int start, int bins, QVector<double> *grid);
    static void resampleInto(const double *x, const double *y, int n, int start, int bins, double *grid);

    QVector<double> m_x;
    QVector<double> m_y;
    QVector<int> m_peaks;
    double m_radius;
    double m_axisEnd;
    // The sample on the grid of the last record scored (a scorer serves one thread at a time).
    mutable QVector<double> m_sampleGrid;
    mutable int m_gridStart = 0;
    mutable int m_gridBins = -1;
    mutable bool m_gridValid = false;
    mutable QVector<double> m_samplePositive; // the sample's grid, negative values as 0
    mutable double m_sampleSquares = 0;       // Σ of its squares
};

// The library side of the HQI scores, kept between searches: every record's
// non-negative part on the common grid as one row of a contiguous matrix, with
// its sum of squares, so that a search is one matrix-vector product over it. A
// row stays while its record holds the very arrays it was made from (Qt's
// shared arrays change only through a copy, so equal data pointers mean equal
// values); a library read again, or a sample on another grid, makes the rows again.
// Like the scorer, for one thread at a time.
class HqiLibraryMatrix
{
public:
    HqiLibraryMatrix();
    ~HqiLibraryMatrix();
    HqiLibraryMatrix(const HqiLibraryMatrix &) = delete;
    HqiLibraryMatrix &operator=(const HqiLibraryMatrix &) = delete;

    // Rows made (or made again) since construction: a search over an unchanged library on the same grid makes none.
    qint64 rowsMade() const;
    void clear();

private:
    friend class HqiScorer;
    struct State;
    std::unique_ptr<State> d;
};

// The selection rule of the ranking searches: walk the order, stop after
// maxResults positions, pass over scores below the threshold, and append a
// copy of each accepted record with "purity" = the int 100 and, when scoreKey
// is given, its score (a double) under that key.
QList<QVariantMap> selectRankedResults(const QList<QVariantMap> &library, const QVector<double> &scores,
                                       const QVector<int> &order, int threshold, int maxResults,
                                       const QString &scoreKey = QString());
