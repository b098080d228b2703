// The near-infrared comparisons against hand-computed tables and NumPy/SciPy,
// and the two reflection-mode searches as the panel runs them.
#include "LibraryPanelFixture.h"
#include "identification/search/NirSearch.h"
#include "identification/PythonProcess.h"
#include "SearchTestSupport.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>
#include <random>

using namespace SearchTestSupport;

namespace {

// A fixed seed repeats the same values on every run. The standard leaves the algorithm of
// uniform_real_distribution open, so another standard library may give other numbers; compare
// against a reference, not against literal values.
QVector<double> randomVector(int n, unsigned seed, double low = 0.0, double high = 1.0)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> d(low, high);
    QVector<double> v(n);
    for (double &x : v)
        x = d(generator);
    return v;
}

std::vector<double> toStd(const QVector<double> &v)
{
    return std::vector<double>(v.cbegin(), v.cend());
}

// The full (n+1) × (m+1) table, as the definition reads.
double dtwFullTable(const QVector<double> &a, const QVector<double> &b)
{
    // D[i][j] is the cheapest cost of aligning the first i values of a with the first j of b. The
    // borders are infinite except D[0][0], which forces each path to start at the first pair;
    // D[n][m] makes it end at the last.
    const int n = a.size(), m = b.size();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> D(size_t(n) + 1, std::vector<double>(size_t(m) + 1, inf));
    D[0][0] = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            D[i][j] = std::fabs(a[i - 1] - b[j - 1]) + std::min({D[i - 1][j], D[i][j - 1], D[i - 1][j - 1]});
    return D[n][m];
}

} // namespace

TEST(NirMeasuresTest, CosineSimilarity)
{
    const QVector<double> a = randomVector(50, 1);
    QVector<double> b3(a.size());
    for (int i = 0; i < a.size(); ++i)
        b3[i] = 3.0 * a[i];
    // Scaling one vector must not change the result; a library spectrum recorded three times as
    // strong still matches fully.
    EXPECT_NEAR(NirSearch::cosineSimilarity(a, b3), 1.0, 1e-15);
    EXPECT_EQ(NirSearch::cosineSimilarity({1, 0, 0}, {0, 2, 0}), 0.0);
    // A zero vector has no direction and its norm would be a zero divisor. The result is defined
    // as 0, whichever argument it is.
    EXPECT_EQ(NirSearch::cosineSimilarity({0, 0, 0}, {1, 2, 3}), 0.0);
    EXPECT_EQ(NirSearch::cosineSimilarity({1, 2, 3}, {0, 0, 0}), 0.0);

    // Against scipy.spatial.distance.cosine (1 − similarity) on random vectors.
    const QString dir = TestSupport::makeTempDir("cosine");
    for (unsigned seed : {2u, 3u, 4u}) {
        // The range from -1 to 1 gives products of both signs, and the shifted seed keeps y from
        // repeating x.
        const QVector<double> x = randomVector(200, seed, -1.0, 1.0);
        const QVector<double> y = randomVector(200, seed + 100, -1.0, 1.0);
        const std::vector<double> expected = TestSupport::pythonNumbers(
            "import sys, numpy as np\nfrom scipy.spatial.distance import cosine\n"
            "print(repr(1.0 - cosine(np.loadtxt(sys.argv[1]), np.loadtxt(sys.argv[2]))))\n",
            {TestSupport::writeNumbers(dir + "/a.txt", toStd(x)), TestSupport::writeNumbers(dir + "/b.txt", toStd(y))});
        // Fatal, so that a script that printed nothing is reported here and expected[0] is not
        // read from an empty vector.
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_NEAR(NirSearch::cosineSimilarity(x, y), expected[0], 1e-14) << seed;
    }
}

TEST(NirMeasuresTest, DtwDistance)
{
    // a = (1, 2, 3), b = (2, 2, 4): costs |ai − bj|
    //   1 1 3        D: 1 2 5
    //   0 0 2           1 1 3
    //   1 1 1           2 2 2   → 2
    EXPECT_DOUBLE_EQ(NirSearch::dtwDistance({1, 2, 3}, {2, 2, 4}), 2.0);
    // a = (0, 5, 1, 3), b = (1, 4): costs
    //   1 4          D: 1 5
    //   4 1             5 2
    //   0 3             5 5
    //   2 1             7 6   → 6
    EXPECT_DOUBLE_EQ(NirSearch::dtwDistance({0, 5, 1, 3}, {1, 4}), 6.0);
    // The two-row form equals the full table.
    for (unsigned seed : {5u, 6u, 7u}) {
        // Unequal lengths, 60 against 45, make a mix-up of rows and columns show.
        const QVector<double> a = randomVector(60, seed, -2.0, 2.0);
        const QVector<double> b = randomVector(45, seed + 50, -2.0, 2.0);
        // Exact equality without a tolerance: both forms must add the same costs in the same
        // order. Rearranging the sum in dtwDistance can break this line through rounding alone.
        EXPECT_EQ(NirSearch::dtwDistance(a, b), dtwFullTable(a, b)) << seed;
    }
}

TEST(NirMeasuresTest, MaxCrossCorrelationAgreesWithNumpy)
{
    const QString dir = TestSupport::makeTempDir("xcorr");
    // The reference takes the maximum over all shifts and divides by the two deviations but not by
    // the length. A spectrum against itself therefore gives its number of points, 80 for base, and
    // not 1. Negative maxima are raised to 0.
    const QString script = "import sys, numpy as np\n"
                           "a = np.loadtxt(sys.argv[1]); b = np.loadtxt(sys.argv[2])\n"
                           "c = np.correlate(b - b.mean(), a - a.mean(), 'full').max() / (a.std() * b.std())\n"
                           "print(repr(max(float(c), 0.0)))\n";
    struct Case
    {
        QVector<double> a, b;
    };
    const QVector<double> base = randomVector(80, 9);
    QVector<double> anti(base.size());
    for (int i = 0; i < base.size(); ++i)
        anti[i] = -base[i];
    // The last pair can be followed by hand: centred values (-0.5, 0.5) and (0.5, -0.5),
    // deviations 0.5 each. Unshifted the sum is -0.5, shifted by one either way 0.25, so the
    // result is 0.25 / 0.25 = 1.
    const Case cases[] = {{randomVector(80, 8), randomVector(80, 18)}, {base, base}, {randomVector(30, 10), randomVector(50, 11)},
                          {{1, 2}, {2, 1}}};
    for (const Case &c : cases) {
        const std::vector<double> expected = TestSupport::pythonNumbers(
            script, {TestSupport::writeNumbers(dir + "/a.txt", toStd(c.a)), TestSupport::writeNumbers(dir + "/b.txt", toStd(c.b))});
        ASSERT_EQ(expected.size(), 1u);
        // The tolerance grows with the expected value, as the result scales with the length; below
        // 1 it stays at 1e-9.
        EXPECT_NEAR(NirSearch::maxCrossCorrelation(c.a, c.b), expected[0], 1e-9 * std::max(1.0, expected[0]));
    }
    // A constant spectrum has no deviation: 0 rather than a division by zero.
    EXPECT_EQ(NirSearch::maxCrossCorrelation({1, 1, 1}, {1, 2, 3}), 0.0);
    // Unshifted, base and its negative give -80; the result must still not fall below 0.
    EXPECT_GE(NirSearch::maxCrossCorrelation(base, anti), 0.0);
}

TEST(NirMeasuresTest, LibraryScores)
{
    const QVector<double> x = axis(1000.0, 2.0, 100);
    const QVector<double> sample = randomVector(100, 12, 0.1, 1.0);
    QVector<double> triple(sample.size());
    for (int i = 0; i < sample.size(); ++i)
        triple[i] = 3.0 * sample[i];
    // The first 100 values equal the sample, so cutting the record to the sample's length would
    // score a full match. It has to score 0 instead.
    QVariantMap longer = libraryRecord("longer", axis(1000.0, 2.0, 101), sample + QVector<double>{1.0});
    QVariantMap badAxis = libraryRecord("bad axis", x, sample);
    // One axis point too few, 99 for 100 intensities, is enough to exclude a record.
    badAxis["prewavelength"] = doubleBytes(axis(1000.0, 2.0, 99));
    QVariantMap shortIntensity = libraryRecord("short", x, sample);
    shortIntensity["preintensity"] = doubleBytes(sample.mid(0, 50));
    QVariantMap zeroAxis = libraryRecord("zero", x, sample);
    // A plain number in place of the byte array has to be handled like an axis of the wrong
    // length.
    zeroAxis["prewavelength"] = 0;
    QList<QVariantMap> library = {libraryRecord("triple", x, triple), longer, badAxis, shortIntensity, zeroAxis};
    QVector<int> progress;
    const QVector<double> scores = NirSearch::scoreLibrary(library, sample, [&progress](int p) { progress << p; });
    // The score is the cosine similarity times 100, so three times the sample scores 100.
    EXPECT_NEAR(scores[0], 100.0, 1e-12);
    for (int i = 1; i < library.size(); ++i)
        EXPECT_EQ(scores[i], 0.0) << i;
    // Excluded records get an "fcorr" of 0 as well, unlike in the mixture analysis, where they are
    // left without one.
    for (const QVariantMap &r : library)
        EXPECT_TRUE(r.contains("fcorr"));
    // The value is reported before each of the five records, as index * 100 / 5, so it ends at 80;
    // the final 100 is left to the caller.
    EXPECT_EQ(progress, (QVector<int>{0, 20, 40, 60, 80}));
    // An all-zero sample scores 0 everywhere.
    const QVector<double> zeros = NirSearch::scoreLibrary(library, QVector<double>(100, 0.0));
    EXPECT_EQ(zeros[0], 0.0);
}

namespace {

// Adds records without peaks to the library fixture and resets the Python process after each test,
// so that its state does not carry over to the next.
class NirSearchTest : public LibraryPanelTest
{
protected:
    void addNir(const QString &name, const QVector<double> &x, const QVector<double> &y)
    {
        // The empty peak list stores empty peak arrays. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(manager->insertSpectrum(LibraryPanelFixture::storedRecord(name, x, y, {})));
    }
    void TearDown() override
    {
        PythonProcess::resetInstance();
        LibraryPanelTest::TearDown();
    }
};

} // namespace

TEST_F(NirSearchTest, CosineSearchTakesTheBestAboveTheThreshold)
{
    const QVector<double> x = axis(1000.0, 2.0, 200);
    const QVector<double> sample = randomVector(200, 20, 0.0, 1.0);
    // Two unrelated vectors from 0 to 1 have a cosine near 0.25 / (1/3) = 0.75, so "far" lands
    // around 75, below the threshold of 80.
    QVector<double> close = sample, far = randomVector(200, 21, 0.0, 1.0);
    // Raising every tenth value by 5% keeps the score just under 100, at about 99.99:
    // distinguishable from a perfect match, yet well above the threshold.
    for (int i = 0; i < close.size(); i += 10)
        close[i] *= 1.05;
    addNir("close", x, close);
    addNir("far", x, far);
    // Begins with the sample itself and has one point more. If lengths were not compared, it would
    // beat "close" and take the single result place.
    addNir("longer", axis(1000.0, 2.0, 201), sample + QVector<double>{0.5});
    sampleX = x;
    sampleY = sample;
    // No algorithm is selected, so this test also relies on the cosine search being the initial
    // choice of a panel created with 1.
    SearchResultWidget panel(hosts(), 1);
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("80");
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("1");
    ASSERT_TRUE(panel.search(21));
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results[0]["name"].toString(), "close");
    // The purity is the score as a whole percent, while "fcorr" keeps the unrounded value.
    EXPECT_EQ(panel.results[0]["purity"].toInt(), 100);
    EXPECT_NEAR(panel.results[0]["fcorr"].toDouble(),
                100.0 * NirSearch::cosineSimilarity(sample, close), 1e-9);
    EXPECT_TRUE(panel.findChild<QLabel *>("resultLabel")->text().startsWith("close 99.9")) << panel.findChild<QLabel *>("resultLabel")->text().toStdString();
    // In contrast to the mixture search, this one keeps the sample in the panel and switches the
    // library page once.
    EXPECT_EQ(panel.sampleY, sample);
    EXPECT_EQ(libraryPageSwitches, 1);
    EXPECT_EQ(progress.last(), 100);
    // The panel's library records include those that were not reported, with their scores.
    for (const QVariantMap &r : panel.libraryRecords)
        if (r["name"].toString() == "longer") {
            EXPECT_EQ(r["fcorr"].toDouble(), 0.0);
        }

    // A threshold above the best score: nothing, "未知".
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("100");
    panel.search(21);
    EXPECT_TRUE(panel.results.isEmpty());
    // The label reads "unknown", and the earlier hit is gone from the results.
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString::fromUtf8("未知"));

    // An empty library: the failure box.
    library = nullptr;
    // The same panel is used again, so it has to look the library up anew for each search. The
    // fixture's manager still owns the database; only the pointer handed to the panel is null.
    panel.search(21);
    // "No library spectra found" is the sole prompt of all three searches, so the search that
    // ended in "unknown" raised none.
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("没有找到任何标准库图谱")});
}

TEST_F(NirSearchTest, ClassifierWithTheServiceStoppedIsToldAsAFailure)
{
    // One record is enough to get past the message for an empty library and reach the classifier.
    addNir("PE", axis(1000.0, 2.0, 10), randomVector(10, 30));
    sampleX = axis(1000.0, 2.0, 10);
    sampleY = randomVector(10, 31);
    SearchResultWidget panel(hosts(), 1);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchNirSvm)));
    // A leftover result from an earlier search, planted to show that a failing search clears it.
    panel.results = {QVariantMap{{"name", "old"}}};
    // The return value is true although the classification fails: the failure is told through the
    // label and the prompt, not through the return value.
    ASSERT_TRUE(panel.search(21));
    EXPECT_TRUE(panel.results.isEmpty());
    // Told as the failure it is, with its cause: not an unknown class and a finished operation.
    const QString told = QString::fromUtf8("分析服务失败：分析服务未运行");
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), told);
    EXPECT_NE(progress.last(), 100);
    // Zero means that no progress timer is left running after the failure.
    EXPECT_EQ(panel.progressTimerId, 0);
    // The library was read before the service was asked, so its record stays available in the
    // panel.
    EXPECT_EQ(panel.libraryRecords.size(), 1);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, told);
}
