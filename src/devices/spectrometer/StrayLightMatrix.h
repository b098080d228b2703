#pragma once

#include <QVector>

#include <Eigen/Core>

// A stray-light matrix, stored contiguously row by row. Row j says how much of
// frame value j strays into every pixel, so the stray light of pixel i is
//   c_i = Σ_j frame_j · M[j][i]   (c = Mᵀ·frame)
// Rows read from a file may differ in length; shorter rows are padded with zeros
// and remembered, because a matrix can only correct a frame when every row
// covers the whole frame.
class StrayLightMatrix
{
public:
    using Storage = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

    StrayLightMatrix() = default;
    StrayLightMatrix(Storage values, int shortestRow);
    static StrayLightMatrix fromRows(const QVector<QVector<double>> &rows);

    int rowCount() const { return int(values.rows()); }
    int shortestRow() const { return shortest; }
    const Storage &storage() const { return values; }

    // True when the matrix can correct a frame of n values: n rows of at least n values.
    bool fits(int n) const;
    // frame_i ← ⌊frame_i − c_i + ½⌋ (halves towards +∞); the frame must fit.
    void correct(QVector<double> &frame) const;

private:
    Storage values;
    int shortest = 0;
};
