#pragma once

#include <Eigen/Dense>

#include <QString>
#include <QStringList>

#include <random>

// Shared helpers of the PLS tests: seeded data and the Python oracle's input files.
namespace PlsTestData {

inline Eigen::MatrixXd randomMatrix(Eigen::Index rows, Eigen::Index cols, unsigned seed, double lo = 0.0,
                                    double hi = 1.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    Eigen::MatrixXd m(rows, cols);
    for (Eigen::Index i = 0; i < rows; ++i)
        for (Eigen::Index j = 0; j < cols; ++j)
            m(i, j) = dist(gen);
    return m;
}

// Writes X row after row and y to the folder; returns {xPath, yPath}.
QStringList writeProblem(const QString &dir, const Eigen::MatrixXd &X, const Eigen::VectorXd &y);

}
