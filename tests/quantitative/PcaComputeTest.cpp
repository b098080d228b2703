#include "quantitative/pca/PcaResult.h"
#include "PlsTestData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// scikit-learn's PCA with the full LAPACK decomposition, and NumPy's singular values of the
// centred matrix: k, then the scores (transform, n x k), the loadings (components_ transposed,
// p x k) and the k singular values, each matrix row after row.
const char *pcaOracleScript = R"PY(
import sys, numpy as np
from sklearn.decomposition import PCA
n, p = int(sys.argv[2]), int(sys.argv[3])
X = np.loadtxt(sys.argv[1]).reshape(n, p)
pca = PCA(svd_solver='full').fit(X)
s = np.linalg.svd(X - X.mean(axis=0), compute_uv=False)
def out(v):
    print(" ".join(repr(float(x)) for x in np.ravel(v)))
print(pca.components_.shape[0])
out(pca.transform(X))
out(pca.components_.T)
out(s)
)PY";

double largestMagnitude(const Eigen::VectorXd &v)
{
    return v.size() ? v.cwiseAbs().maxCoeff() : 0.0;
}

// Column c of ours against the oracle's (row-major rows x k), up to the component's sign.
void expectColumnUpToSign(const Eigen::MatrixXd &ours, const double *theirs, Eigen::Index k, Eigen::Index c,
                          const char *what)
{
    const Eigen::Index rows = ours.rows();
    Eigen::VectorXd expected(rows);
    for (Eigen::Index r = 0; r < rows; ++r)
        expected[r] = theirs[r * k + c];
    const double sign = ours.col(c).dot(expected) < 0 ? -1.0 : 1.0;
    const double scale = largestMagnitude(expected);
    for (Eigen::Index r = 0; r < rows; ++r)
        ASSERT_NEAR(sign * ours(r, c), expected[r], 1e-8 * scale) << what << " component " << c << " row " << r;
}

// Records as a spectrometer gives them: four pure spectra of three Gaussian bands mixed with
// concentrations whose spread halves from one to the next, on a sloping background, with noise;
// their singular values fall over decades, where those of uniform random values stay close.
Eigen::MatrixXd spectraLike(Eigen::Index n, Eigen::Index p, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    Eigen::MatrixXd bands = Eigen::MatrixXd::Zero(4, p);
    for (int c = 0; c < 4; ++c)
        for (int b = 0; b < 3; ++b) {
            const double centre = u(gen) * double(p), width = 3.0 + 20.0 * u(gen), height = 100.0 + 2000.0 * u(gen);
            for (Eigen::Index j = 0; j < p; ++j)
                bands(c, j) += height * std::exp(-0.5 * std::pow((double(j) - centre) / width, 2));
        }
    Eigen::MatrixXd X(n, p);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double level = 500.0 + 200.0 * u(gen), slope = 50.0 * u(gen);
        for (Eigen::Index j = 0; j < p; ++j)
            X(i, j) = level + slope * double(j) / double(p) + noise(gen);
        for (int c = 0; c < 4; ++c)
            X.row(i) += std::pow(0.5, c) * u(gen) * bands.row(c);
    }
    return X;
}

void comparePcaWithSklearn(const Eigen::MatrixXd &X)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    const PcaResult result = computePca(X);
    const Eigen::Index k = std::min(n, p);
    ASSERT_EQ(result.components(), k);
    ASSERT_EQ(result.scores.rows(), n);
    ASSERT_EQ(result.scores.cols(), k);
    ASSERT_EQ(result.loadings.rows(), p);
    ASSERT_EQ(result.loadings.cols(), k);
    ASSERT_EQ(result.singularValues.size(), k);

    std::vector<double> values(size_t(X.size()));
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < p; ++j)
            values[size_t(i * p + j)] = X(i, j);
    const QString dir = TestSupport::makeTempDir("pca");
    const std::vector<double> out = TestSupport::pythonNumbers(
        pcaOracleScript, {TestSupport::writeNumbers(dir + "/X.txt", values), QString::number(n), QString::number(p)});
    ASSERT_EQ(out.size(), size_t(1 + n * k + p * k + k)) << "the oracle's answer";
    ASSERT_EQ(Eigen::Index(out[0]), k);
    const double *scores = out.data() + 1;
    const double *loadings = scores + n * k;
    const double *singular = loadings + p * k;

    for (Eigen::Index c = 0; c < k; ++c)
        EXPECT_NEAR(result.singularValues[c], singular[c], 1e-10 * singular[0]) << "singular value " << c;
    int compared = 0;
    for (Eigen::Index c = 0; c < k; ++c) {
        // A component of a zero singular value is any unit vector orthogonal to the others.
        if (singular[c] <= 1e-10 * singular[0])
            continue;
        expectColumnUpToSign(result.scores, scores, k, c, "score");
        expectColumnUpToSign(result.loadings, loadings, k, c, "loading");
        ++compared;
    }
    // Centring takes one rank from a matrix with fewer rows than columns.
    EXPECT_EQ(compared, n < p ? n - 1 : k);
}

void comparePcaWithSklearn(Eigen::Index n, Eigen::Index p, unsigned seed)
{
    comparePcaWithSklearn(PlsTestData::randomMatrix(n, p, seed, 100.0, 1000.0));
}

} // namespace

TEST(PcaCompute, MatchesScikitLearnWithFewerRecordsThanPoints)
{
    comparePcaWithSklearn(30, 200, 11);
}

TEST(PcaCompute, MatchesScikitLearnWithMoreRecordsThanPoints)
{
    comparePcaWithSklearn(200, 50, 12);
}

// Columns of a power of two of points, and more components than one block of the
// factorisation takes.
TEST(PcaCompute, MatchesScikitLearnWithAPowerOfTwoPointsAndManyComponents)
{
    comparePcaWithSklearn(150, 512, 13);
}

// Nearly square: the decomposition reduces the matrix at once, without a QR factorisation first.
TEST(PcaCompute, MatchesScikitLearnWithNearlyAsManyRecordsAsPoints)
{
    comparePcaWithSklearn(45, 50, 14);
}

// More components than a block of reflectors, both ways round, on random and on spectra-like
// records: nearly square (reduced at once) and far from square (a QR factorisation first), the
// products with whole and partial blocks.
TEST(PcaCompute, MatchesScikitLearnOverSeveralBlocksOfReflectors)
{
    const struct
    {
        Eigen::Index n, p;
        bool spectra;
    } cases[] = {{300, 320, false}, {330, 300, false}, {260, 300, true}, {300, 270, true},
                 {480, 200, false}, {450, 140, true},  {140, 450, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " x " << c.p << (c.spectra ? " spectra-like" : " random"));
        comparePcaWithSklearn(c.spectra ? spectraLike(c.n, c.p, 15)
                                        : PlsTestData::randomMatrix(c.n, c.p, 16, 100.0, 1000.0));
    }
}

// Two records: the mean lies halfway, so they sit at ±|x1 − x2| / 2 on the one component along
// their difference, and the second component has no spread.
TEST(PcaCompute, TwoRecordsLieOppositeOnTheirDifference)
{
    Eigen::MatrixXd X(2, 4);
    X << 1, 2, 3, 4, //
        4, 6, 3, 4;
    const PcaResult r = computePca(X);
    ASSERT_EQ(r.components(), 2);
    const double half = std::sqrt(3.0 * 3.0 + 4.0 * 4.0) / 2.0; // 2.5
    EXPECT_NEAR(std::abs(r.scores(0, 0)), half, 1e-12);
    EXPECT_NEAR(r.scores(1, 0), -r.scores(0, 0), 1e-12);
    EXPECT_NEAR(r.scores(0, 1), 0.0, 1e-12);
    EXPECT_NEAR(r.scores(1, 1), 0.0, 1e-12);
    EXPECT_NEAR(r.singularValues[0], std::sqrt(2.0) * half, 1e-12);
    EXPECT_NEAR(r.singularValues[1], 0.0, 1e-12);
    // The first loading is the unit difference (0.6, 0.8, 0, 0), either way round.
    const double sign = r.loadings(0, 0) < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(sign * r.loadings(0, 0), 0.6, 1e-12);
    EXPECT_NEAR(sign * r.loadings(1, 0), 0.8, 1e-12);
    EXPECT_NEAR(r.loadings(2, 0), 0.0, 1e-12);
    EXPECT_NEAR(r.loadings(3, 0), 0.0, 1e-12);
}

// No scaling: a column of large values dominates the first component (a correlation analysis
// would weigh both columns alike).
TEST(PcaCompute, AnalysesTheCovarianceNotTheCorrelation)
{
    Eigen::MatrixXd X(3, 2);
    X << -100, -1, //
        0, 1,      //
        100, 0;
    const PcaResult r = computePca(X);
    ASSERT_EQ(r.components(), 2);
    EXPECT_GT(std::abs(r.loadings(0, 0)), 0.9999);
    // The total spread is kept: Σ scores² = Σ (X − mean)².
    const Eigen::MatrixXd centred = X.rowwise() - X.colwise().mean();
    EXPECT_NEAR(r.scores.squaredNorm(), centred.squaredNorm(), 1e-9);
}

TEST(PcaCompute, OneRecordHasOneComponentOfNoSpread)
{
    Eigen::MatrixXd X(1, 5);
    X << 1, 2, 3, 4, 5;
    const PcaResult r = computePca(X);
    ASSERT_EQ(r.components(), 1);
    EXPECT_EQ(r.scores.rows(), 1);
    EXPECT_EQ(r.loadings.rows(), 5);
    EXPECT_NEAR(r.scores(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(r.singularValues[0], 0.0, 1e-12);
}

TEST(PcaCompute, EmptyOrNonFiniteInputGivesNoComponent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Eigen::MatrixXd withNan = Eigen::MatrixXd::Ones(3, 3);
    withNan(1, 2) = nan;
    Eigen::MatrixXd withInf = Eigen::MatrixXd::Ones(3, 3);
    withInf(0, 0) = -inf;
    for (const Eigen::MatrixXd &X : {Eigen::MatrixXd(), Eigen::MatrixXd(0, 4), Eigen::MatrixXd(4, 0), withNan, withInf}) {
        const PcaResult r = computePca(X);
        EXPECT_TRUE(r.isEmpty()) << X.rows() << " x " << X.cols();
        EXPECT_EQ(r.scores.size(), 0);
    }
}

TEST(PcaDataMatrix, RowsOfTheRecordsWithPointsCutToTheShortest)
{
    struct Case
    {
        const char *what;
        QList<QVector<double>> spectra;
        std::vector<std::vector<double>> rows;
    };
    const Case cases[] = {
        {"equal lengths", {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}},
        {"cut to the shortest", {{1, 2, 3, 4}, {5, 6}, {7, 8, 9}}, {{1, 2}, {5, 6}, {7, 8}}},
        {"records without points left out", {{}, {1, 2}, {}, {3, 4, 5}}, {{1, 2}, {3, 4}}},
        {"one record", {{1, 2}}, {{1, 2}}},
        {"no points at all", {{}, {}}, {}},
        {"no records", {}, {}},
    };
    for (const Case &c : cases) {
        const Eigen::MatrixXd X = pcaDataMatrix(c.spectra);
        ASSERT_EQ(size_t(X.rows()), c.rows.size()) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            ASSERT_EQ(size_t(X.cols()), c.rows[i].size()) << c.what;
            for (size_t j = 0; j < c.rows[i].size(); ++j)
                EXPECT_EQ(X(Eigen::Index(i), Eigen::Index(j)), c.rows[i][j]) << c.what << " " << i << "," << j;
        }
    }
}
