#include "devices/spectrometer/StrayLightMatrix.h"

#include "app/BlasThreads.h"

#include <cblas.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

StrayLightMatrix::StrayLightMatrix(Storage v, int shortestRow)
    : values(std::move(v)), shortest(shortestRow)
{
}

StrayLightMatrix StrayLightMatrix::fromRows(const QVector<QVector<double>> &rows)
{
    int widest = 0;
    int narrowest = rows.isEmpty() ? 0 : INT_MAX;
    for (const QVector<double> &row : rows) {
        widest = std::max(widest, int(row.size()));
        narrowest = std::min(narrowest, int(row.size()));
    }
    Storage m = Storage::Zero(rows.size(), widest);
    for (int j = 0; j < rows.size(); ++j)
        for (int i = 0; i < rows[j].size(); ++i)
            m(j, i) = rows[j][i];
    return StrayLightMatrix(std::move(m), narrowest);
}

bool StrayLightMatrix::fits(int n) const
{
    return n > 0 && values.rows() == n && shortest >= n;
}

void StrayLightMatrix::correct(QVector<double> &frame) const
{
    const int n = frame.size();
    double *f = frame.data();
    // The product reads the whole matrix once per frame, so it is bound by memory
    // bandwidth; OpenBLAS picks the widest vector kernel of the processor it runs
    // on. Row-major M with Mᵀ·f walks the rows in memory order (c += f_j · row_j).
    // One thread: the product runs once per frame on the read path, and OpenBLAS's
    // own threads only contend with the acquisition for the same memory bandwidth
    // (several times slower on a busy machine); one core already reaches the bound.
    BlasThreads::useOneUnlessAsked();
    thread_local std::vector<double> c;
    c.resize(std::size_t(n));
    cblas_dgemv(CblasRowMajor, CblasTrans, n, n, 1.0, values.data(), int(values.cols()), f, 1, 0.0, c.data(), 1);
    for (int i = 0; i < n; ++i)
        f[i] = std::floor(f[i] - c[std::size_t(i)] + 0.5);
}
