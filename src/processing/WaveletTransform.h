#pragma once

// Continuous wavelet transform of a spectrum over integer widths and the ridge lines that run
// through its relative maxima from one width to the next. Pure functions, safe on any thread.

#include "processing/RidgeLine.h"

#include <Eigen/Core>

#include <string>
#include <vector>

struct FlatRidges;

// A transform held row after row in one block (rows × cols values), as the peak search keeps it.
struct TransformRows
{
    const double *values = nullptr;
    int rows = 0;
    int cols = 0;

    double operator()(int r, int c) const { return values[static_cast<size_t>(r) * cols + c]; }
    const double *row(int r) const { return values + static_cast<size_t>(r) * cols; }
};

// Ricker ("Mexican hat") wavelet of the given number of points and width a:
// A·(1 - x²/a²)·exp(-x²/(2a²)), A = 2/(sqrt(3a)·π^¼), x = i - (points-1)/2.
Eigen::VectorXd rickerWavelet(int points, double a);

// One row per width: the "same" convolution of data with a Ricker wavelet of min(n, 10·width)
// points. The wavelet name is accepted and not interpreted. Empty when data is empty or a width is below 1.
Eigen::MatrixXd cwtTransform(const Eigen::VectorXd &data, const Eigen::VectorXi &widths, const std::string &waveletName);

// The same transform written row after row into rows (resized to widths × n), the buffers and
// wavelet spectra kept per thread between calls; false (rows emptied) when there is none.
bool cwtTransformRows(const double *data, int n, const Eigen::VectorXi &widths, std::vector<double> &rows);

// 1 where values[i] is strictly above (below) each of its neighbours up to distance order, the
// neighbours read with clipping, so the first and last positions and NaN are never marked
// (nor anything when order < 1).
Eigen::VectorXi relativeMaxima1D(const Eigen::VectorXd &values, int order);
Eigen::VectorXi relativeMinima1D(const Eigen::VectorXd &values, int order);

// The same, row by row (along the spectrum axis).
Eigen::MatrixXi relativeMaximaMask(const Eigen::MatrixXd &matrix, int order);
Eigen::MatrixXi relativeMinimaMask(const Eigen::MatrixXd &matrix, int order);

// Order 1 of the same, row by row into mask (rows × cols, 1 at an extremum), for maxima or minima.
void relativeExtremaRows(const TransformRows &transform, bool maxima, std::vector<unsigned char> &mask);

// The ridge through the first maximum of rows 1..5 in column startColumn, grown at both ends one
// row at a time, trying columns c+1, c-1, c in that order. An end stops for good when none of the
// three is a maximum; it pauses (without ending) at row 0 or R, or once its column is 1 or n-2.
RidgeLine traceRidgeLine(const Eigen::MatrixXi &maximaMask, int startColumn);

// Ridges of the transform: one per column with a maximum in rows 1..5, kept when it has at least two
// points and straightness 1 - Σ|Δcolumn|/length above 0.2, and not a repeat of the ridge kept
// just before it (same ends and length). None with fewer than 6 rows.
std::vector<RidgeLine> traceRidgeLines(const Eigen::MatrixXd &transform);

// The same ridges into ridges, mask holding the maxima mask afterwards.
void traceFlatRidges(const TransformRows &transform, std::vector<unsigned char> &mask, FlatRidges &ridges);
