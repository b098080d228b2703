// Stepping a marker through marked peaks, the peak area between two positions and the Dforg
// parameters of the filter switchboard.
#include "processing/LiveFilterSwitches.h"
#include "processing/PointLookup.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const QVector<double> threePeaks = {500.0, 800.0, 1200.0};

struct StepCase
{
    const char *name;
    QVector<double> positions;
    double marker;
    int direction;
    int expected; // index taken, -1 none
};

} // namespace

TEST(PeakStepping, TakesTheNeighbourPeakInEachDirection)
{
    const StepCase cases[] = {
        {"left of 800.4 is 500", threePeaks, 800.4, PEAK_SEARCH_LEFT, 0},
        {"right of 800.4 is 1200", threePeaks, 800.4, PEAK_SEARCH_RIGHT, 2},
        // 800 - 799 = 1 is not above one unit.
        {"right of 799.6 is 1200", threePeaks, 799.6, PEAK_SEARCH_RIGHT, 2},
        {"a peak half a unit right is passed over", {800.5, 900.0}, 800.0, PEAK_SEARCH_RIGHT, 1},
        {"the peak stood on is not left of it", threePeaks, 800.0, PEAK_SEARCH_LEFT, 0},
        {"nothing left of the first", threePeaks, 500.0, PEAK_SEARCH_LEFT, -1},
        {"nothing right of the last", threePeaks, 1200.0, PEAK_SEARCH_RIGHT, -1},
        {"empty list", {}, 800.0, PEAK_SEARCH_RIGHT, -1},
        {"left reads the list backwards", {900.0, 100.0, 300.0}, 400.0, PEAK_SEARCH_LEFT, 2},
        {"right reads the list forwards", {900.0, 100.0, 600.0}, 400.0, PEAK_SEARCH_RIGHT, 0},
        {"a negative marker truncates toward zero", {-3.0, 5.0}, -2.5, PEAK_SEARCH_LEFT, 0},
        {"no direction", threePeaks, 800.0, 0, -1},
        {"a marker that is no number", threePeaks, std::nan(""), PEAK_SEARCH_LEFT, -1},
    };
    for (const StepCase &c : cases)
        EXPECT_EQ(nextPeakIndex(c.positions, c.marker, c.direction), c.expected) << c.name;
}

TEST(PeakStepping, SuccessiveStepsContinueFromThePeakReached)
{
    double marker = 100.0;
    QVector<double> reached;
    for (int i = nextPeakIndex(threePeaks, marker, PEAK_SEARCH_RIGHT); i >= 0;
         i = nextPeakIndex(threePeaks, marker, PEAK_SEARCH_RIGHT)) {
        marker = threePeaks.at(i);
        reached << marker;
    }
    EXPECT_EQ(reached, threePeaks);
    QVector<double> back;
    for (int i = nextPeakIndex(threePeaks, marker, PEAK_SEARCH_LEFT); i >= 0;
         i = nextPeakIndex(threePeaks, marker, PEAK_SEARCH_LEFT)) {
        marker = threePeaks.at(i);
        back << marker;
    }
    EXPECT_EQ(back, (QVector<double>{800.0, 500.0}));
}

TEST(PeakArea, WorkedExample)
{
    // 5*10 + 9*10 + 5*10 = 190 under the curve, minus (1 + 1) * 30 / 2 under the chord.
    const QVector<double> x = {100, 110, 120, 130, 140};
    const QVector<double> y = {1, 5, 9, 5, 1};
    EXPECT_DOUBLE_EQ(peakAreaBetween(x, y, 105, 135), 160.0);
    EXPECT_EQ(QString::number(peakAreaBetween(x, y, 105, 135), 'f', 3), "160.000");
}

TEST(PeakArea, AgreesWithAnIndependentReference)
{
    // The rule written out once more in Python: right rectangles of |y| in (start, end], the
    // chord from the point before the first one after start (the first point itself at the
    // curve's start) to the first point after end, a zero boundary value standing.
    const QString reference = R"(
import sys
def area(x, y, s, e):
    ys = ye = None
    a = 0.0
    for i in range(len(x)):
        if x[i] <= s:
            continue
        if ys is None:
            ys = y[i - 1] if i > 0 else y[0]
        if x[i] > e:
            if ye is None:
                ye = y[i]
        elif i > 0:
            a += abs(y[i]) * (x[i] - x[i - 1])
    return a - ((ys or 0.0) + (ye or 0.0)) * (e - s) * 0.5
cases = [
    ([100, 110, 120, 130, 140], [1, 5, 9, 5, 1], 105, 135),
    ([100, 110, 120, 130, 140], [1, 5, 9, 5, 1], 50, 125),
    ([100, 110, 120, 130, 140], [0, 0, 9, 0, 7], 105, 125),
    ([100, 110, 120, 130, 140], [3, 0, 9, 4, 0], 111, 129),
    ([0.5, 1.25, 2.0, 3.5, 4.0, 6.0], [-2, 4.5, -7, 8, 0.25, 3], 0.7, 3.9),
    ([100, 110, 120], [1, 2, 3], 200, 300),
    ([100, 110, 120], [4, 2, 3], 90, 95),
]
for x, y, s, e in cases:
    print(repr(area(x, y, s, e)))
)";
    const std::vector<double> expected = TestSupport::pythonNumbers(reference);
    ASSERT_EQ(expected.size(), 7u);
    struct Case
    {
        QVector<double> x, y;
        double start, end;
    };
    const Case cases[] = {
        {{100, 110, 120, 130, 140}, {1, 5, 9, 5, 1}, 105, 135},
        {{100, 110, 120, 130, 140}, {1, 5, 9, 5, 1}, 50, 125},      // start before the first point
        {{100, 110, 120, 130, 140}, {0, 0, 9, 0, 7}, 105, 125},     // both boundary values exactly 0
        {{100, 110, 120, 130, 140}, {3, 0, 9, 4, 0}, 111, 129},
        {{0.5, 1.25, 2.0, 3.5, 4.0, 6.0}, {-2, 4.5, -7, 8, 0.25, 3}, 0.7, 3.9},
        {{100, 110, 120}, {1, 2, 3}, 200, 300},                      // nothing after start
        {{100, 110, 120}, {4, 2, 3}, 90, 95},                        // all after end
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(peakAreaBetween(cases[i].x, cases[i].y, cases[i].start, cases[i].end), expected[i], 1e-9)
            << "case " << i;
}

TEST(PeakArea, ZeroBoundaryValueStands)
{
    // yStart is the 0 before 110 and stays 0 although the next point is 9; yEnd the 0 at 130.
    const QVector<double> x = {100, 110, 120, 130, 140};
    const QVector<double> y = {0, 0, 9, 0, 7};
    EXPECT_DOUBLE_EQ(peakAreaBetween(x, y, 105, 125), 0 * 10 + 9 * 10 - 0.0);
}

TEST(PeakArea, UnevenOrEmptyInput)
{
    EXPECT_EQ(peakAreaBetween({}, {}, 0, 10), 0.0);
    // Only the points x and y share are read.
    EXPECT_DOUBLE_EQ(peakAreaBetween({100, 110, 120, 130}, {1, 5}, 105, 115), 5 * 10 - (1 + 0) * 10 * 0.5);
}

TEST(LiveFilterSwitches, DforgParametersOnlyFromUsableTexts)
{
    struct Case
    {
        const char *n;
        const char *wg;
        bool usable;
        int expectedN;
        double expectedWg;
    };
    const Case cases[] = {
        {"250", "200", true, 250, 200.0},   {"250.9", "0.5", true, 250, 0.5}, {"0.7", "200", false, 0, 0},
        {"250", "0", false, 0, 0},          {"", "200", false, 0, 0},         {"250", "", false, 0, 0},
        {"abc", "200", false, 0, 0},        {"250", "x1", false, 0, 0},       {"inf", "200", false, 0, 0},
        {"1e300", "200", false, 0, 0},      {" 12 ", "3", true, 12, 3.0},
    };
    for (const Case &c : cases) {
        LiveFilterSwitches switches;
        switches.nText = c.n;
        switches.wgText = c.wg;
        int n = -1;
        double wg = -1;
        EXPECT_EQ(switches.dforgParameters(&n, &wg), c.usable) << c.n << " " << c.wg;
        if (c.usable) {
            EXPECT_EQ(n, c.expectedN);
            EXPECT_EQ(wg, c.expectedWg);
        }
    }
}
