#include "processing/WaveletTransform.h"

#include "processing/FlatRidges.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace {

// Rows 1 to 5 (the second to the sixth width) start ridges.
constexpr int firstStartRow = 1;
constexpr int lastStartRow = 5;
constexpr double minimumStraightness = 0.2;

// The Ricker wavelet's points written into out.
void rickerInto(int points, double a, double *out)
{
    const double amplitude = 2.0 / (std::sqrt(3.0 * a) * std::pow(M_PI, 0.25));
    const double widthSquared = a * a;
    const double centre = (points - 1.0) / 2.0;
    for (int i = 0; i < points; ++i) {
        const double x = i - centre;
        const double xSquared = x * x;
        out[i] = amplitude * (1.0 - xSquared / widthSquared) * std::exp(-xSquared / (2.0 * widthSquared));
    }
}

// Points of the wavelet of width a convolved with n samples.
int waveletPoints(int n, int a)
{
    return static_cast<int>(std::min<long long>(n, 10LL * a));
}

// The transform length of the convolution of n samples with m points: the power of two that holds
// all n + m - 1 outputs (at least 2, below which the transform fails).
int convolutionLength(int n, int m)
{
    const double full = static_cast<double>(n) + m - 1.0;
    return std::max(2, static_cast<int>(std::pow(2.0, std::ceil(std::log2(full)))));
}

// One thread's half spectra of the wavelets of its last transform, kept for the next call: the
// spectrum length and widths rarely change between redraws, and each spectrum costs a transform.
// Transforms whose spectra would take more than a few megabytes compute them row by row instead.
struct WaveletSpectra
{
    static constexpr size_t keptBins = size_t(1) << 18;

    int n = 0;
    std::vector<int> widths;
    std::vector<size_t> offsets; // where each row's spectrum starts in kept
    std::vector<std::complex<double>> kept;
    bool complete = false;

    // Scratch of the current call.
    std::vector<double> padded;
    std::vector<std::complex<double>> spectrum;
    std::vector<std::complex<double>> product;
    std::vector<double> output;
    std::vector<int> dataLengths; // transform lengths of the data's spectra in dataSpectra
    std::vector<std::vector<std::complex<double>>> dataSpectra;

    bool holds(int samples, const Eigen::VectorXi &w) const
    {
        return complete && n == samples && widths.size() == static_cast<size_t>(w.size())
            && std::equal(widths.begin(), widths.end(), w.data());
    }
};

// The half spectrum of values[0 .. count) padded with zeros to length points.
void halfSpectrum(Eigen::FFT<double> &fft, WaveletSpectra &work, const double *values, int count, int length,
                  std::complex<double> *spectrum)
{
    work.padded.assign(static_cast<size_t>(length), 0.0);
    std::copy(values, values + count, work.padded.begin());
    fft.fwd(spectrum, work.padded.data(), length);
}

void waveletSpectrum(Eigen::FFT<double> &fft, WaveletSpectra &work, int n, int a, std::complex<double> *spectrum)
{
    const int points = waveletPoints(n, a);
    work.output.resize(static_cast<size_t>(points));
    rickerInto(points, a, work.output.data());
    halfSpectrum(fft, work, work.output.data(), points, convolutionLength(n, points), spectrum);
}

void keepWaveletSpectra(Eigen::FFT<double> &fft, WaveletSpectra &work, int n, const Eigen::VectorXi &widths)
{
    work.complete = false;
    work.n = n;
    work.widths.assign(widths.data(), widths.data() + widths.size());
    work.offsets.resize(static_cast<size_t>(widths.size()));
    size_t total = 0;
    for (Eigen::Index r = 0; r < widths.size(); ++r) {
        work.offsets[r] = total;
        total += static_cast<size_t>(convolutionLength(n, waveletPoints(n, widths[r])) / 2 + 1);
    }
    if (total > WaveletSpectra::keptBins) {
        work.kept.clear();
        work.kept.shrink_to_fit();
        return;
    }
    work.kept.resize(total);
    for (Eigen::Index r = 0; r < widths.size(); ++r)
        waveletSpectrum(fft, work, n, widths[r], work.kept.data() + work.offsets[r]);
    work.complete = true;
}

template <typename Compare>
Eigen::VectorXi relativeExtrema1D(const Eigen::VectorXd &values, int order, Compare strictlyBeyond)
{
    const Eigen::Index n = values.size();
    // Without a neighbour to compare with nothing is an extremum (not everything).
    if (order < 1)
        return Eigen::VectorXi::Zero(n);
    Eigen::VectorXi mask = Eigen::VectorXi::Ones(n);
    // Neighbours past either end are read at the end itself.
    for (Eigen::Index i = 0; i < n; ++i) {
        for (long long shift = 1; shift <= order; ++shift) {
            const double after = values[static_cast<Eigen::Index>(std::min<long long>(i + shift, n - 1))];
            const double before = values[static_cast<Eigen::Index>(std::max<long long>(i - shift, 0))];
            if (!(strictlyBeyond(values[i], after) && strictlyBeyond(values[i], before))) {
                mask[i] = 0;
                break;
            }
        }
    }
    return mask;
}

template <typename RowOperation>
Eigen::MatrixXi maskByRow(const Eigen::MatrixXd &matrix, int order, RowOperation rowOperation)
{
    Eigen::MatrixXi mask(matrix.rows(), matrix.cols());
    for (Eigen::Index r = 0; r < matrix.rows(); ++r)
        mask.row(r) = rowOperation(Eigen::VectorXd(matrix.row(r).transpose()), order).transpose();
    return mask;
}

// A maxima mask read as the ridge search reads it: a point is on when it holds exactly 1.
struct MatrixMask
{
    const Eigen::MatrixXi &mask;
    bool operator()(int r, int c) const { return mask(r, c) == 1; }
};

struct RowMask
{
    const unsigned char *mask;
    int cols;
    bool operator()(int r, int c) const { return mask[static_cast<size_t>(r) * cols + c] != 0; }
};

// The first of rows 1..5 with a maximum in the column, -1 when none.
template <typename Mask>
int ridgeStartRow(const Mask &mask, int rowCount, int column)
{
    for (int r = firstStartRow; r <= lastStartRow && r < rowCount; ++r) {
        if (mask(r, column))
            return r;
    }
    return -1;
}

// The column next to column on the given row, trying c+1, c-1, c in that order; -1 when none is a maximum.
template <typename Mask>
int nextRidgeColumn(const Mask &mask, int row, int column)
{
    if (mask(row, column + 1))
        return column + 1;
    if (mask(row, column - 1))
        return column - 1;
    if (mask(row, column))
        return column;
    return -1;
}

// Grows the ridge from (startRow, startColumn) at both ends: columnAtRow[r] is its column on row r
// for top <= r <= bottom. An end stops when no neighbour is a maximum, at row 1 or the last row,
// and once its column leaves 1 < c < n-2, where c±1 could leave the inner columns.
template <typename Mask>
void growRidge(const Mask &mask, int rowCount, int n, int startRow, int startColumn, int *columnAtRow, int *top, int *bottom)
{
    const auto inner = [n](int c) { return 1 < c && c < n - 2; };
    columnAtRow[startRow] = startColumn;
    int row = startRow;
    int column = startColumn;
    while (row > 1 && inner(column)) {
        const int next = nextRidgeColumn(mask, row - 1, column);
        if (next < 0)
            break;
        column = next;
        columnAtRow[--row] = column;
    }
    *top = row;
    row = startRow;
    column = startColumn;
    while (row < rowCount - 1 && inner(column)) {
        const int next = nextRidgeColumn(mask, row + 1, column);
        if (next < 0)
            break;
        column = next;
        columnAtRow[++row] = column;
    }
    *bottom = row;
}

void copyToRows(const Eigen::MatrixXd &matrix, std::vector<double> &rows)
{
    rows.resize(static_cast<size_t>(matrix.size()));
    Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(rows.data(), matrix.rows(), matrix.cols()) =
        matrix;
}

} // namespace

Eigen::VectorXd rickerWavelet(int points, double a)
{
    Eigen::VectorXd wavelet(std::max(points, 0));
    rickerInto(points, a, wavelet.data());
    return wavelet;
}

bool cwtTransformRows(const double *data, int n, const Eigen::VectorXi &widths, std::vector<double> &rows)
{
    const auto count = static_cast<int>(widths.size());
    if (n <= 0 || (count > 0 && widths.minCoeff() < 1)) {
        rows.clear();
        return false;
    }
    rows.resize(static_cast<size_t>(count) * static_cast<size_t>(n));

    // The transform object caches twiddle factors per length; one per thread keeps this reentrant.
    // Real inputs: only the N/2 + 1 bins of the lower half are formed, multiplied and transformed
    // back (the inverse divides by N).
    thread_local Eigen::FFT<double> fft = [] {
        Eigen::FFT<double> f;
        f.SetFlag(Eigen::FFT<double>::HalfSpectrum);
        return f;
    }();
    thread_local WaveletSpectra work;
    if (!work.holds(n, widths))
        keepWaveletSpectra(fft, work, n, widths);
    work.dataLengths.clear();

    for (int r = 0; r < count; ++r) {
        const int points = waveletPoints(n, widths[r]);
        const int length = convolutionLength(n, points);
        const size_t bins = static_cast<size_t>(length / 2 + 1);
        // The data's spectrum, once per transform length.
        size_t d = 0;
        while (d < work.dataLengths.size() && work.dataLengths[d] != length)
            ++d;
        if (d == work.dataLengths.size()) {
            work.dataLengths.push_back(length);
            if (work.dataSpectra.size() < work.dataLengths.size())
                work.dataSpectra.emplace_back();
            work.dataSpectra[d].resize(bins);
            halfSpectrum(fft, work, data, n, length, work.dataSpectra[d].data());
        }
        const std::complex<double> *wavelet = nullptr;
        if (work.complete) {
            wavelet = work.kept.data() + work.offsets[r];
        } else {
            work.spectrum.resize(bins);
            waveletSpectrum(fft, work, n, widths[r], work.spectrum.data());
            wavelet = work.spectrum.data();
        }
        work.product.resize(bins);
        const std::complex<double> *signal = work.dataSpectra[d].data();
        for (size_t k = 0; k < bins; ++k) {
            work.product[k] = signal[k];
            work.product[k] *= wavelet[k];
        }
        work.output.resize(static_cast<size_t>(length));
        fft.inv(work.output.data(), work.product.data(), length);
        // The "same" part: the full convolution from the wavelet's centre sample floor((points - 1) / 2).
        const int offset = (points - 1) / 2;
        std::copy(work.output.begin() + offset, work.output.begin() + offset + n, rows.begin() + static_cast<size_t>(r) * n);
    }
    return true;
}

Eigen::MatrixXd cwtTransform(const Eigen::VectorXd &data, const Eigen::VectorXi &widths, const std::string &)
{
    std::vector<double> rows;
    const auto n = static_cast<int>(data.size());
    if (!cwtTransformRows(data.data(), n, widths, rows))
        return Eigen::MatrixXd();
    return Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(rows.data(), widths.size(), n);
}

Eigen::VectorXi relativeMaxima1D(const Eigen::VectorXd &values, int order)
{
    return relativeExtrema1D(values, order, [](double v, double neighbour) { return v > neighbour; });
}

Eigen::VectorXi relativeMinima1D(const Eigen::VectorXd &values, int order)
{
    return relativeExtrema1D(values, order, [](double v, double neighbour) { return v < neighbour; });
}

Eigen::MatrixXi relativeMaximaMask(const Eigen::MatrixXd &matrix, int order)
{
    return maskByRow(matrix, order, relativeMaxima1D);
}

Eigen::MatrixXi relativeMinimaMask(const Eigen::MatrixXd &matrix, int order)
{
    return maskByRow(matrix, order, relativeMinima1D);
}

void relativeExtremaRows(const TransformRows &transform, bool maxima, std::vector<unsigned char> &mask)
{
    const int n = transform.cols;
    mask.assign(static_cast<size_t>(transform.rows) * static_cast<size_t>(n), 0);
    // The first and last columns compare with themselves when their neighbours are clipped: never strict.
    for (int r = 0; r < transform.rows; ++r) {
        const double *v = transform.row(r);
        unsigned char *m = mask.data() + static_cast<size_t>(r) * n;
        if (maxima) {
            for (int i = 1; i < n - 1; ++i)
                m[i] = static_cast<unsigned char>((v[i] > v[i - 1]) & (v[i] > v[i + 1]));
        } else {
            for (int i = 1; i < n - 1; ++i)
                m[i] = static_cast<unsigned char>((v[i] < v[i - 1]) & (v[i] < v[i + 1]));
        }
    }
}

RidgeLine traceRidgeLine(const Eigen::MatrixXi &maximaMask, int startColumn)
{
    RidgeLine ridge;
    const auto rowCount = static_cast<int>(maximaMask.rows());
    const auto n = static_cast<int>(maximaMask.cols());
    if (startColumn < 0 || startColumn >= n)
        return ridge;
    const MatrixMask mask{maximaMask};
    const int startRow = ridgeStartRow(mask, rowCount, startColumn);
    if (startRow < 0)
        return ridge;
    std::vector<int> columnAtRow(static_cast<size_t>(rowCount));
    int top = 0;
    int bottom = 0;
    growRidge(mask, rowCount, n, startRow, startColumn, columnAtRow.data(), &top, &bottom);
    for (int r = top; r <= bottom; ++r) {
        ridge.rows.push_back(r);
        ridge.columns.push_back(columnAtRow[r]);
    }
    return ridge;
}

void traceFlatRidges(const TransformRows &transform, std::vector<unsigned char> &mask, FlatRidges &ridges)
{
    ridges.clear();
    if (transform.rows <= lastStartRow)
        return;
    relativeExtremaRows(transform, true, mask);
    const int rowCount = transform.rows;
    const int n = transform.cols;
    const RowMask maxima{mask.data(), n};
    thread_local std::vector<int> columnAtRow;
    columnAtRow.resize(static_cast<size_t>(rowCount));

    // Every column with a maximum in rows 1..5 starts one ridge, in column order.
    for (int c = 0; c < n; ++c) {
        const int startRow = ridgeStartRow(maxima, rowCount, c);
        if (startRow < 0)
            continue;
        int top = 0;
        int bottom = 0;
        growRidge(maxima, rowCount, n, startRow, c, columnAtRow.data(), &top, &bottom);
        const int length = bottom - top + 1;
        if (length < 2)
            continue;
        int moves = 0;
        for (int r = top; r < bottom; ++r)
            moves += std::abs(columnAtRow[r + 1] - columnAtRow[r]);
        const double straightness = 1.0 - static_cast<double>(moves) / length;
        if (!(straightness > minimumStraightness))
            continue;
        // A repeat of the ridge kept just before: same length, ends and end columns.
        const int kept = ridges.count();
        if (kept > 0 && ridges.length(kept - 1) == length) {
            const int *rows = ridges.rowsOf(kept - 1);
            const int *columns = ridges.columnsOf(kept - 1);
            if (rows[0] == top && rows[length - 1] == bottom && columns[0] == columnAtRow[top]
                && columns[length - 1] == columnAtRow[bottom])
                continue;
        }
        for (int r = top; r <= bottom; ++r) {
            ridges.rows.push_back(r);
            ridges.columns.push_back(columnAtRow[r]);
        }
        ridges.close();
    }
}

std::vector<RidgeLine> traceRidgeLines(const Eigen::MatrixXd &transform)
{
    std::vector<RidgeLine> ridges;
    if (transform.rows() <= lastStartRow)
        return ridges;
    std::vector<double> rows;
    copyToRows(transform, rows);
    std::vector<unsigned char> mask;
    FlatRidges flat;
    traceFlatRidges({rows.data(), static_cast<int>(transform.rows()), static_cast<int>(transform.cols())}, mask, flat);
    ridges.resize(static_cast<size_t>(flat.count()));
    for (int k = 0; k < flat.count(); ++k) {
        ridges[k].rows.assign(flat.rowsOf(k), flat.rowsOf(k) + flat.length(k));
        ridges[k].columns.assign(flat.columnsOf(k), flat.columnsOf(k) + flat.length(k));
    }
    return ridges;
}
