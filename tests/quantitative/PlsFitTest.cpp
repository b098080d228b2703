/*
 * Checks the uncentred PLS fit, and the predictions made from it, against hand-worked numbers,
 * scikit-learn and NumPy. The reference tests write X and y to a temporary folder, run a short
 * Python script on those files and parse the numbers it prints, so they need a working Python with
 * these packages. Tolerances are mostly relative to the largest value compared, because the scale
 * of the data differs between tests. expectModelProperties holds the rules a model must meet
 * whatever the data, including a model with no components at all.
 */
#include "quantitative/pls/PlsModel.h"
#include "PlsTestData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Eigen's maxCoeff needs at least one element, so an empty matrix is answered with 0 before it is
// reached.
double maxAbs(const Eigen::MatrixXd &m)
{
    return m.size() ? m.cwiseAbs().maxCoeff() : 0.0;
}

// scikit-learn's PLSRegression on the stacked data [X; −X], [y; −y]: the column
// means are zero, so its centring changes nothing and its NIPALS quantities are
// those of the uncentred fit.
const char *sklearnScript = R"PY(
import sys, warnings, numpy as np
warnings.simplefilter("ignore", FutureWarning)
from sklearn.cross_decomposition import PLSRegression
n, p, a = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
X = np.loadtxt(sys.argv[1]).reshape(n, p)
y = np.loadtxt(sys.argv[2]).reshape(n)
pls = PLSRegression(n_components=a, scale=False, max_iter=500, tol=1e-12)
pls.fit(np.vstack([X, -X]), np.concatenate([y, -y]))
def out(v):
    print(" ".join(repr(float(x)) for x in np.ravel(v)))
out(np.ravel(pls.coef_))
out(pls.x_weights_.T)
out(pls.x_loadings_.T)
out(np.ravel(pls.y_loadings_))
)PY";

// A failing ASSERT leaves only this helper, so a caller that loops over the product kinds still
// goes on to the next one.
void compareWithSklearn(const Eigen::MatrixXd &X, const Eigen::VectorXd &y, int maxComponents,
                        PlsProducts products)
{
    const PlsModel model = fitPlsModel(X, y, maxComponents, products);
    const Eigen::Index p = X.cols();
    const Eigen::Index a = model.components();
    // Holds only for data whose rank reaches this minimum; the callers pass random matrices with
    // at least 30 rows and ask for 20 components.
    ASSERT_EQ(a, std::min<Eigen::Index>(p, maxComponents));
    const QString dir = TestSupport::makeTempDir("pls");
    const QStringList files = PlsTestData::writeProblem(dir, X, y);
    const std::vector<double> out = TestSupport::pythonNumbers(
        sklearnScript, QStringList() << files << QString::number(X.rows()) << QString::number(p) << QString::number(a));
    // The script prints p coefficients, a rows of p weights, a rows of p loadings and a y
    // loadings. For p = 50 and a = 20 that is 50 + 1000 + 1000 + 20 = 2070 numbers. The pointers
    // below walk this block unchecked, so a wrong count has to stop here.
    ASSERT_EQ(out.size(), size_t(p + p * a + p * a + a));
    const double *coef = out.data();
    const double *weights = coef + p;
    const double *loadings = weights + p * a;
    const double *yLoadings = loadings + p * a;

    // Coefficients need no sign correction: a flipped component changes the sign of both its
    // weights and its y loading, and the two cancel in the product.
    const double scaleB = maxAbs(model.coefficients);
    for (Eigen::Index j = 0; j < p; ++j)
        ASSERT_NEAR(model.coefficients[j], coef[j], 1e-9 * scaleB) << "coefficient " << j;
    // The script prints the transposed matrices, so component k lies in one run of p values
    // starting at k * p. Weights have unit length and take an absolute tolerance; loadings grow
    // with the data and take a relative one.
    for (Eigen::Index k = 0; k < a; ++k) {
        // The sign of a component is free; sklearn fixes its own.
        const double sign = model.weights.col(k).dot(Eigen::Map<const Eigen::VectorXd>(weights + k * p, p)) < 0 ? -1 : 1;
        const double scaleP = maxAbs(model.xLoadings.col(k));
        for (Eigen::Index j = 0; j < p; ++j) {
            ASSERT_NEAR(model.weights(j, k), sign * weights[k * p + j], 1e-9) << "weight " << j << "," << k;
            ASSERT_NEAR(model.xLoadings(j, k), sign * loadings[k * p + j], 1e-9 * scaleP) << "loading " << j << "," << k;
        }
        // The y loading flips together with the weights of its component, so the same sign
        // applies.
        EXPECT_NEAR(model.yLoadings[k], sign * yLoadings[k], 1e-9 * std::fabs(model.yLoadings[k])) << "q " << k;
    }
}

// Both ways of reading the spectra: the processor's vector instructions and the portable products.
const PlsProducts allProducts[] = {PlsProducts::Best, PlsProducts::Portable};

// Also valid for an empty model: the loops then have nothing to visit, and the finite checks pass
// on empty matrices.
void expectModelProperties(const PlsModel &model)
{
    for (Eigen::Index k = 0; k < model.weights.cols(); ++k)
        EXPECT_NEAR(model.weights.col(k).norm(), 1.0, 1e-12);
    // Starts at 1 because each entry is compared with the one before it. The explained shares are
    // cumulative, so another component can never lower them.
    for (Eigen::Index k = 1; k < model.explainedX.size(); ++k) {
        EXPECT_GE(model.explainedX[k], model.explainedX[k - 1]);
        EXPECT_GE(model.explainedY[k], model.explainedY[k - 1]);
    }
    // The reserved matrices must stay 0 x 0; a fit that put data there would fail here.
    for (const Eigen::MatrixXd *m :
         {&model.reservedMatrix3, &model.reservedMatrix4, &model.reservedMatrix6, &model.reservedMatrix7}) {
        EXPECT_EQ(m->rows(), 0);
        EXPECT_EQ(m->cols(), 0);
    }
    EXPECT_TRUE(model.coefficients.allFinite());
    EXPECT_TRUE(model.weights.allFinite());
    EXPECT_TRUE(model.xLoadings.allFinite());
}

} // namespace

// Small enough to check by hand. Xᵀy = (1 + 6 + 15, 2 + 8 + 21) = (22, 31) has length √1445 =
// 38.0132, which gives the first weights 22 / 38.0132 = 0.578747 and 31 / 38.0132 = 0.815507.
TEST(PlsFit, WorkedExample)
{
    Eigen::MatrixXd X(3, 2);
    X << 1, 2, 3, 4, 5, 7;
    const Eigen::VectorXd y = (Eigen::VectorXd(3) << 1, 2, 3).finished();
    const Eigen::MatrixXd xBefore = X;
    const Eigen::VectorXd yBefore = y;
    // Twenty components are asked for, but two columns allow only two. The copies taken before the
    // call show that the fit leaves its inputs as they were.
    const PlsModel m = fitPlsModel(X, y, 20);
    EXPECT_EQ(X, xBefore);
    EXPECT_EQ(y, yBefore);
    ASSERT_EQ(m.components(), 2);
    EXPECT_DOUBLE_EQ(m.sumSquaresX, 104);
    EXPECT_DOUBLE_EQ(m.sumSquaresY, 14);
    EXPECT_NEAR(m.weights(0, 0), 0.578747, 1e-6);
    EXPECT_NEAR(m.weights(1, 0), 0.815507, 1e-6);
    EXPECT_NEAR(m.yLoadings[0], 0.365986, 1e-6);
    EXPECT_NEAR(m.yLoadings[1], 0.347624, 1e-6);
    // With both components the fit is ordinary least squares. XᵀX = (35, 49; 49, 69) has
    // determinant 14, so b = ((69·22 − 49·31) / 14, (35·31 − 49·22) / 14) = (−1/14, 7/14).
    EXPECT_NEAR(m.coefficients[0], -1.0 / 14, 1e-12);
    EXPECT_NEAR(m.coefficients[1], 0.5, 1e-12);
    EXPECT_NEAR(m.explainedX[0], 99.870394, 1e-6);
    EXPECT_NEAR(m.explainedX[1], 100, 1e-9);
    // The first component explains q · (y·t) = 0.365986 · 38.0132 = 13.9123 of the 14 in y, which
    // is 99.3735 %. Two components bring it to b·Xᵀy = 13.9286, or 99.4898 %; the rest is the
    // residual of least squares.
    EXPECT_NEAR(m.explainedY[0], 99.373450, 1e-6);
    EXPECT_NEAR(m.explainedY[1], 99.489796, 1e-6);
    EXPECT_EQ(m.scores.rows(), 3);
    EXPECT_EQ(m.scores.cols(), 2);
    EXPECT_EQ(m.xLoadings.rows(), 2);
    expectModelProperties(m);
}

TEST(PlsFit, MatchesScikitLearnOnLargeSpectra)
{
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(200, 2048, 11, 100, 1000);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(200, 1, 12, 0, 100);
    for (PlsProducts products : allProducts) {
        // Names the product kind in a failure message, as both kinds run through the same
        // assertions.
        SCOPED_TRACE(int(products));
        compareWithSklearn(X, y, 20, products);
    }
}

TEST(PlsFit, MatchesScikitLearnOnSmallProblem)
{
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(30, 50, 21, -1, 1);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(30, 1, 22, 0, 10);
    for (PlsProducts products : allProducts) {
        SCOPED_TRACE(int(products));
        compareWithSklearn(X, y, 20, products);
        expectModelProperties(fitPlsModel(X, y, 20, products));
    }
}

// When the components span all 6 columns, PLS has no freedom left and must agree with the
// least-squares solution, which NumPy computes independently.
TEST(PlsFit, FewerPointsThanComponentsGiveLeastSquares)
{
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(12, 6, 31);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(12, 1, 32);
    const PlsModel m = fitPlsModel(X, y, 20);
    ASSERT_EQ(m.components(), 6);
    const QString dir = TestSupport::makeTempDir("lstsq");
    const QStringList files = PlsTestData::writeProblem(dir, X, y);
    const std::vector<double> b = TestSupport::pythonNumbers(
        "import sys, numpy as np\n"
        "X = np.loadtxt(sys.argv[1]).reshape(12, 6); y = np.loadtxt(sys.argv[2])\n"
        "print(' '.join(repr(float(v)) for v in np.linalg.lstsq(X, y, rcond=None)[0]))\n",
        files);
    ASSERT_EQ(b.size(), 6u);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(m.coefficients[j], b[size_t(j)], 1e-9 * maxAbs(m.coefficients));
    // Six components use up the whole of X, so nothing of it stays unexplained.
    EXPECT_NEAR(m.explainedX[5], 100.0, 1e-9);
    expectModelProperties(m);
}

// Beyond the rank no direction is left to extract, so the fit must stop early rather than divide
// by a vanishing score. PLS coefficients lie in the row space of X, which makes them the
// minimum-norm solution that pinv returns.
TEST(PlsFit, RankDeficientDataStopAtTheRank)
{
    struct Case { const char *name; Eigen::MatrixXd X; int rank; };
    Eigen::MatrixXd proportional(5, 100);
    const Eigen::MatrixXd base = PlsTestData::randomMatrix(1, 100, 41, 10, 20);
    // For these multiples f and y = 1 … 5, f·y = 26 and f·f = 16.5, so the one component predicts
    // 26 / 16.5 = 1.576 for the base spectrum itself.
    const double factors[] = {1.0, 2.0, 0.5, 3.0, 1.5};
    for (int i = 0; i < 5; ++i)
        proportional.row(i) = factors[i] * base;
    const Case cases[] = {
        {"independent spectra", PlsTestData::randomMatrix(5, 100, 42), 5},
        {"proportional spectra", proportional, 1},
    };
    const Eigen::VectorXd y = (Eigen::VectorXd(5) << 1, 2, 3, 4, 5).finished();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlsModel m = fitPlsModel(c.X, y, 20);
        EXPECT_EQ(m.components(), c.rank);
        EXPECT_EQ(m.scores.cols(), c.rank);
        EXPECT_EQ(m.yLoadings.size(), c.rank);
        EXPECT_EQ(m.explainedX.size(), c.rank);
        // The coefficients keep one entry per point, however few components were found.
        EXPECT_EQ(m.coefficients.size(), 100);
        expectModelProperties(m);
        const QString dir = TestSupport::makeTempDir("pinv");
        const QStringList files = PlsTestData::writeProblem(dir, c.X, y);
        const std::vector<double> b = TestSupport::pythonNumbers(
            "import sys, numpy as np\n"
            "X = np.loadtxt(sys.argv[1]).reshape(5, 100); y = np.loadtxt(sys.argv[2])\n"
            "print(' '.join(repr(float(v)) for v in np.linalg.pinv(X) @ y))\n",
            files);
        ASSERT_EQ(b.size(), 100u);
        for (int j = 0; j < 100; ++j)
            EXPECT_NEAR(m.coefficients[j], b[size_t(j)], 1e-9 * maxAbs(m.coefficients)) << j;
    }
}

// In each case Xᵀy is zero or has no entries, so there is no first weight vector to normalise. The
// model must then hold zeros and no NaN from a division by zero length.
TEST(PlsFit, DegenerateInputsGiveAnEmptyFiniteModel)
{
    struct Case { const char *name; Eigen::MatrixXd X; Eigen::VectorXd y; };
    const Case cases[] = {
        {"zero concentrations", PlsTestData::randomMatrix(4, 8, 51), Eigen::VectorXd::Zero(4)},
        {"zero spectra", Eigen::MatrixXd::Zero(4, 8), Eigen::VectorXd::Ones(4)},
        {"no points", Eigen::MatrixXd(4, 0), Eigen::VectorXd::Ones(4)},
        {"no spectra", Eigen::MatrixXd(0, 8), Eigen::VectorXd(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlsModel m = fitPlsModel(c.X, c.y, 20);
        EXPECT_EQ(m.components(), 0);
        // The size follows the columns even without rows: the case without spectra still gives 8
        // zeros, the case without points gives none.
        EXPECT_EQ(m.coefficients.size(), c.X.cols());
        EXPECT_TRUE(m.coefficients.isZero());
        expectModelProperties(m);
    }
}

TEST(PlsFit, PredictionUsesTheFirstComponentsAndRefusesShortSpectra)
{
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(30, 50, 61);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(30, 1, 62);
    const PlsModel m = fitPlsModel(X, y, 20);
    // With all 20 components the rebuilt coefficients are the fitted ones.
    const Eigen::VectorXd b = plsRegressionCoefficients(m, 20);
    EXPECT_LE((b - m.coefficients).cwiseAbs().maxCoeff(), 1e-12 * maxAbs(m.coefficients));
    // A model of 5 components predicts with all it has when asked for 20.
    const PlsModel five = fitPlsModel(X, y, 5);
    ASSERT_EQ(five.components(), 5);
    EXPECT_EQ(plsRegressionCoefficients(five, 20), plsRegressionCoefficients(five, 5));

    // The spectrum is 10 points longer than the model. The sum below takes the first 50 only, so
    // the prediction must ignore the surplus.
    QVector<double> spectrum(60);
    for (int j = 0; j < 60; ++j)
        spectrum[j] = X(3, j % 50);
    double expected = 0;
    for (int j = 0; j < 50; ++j)
        expected += spectrum[j] * m.coefficients[j];
    EXPECT_NEAR(predictPlsConcentration(m, spectrum, 20), expected, 1e-12 * std::fabs(expected));
    // One point short of the model's 50 gives NaN instead of a sum over part of the spectrum.
    EXPECT_TRUE(std::isnan(predictPlsConcentration(m, spectrum.mid(0, 49), 20)));
    EXPECT_TRUE(std::isnan(predictPlsConcentration(m, QVector<double>(), 20)));
    // A default model has no points, so no spectrum is too short for it and the sum over nothing
    // is 0.
    EXPECT_EQ(predictPlsConcentration(PlsModel(), QVector<double>{1, 2}, 20), 0.0);
}
