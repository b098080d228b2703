/*
 * Scores library records by the share of their peak positions that a sample peak confirms within a
 * tolerance, using records built in memory. Single records are tested first, then where their
 * positions come from, then a whole small library. That last path runs scoreLibrary,
 * rankDescending and selectResults in this order, since the selection takes its hits from the
 * front of the ranking. A ranking holds scores and library indices side by side, and both have to
 * move together when it is sorted.
 */
#include "identification/search/ReversePeakMatcher.h"
#include "SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace SearchTestSupport;

namespace {

// Two axis values are enough, because only the first, x0, is used, to turn peak indices into
// positions.
QVariantMap record(const QString &name, const QVector<double> &shifts, double x0 = 200.0)
{
    QVariantMap r;
    r["name"] = name;
    r["prewavelength"] = doubleBytes({x0, x0 + 1});
    r["peakshift"] = doubleBytes(shifts);
    return r;
}

// Sample peaks at 500, 800, 1100 and 1400 cm-1 on a 1 cm-1 axis from 200.
struct ReverseSample
{
    QVector<double> x = axis(200.0, 1.0, 1601);
    QVector<int> peaks{300, 600, 900, 1200};
};

} // namespace

TEST(ReversePeakMatcherTest, ShareOfConfirmedPositions)
{
    const ReverseSample s;
    const ReversePeakMatcher matcher(s.x, s.peaks, 5.0);
    struct Case
    {
        QVector<double> shifts;
        double share;
    };
    // In the first row 501, 799 and 1104 lie within 5 of a sample peak and 1700 does not, so 3 / 4
    // = 0.75. The comparison is exact, and the share is divided in single precision, so a third
    // has to be written as a widened float.
    const Case cases[] = {
        {{501, 799, 1104, 1700}, 0.75},
        {{500, 800, 1100}, 1.0},
        {{505, 795}, 1.0},      // exactly at the tolerance counts
        {{505.001, 700}, 0.0},  // just beyond does not
        {{500, 500.5, 501}, 1.0}, // each position counts once, a sample peak may confirm several
        {{1, 2, 3}, float(0) / 3},
        {{500, 1, 2}, double(1.0f / 3.0f)},
    };
    for (const Case &c : cases) {
        // -1 can never be a share, so a score left unwritten is noticed.
        double share = -1;
        ASSERT_TRUE(matcher.score(record("r", c.shifts), &share));
        EXPECT_EQ(share, c.share);
    }
}

TEST(ReversePeakMatcherTest, PositionsFromShiftsOrIndices)
{
    // 100 shifts are not used: the indices (+ x0) are.
    QVector<double> hundred(100, 12345.0);
    QVariantMap r = record("r", hundred, 200.0);
    r["peakrshitidx"] = intBytes({300, 600});
    QVector<double> positions;
    ASSERT_TRUE(ReversePeakMatcher::peakPositions(r, &positions));
    EXPECT_EQ(positions, (QVector<double>{500.0, 800.0}));

    // 99 shifts are used.
    r["peakshift"] = doubleBytes(QVector<double>(99, 700.0));
    ASSERT_TRUE(ReversePeakMatcher::peakPositions(r, &positions));
    EXPECT_EQ(positions.size(), 99);

    // More than 100 indices: left out. Exactly 100: used.
    r["peakshift"] = QByteArray();
    r["peakrshitidx"] = intBytes(QVector<qint32>(101, 5));
    EXPECT_FALSE(ReversePeakMatcher::peakPositions(r, &positions));
    r["peakrshitidx"] = intBytes(QVector<qint32>(100, 5));
    EXPECT_TRUE(ReversePeakMatcher::peakPositions(r, &positions));
    EXPECT_EQ(positions.size(), 100);

    // No first "prewavelength" value: left out.
    r.remove("prewavelength");
    // The 100 indices are still valid here, so the missing x0 alone causes the refusal.
    EXPECT_FALSE(ReversePeakMatcher::peakPositions(r, &positions));
    // Seven bytes are one short of a double.
    r["prewavelength"] = QByteArray(7, '\0');
    EXPECT_FALSE(ReversePeakMatcher::peakPositions(r, &positions));
}

TEST(ReversePeakMatcherTest, RankingAndSelection)
{
    const ReverseSample s;
    QList<QVariantMap> library{
        record("three of four", {500, 800, 1100, 1700}),
        record("none", {1700}),
        record("all three", {500, 800, 1100}),
        record("no positions", {}),
        record("left out", {}),
    };
    library[4]["peakrshitidx"] = intBytes(QVector<qint32>(101, 5));
    library[4].remove("peakshift");
    const ReversePeakMatcher matcher(s.x, s.peaks, 5.0);
    QVector<int> progress;
    ReversePeakMatcher::Ranking ranking = matcher.scoreLibrary(library, [&](int p) { progress << p; });
    // Progress is given before each record as i * 100 / 5, the left-out one included; 100 is not
    // sent from here.
    EXPECT_EQ(progress, (QVector<int>{0, 20, 40, 60, 80}));
    // A record without positions stays in with score 0, while one with too many indices gets no
    // entry.
    EXPECT_EQ(ranking.indices, (QVector<int>{0, 1, 2, 3}));
    ReversePeakMatcher::rankDescending(&ranking);
    EXPECT_EQ(ranking.indices, (QVector<int>{2, 0, 1, 3}));
    EXPECT_EQ(ranking.scores, (QVector<double>{1.0, 0.75, 0.0, 0.0}));

    // Scores of 0 are dropped, so even a maximum of 10 gives two hits.
    for (int maximum : {1, 2, 10}) {
        const QList<QVariantMap> results = ReversePeakMatcher::selectResults(library, ranking, maximum);
        QStringList names;
        for (const QVariantMap &r : results) {
            names << r["name"].toString();
            EXPECT_EQ(r["purity"].toInt(), 100);
        }
        const QStringList expected = maximum == 1 ? QStringList{"all three"} : QStringList{"all three", "three of four"};
        EXPECT_EQ(names, expected) << maximum;
        if (!results.isEmpty()) {
            EXPECT_DOUBLE_EQ(results.first()["fcorr"].toDouble(), 100.0);
        }
    }
}

TEST(ReversePeakMatcherTest, EqualScoresKeepTheFirstFound)
{
    ReversePeakMatcher::Ranking r;
    r.scores = {0.5, 1.0, 0.5, 1.0};
    r.indices = {10, 11, 12, 13};
    ReversePeakMatcher::rankDescending(&r);
    // This is the order of a selection sort with swaps: 11 changes places with 10, then 13 with
    // 10, which puts 10 behind 12. A stable sort would give 11, 13, 10, 12.
    EXPECT_EQ(r.indices, (QVector<int>{11, 13, 12, 10}));
}
