// The similar-feature check, the feature search and the bound edits of the feature-peak entry,
// and the one-transaction store of a substance: a real feature database made with the sqlite3
// tool, the check on its own thread, NumPy as the oracle of the similarity.
#include "FeatureDatabaseFixture.h"
#include "identification/service/FeaturePeakFinder.h"
#include "identification/service/FeaturePeaksCheckThread.h"
#include "SearchTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMutex>
#include <QThread>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Builds a feature as if read from the database. The range comes before the data because
// similarity depends on it: the intensities are spread evenly from start towards end.
FeaturePeak storedFeature(double start, double end, const QVector<double> &data, int id = 1)
{
    FeaturePeak f;
    f.id = id;
    f.startShift = start;
    f.endShift = end;
    f.data = data;
    return f;
}

// A new feature over the shifts start … end (by default a range that holds every stored one).
FeaturePeak newFeature(const QVector<double> &data, double start = 0.0, double end = 5000.0)
{
    FeaturePeak f;
    f.data = data;
    f.startShift = start;
    f.endShift = end;
    return f;
}

// The vector is taken by value, so the caller's data stays as it was.
QVector<double> scaled(QVector<double> v, double factor)
{
    for (double &x : v)
        x *= factor;
    return v;
}

// Gives each test an empty application folder and a fresh database helper, and records how the
// check reads its pages.
class FeatureCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helper is process-wide and may still hold the previous test's database; it is
        // dropped before the folder changes so that the next use opens the new one.
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
    }
    void TearDown() override { PyMixtureDBHelper::resetInstance(); }

    // Runs a check over the process-wide database, recording every page read and its thread.
    void runCheck(FeaturePeaksCheckThread &check)
    {
        PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
        // The lambda runs on the check's thread and writes to fixture members without a lock. That
        // works because the test reads them only after wait() has returned.
        check.setPageReader([this, db](int after, int size) {
            const QList<FeaturePeak> rows = db->getFeaturePeaksAfter(after, size);
            // Each read is noted as size, key and row count. "10:first:10" is the opening read,
            // whose key is the smallest int, and "10:20:5" asks for ids after 20 and gets five
            // rows.
            reads << QString("%1:%2:%3").arg(size).arg(after == std::numeric_limits<int>::min() ? QString("first") : QString::number(after)).arg(rows.size());
            readThreads << QThread::currentThread();
            return rows;
        });
        check.start();
        ASSERT_TRUE(check.wait(60000));
    }

    QString appDir;
    QStringList reads;
    QList<QThread *> readThreads;
};

} // namespace

// ---- similarity ------------------------------------------------------------------------------

TEST(FeatureSimilarity, WorkedCases)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 81 of 100 points shared: the cosine is 81 / (10 x 9) = 0.9 exactly.
    QVector<double> ones(100, 1.0), share81(100, 0.0), share81more(100, 0.0);
    for (int k = 0; k < 81; ++k)
        share81[k] = share81more[k] = 1.0;
    // One further point of 0.01 lifts the cosine just over the limit: the dot product is 81.01 and
    // the norms are 10 and sqrt(81.0001), about 0.9001 in all.
    share81more[81] = 0.01;
    const double cos81more = 81.01 / (10.0 * std::sqrt(81.0001));

    struct Case
    {
        const char *what;
        FeaturePeak stored;
        FeaturePeak fresh;
        double similarity; // NaN: not a number expected
        bool similar;
    };
    // In the first case the stored values lie at 100, 101, 102 and 103, a step of 4 / 4. The two
    // new values are laid over the same range with a step of 4 / 2, at 100 and 102, where the
    // stored curve reads 1 and 3. That equals the new data, so the cosine is 1. The new feature's
    // own shifts play no part.
    const Case cases[] = {
        {"100 ... 104 {1,2,3,4} against {1,3}", storedFeature(100, 104, {1, 2, 3, 4}), newFeature({1, 3}), 1.0, true},
        {"three times the intensities, elsewhere", storedFeature(1500, 1530, scaled(FeatureDatabase::bell(20), 3.0)),
         newFeature(FeatureDatabase::bell(20)), 1.0, true},
        {"cosine 0.9 exactly", storedFeature(0, 100, share81), newFeature(ones), 0.9, false},
        {"cosine just above 0.9", storedFeature(0, 100, share81more), newFeature(ones), cos81more, true},
        {"no new intensities", storedFeature(100, 104, {1, 2, 3, 4}), newFeature({}), nan, false},
        {"no stored intensities", storedFeature(100, 104, {}), newFeature({1, 2}), nan, false},
        {"zero range", storedFeature(100, 100, {1, 2, 3, 4}), newFeature({1, 2, 3, 4}), nan, false},
        {"a zero vector", storedFeature(100, 104, {0, 0, 0, 0}), newFeature({1, 2}), nan, false},
        {"a bell against its edges", storedFeature(0, 40, FeatureDatabase::edges(40)), newFeature(FeatureDatabase::bell(40)),
         -1.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double s = FeaturePeaksCheckThread::featureSimilarity(c.fresh, c.stored);
        // A NaN expectation also has to mean "not similar". A negative one, used for the bell
        // against its edges, marks a value that is not compared, which leaves just the verdict of
        // isSimilar.
        if (std::isnan(c.similarity))
            EXPECT_TRUE(std::isnan(s)) << s;
        else if (c.similarity >= 0.0) {
            EXPECT_NEAR(s, c.similarity, 1e-12);
        }
        // The limit is strict: a similarity of exactly 0.9 is not enough.
        EXPECT_EQ(FeaturePeaksCheckThread::isSimilar(c.fresh, c.stored), c.similar) << s;
    }
    // The tie at 0.9 is exact, not merely close.
    EXPECT_EQ(FeaturePeaksCheckThread::featureSimilarity(newFeature(ones), storedFeature(0, 100, share81)), 0.9);
}

TEST(FeatureSimilarity, AgreesWithNumpyOnRandomPairs)
{
    // A fixed seed makes a failing pair reproducible. The distributions may still yield other
    // numbers under another standard library, so nothing below relies on particular values.
    std::mt19937 random(20261218u);
    std::uniform_int_distribution<int> count(1, 40);
    std::uniform_real_distribution<double> start(100.0, 3000.0), range(0.5, 60.0), value(0.0, 1000.0);
    std::vector<double> numbers;
    QVector<double> ours;
    const int pairs = 300;
    for (int p = 0; p < pairs; ++p) {
        const int nU = count(random), nT = count(random);
        FeaturePeak u = storedFeature(start(random), 0.0, {});
        // The range is at least 0.5 wide, which keeps the zero-range case, where no number
        // results, out of this comparison.
        u.endShift = u.startShift + range(random);
        // The new feature gets no shifts at all, because the similarity reads only its
        // intensities.
        FeaturePeak t;
        for (int k = 0; k < nU; ++k)
            u.data << value(random);
        for (int k = 0; k < nT; ++k)
            t.data << value(random);
        // A few shapes near each other, so both sides of the threshold are met.
        if (p % 3 == 0)
            for (int k = 0; k < nT; ++k)
                t.data[k] = u.data[std::min(nU - 1, k * nU / nT)] + 0.1 * value(random);
        // Each pair is written flat: both counts, the stored start and end, the stored values,
        // then the new values. The script walks the list in this same order, so the two must
        // change together.
        numbers.insert(numbers.end(), {double(nU), double(nT), u.startShift, u.endShift});
        numbers.insert(numbers.end(), u.data.begin(), u.data.end());
        numbers.insert(numbers.end(), t.data.begin(), t.data.end());
        ours << FeaturePeaksCheckThread::featureSimilarity(t, u);
    }
    const QString file = TestSupport::writeNumbers(TestSupport::makeTempDir("similarity") + "/pairs.txt", numbers);
    // The script adds up the step point by point instead of multiplying it, since the results are
    // held to 1e-12 and rounding could matter. The last point lies one step before the end of the
    // range; beyond the last stored point np.interp holds its value.
    const std::vector<double> theirs = TestSupport::pythonNumbers(R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1]); i = 0
while i < len(v):
    nU, nT, s, e = int(v[i]), int(v[i + 1]), v[i + 2], v[i + 3]; i += 4
    u = v[i:i + nU]; i += nU
    t = v[i:i + nT]; i += nT
    r = e - s
    a = [s]
    for k in range(1, nU): a.append(a[-1] + r / nU)
    b = [s]
    for k in range(1, nT): b.append(b[-1] + r / nT)
    res = np.interp(np.array(b), np.array(a), u)
    print(repr(float(np.dot(t, res) / np.sqrt(np.dot(t, t) * np.dot(res, res)))))
)",
                                                                  {file});
    ASSERT_EQ(int(theirs.size()), pairs);
    int similar = 0;
    for (int p = 0; p < pairs; ++p) {
        EXPECT_NEAR(ours[p], theirs[size_t(p)], 1e-12) << "pair " << p;
        similar += ours[p] > 0.9;
    }
    // Guards the random data itself: at least 11 pairs must lie above 0.9 and at least 11 must
    // not, or the comparison would say little about one side of the threshold.
    EXPECT_GT(similar, 10);
    EXPECT_LT(similar, pairs - 10);
}

// ---- the check -------------------------------------------------------------------------------

TEST_F(FeatureCheckTest, ReadsPagesOfTenUntilAnEmptyPage)
{
    QString rows;
    // Ids 1, 6, 11, 16 and 21 become bells of different heights and the other twenty become edges,
    // so the expected matches can be told from the id alone.
    for (int id = 1; id <= 25; ++id)
        rows += FeatureDatabase::featureRow(id, 100.0 * id, 100.0 * id + 20.0,
                                            id % 5 == 1 ? FeatureDatabase::bell(30, 10.0 * id) : FeatureDatabase::edges(30),
                                            QString("f%1").arg(id));
    ASSERT_TRUE(FeatureDatabase::create(appDir, rows));
    FeaturePeaksCheckThread check;
    // Both new features keep the default range of 0 to 5000, which covers every stored one, so
    // here shape alone decides. The bell has 12 points against the stored 30, so it matches only
    // through resampling.
    check.setData({newFeature(FeatureDatabase::bell(12)), newFeature(FeatureDatabase::edges(30))}, {1, 2, 3});
    runCheck(check);
    // The short page of five does not end the check; a further read after id 25 that returns
    // nothing does. That makes four reads for 25 rows.
    EXPECT_EQ(reads, (QStringList{"10:first:10", "10:10:10", "10:20:5", "10:25:0"}));
    EXPECT_EQ(check.pagesRead, 4);
    // A read on the calling thread would block it while the database works, so each one must come
    // from the check's own thread.
    for (QThread *t : readThreads)
        EXPECT_EQ(t, &check);
    // The result is keyed by the position of the new feature in setData: 0 is the bell, 1 the
    // edges.
    ASSERT_EQ(check.similarFeatures.size(), 2);
    QList<int> bells, edgeIds;
    for (const FeaturePeak &f : check.similarFeatures.value(0))
        bells << f.id;
    for (const FeaturePeak &f : check.similarFeatures.value(1))
        edgeIds << f.id;
    EXPECT_EQ(bells, (QList<int>{1, 6, 11, 16, 21}));
    EXPECT_EQ(edgeIds.size(), 20);
    EXPECT_EQ(edgeIds.first(), 2);
    EXPECT_EQ(edgeIds.last(), 25);
    // Stored records as the database gives them: id, range, intensities and note; no indices.
    const FeaturePeak stored = check.similarFeatures.value(0).value(1);
    // The second match of the bell is id 6, so its range is 600 to 620 and its height 10 * 6 = 60.
    EXPECT_EQ(stored.startShift, 600.0);
    EXPECT_EQ(stored.endShift, 620.0);
    EXPECT_EQ(stored.info, "f6");
    EXPECT_EQ(stored.data, FeatureDatabase::bell(30, 60.0));
    EXPECT_EQ(stored.startIndex, -1);
}

TEST_F(FeatureCheckTest, PagesByKeyAreThePagesByPosition)
{
    // Ids with gaps, inserted out of order.
    QString rows;
    for (int k = 0; k < 23; ++k) {
        // As 7 and 23 share no factor, the 23 ids are all different: 3 to 91 in steps of 4,
        // inserted as 3, 31, 59, 87, 23 and so on. An id therefore says nothing about position or
        // order of insertion.
        const int id = 3 + ((k * 7) % 23) * 4;
        rows += FeatureDatabase::featureRow(id, id, id + 1.0, {double(id)}, QString("f%1").arg(id));
    }
    ASSERT_TRUE(FeatureDatabase::create(appDir, rows));
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    // The smallest int serves as the key before the first page, as it lies below every id in the
    // table.
    int after = std::numeric_limits<int>::min();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        const QList<FeaturePeak> byPosition = db->getFeaturePeaks(10, page);
        const QList<FeaturePeak> byKey = db->getFeaturePeaksAfter(after, 10);
        ASSERT_EQ(byKey.size(), byPosition.size());
        // The 23 rows split into pages of 10, 10 and 3, then an empty one.
        EXPECT_EQ(byKey.size(), page < 2 ? 10 : page == 2 ? 3 : 0);
        for (int k = 0; k < byKey.size(); ++k) {
            EXPECT_EQ(byKey[k].id, byPosition[k].id);
            EXPECT_EQ(byKey[k].info, byPosition[k].info);
            EXPECT_EQ(byKey[k].data, byPosition[k].data);
            EXPECT_EQ(byKey[k].startShift, byPosition[k].startShift);
        }
        // The key moves to the last id read; an empty page has none, so the key stays.
        if (!byKey.isEmpty())
            after = byKey.last().id;
    }
}

TEST_F(FeatureCheckTest, EmptyAndMissingDatabasesEndAfterOneRead)
{
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "empty" : "missing");
        // Each round gets its own folder and helper, so the database made in the first round
        // cannot be found in the second.
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
        if (present) {
            ASSERT_TRUE(FeatureDatabase::create(appDir));
        }
        reads.clear();
        FeaturePeaksCheckThread check;
        check.setData({newFeature(FeatureDatabase::bell(12))}, {});
        runCheck(check);
        // An empty table and a missing file look the same to the check: one read without rows,
        // then the end.
        EXPECT_EQ(reads, QStringList{"10:first:0"});
        EXPECT_TRUE(check.similarFeatures.isEmpty());
        if (!present) {
            // Looking for features must not create the database file as a side effect.
            EXPECT_FALSE(QFile::exists(FeatureDatabase::filePath(appDir)));
        }
    }
}

TEST_F(FeatureCheckTest, OneStoredFeatureUnderTwoNewOnes)
{
    ASSERT_TRUE(FeatureDatabase::create(appDir, FeatureDatabase::featureRow(7, 900, 930, FeatureDatabase::bell(25))));
    FeaturePeaksCheckThread check;
    // The second new feature overlaps the stored one but has another shape. The third shares only
    // the shifts 900 to 901 and has a quite different height, yet it still counts as a match.
    check.setData({newFeature(FeatureDatabase::bell(10), 905, 925), newFeature(FeatureDatabase::edges(10), 905, 925),
                   newFeature(FeatureDatabase::bell(40, 3.0), 880, 901)},
                  {});
    // The default reader: the process-wide database, on the check's own connection.
    check.start();
    ASSERT_TRUE(check.wait(60000));
    // The keys are positions in the list given to setData, so a feature without a match leaves a
    // gap and the others are not renumbered.
    EXPECT_EQ(check.similarFeatures.keys(), (QList<int>{0, 2}));
    EXPECT_EQ(check.similarFeatures.value(0).value(0).id, 7);
    EXPECT_EQ(check.similarFeatures.value(2).value(0).id, 7);
}

// Stored features of one shape at eight places, new ones of that shape at twelve: each new
// feature is offered only the stored ones over its own shifts, never all eight.
TEST_F(FeatureCheckTest, OnlyStoredFeaturesOverlappingTheNewOneAreOffered)
{
    QString rows;
    // The stored ranges are 200 to 230, 400 to 430 and so on up to 1600 to 1630. All share one
    // shape, so only the shifts can tell them apart.
    for (int id = 1; id <= 8; ++id)
        rows += FeatureDatabase::featureRow(id, 200.0 * id, 200.0 * id + 30.0, FeatureDatabase::bell(30));
    ASSERT_TRUE(FeatureDatabase::create(appDir, rows));
    struct Case
    {
        double start, end;
        QList<int> offered;
    };
    // Ranges that merely touch do not overlap: 230 to 260 meets id 1 at 230 and gets nothing,
    // while 1029 to 1031 shares one unit with id 5 and is offered it. The range 590 to 810 reaches
    // into ids 3 and 4.
    const Case cases[] = {
        {200, 230, {1}},      {210, 240, {1}},       {230, 260, {}},     {390, 420, {2}},  {590, 810, {3, 4}},
        {1000, 1030, {5}},    {1029, 1031, {5}},     {1100, 1150, {}},   {1610, 1620, {8}}, {1630, 1700, {}},
        {150, 200, {}},       {190, 1700, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    QVector<FeaturePeak> fresh;
    for (const Case &c : cases)
        fresh << newFeature(FeatureDatabase::bell(15), c.start, c.end);
    FeaturePeaksCheckThread check;
    check.setData(fresh, {});
    runCheck(check);
    for (int j = 0; j < fresh.size(); ++j) {
        SCOPED_TRACE(QString("new feature %1 … %2").arg(cases[j].start).arg(cases[j].end).toStdString());
        QList<int> offered;
        for (const FeaturePeak &f : check.similarFeatures.value(j))
            offered << f.id;
        EXPECT_EQ(offered, cases[j].offered);
        // A new feature without matches must have no entry at all, not an entry with an empty
        // list.
        EXPECT_EQ(check.similarFeatures.contains(j), !cases[j].offered.isEmpty());
    }
}

TEST(FeatureSimilarity, ShiftRangesOverlap)
{
    const struct
    {
        double t0, t1, u0, u1;
        // Bounds given in reverse, 110 to 100, are treated like 100 to 110. A range without width
        // overlaps nothing, even when it lies inside the other.
        bool overlap;
    } cases[] = {
        {100, 110, 105, 120, true}, {100, 110, 110, 120, false}, {100, 110, 111, 120, false},
        {100, 200, 120, 130, true}, {110, 100, 105, 120, true},  {100, 100, 90, 110, false},
    };
    for (const auto &c : cases) {
        FeaturePeak t = newFeature({1}, c.t0, c.t1);
        FeaturePeak u = storedFeature(c.u0, c.u1, {1});
        EXPECT_EQ(FeaturePeaksCheckThread::shiftRangesOverlap(t, u), c.overlap) << c.t0 << " " << c.t1 << " " << c.u0;
        // Swapping the two features must not change the answer.
        EXPECT_EQ(FeaturePeaksCheckThread::shiftRangesOverlap(u, t), c.overlap);
    }
}

TEST_F(FeatureCheckTest, DestroyingARunningCheckStopsItBetweenPages)
{
    QMutex gate;
    // Taken before the thread starts, so the first page read blocks until this test lets it go on.
    gate.lock();
    int pages = 0;
    {
        FeaturePeaksCheckThread check;
        check.setData({newFeature({1, 2, 3})}, {});
        check.setPageReader([&](int, int) {
            ++pages;
            if (pages == 1) {
                gate.lock(); // held until the owner is going away
                gate.unlock();
            }
            // The reader always returns a row, so the check would never meet the empty page that
            // normally ends it; only the interruption can stop it.
            return QList<FeaturePeak>{storedFeature(0, 3, {1, 2, 3})};
        });
        check.start();
        // Qt ignores an interruption request for a thread that is not running, so the test waits
        // for the start first.
        ASSERT_TRUE(TestSupport::waitFor([&] { return check.isRunning(); }));
        // The request has to come before the gate opens. The other way round, the check could go
        // on to read more pages before it sees the request.
        check.requestInterruption();
        gate.unlock();
    } // the destructor waits
    // Reading the counter without a lock is sound here because the check has been destroyed, and
    // its thread has ended.
    EXPECT_EQ(pages, 1);
}

// ---- finding features and editing their bounds -----------------------------------------------

TEST(FeaturePeakFinderTest, NearestAxisIndex)
{
    struct Case
    {
        QVector<double> axis;
        double value;
        int index;
    };
    // A value halfway between two points goes to the lower index: 1000.5 gives 0 and 2.5 gives 2.
    // Values outside the axis are held at its ends. An empty axis also gives 0, so a caller must
    // check for that before using the index.
    const Case cases[] = {
        {{1000, 1001}, 1000.4, 0}, {{1000, 1001}, 1000.6, 1}, {{1000, 1001}, 1000.5, 0},
        {{0, 1, 2, 3, 4}, 2.6, 3},  {{0, 1, 2, 3, 4}, 2.5, 2},  {{0, 1, 2, 3, 4}, -7, 0},
        {{0, 1, 2, 3, 4}, 99, 4},   {{5}, 123, 0},              {{}, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FeaturePeakFinder::nearestAxisIndex(c.axis, c.value), c.index) << c.value;
}

TEST(FeaturePeakFinderTest, BoundEditsKeepTheTypedShift)
{
    // The axis runs from 990 to 1029 in steps of 1, so an index is the shift minus 990; the bounds
    // set below, 5 at 995 and 20 at 1010, agree with it.
    const QVector<double> shifts = SearchTestSupport::axis(990.0, 1.0, 40);
    FeaturePeak f;
    f.startIndex = 5;
    f.startShift = 995;
    f.endIndex = 20;
    f.endShift = 1010;
    using FeaturePeakFinder::BoundEdit;
    // The index moves to the nearest axis point, 1000 at index 10, but the shift keeps the 1000.4
    // that was typed.
    EXPECT_EQ(FeaturePeakFinder::editStart(f, shifts, "1000.4"), BoundEdit::Applied);
    EXPECT_EQ(f.startIndex, 10);
    EXPECT_EQ(f.startShift, 1000.4);
    struct Case
    {
        bool start;
        const char *text;
        BoundEdit result;
    };
    // By now the feature runs from 1000.4 to 1010. A start equal to the end is refused as well as
    // one beyond it, and "nan" is refused although it can be parsed as a floating-point value.
    const Case refused[] = {{true, "1010", BoundEdit::StartNotBeforeEnd}, {true, "1020.2", BoundEdit::StartNotBeforeEnd},
                            {false, "1000.3", BoundEdit::EndNotAfterStart}, {false, "999", BoundEdit::EndNotAfterStart},
                            {true, "abc", BoundEdit::NotANumber},           {false, "", BoundEdit::NotANumber},
                            {false, "nan", BoundEdit::NotANumber}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.text);
        // A refused edit must leave both bounds untouched, index and shift alike, so they are
        // compared with a copy taken beforehand.
        const FeaturePeak before = f;
        EXPECT_EQ(c.start ? FeaturePeakFinder::editStart(f, shifts, c.text) : FeaturePeakFinder::editEnd(f, shifts, c.text),
                  c.result);
        EXPECT_EQ(f.startIndex, before.startIndex);
        EXPECT_EQ(f.endIndex, before.endIndex);
        EXPECT_EQ(f.startShift, before.startShift);
        EXPECT_EQ(f.endShift, before.endShift);
    }
    EXPECT_EQ(FeaturePeakFinder::editEnd(f, shifts, "1015.7"), BoundEdit::Applied);
    // 1015.7 lies nearest to 1016, which is index 26.
    EXPECT_EQ(f.endIndex, 26);
    EXPECT_EQ(f.endShift, 1015.7);
    // The text is rounded for display; the stored shift is not.
    EXPECT_EQ(FeaturePeakFinder::shiftText(1234.56789), "1234.57");
}

TEST(FeaturePeakFinderTest, OneFeaturePerPeakWithItsIntensities)
{
    const QVector<double> x = SearchTestSupport::axis(200.0, 1.0, 1801);
    const QVector<double> y = SearchTestSupport::lorentzians(x, {500.0, 1000.0, 1600.0}, 8.0, 20000.0);
    const QVector<FeaturePeak> features = FeaturePeakFinder::findFeaturePeaks(x, y);
    ASSERT_EQ(features.size(), 3);
    const double centres[] = {500.0, 1000.0, 1600.0};
    for (int i = 0; i < features.size(); ++i) {
        const FeaturePeak &f = features[i];
        SCOPED_TRACE(i);
        // An id of -1 marks a feature that is not in the database yet.
        EXPECT_EQ(f.id, -1);
        EXPECT_EQ(f.peakShift, centres[i]);
        EXPECT_EQ(f.startShift, x[f.startIndex]);
        EXPECT_EQ(f.endShift, x[f.endIndex]);
        EXPECT_LT(f.startIndex, f.peakIndex);
        EXPECT_LT(f.peakIndex, f.endIndex);
        // The intensities run up to the end index but do not include it: bounds of 10 and 20 would
        // give the ten values 10 to 19.
        EXPECT_EQ(f.data, y.mid(f.startIndex, f.endIndex - f.startIndex));
        EXPECT_TRUE(f.info.isEmpty());
    }
    // Lists of different lengths: their common leading part.
    const QVector<FeaturePeak> longerX = FeaturePeakFinder::findFeaturePeaks(x + QVector<double>(50, 5000.0), y);
    const QVector<FeaturePeak> longerY = FeaturePeakFinder::findFeaturePeaks(x, y + QVector<double>(50, 1e6));
    // The surplus entries, shifts of 5000 or intensities of a million, would change the outcome if
    // they were read, so equal features show that the extra tail is ignored.
    for (const QVector<FeaturePeak> &other : {longerX, longerY}) {
        ASSERT_EQ(other.size(), features.size());
        for (int i = 0; i < features.size(); ++i) {
            EXPECT_EQ(other[i].startIndex, features[i].startIndex);
            EXPECT_EQ(other[i].endIndex, features[i].endIndex);
            EXPECT_EQ(other[i].data, features[i].data);
        }
    }
    // A flat spectrum and nothing at all have no features.
    EXPECT_TRUE(FeaturePeakFinder::findFeaturePeaks(x, QVector<double>(x.size(), 300.0)).isEmpty());
    EXPECT_TRUE(FeaturePeakFinder::findFeaturePeaks({}, {}).isEmpty());
    EXPECT_TRUE(FeaturePeakFinder::findFeaturePeaks(x, {}).isEmpty());
}

// ---- storing a substance in one transaction ---------------------------------------------------

TEST_F(FeatureCheckTest, StoresASubstanceItsNewFeaturesAndLinks)
{
    // Feature 17 is in the database beforehand, so that the substance can refer to it as well as
    // bring a new one.
    ASSERT_TRUE(FeatureDatabase::create(appDir, FeatureDatabase::featureRow(17, 1000, 1010, {1, 2, 3})));
    SubstanceFeature fresh;
    fresh.feature.startShift = 500.5;
    fresh.feature.endShift = 520.25;
    fresh.feature.data = {1.0, -2.5};
    fresh.feature.info = QString::fromUtf8("备注");
    SubstanceFeature known;
    // With a stored id set, just a link is written and no second copy of the feature, which is why
    // its intensities can stay empty.
    known.storedId = 17;
    const int id = PyMixtureDBHelper::instance()->storeSubstance(QString::fromUtf8("乙醇"), 3, 785, 1500, {fresh, known});
    ASSERT_GT(id, 0);
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT id || '|' || name FROM substance;"), QString("%1|乙醇").arg(id));
    // The blob holds big-endian doubles: 1.0 is 3FF0 followed by zeros and -2.5 is C004 followed
    // by zeros. The other columns show that laser level, wavelength and integration time are
    // written with the feature.
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT laserLevel, laserWave, intgrTime, featureStart, featureEnd, "
                                           "hex(featureData), info FROM feature WHERE id <> 17;"),
              QString::fromUtf8("3|785|1500|500.5|520.25|3FF0000000000000C004000000000000|备注"));
    const QString newId = FeatureDatabase::sql(appDir, "SELECT id FROM feature WHERE id <> 17;");
    // The links follow the order of the list passed in, the new feature first and then 17.
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT substanceId || ',' || featureId FROM featureCombination ORDER BY id;"),
              QString("%1,%2\n%1,17").arg(id).arg(newId));
}

TEST_F(FeatureCheckTest, AFailingStatementLeavesNothingWritten)
{
    // Dropping each table in turn makes a different statement of the store fail, so the rollback
    // is tested for each of them.
    for (const char *dropped : {"feature", "featureCombination", "substance"}) {
        SCOPED_TRACE(dropped);
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
        ASSERT_TRUE(FeatureDatabase::create(appDir, QString("DROP TABLE %1;").arg(dropped)));
        SubstanceFeature fresh;
        fresh.feature.data = {1.0};
        MessageCapture log;
        EXPECT_EQ(PyMixtureDBHelper::instance()->storeSubstance("A", 1, 785, 100, {fresh, fresh}), -1);
        // The tables that remain must be empty: whatever was written before the failing statement
        // has to be undone with it.
        for (const char *table : {"substance", "feature", "featureCombination"})
            if (QString(table) != dropped) {
                EXPECT_EQ(FeatureDatabase::sql(appDir, QString("SELECT count(*) FROM %1;").arg(table)), "0") << table;
            }
    }
    // No file: nothing is created.
    PyMixtureDBHelper::resetInstance();
    appDir = LibraryTestSupport::freshApplicationDir();
    // Without a database file the store reports -1, as for a failed statement, and must not make a
    // file that lacks the service's tables.
    EXPECT_EQ(PyMixtureDBHelper::instance()->storeSubstance("A", 1, 785, 100, {}), -1);
    EXPECT_FALSE(QFile::exists(FeatureDatabase::filePath(appDir)));
}
