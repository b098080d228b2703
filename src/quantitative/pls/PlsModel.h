#pragma once

#include <Eigen/Dense>

#include <QVector>

// A fitted single-response PLS model. The slots are in the order of the model
// file's blocks; the reserved matrices are always empty and only kept so the
// file keeps its eleven blocks.
struct PlsModel
{
    Eigen::MatrixXd scores;          // T, n x A
    Eigen::MatrixXd xLoadings;       // P, p x A
    Eigen::MatrixXd reservedMatrix3; // 0 x 0
    Eigen::MatrixXd reservedMatrix4; // 0 x 0
    Eigen::MatrixXd weights;         // W, p x A, unit columns
    Eigen::MatrixXd reservedMatrix6; // 0 x 0
    Eigen::MatrixXd reservedMatrix7; // 0 x 0
    Eigen::VectorXd yLoadings;       // q, A
    Eigen::VectorXd coefficients;    // B = W (PᵀW)⁻¹ q, p
    Eigen::VectorXd explainedX;      // cumulative share of ΣX² in percent, A
    Eigen::VectorXd explainedY;      // cumulative share of Σy² in percent, A
    double sumSquaresX = 0.0;
    double sumSquaresY = 0.0;

    // All matrices and vectors empty, both sums 0.
    void clear();
    // The number of latent variables the model holds (columns of W).
    int components() const { return int(weights.cols()); }
    // The number of spectrum values the model expects (rows of W).
    int points() const { return int(weights.rows()); }
};

// How a fit reads the spectra: by the processor's own vector instructions where it has AVX2 and
// FMA (Best), or by OpenBLAS's products over blocks of columns, as on a processor without them.
enum class PlsProducts { Best, Portable };

// PLS1 by NIPALS on the data as given (no centring, no scaling, no intercept),
// with A = min(p, maxComponents) latent variables. The fit stops early before a
// component whose ‖Xₖᵀyₖ‖ or t·t is not above 1e-12 of the first component's
// value (the data hold fewer independent directions), so the model never holds
// non-finite columns; A is then the number of components made.
PlsModel fitPlsModel(const Eigen::MatrixXd &X, const Eigen::VectorXd &y, int maxComponents,
                     PlsProducts products = PlsProducts::Best);

// B = Wₐ (PₐᵀWₐ)⁻¹ qₐ from the first a = min(components, A) latent variables
// (p coefficients; zeros when the model has no component).
Eigen::VectorXd plsRegressionCoefficients(const PlsModel &model, int components);

// Σ spectrum[j]·B[j] over the p coefficients; NaN when the spectrum holds fewer
// than p values (a longer spectrum uses its first p values).
double predictPlsConcentration(const Eigen::VectorXd &coefficients, const QVector<double> &spectrum);
// The same with B formed from the model's first components.
double predictPlsConcentration(const PlsModel &model, const QVector<double> &spectrum, int components);
