#include "VectorToolbox.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace {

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

Eigen::VectorXd convolve(const Eigen::VectorXd &x, const Eigen::VectorXd &k, const std::string &mode)
{
    const Eigen::Index n = x.size();
    const Eigen::Index m = k.size();
    if (n == 0 || m == 0 || (mode != "full" && mode != "same"))
        return Eigen::VectorXd();

    const Eigen::Index fullLength = n + m - 1;
    // Eigen's kissfft back end crashes on a one-point transform; two points give the same product.
    const auto fftSize = std::max<Eigen::Index>(
        2, static_cast<Eigen::Index>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(fullLength))))));

    std::vector<double> xPadded(static_cast<size_t>(fftSize), 0.0);
    std::vector<double> kPadded(static_cast<size_t>(fftSize), 0.0);
    std::copy(x.data(), x.data() + n, xPadded.begin());
    std::copy(k.data(), k.data() + m, kPadded.begin());

    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> xSpectrum;
    std::vector<std::complex<double>> kSpectrum;
    fft.fwd(xSpectrum, xPadded);
    fft.fwd(kSpectrum, kPadded);
    for (size_t i = 0; i < xSpectrum.size(); ++i)
        xSpectrum[i] *= kSpectrum[i];
    std::vector<std::complex<double>> product;
    fft.inv(product, xSpectrum);

    const Eigen::Index offset = mode == "full" ? 0 : static_cast<Eigen::Index>(std::floor((m - 1) * 0.5));
    const Eigen::Index length = mode == "full" ? fullLength : n;
    Eigen::VectorXd result(length);
    for (Eigen::Index i = 0; i < length; ++i)
        result[i] = product[static_cast<size_t>(offset + i)].real();
    return result;
}

Eigen::VectorXi intRangeInclusive(int start, int stop, int step)
{
    std::vector<int> values;
    if (step > 0) {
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
    std::vector<double> values;
    if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step) || step == 0.0)
        return Eigen::VectorXd();
    // A step too small to change the running sum would never reach stop: end there instead.
    if (step > 0.0) {
        for (double v = start; v <= stop; v += step) {
            values.push_back(v);
            if (v + step == v)
                break;
        }
    } else {
        for (double v = start; v >= stop; v += step) {
            values.push_back(v);
            if (v + step == v)
                break;
        }
    }
    return stdVectorToVectorXd(values);
}

Eigen::VectorXi arange(int a, int b)
{
    if (a >= b)
        return Eigen::VectorXi();
    Eigen::VectorXi values(static_cast<Eigen::Index>(static_cast<std::int64_t>(b) - a));
    for (Eigen::Index i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(a + i);
    return values;
}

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
    Eigen::SparseMatrix<double> m(std::max(n, 0), std::max(n, 0));
    m.reserve(Eigen::VectorXi::Constant(std::max(n, 0), 1));
    for (int i = 0; i < n; ++i)
        m.insert(i, i) = 1.0;
    m.makeCompressed();
    return m;
}

Eigen::SparseMatrix<double> sparseDiagonal(const Eigen::VectorXd &w)
{
    const auto n = static_cast<int>(w.size());
    Eigen::SparseMatrix<double> m(n, n);
    m.reserve(Eigen::VectorXi::Constant(n, 1));
    for (int i = 0; i < n; ++i)
        m.insert(i, i) = w[i];
    m.makeCompressed();
    return m;
}

Eigen::SparseVector<double> sparseVectorDiff(const Eigen::SparseVector<double> &v, int d)
{
    Eigen::SparseVector<double> current = v;
    for (int pass = 0; pass < d && current.size() > 0; ++pass) {
        const Eigen::Index length = current.size() - 1;
        Eigen::SparseVector<double> next(length);
        // Stored entries arrive in ascending order; each feeds positions k-1 (as v[k+1]) and k (as -v[k]).
        std::vector<std::pair<Eigen::Index, double>> entries;
        for (Eigen::SparseVector<double>::InnerIterator it(current); it; ++it)
            entries.emplace_back(it.index(), it.value());
        std::vector<std::pair<Eigen::Index, double>> out;
        out.reserve(entries.size() * 2);
        for (size_t e = 0; e < entries.size(); ++e) {
            const Eigen::Index k = entries[e].first;
            const double value = entries[e].second;
            // Position k-1 receives +v[k]; merge with a -v[k-1] already written there.
            if (k >= 1) {
                if (!out.empty() && out.back().first == k - 1)
                    out.back().second += value;
                else
                    out.emplace_back(k - 1, value);
            }
            if (k < length)
                out.emplace_back(k, -value);
        }
        next.reserve(static_cast<Eigen::Index>(out.size()));
        for (const auto &entry : out)
            next.insertBack(entry.first) = entry.second;
        current = next;
    }
    if (d > 0 && v.size() <= d)
        return Eigen::SparseVector<double>(0);
    return current;
}

Eigen::SparseMatrix<double> sparseDifferenceMatrix(const Eigen::SparseMatrix<double> &m, int d, int axis)
{
    if (axis != 1) {
        const Eigen::SparseMatrix<double> transposed = m.transpose();
        Eigen::SparseMatrix<double> diffed = sparseDifferenceMatrix(transposed, d, 1);
        return diffed.transpose();
    }
    if (d < 0 || d >= m.rows())
        return Eigen::SparseMatrix<double>();
    const Eigen::Index rows = m.rows() - d;
    Eigen::SparseMatrix<double> result(rows, m.cols());
    std::vector<Eigen::Triplet<double>> triplets;
    triplets.reserve(static_cast<size_t>(m.nonZeros()) * static_cast<size_t>(d + 1));
    for (Eigen::Index c = 0; c < m.cols(); ++c) {
        const Eigen::SparseVector<double> column = m.col(c);
        const Eigen::SparseVector<double> diffed = sparseVectorDiff(column, d);
        for (Eigen::SparseVector<double>::InnerIterator it(diffed); it; ++it)
            triplets.emplace_back(static_cast<int>(it.index()), static_cast<int>(c), it.value());
    }
    result.setFromTriplets(triplets.begin(), triplets.end());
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
    std::vector<int> values(v.data(), v.data() + v.size());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return stdVectorToVectorXi(values);
}

Eigen::VectorXi gatherInts(const Eigen::VectorXi &values, const Eigen::VectorXi &indices)
{
    Eigen::VectorXi result(indices.size());
    for (Eigen::Index i = 0; i < indices.size(); ++i) {
        assert(indices[i] >= 0 && indices[i] < values.size());
        result[i] = values[indices[i]];
    }
    return result;
}

Eigen::VectorXi dequeDiff(const std::deque<int> &q, int order, int lag)
{
    if (lag < 0)
        return Eigen::VectorXi();
    std::vector<int> list(q.begin(), q.end());
    for (int pass = 0; pass < order; ++pass) {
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
    Eigen::VectorXi result(static_cast<Eigen::Index>(q.size()));
    Eigen::Index i = 0;
    for (int value : q)
        result[i++] = value;
    return result;
}
