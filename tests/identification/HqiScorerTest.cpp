// The hit-quality index: the pre-test, the common grid and the score, checked
// against worked cases and a NumPy reading of the same rule.
#include "identification/search/HqiScorer.h"
#include "SearchTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SearchTestSupport;

namespace {

// The common grid as the scorer builds it, read by NumPy: each record's points binned to whole
// units from `start`, gaps filled linearly, two points in one bin averaged. The scripts set
// `start` and `n` before they call it.
const char *const NumpyCommonGrid = R"PY(
import sys, math
import numpy as np
def grid(x, y):
    g = np.zeros(n)
    prev, last = 0, 0.0
    for xv, v in zip(x, y):
        b = int(math.trunc(xv)) - start
        if b < 0 or b >= n:
            continue
        if b - prev >= 1:
            k = np.arange(1, b - prev)
            g[prev + k] = last + k * (v - last) / (b - prev)
            g[b] = v
        else:
            g[b] = (g[b] + v) / 2
        prev, last = b, g[b]
    return g
)PY";

// A sample on 200..1800 with peaks at the given shifts; its peak list is the
// nearest index of each peak (what the peak finder would report).
struct Sample
{
    QVector<double> x, y;
    QVector<int> peaks;
};

Sample makeSample(const QVector<double> &centres)
{
    Sample s;
    s.x = axis(200.0, 1.0, 1601);
    s.y = lorentzians(s.x, centres);
    for (double c : centres)
        s.peaks << int(c - 200.0);
    return s;
}

// A record on the same axis whose listed peaks sit at the given shifts.
QVariantMap recordWithListedPeaks(const Sample &s, const QVector<double> &listedShifts)
{
    QVector<qint32> idx;
    for (double shift : listedShifts)
        idx << qint32(shift - 200.0);
    QVariantMap r = libraryRecord("r", s.x, s.y, idx);
    // Only the index list decides; a short intensity list keeps the pre-test on.
    r["peakintensity"] = QByteArray(8, '\0');
    return r;
}

} // namespace

TEST(HqiScorerTest, IdenticalSpectrumScoresHundred)
{
    const Sample s = makeSample({500, 900, 1300});
    const HqiScorer scorer(s.x, s.y, s.peaks);
    const HqiScorer::Result r = scorer.score(libraryRecord("same", s.x, s.y, {300, 700, 1100}));
    EXPECT_EQ(r.stage, HqiScorer::Scored);
    EXPECT_DOUBLE_EQ(r.score, 100.0);
}

TEST(HqiScorerTest, PeakPreTestTable)
{
    const Sample s = makeSample({500, 900, 1300});
    struct Case
    {
        const char *what;
        int listed;
        int paired;
        HqiScorer::Stage stage;
    };
    const Case cases[] = {
        {"0 of 5 paired", 5, 0, HqiScorer::PreTestFailed},
        {"1 of 10 paired (10 %)", 10, 1, HqiScorer::Scored},
        {"9 of 100 paired (9 %)", 100, 9, HqiScorer::PreTestFailed},
        {"10 of 100 paired", 100, 10, HqiScorer::Scored},
    };
    for (const Case &c : cases) {
        QVector<double> shifts;
        // Paired peaks sit 3 cm-1 from the sample peak at 900; the others far from every sample peak.
        for (int i = 0; i < c.paired; ++i)
            shifts << 897.0;
        for (int i = c.paired; i < c.listed; ++i)
            shifts << 250.0 + (i % 10);
        const HqiScorer scorer(s.x, s.y, {s.peaks[1]});
        const HqiScorer::Result r = scorer.score(recordWithListedPeaks(s, shifts));
        EXPECT_EQ(r.stage, c.stage) << c.what;
        if (c.stage == HqiScorer::PreTestFailed)
            EXPECT_EQ(r.score, 0.0) << c.what;
        else
            EXPECT_GT(r.score, 0.0) << c.what;
    }
}

TEST(HqiScorerTest, PeakRadiusIsAParameter)
{
    const Sample s = makeSample({900});
    // Listed peak 20 cm-1 from the sample peak: outside 10, inside 30.
    const QVariantMap record = recordWithListedPeaks(s, {920});
    EXPECT_EQ(HqiScorer(s.x, s.y, s.peaks, 10.0).score(record).stage, HqiScorer::PreTestFailed);
    EXPECT_EQ(HqiScorer(s.x, s.y, s.peaks, 30.0).score(record).stage, HqiScorer::Scored);
}

TEST(HqiScorerTest, LargePeakArraysSkipThePreTest)
{
    const Sample s = makeSample({500, 900});
    // 150 indices (600 bytes) none of which meets a sample peak.
    QVector<double> shifts;
    for (int i = 0; i < 150; ++i)
        shifts << 250.0 + i % 20;
    QVariantMap byIndices = recordWithListedPeaks(s, shifts);
    byIndices["peakintensity"] = QByteArray(8, '\0');
    EXPECT_EQ(HqiScorer(s.x, s.y, s.peaks).score(byIndices).stage, HqiScorer::Scored);

    QVariantMap byIntensities = recordWithListedPeaks(s, {250, 251});
    byIntensities["peakintensity"] = QByteArray(600, '\0');
    EXPECT_EQ(HqiScorer(s.x, s.y, s.peaks).score(byIntensities).stage, HqiScorer::Scored);

    // 149 indices (596 bytes): the pre-test runs and fails.
    QVariantMap justBelow = recordWithListedPeaks(s, shifts.mid(0, 149));
    justBelow["peakintensity"] = QByteArray(8, '\0');
    EXPECT_EQ(HqiScorer(s.x, s.y, s.peaks).score(justBelow).stage, HqiScorer::PreTestFailed);
}

// The grid and the score of a sample on 200.4 … 1800 against a record on
// 200 … 2000, compared bin by bin with a NumPy reading of the rule.
TEST(HqiScorerTest, GridAndScoreMatchNumpyReference)
{
    QVector<double> sx = axis(200.4, 0.8, 2000); // 200.4 … 1799.6
    sx << 1800.0;
    QVector<double> sy = lorentzians(sx, {420.3, 1001.7, 1555.5}, 9.0);
    for (int i = 0; i < sy.size(); ++i)
        sy[i] += 300.0 * std::sin(i * 0.01) - 150.0; // some negative stretches
    QVector<double> lx = axis(200.0, 1.3, 1539); // 200 … 1999.4
    QVector<double> ly = lorentzians(lx, {421.0, 1000.0, 1560.0}, 11.0);
    for (int i = 0; i < ly.size(); ++i)
        ly[i] -= 200.0 * std::cos(i * 0.02);

    const int start = 200, bins = 1600; // trunc(max(200.0, 200.4)) and trunc(min(1999.4, 1800)) − 200
    const QVector<double> sg = HqiScorer::resampleOntoGrid(sx.constData(), sy.constData(), sx.size(), start, bins);
    const QVector<double> lg = HqiScorer::resampleOntoGrid(lx.constData(), ly.constData(), lx.size(), start, bins);
    ASSERT_EQ(sg.size(), 1600);
    // The first points of both fall into bin 0 and are averaged with the starting 0.
    EXPECT_DOUBLE_EQ(sg[0], sy[0] / 2);
    EXPECT_DOUBLE_EQ(lg[0], ly[0] / 2);

    const QString dir = TestSupport::makeTempDir("hqi");
    auto put = [&dir](const char *name, const QVector<double> &v) {
        return TestSupport::writeNumbers(dir + "/" + name, std::vector<double>(v.begin(), v.end()));
    };
    const QStringList args = {put("sx", sx), put("sy", sy), put("lx", lx), put("ly", ly)};
    const QString script = QString(NumpyCommonGrid) + R"PY(
sx, sy, lx, ly = (np.loadtxt(p) for p in sys.argv[1:5])
start = int(math.trunc(max(lx[0], sx[0])))
end = int(math.trunc(min(lx[-1], sx[-1])))
n = end - start
s = np.maximum(grid(sx, sy), 0)
l = np.maximum(grid(lx, ly), 0)
score = np.dot(s, l) ** 2 / (np.dot(s, s) * np.dot(l, l)) * 100
print(n)
print(score)
print(" ".join(repr(v) for v in grid(sx, sy)))
print(" ".join(repr(v) for v in grid(lx, ly)))
)PY";
    const std::vector<double> out = TestSupport::pythonNumbers(script, args);
    ASSERT_EQ(out.size(), size_t(2 + 2 * 1600));
    EXPECT_EQ(out[0], 1600.0);
    for (int k = 0; k < 1600; ++k) {
        EXPECT_NEAR(sg[k], out[2 + k], 1e-9 * (1 + std::fabs(out[2 + k]))) << "sample bin " << k;
        EXPECT_NEAR(lg[k], out[2 + 1600 + k], 1e-9 * (1 + std::fabs(out[2 + 1600 + k]))) << "library bin " << k;
    }

    const HqiScorer scorer(sx, sy, {}); // no sample peaks and no listed peaks: no pre-test verdict
    const HqiScorer::Result r = scorer.score(libraryRecord("ref", lx, ly));
    EXPECT_EQ(r.stage, HqiScorer::Scored);
    EXPECT_NEAR(r.score, out[1], 1e-9);
    EXPECT_GT(r.score, 0.0);
    EXPECT_LT(r.score, 100.0);
}

// Axes of one point per unit of shift, which the grid takes as runs, broken in every way the
// rule treats apart: a jump over bins, two points in one bin, a point far outside the grid,
// a step back, an axis across 0 (where truncation goes towards 0), and runs that leave the grid.
TEST(HqiScorerTest, GridOfUnitAxesMatchesNumpy)
{
    struct Case
    {
        const char *name;
        QVector<double> x;
        int start, bins;
    };
    const Case cases[] = {
        {"a run past the grid's end", axis(200.0, 1.0, 30), 200, 15},
        {"a run from before the grid", axis(195.25, 1.0, 30), 200, 40},
        {"a jump, two in a bin, a run", {200.5, 201.5, 202.5, 206.5, 207.5, 207.9, 208.5, 209.5, 210.5}, 200, 12},
        {"points far outside within a run", {300.0, 301.0, 1e300, 302.0, -1e300, 303.0, 304.0}, 300, 6},
        {"a step back inside a run", {10.0, 11.0, 12.0, 11.5, 12.5, 13.0, 14.0}, 10, 6},
        {"across 0", axis(-5.5, 1.0, 12), -5, 10},
    };
    const QString dir = TestSupport::makeTempDir("hqi-runs");
    for (const Case &c : cases) {
        QVector<double> y(c.x.size());
        for (int i = 0; i < y.size(); ++i)
            y[i] = 10.0 * std::sin(0.7 * i) + 0.3 * i;
        const QVector<double> g = HqiScorer::resampleOntoGrid(c.x.constData(), y.constData(), c.x.size(), c.start, c.bins);
        ASSERT_EQ(g.size(), c.bins) << c.name;
        const QStringList args = {
            TestSupport::writeNumbers(dir + "/x", std::vector<double>(c.x.begin(), c.x.end())),
            TestSupport::writeNumbers(dir + "/y", std::vector<double>(y.begin(), y.end())),
            QString::number(c.start), QString::number(c.bins)};
        const QString script = QString(NumpyCommonGrid) + R"PY(
x, y = np.atleast_1d(np.loadtxt(sys.argv[1])), np.atleast_1d(np.loadtxt(sys.argv[2]))
start, n = int(sys.argv[3]), int(sys.argv[4])
print(" ".join(repr(v) for v in grid(x, y)))
)PY";
        const std::vector<double> out = TestSupport::pythonNumbers(script, args);
        ASSERT_EQ(out.size(), size_t(c.bins)) << c.name;
        for (int k = 0; k < c.bins; ++k)
            EXPECT_NEAR(g[k], out[size_t(k)], 1e-12 * (1 + std::fabs(out[size_t(k)]))) << c.name << ", bin " << k;
    }
}

TEST(HqiScorerTest, NegativeIntensitiesCountAsZero)
{
    const Sample s = makeSample({600, 1200});
    QVector<double> y = s.y;
    QVector<double> negatives = s.y;
    for (int i = 0; i < negatives.size(); i += 3)
        negatives[i] = -5000.0; // only points of the record itself go negative
    for (int i = 0; i < y.size(); i += 3)
        y[i] = 0.0;
    const HqiScorer scorer(s.x, s.y, {});
    EXPECT_DOUBLE_EQ(scorer.score(libraryRecord("neg", s.x, negatives)).score,
                     scorer.score(libraryRecord("zero", s.x, y)).score);
}

TEST(HqiScorerTest, DamagedRecordsScoreZero)
{
    const Sample s = makeSample({600, 1200});
    const HqiScorer scorer(s.x, s.y, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        QVariantMap record;
    };
    QList<Case> cases;
    for (double bad : {nan, inf, -inf}) {
        QVector<double> y = s.y;
        y[700] = bad;
        cases << Case{"bad intensity", libraryRecord("bad", s.x, y)};
        QVector<double> x = s.x;
        x[0] = bad;
        cases << Case{"bad axis", libraryRecord("bad", x, s.y)};
    }
    QVariantMap shortIntensity = libraryRecord("short", s.x, s.y);
    shortIntensity["preintensity"] = doubleBytes(s.y.mid(0, 100));
    cases << Case{"short preintensity", shortIntensity};
    QVariantMap wrongLength = libraryRecord("len", s.x, s.y);
    wrongLength["prelength"] = 1602;
    cases << Case{"prelength larger than the axis", wrongLength};
    QVariantMap missing = libraryRecord("missing", s.x, s.y);
    missing.remove("prewavelength");
    cases << Case{"no axis", missing};
    QVariantMap zero = libraryRecord("zero", s.x, s.y);
    zero["preintensity"] = 0;
    cases << Case{"intensity 0", zero};
    QVariantMap empty = libraryRecord("empty", {}, {});
    cases << Case{"empty arrays", empty};
    QVariantMap apart = libraryRecord("apart", axis(3000, 1, 100), lorentzians(axis(3000, 1, 100), {3050}));
    cases << Case{"no overlap", apart};
    for (const Case &c : cases) {
        const HqiScorer::Result r = scorer.score(c.record);
        EXPECT_EQ(r.score, 0.0) << c.what;
        EXPECT_NE(r.stage, HqiScorer::PreTestFailed) << c.what;
    }
}

TEST(HqiScorerTest, ScoreLibraryLeavesRecordsAndReportsProgress)
{
    const Sample s = makeSample({600, 1200});
    QList<QVariantMap> library{libraryRecord("a", s.x, s.y), libraryRecord("b", {}, {}), libraryRecord("c", s.x, s.y)};
    const QList<QVariantMap> handed = library;
    QVector<int> progress;
    const HqiScorer scorer(s.x, s.y, {});
    const QVector<double> scores = scorer.scoreLibrary(library, [&](int p) { progress << p; });
    EXPECT_EQ(progress, (QVector<int>{0, 33, 66}));
    ASSERT_EQ(scores.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scores[i], scorer.score(library[i]).score);
        EXPECT_FALSE(library[i].contains("fcorr"));
        EXPECT_TRUE(library[i].isSharedWith(handed[i])) << "a record is read, not copied";
    }
    EXPECT_EQ(scores[0], 100.0);
    EXPECT_EQ(scores[1], 0.0);
}

// Records proportional or nearly equal to the sample, scored one by one and by
// the product over the kept library matrix (which sums in another order), against NumPy's
// score of the same grids. The exact value never exceeds 100, so a proportional
// record scores 100 (not the rule's 0 for an excess that is only rounding).
TEST(HqiScorerTest, ProportionalAndNearlyEqualRecordsMatchNumpy)
{
    QVector<double> sx = axis(200.4, 0.9, 1800);
    QVector<double> sy = lorentzians(sx, {420.3, 1001.7, 1555.5}, 9.0);
    for (int i = 0; i < sy.size(); ++i)
        sy[i] += 200.0 + 150.0 * std::sin(i * 0.013);
    struct Case
    {
        const char *what;
        double factor;
        double wobble; // relative size of a smooth change of shape
        bool proportional;
    };
    const Case cases[] = {
        {"the sample itself", 1.0, 0.0, true},   {"twice the sample", 2.0, 0.0, true},
        {"three times the sample", 3.0, 0.0, true}, {"0.7 of the sample", 0.7, 0.0, true},
        {"a thousandth of the sample", 1e-3, 0.0, true}, {"1e-12 change of shape", 1.0, 1e-12, false},
        {"1e-6 change of shape", 1.0, 1e-6, false}, {"1e-3 change of shape", 3.0, 1e-3, false},
        {"a tenth change of shape", 1.0, 0.1, false},
    };
    QList<QVariantMap> library;
    std::vector<double> factors, wobbles;
    for (const Case &c : cases) {
        QVector<double> y = sy;
        for (int i = 0; i < y.size(); ++i)
            y[i] = c.factor * sy[i] * (1.0 + c.wobble * std::cos(i * 0.021));
        library << libraryRecord(c.what, sx, y);
        factors.push_back(c.factor);
        wobbles.push_back(c.wobble);
    }
    const QString dir = TestSupport::makeTempDir("hqi-near");
    const QStringList args = {TestSupport::writeNumbers(dir + "/sx", std::vector<double>(sx.begin(), sx.end())),
                              TestSupport::writeNumbers(dir + "/sy", std::vector<double>(sy.begin(), sy.end())),
                              TestSupport::writeNumbers(dir + "/factors", factors),
                              TestSupport::writeNumbers(dir + "/wobbles", wobbles)};
    const QString script = QString(NumpyCommonGrid) + R"PY(
sx, sy, factors, wobbles = (np.loadtxt(p) for p in sys.argv[1:5])
start = int(math.trunc(sx[0]))
n = int(math.trunc(sx[-1])) - start
s = np.maximum(grid(sx, sy), 0)
i = np.arange(len(sy))
for f, w in zip(factors, wobbles):
    l = np.maximum(grid(sx, f * sy * (1.0 + w * np.cos(i * 0.021))), 0)
    print(math.fsum(s * l) ** 2 / (math.fsum(s * s) * math.fsum(l * l)) * 100)
)PY";
    const std::vector<double> expected = TestSupport::pythonNumbers(script, args);
    ASSERT_EQ(expected.size(), std::size(cases));

    const HqiScorer scorer(sx, sy, {});
    QList<QVariantMap> scored = library;
    HqiLibraryMatrix matrix;
    scorer.scoreLibrary(scored, matrix); // makes the rows; the second search is the product over them
    const QVector<double> together = scorer.scoreLibrary(scored, matrix);
    ASSERT_EQ(matrix.rowsMade(), qint64(std::size(cases)));
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case &c = cases[k];
        const double alone = scorer.score(library[k]).score;
        for (double score : {alone, together[k]}) {
            EXPECT_LE(score, 100.0) << c.what;
            EXPECT_NEAR(score, std::min(expected[size_t(k)], 100.0), 1e-9) << c.what;
            if (c.proportional) {
                EXPECT_EQ(score, 100.0) << c.what;
            }
        }
        if (c.wobble >= 1e-3) {
            EXPECT_LT(together[k], 100.0) << c.what;
        }
    }
}

// The library matrix is made once and serves later samples on the same grid;
// a record given new arrays, or a sample on another grid, makes rows again. In
// every case the scores are those of the records scored one by one.
TEST(HqiScorerTest, LibraryMatrixIsReusedAndFollowsChanges)
{
    const QVector<double> x = axis(150.0, 0.7, 2400);
    QList<QVariantMap> library;
    for (int k = 0; k < 12; ++k) {
        QVector<double> y = lorentzians(x, {400.0 + 20 * k, 900.0 + 7 * k, 1300.0}, 5.0 + k);
        for (int i = 0; i < y.size(); ++i)
            y[i] -= 80.0 * std::cos(i * 0.01 + k); // negative stretches
        library << libraryRecord(QString("r%1").arg(k), x, y);
    }
    // A record on an axis of its own (another grid), a damaged one and one without arrays.
    const QVector<double> otherX = axis(300.0, 1.1, 1000);
    library.insert(5, libraryRecord("other axis", otherX, lorentzians(otherX, {900.0})));
    QVector<double> damaged = lorentzians(x, {900.0});
    damaged[10] = std::numeric_limits<double>::quiet_NaN();
    library.insert(8, libraryRecord("damaged", x, damaged));
    library.insert(2, libraryRecord("empty", {}, {}));

    auto expectAsAlone = [](const HqiScorer &scorer, const QList<QVariantMap> &records, const QVector<double> &got) {
        ASSERT_EQ(got.size(), records.size());
        for (int i = 0; i < records.size(); ++i) {
            const double alone = scorer.score(records[i]).score;
            EXPECT_NEAR(got[i], alone, 1e-11 * (1.0 + alone)) << records[i]["name"].toString().toStdString();
            EXPECT_FALSE(records[i].contains("fcorr"));
        }
    };
    const QVector<double> sampleX = axis(200.3, 0.8, 1500);
    HqiLibraryMatrix matrix;
    const int onGrid = 12;

    const HqiScorer first(sampleX, lorentzians(sampleX, {480.0, 930.0}), {});
    expectAsAlone(first, library, first.scoreLibrary(library, matrix));
    EXPECT_EQ(matrix.rowsMade(), onGrid);

    const HqiScorer second(sampleX, lorentzians(sampleX, {620.0, 1300.0}, 8.0), {});
    expectAsAlone(second, library, second.scoreLibrary(library, matrix));
    EXPECT_EQ(matrix.rowsMade(), onGrid) << "the same library on the same grid";

    library[4]["preintensity"] = doubleBytes(lorentzians(x, {620.0, 1300.0}, 8.0));
    const QVector<double> changed = second.scoreLibrary(library, matrix);
    expectAsAlone(second, library, changed);
    EXPECT_EQ(matrix.rowsMade(), onGrid + 1) << "one record with new intensities";

    const QVector<double> shiftedX = axis(260.0, 0.8, 1500);
    const HqiScorer shifted(shiftedX, lorentzians(shiftedX, {620.0, 1300.0}, 8.0), {});
    expectAsAlone(shifted, library, shifted.scoreLibrary(library, matrix));
    EXPECT_EQ(matrix.rowsMade(), 2 * onGrid + 1) << "a sample on another grid";

    // A shorter list (records read again) is followed as well.
    QList<QVariantMap> fewer = library.mid(3, 6);
    expectAsAlone(shifted, fewer, shifted.scoreLibrary(fewer, matrix));

    // Records someone else holds too stay shared with them through searches of other samples: none is written.
    const QVector<double> before = shifted.scoreLibrary(fewer, matrix);
    const QVariantMap heldElsewhere = fewer.at(2);
    const QList<QVariantMap> listElsewhere = fewer;
    const QVector<double> after = first.scoreLibrary(fewer, matrix);
    expectAsAlone(first, fewer, after);
    ASSERT_NE(before[2], after[2]);
    EXPECT_TRUE(heldElsewhere.isSharedWith(fewer.at(2)));
    for (int i = 0; i < fewer.size(); ++i)
        EXPECT_TRUE(listElsewhere.at(i).isSharedWith(fewer.at(i))) << i;
    expectAsAlone(second, fewer, second.scoreLibrary(fewer, matrix));
}

TEST(HqiScorerTest, SelectionThresholdAndMaximum)
{
    QList<QVariantMap> library;
    for (const char *name : {"a", "b", "c", "d"})
        library << QVariantMap{{"name", name}};
    const QVector<double> scores{79.99, 80.0, 95.0, 10.0};
    const QVector<int> order{2, 1, 0, 3};
    struct Case
    {
        int threshold, maximum;
        QStringList names;
    };
    const Case cases[] = {
        {80, 1, {"c"}},
        {80, 3, {"c", "b"}}, // 80 passes, 79.99 does not
        {96, 1, {}},
        {0, 10, {"c", "b", "a", "d"}},
        {80, 0, {}},
        {80, -1, {}},
    };
    for (const Case &c : cases) {
        const QList<QVariantMap> results = selectRankedResults(library, scores, order, c.threshold, c.maximum);
        QStringList names;
        for (const QVariantMap &r : results) {
            names << r["name"].toString();
            EXPECT_EQ(r["purity"].type(), QVariant::Int);
            EXPECT_EQ(r["purity"].toInt(), 100);
        }
        EXPECT_EQ(names, c.names) << c.threshold << " " << c.maximum;
        for (const QVariantMap &r : results)
            EXPECT_FALSE(r.contains("fcorr"));
    }
    // With a key, each hit carries its own score (a double) under it; the library is not written.
    const QList<QVariantMap> scored = selectRankedResults(library, scores, order, 0, 10, "fcorr");
    ASSERT_EQ(scored.size(), 4);
    const double expected[] = {95.0, 80.0, 79.99, 10.0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(scored[k]["fcorr"].type(), QVariant::Double);
        EXPECT_EQ(scored[k]["fcorr"].toDouble(), expected[k]);
        EXPECT_EQ(scored[k]["purity"].toInt(), 100);
    }
    for (const QVariantMap &r : library)
        EXPECT_FALSE(r.contains("fcorr"));
}
