/*
 * Small vector helpers in the style of array languages: convolution, ranges, selection by
 * condition or index, finite differences and container conversions. Results are returned as new
 * objects, except where a function fills a caller's QVector. Bad arguments mostly show up as an
 * empty result instead of an exception, so callers have to check sizes. The sparse differences
 * share one routine that works on ascending (index, value) lists, and that order is what allows
 * the results to be appended straight into Eigen's sparse storage.
 */
#include "processing/VectorToolbox.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace {

// The known flag separates a comparison that is false from an operator that is not recognised;
// both return false.
template <typename T>
bool compareWith(T a, const std::string &op, T b, bool *known)
{
    *known = true;
    if (op == "==")
        return a == b;
    if (op == "!=")
        return a != b;
    if (op == ">")
        return a > b;
    if (op == "<")
        return a < b;
    if (op == ">=")
        return a >= b;
    if (op == "<=")
        return a <= b;
    *known = false;
    return false;
}

// An unrecognised operator ends the scan at the first element with an empty result, which looks
// the same to the caller as no match. Equality on doubles is exact, without tolerance.
template <typename Vec, typename T>
Eigen::VectorXi indicesWhere(const Vec &x, const std::string &op, T value)
{
    std::vector<int> hits;
    hits.reserve(static_cast<size_t>(x.size()));
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        bool known = false;
        const bool holds = compareWith<T>(x[i], op, value, &known);
        if (!known)
            return Eigen::VectorXi();
        if (holds)
            hits.push_back(static_cast<int>(i));
    }
    return stdVectorToVectorXi(hits);
}

} // namespace

// Multiplies the two spectra instead of summing products directly. In "same" mode the result has
// x's length, even when k is the longer one.
Eigen::VectorXd convolve(const Eigen::VectorXd &x, const Eigen::VectorXd &k, const std::string &mode)
{
    const Eigen::Index n = x.size();
    const Eigen::Index m = k.size();
    if (n == 0 || m == 0 || (mode != "full" && mode != "same"))
        return Eigen::VectorXd();

    // A transform of at least n + m - 1 points keeps the circular product from wrapping its tail
    // onto the start. With n = 5 and m = 3 the full length is 7, the transform has 8 points and 5
    // bins are kept.
    const Eigen::Index fullLength = n + m - 1;
    // Eigen's kissfft back end crashes on a one-point transform; two points give the same product.
    const auto fftSize = std::max<Eigen::Index>(
        2, static_cast<Eigen::Index>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(fullLength))))));

    std::vector<double> xPadded(static_cast<size_t>(fftSize), 0.0);
    std::vector<double> kPadded(static_cast<size_t>(fftSize), 0.0);
    std::copy(x.data(), x.data() + n, xPadded.begin());
    std::copy(k.data(), k.data() + m, kPadded.begin());

    // The transform object caches twiddle factors per size; one per thread keeps the function
    // reentrant while the wavelet transform's many same-sized convolutions share the tables.
    thread_local Eigen::FFT<double> fft = [] {
        Eigen::FFT<double> f;
        // Without this flag the forward transform would also write the mirrored upper half, past
        // the end of the buffers, which hold only N/2 + 1 bins.
        f.SetFlag(Eigen::FFT<double>::HalfSpectrum);
        return f;
    }();
    // Real inputs: the spectrum's upper half mirrors the lower one, so only N/2 + 1 bins are formed,
    // multiplied and transformed back to a real sequence (the inverse divides by N).
    const size_t bins = static_cast<size_t>(fftSize / 2 + 1);
    std::vector<std::complex<double>> xSpectrum(bins);
    std::vector<std::complex<double>> kSpectrum(bins);
    fft.fwd(xSpectrum.data(), xPadded.data(), fftSize);
    fft.fwd(kSpectrum.data(), kPadded.data(), fftSize);
    for (size_t i = 0; i < bins; ++i)
        xSpectrum[i] *= kSpectrum[i];
    std::vector<double> product(static_cast<size_t>(fftSize));
    fft.inv(product.data(), xSpectrum.data(), fftSize);

    // "same" drops the first floor((m - 1) / 2) values: with n = 5 and m = 3 it returns positions
    // 1 to 5 of the 7. The offset never exceeds m - 1, so the read stays within the full length.
    const Eigen::Index offset = mode == "full" ? 0 : static_cast<Eigen::Index>(std::floor((m - 1) * 0.5));
    const Eigen::Index length = mode == "full" ? fullLength : n;
    Eigen::VectorXd result(length);
    for (Eigen::Index i = 0; i < length; ++i)
        result[i] = product[static_cast<size_t>(offset + i)];
    return result;
}

// Both ends count when the step hits them: 1 to 10 by 4 gives 1, 5, 9. A step of 0, or one
// pointing away from stop, gives an empty vector.
Eigen::VectorXi intRangeInclusive(int start, int stop, int step)
{
    std::vector<int> values;
    if (step > 0) {
        // The 64-bit counter can step past the int range, so the loop still ends when stop is near
        // the largest int.
        for (std::int64_t v = start; v <= stop; v += step)
            values.push_back(static_cast<int>(v));
    } else if (step < 0) {
        for (std::int64_t v = start; v >= stop; v += step)
            values.push_back(static_cast<int>(v));
    }
    return stdVectorToVectorXi(values);
}

Eigen::VectorXd arangeWithStep(double start, double stop, double step)
{
    QVector<double> values;
    arangeWithStepInto(start, stop, step, values);
    // The map only views the local buffer; converting it to the return type copies the values
    // before the buffer is destroyed.
    return Eigen::Map<const Eigen::VectorXd>(values.constData(), values.size());
}

// Copies the elements into the target's own storage. Plain assignment would share the source's
// data, and the next write to either vector would then have to detach.
void assignValues(QVector<double> &to, const QVector<double> &from)
{
    to.resize(from.size());
    std::copy(from.constBegin(), from.constEnd(), to.begin());
}

void arangeWithStepInto(double start, double stop, double step, QVector<double> &values)
{
    if (!values.isEmpty())
        values.resize(0);
    if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step) || step == 0.0)
        return;
    // A step too small to change the running sum would never reach stop: end there instead.
    if (step > 0.0) {
        // stop is included when the running sum lands on it: 0 to 1 by 0.25 gives five values.
        for (double v = start; v <= stop; v += step) {
            values.append(v);
            if (v + step == v)
                break;
        }
    } else {
        for (double v = start; v >= stop; v += step) {
            values.append(v);
            if (v + step == v)
                break;
        }
    }
}

Eigen::VectorXi arange(int a, int b)
{
    if (a >= b)
        return Eigen::VectorXi();
    // The difference is taken in 64 bits because b - a can exceed the int range, for example with
    // a negative a and a large b.
    Eigen::VectorXi values(static_cast<Eigen::Index>(static_cast<std::int64_t>(b) - a));
    for (Eigen::Index i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(a + i);
    return values;
}

// Indices within range are read directly in every mode; the mode only decides what the others
// give. An unknown mode, or an empty values vector, gives NaN for them.
Eigen::VectorXd takeWithMode(const Eigen::VectorXd &values, const Eigen::VectorXi &indices, const std::string &mode)
{
    const Eigen::Index n = values.size();
    Eigen::VectorXd result(indices.size());
    for (Eigen::Index i = 0; i < indices.size(); ++i) {
        const std::int64_t j = indices[i];
        if (j >= 0 && j < n) {
            result[i] = values[j];
        } else if (n > 0 && mode == "clip") {
            result[i] = j < 0 ? values[0] : values[n - 1];
        } else if (n > 0 && mode == "wrap") {
            // The C++ remainder takes the sign of j, so negative results are shifted up by n. With
            // n = 4, index -1 gives -1 and then 3, and index 9 gives 1.
            std::int64_t r = j % n;
            if (r < 0)
                r += n;
            result[i] = values[r];
        } else {
            result[i] = std::numeric_limits<double>::quiet_NaN();
        }
    }
    return result;
}

Eigen::VectorXi findIndicesWhere(const Eigen::VectorXd &x, const std::string &op, double value)
{
    return indicesWhere<Eigen::VectorXd, double>(x, op, value);
}

Eigen::VectorXi findIndicesWhereInt(const Eigen::VectorXi &x, const std::string &op, int value)
{
    return indicesWhere<Eigen::VectorXi, int>(x, op, value);
}

Eigen::SparseMatrix<double> sparseIdentity(int n)
{
    // A negative n is treated as 0 and gives a 0 x 0 matrix.
    return sparseDiagonal(Eigen::VectorXd::Ones(std::max(n, 0)));
}

Eigen::SparseMatrix<double> sparseDiagonal(const Eigen::VectorXd &w)
{
    const auto n = static_cast<int>(w.size());
    Eigen::SparseMatrix<double> m(n, n);
    // Written column by column in storage order, so the matrix is compressed from the start.
    m.reserve(n);
    // startVec and insertBack append without searching, so columns must come in ascending order.
    // Zeros in w are stored as explicit entries.
    for (int i = 0; i < n; ++i) {
        m.startVec(i);
        m.insertBack(i, i) = w[i];
    }
    m.finalize();
    return m;
}

namespace {

using SparseEntries = std::vector<std::pair<Eigen::Index, double>>;

// One pass of u[k] = v[k+1] - v[k] over the stored entries (ascending) of a vector of the given
// length: a stored v[k] feeds +v[k] to position k-1 and -v[k] to position k.
void forwardDifferencePass(const SparseEntries &in, Eigen::Index length, SparseEntries *out)
{
    // For the dense vector 0, 5, 7, 0 the input holds (1, 5) and (2, 7). The first entry gives (0,
    // 5) and (1, -5); the second adds 7 to position 1, making it 2, and appends (2, -7). The
    // result is 5, 2, -7.
    const Eigen::Index outLength = length - 1;
    out->clear();
    for (const auto &entry : in) {
        const Eigen::Index k = entry.first;
        if (k >= 1) {
            // Only the last output entry can already hold position k - 1, because the input
            // ascends and the previous index wrote there at the latest. The output therefore
            // ascends too, as the next pass needs.
            if (!out->empty() && out->back().first == k - 1)
                out->back().second += entry.second;
            else
                out->emplace_back(k - 1, entry.second);
        }
        // The last element of the input has no successor, so it has no difference of its own.
        if (k < outLength)
            out->emplace_back(k, -entry.second);
    }
}

// d passes; *work is scratch space. Returns the entries of the result (in *entries).
void forwardDifference(SparseEntries *entries, SparseEntries *work, Eigen::Index length, int d)
{
    // Each pass shortens the vector by one. The swap puts the new result back in *entries and
    // leaves the old list as the next pass's scratch space.
    for (int pass = 0; pass < d; ++pass, --length) {
        forwardDifferencePass(*entries, length, work);
        entries->swap(*work);
    }
}

} // namespace

Eigen::SparseVector<double> sparseVectorDiff(const Eigen::SparseVector<double> &v, int d)
{
    // A negative order returns the input unchanged, while sparseDifferenceMatrix answers it with
    // an empty matrix.
    if (d < 0)
        return v;
    if (v.size() <= d)
        return Eigen::SparseVector<double>(0);
    SparseEntries entries;
    SparseEntries work;
    for (Eigen::SparseVector<double>::InnerIterator it(v); it; ++it)
        entries.emplace_back(it.index(), it.value());
    forwardDifference(&entries, &work, v.size(), d);
    Eigen::SparseVector<double> result(v.size() - d);
    result.reserve(static_cast<Eigen::Index>(entries.size()));
    // insertBack needs ascending indices, which the passes preserve. Differences that cancel to 0
    // remain as stored entries.
    for (const auto &entry : entries)
        result.insertBack(entry.first) = entry.second;
    return result;
}

Eigen::SparseMatrix<double> sparseDifferenceMatrix(const Eigen::SparseMatrix<double> &m, int d, int axis)
{
    // Any axis other than 1 is handled by transposing, differencing along the rows and transposing
    // back. The limit on d then applies to the number of columns of m.
    if (axis != 1) {
        const Eigen::SparseMatrix<double> transposed = m.transpose();
        Eigen::SparseMatrix<double> diffed = sparseDifferenceMatrix(transposed, d, 1);
        return diffed.transpose();
    }
    if (d < 0 || d >= m.rows())
        return Eigen::SparseMatrix<double>();
    Eigen::SparseMatrix<double> result(m.rows() - d, m.cols());
    // Each pass spreads a stored value over at most one more position, so d passes leave at most d
    // + 1 entries for each original one.
    result.reserve(m.nonZeros() * (d + 1));
    SparseEntries entries;
    SparseEntries work;
    // Columns are differenced one by one along the row index and written in storage order.
    for (Eigen::Index c = 0; c < m.cols(); ++c) {
        entries.clear();
        for (Eigen::SparseMatrix<double>::InnerIterator it(m, c); it; ++it)
            entries.emplace_back(it.row(), it.value());
        forwardDifference(&entries, &work, m.rows(), d);
        result.startVec(c);
        for (const auto &entry : entries)
            result.insertBack(entry.first, c) = entry.second;
    }
    result.finalize();
    return result;
}

Eigen::VectorXi concatenateIntVectors(const Eigen::VectorXi &a, const Eigen::VectorXi &b)
{
    Eigen::VectorXi result(a.size() + b.size());
    result << a, b;
    return result;
}

Eigen::VectorXi sortedUniqueInts(const Eigen::VectorXi &v)
{
    // Works on a copy, since v is const. Sorting must come first because std::unique drops only
    // adjacent duplicates: 3, 1, 3 becomes 1, 3, 3 and then 1, 3.
    std::vector<int> values(v.data(), v.data() + v.size());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return stdVectorToVectorXi(values);
}

Eigen::VectorXi gatherInts(const Eigen::VectorXi &values, const Eigen::VectorXi &indices)
{
    Eigen::VectorXi result(indices.size());
    for (Eigen::Index i = 0; i < indices.size(); ++i) {
        // The range is a precondition, checked only in builds with assertions on; takeWithMode is
        // the variant that accepts indices out of range.
        assert(indices[i] >= 0 && indices[i] < values.size());
        result[i] = values[indices[i]];
    }
    return result;
}

// Each pass subtracts the value lag places earlier and shortens the list by lag. With lag 1 and
// order 2, 1, 4, 9, 16 becomes 3, 5, 7 and then 2, 2. An order of 0 or less returns the values as
// they are.
Eigen::VectorXi dequeDiff(const std::deque<int> &q, int order, int lag)
{
    if (lag < 0)
        return Eigen::VectorXi();
    std::vector<int> list(q.begin(), q.end());
    for (int pass = 0; pass < order; ++pass) {
        // Also keeps the unsigned subtraction below from wrapping around.
        if (list.size() <= static_cast<size_t>(lag))
            return Eigen::VectorXi();
        std::vector<int> next(list.size() - static_cast<size_t>(lag));
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = list[i + static_cast<size_t>(lag)] - list[i];
        list.swap(next);
    }
    return stdVectorToVectorXi(list);
}

QVector<double> vectorXdToQVector(const Eigen::VectorXd &v)
{
    return QVector<double>(v.data(), v.data() + v.size());
}

QVector<int> vectorXiToQVector(const Eigen::VectorXi &v)
{
    return QVector<int>(v.data(), v.data() + v.size());
}

// The map is a view of v's memory; returning it as a VectorXd makes a copy that no longer depends
// on v.
Eigen::VectorXd stdVectorToVectorXd(const std::vector<double> &v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

Eigen::VectorXi stdVectorToVectorXi(const std::vector<int> &v)
{
    return Eigen::Map<const Eigen::VectorXi>(v.data(), static_cast<Eigen::Index>(v.size()));
}

Eigen::VectorXi dequeToVectorXi(const std::deque<int> &q)
{
    // A deque's storage is not contiguous, so it cannot be mapped like a std::vector and is copied
    // element by element.
    Eigen::VectorXi result(static_cast<Eigen::Index>(q.size()));
    Eigen::Index i = 0;
    for (int value : q)
        result[i++] = value;
    return result;
}
