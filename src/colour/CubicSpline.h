#pragma once

#include <vector>

// Natural cubic spline through (x, y), x strictly ascending; zero outside
// [x[0], x[n-1]] (never extrapolates). Segment i: y[i] + b[i]t + c[i]t² + d[i]t³,
// t = v - x[i]. Immutable after construction.
class CubicSpline
{
public:
    // Throws std::invalid_argument, checked in this order:
    // "x and y must have the same size.", "At least two data points are required.",
    // "x values must be in strictly ascending order.".
    CubicSpline(const std::vector<double> &x, const std::vector<double> &y);

    double evaluate(double v) const;

    const std::vector<double> &linear() const { return b; }
    const std::vector<double> &quadratic() const { return c; }
    const std::vector<double> &cubic() const { return d; }

private:
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> b;
    std::vector<double> c;
    std::vector<double> d;
    int n = 0;
};
