/*
 * Checks how the spectra of several spectrometers are read together and joined into one. The first
 * tests call the static helpers spliceThree, joinAverage and clipRange on spectra small enough to
 * work out by hand. The next ones open simulated devices with straight wavelength axes, build a
 * DataSyncManager from their keys and splice points, and look at device order, pixel counts, read
 * cycles, the master and failures. The last ones go through SpectrometerManager, which holds one
 * shared set and ties its master to the synchronisation mode. Devices are opened before a set is
 * built, because a key without an axis is left out of it.
 */
#include "devices/spectrometer/DataSyncManager.h"
#include "app/FixedWaits.h"
#include "SpectrometerFixture.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <memory>

namespace {

// ---- the step correction on hand-worked spectra ---------------------------------------------

// An axis 10 nm apart, so joinAverage takes exactly 11 values where they exist.
QVector<double> coarseAxis(int n)
{
    // At this spacing no neighbour lies within 5 nm, so the minimum of 11 values alone decides how
    // far an average reaches. Sections of 12 pixels are long enough to supply them.
    QVector<double> x;
    for (int i = 0; i < n; ++i)
        x << 400.0 + 10.0 * i;
    return x;
}

QVector<double> sections(const QVector<int> &used, const QVector<double> &levels)
{
    QVector<double> s;
    // Builds a staircase: levels[k] repeated used[k] times. It needs at least as many levels as
    // sections.
    for (int k = 0; k < used.size(); ++k)
        s += QVector<double>(used[k], levels[k]);
    return s;
}

TEST(SpliceThree, OneAndFourDevicesAreLeftAlone)
{
    for (const QVector<int> &used : { QVector<int>{24}, QVector<int>{6, 6, 6, 6} }) {
        // Steps of 50 would be corrected between two devices, so an unchanged result for four
        // devices is due to their number and not to the size of the step.
        const QVector<double> levels = used.size() == 1 ? QVector<double>{5} : QVector<double>{0, 50, 0, 50};
        QVector<double> s = sections(used, levels);
        const QVector<double> before = s;
        DataSyncManager::spliceThree(used, coarseAxis(24), s);
        EXPECT_EQ(s, before);
    }
}

TEST(SpliceThree, TwoDevicesMeetHalfWay)
{
    // Section 0 at 0, section 1 at 12: L = 0, R = 12, d = -12, h = -6.
    // Section 0: S[k] = k/12 * 6 = k/2; section 1: S[12+m] = 12 - (12-m)/12 * 6.
    const QVector<int> used { 12, 12 };
    QVector<double> s = sections(used, { 0, 12 });
    DataSyncManager::spliceThree(used, coarseAxis(24), s);
    // The correction is full at the join and fades to nothing towards the outer ends. The step of
    // 12 turns into 5.5 beside 6.0, the same half unit as between all other neighbours.
    const struct { int index; double value; } expected[] = {
        {0, 0.0}, {1, 0.5}, {6, 3.0}, {11, 5.5}, {12, 6.0}, {13, 6.5}, {18, 9.0}, {23, 11.5}};
    for (const auto &e : expected)
        EXPECT_DOUBLE_EQ(s[e.index], e.value) << e.index;
}

// A first section at 0 is followed by one at height step; corrected tells whether spliceThree
// should touch the pair.
struct StepCase
{
    double step;
    bool corrected;
};

class TwoDeviceThreshold : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(TwoDeviceThreshold, StepIsCorrectedOnlyBetweenTheSinglePrecisionThresholdAndTheLimit)
{
    const QVector<int> used { 12, 12 };
    QVector<double> s = sections(used, { 0, GetParam().step });
    const QVector<double> before = s;
    DataSyncManager::spliceThree(used, coarseAxis(24), s);
    // Index 12 is the first pixel after the join, where the correction is full: a step of 999
    // leaves it at 499.5. Uncorrected spectra are compared as a whole, so even a small change
    // would show.
    if (GetParam().corrected)
        EXPECT_DOUBLE_EQ(s[12], GetParam().step / 2) << GetParam().step;
    else
        EXPECT_EQ(s, before) << GetParam().step;
}

// The size of the step counts, not its sign, and the upper limit is exclusive: 999 is still
// corrected, 1000 is not.
INSTANTIATE_TEST_SUITE_P(Steps, TwoDeviceThreshold,
                         ::testing::Values(StepCase{0.0299999, false}, StepCase{0.0300001, true},
                                           StepCase{-0.0299999, false}, StepCase{-0.0300001, true},
                                           // 0.03 itself lies above float(0.03) = 0.029999999329...
                                           StepCase{0.03, true}, StepCase{999.0, true},
                                           StepCase{1000.0, false}, StepCase{-1500.0, false}));

TEST(SpliceThree, ThreeDevicesMoveOnlyTheOuterSections)
{
    // First join: 0 | 1200, d1 = -1200 (beyond 1000, still corrected): S[k] = 50 k.
    // Second join: 1200 | 1206, d2 = -6: S[24+m] = 1206 - (12-m)/12 * 3.
    const QVector<int> used { 12, 12, 12 };
    QVector<double> s = sections(used, { 0, 1200, 1206 });
    DataSyncManager::spliceThree(used, coarseAxis(36), s);
    // The middle section keeps its level, and the outer ones move by half the step. The first join
    // therefore still shows 550 beside 1200, and the second 1200 beside 1203.
    const struct { int index; double value; } expected[] = {
        {0, 0.0}, {1, 50.0}, {11, 550.0}, {12, 1200.0}, {23, 1200.0}, {24, 1203.0}, {25, 1203.25}, {35, 1205.75}};
    for (const auto &e : expected)
        EXPECT_DOUBLE_EQ(s[e.index], e.value) << e.index;
}

TEST(SpliceThree, StepOfAThousandIsIgnoredAtTheSecondOfThreeJoins)
{
    const QVector<int> used { 12, 12, 12 };
    // The first join has no step, so a change could come only from the second one. Unlike the
    // first join, which corrects 1200 in the test above, this one obeys the limit of 1000.
    QVector<double> s = sections(used, { 1200, 1200, 2200 });
    const QVector<double> before = s;
    DataSyncManager::spliceThree(used, coarseAxis(36), s);
    EXPECT_EQ(s, before);
}

TEST(SpliceThree, SectionLengthsBeyondTheSpectrumReadAndWriteNothingOutside)
{
    // The counts promise 90 values for an empty spectrum, so every index taken from them has to be
    // checked against the real size.
    const QVector<int> used { 30, 30, 30 };
    QVector<double> empty;
    DataSyncManager::spliceThree(used, coarseAxis(90), empty);
    EXPECT_TRUE(empty.isEmpty());
    QVector<double> shortOne = sections({ 5, 5 }, { 0, 100 });
    // The second section claims 30 pixels but has 5. The call after it starts with a section of
    // length 0, which leaves no pixel to the left of the join. Only the length is checked in both
    // cases.
    DataSyncManager::spliceThree({ 5, 30 }, coarseAxis(10), shortOne);
    EXPECT_EQ(shortOne.size(), 10);
    DataSyncManager::spliceThree({ 0, 10 }, coarseAxis(10), shortOne);
    EXPECT_EQ(shortOne.size(), 10);
}

TEST(JoinAverage, NearBothEndsAveragesWhatIsThere)
{
    QVector<double> x, s;
    for (int i = 0; i < 20; ++i) {
        x << 500.0 + i;
        s << double(i);
    }
    // The axis has 1 nm steps, so from index 5 the 5 nm rule alone would take 5 to 10 and give
    // 7.5; the minimum of 11 values stretches it to 15 and gives 10. Starts outside the spectrum
    // answer 0.
    const struct { int start, direction; double mean; } cases[] = {
        {2, -1, 1.0},            // 2, 1, 0
        {18, +1, 18.5},          // 18, 19
        {0, -1, 0.0},
        {19, +1, 19.0},
        {5, +1, 10.0},           // 11 values 5..15 (all within 5 nm? no: 11 values first, then stop)
        {-1, +1, 0.0}, {20, -1, 0.0}, {-5, -1, 0.0}, {400, +1, 0.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DataSyncManager::joinAverage(x, s, c.start, c.direction), c.mean) << c.start;
}

TEST(JoinAverage, KeepsAveragingWhileWithinFiveNanometres)
{
    // With 0.1 nm steps the 5 nm rule reaches further than 11 values. Stopping at 11 would average
    // 0 to 10 and give 5, while the 51 values 0 to 50 give 25.
    QVector<double> x, s;
    for (int i = 0; i < 100; ++i) {
        x << 600.0 + 0.1 * i;
        s << double(i);
    }
    // from index 0 forward: indices 0..50 lie within 5 nm of 600 (600 + 0.1 i <= 605)
    EXPECT_DOUBLE_EQ(DataSyncManager::joinAverage(x, s, 0, +1), 25.0);
}

TEST(JoinAverage, AxisOfAnotherLengthGivesTheStartValue)
{
    const QVector<double> s { 3, 4, 5 };
    // With two axis values for three spectrum values no distance can be trusted, so s[1] is
    // returned without averaging. Starts outside the spectrum still give 0.
    EXPECT_EQ(DataSyncManager::joinAverage({ 1, 2 }, s, 1, +1), 4.0);
    EXPECT_EQ(DataSyncManager::joinAverage({ 1, 2 }, s, 3, +1), 0.0);
    EXPECT_EQ(DataSyncManager::joinAverage({ 1, 2 }, s, -1, -1), 0.0);
}

TEST(ClipRange, BoundsAreInclusiveAndZeroMeansNone)
{
    QVector<double> r { 100, 200, 300, 400 };
    // Values outside the bounds become 0 instead of being removed, so the vector keeps its length
    // and pixel positions stay aligned.
    DataSyncManager::clipRange(r, 200, 300);
    EXPECT_EQ(r, (QVector<double>{ 0, 200, 300, 0 }));
    QVector<double> open { 100, 200 };
    DataSyncManager::clipRange(open, 0, 0);
    EXPECT_EQ(open, (QVector<double>{ 100, 200 }));
}

// ---- sets of stand-in devices ------------------------------------------------------------------

class DataSyncTest : public SpectrometerFixture
{
protected:
    // The wait scale is global and some tests here lower it to 0.1, so it is put back to 1 each
    // time. The manager's pause function is replaced by one that returns at once.
    void SetUp() override
    {
        SpectrometerFixture::SetUp();
        FixedWaits::setScale(1.0);
        manager->setPauseFunction([](int) {});
    }

    void TearDown() override
    {
        // The manager's set reads from the fixture's devices, so it is released before the base
        // class takes those down.
        manager->releaseDataSyncManager();
        SpectrometerFixture::TearDown();
    }

    // A device whose axis is first + step · i.
    QString device(int index, const QByteArray &name, double first, double step, int pixels)
    {
        ZelSimDeviceScript s = script("SYNC" + name, "SY~" + name, pixels);
        // The two coefficients are the constant and the slope, so 500, 1 and 10 pixels give 500 to
        // 509 nm. The key repeats the name: "A" becomes SYNCA-A.
        s.wavelengthPolynomial = { first, step };
        return openUsb(index, s);
    }
};

TEST_F(DataSyncTest, BandsWithoutOverlapKeepEveryPixelAndSortByFirstWavelength)
{
    // The upper band is opened and listed first, so the expected order can come only from sorting.
    // Between 400..409 and 500..509 there is no overlap, and the point 0 is replaced by 500, the
    // start of the upper band.
    const QString upper = device(0, "A", 500, 1, 10);
    const QString lower = device(1, "B", 400, 1, 10);
    DataSyncManager sync({ upper, lower }, { 0.0 });
    EXPECT_EQ(sync.getDeviceKeys(), (QStringList{ lower, upper }));
    EXPECT_EQ(sync.getSplicePoints(), QVector<double>{ 500.0 });
    EXPECT_EQ(sync.getUsedCounts(), (QVector<int>{ 10, 10 }));
    QVector<double> axis, expected;
    sync.getWavelengths(axis);
    for (int i = 0; i < 10; ++i)
        expected << 400.0 + i;
    for (int i = 0; i < 10; ++i)
        expected << 500.0 + i;
    EXPECT_EQ(axis, expected);
}

// stored is the splice point handed in and fitted the one the set should use; the two counts are
// the pixels each band then contributes.
struct PointCase
{
    double stored;
    double fitted;
    int lowerUsed;
    int upperUsed;
};

class DataSyncSplicePoint : public DataSyncTest, public ::testing::WithParamInterface<PointCase>
{
};

// Lower band 400..419 nm, upper band 410..429 nm: the overlap is [410, 419].
TEST_P(DataSyncSplicePoint, PointOutsideTheOverlapIsReplacedOneInsideIsKept)
{
    const QString lower = device(0, "L", 400, 1, 20);
    const QString upper = device(1, "U", 410, 1, 20);
    DataSyncManager sync({ lower, upper }, { GetParam().stored });
    EXPECT_EQ(sync.getSplicePoints(), QVector<double>{ GetParam().fitted });
    EXPECT_EQ(sync.getUsedCounts(), (QVector<int>{ GetParam().lowerUsed, GetParam().upperUsed }));
    // A range is the device's whole axis with unused pixels set to 0. The comparisons below
    // include the point on both sides, so a pixel lying exactly on it is kept by both devices.
    const QList<QVector<double>> ranges = sync.getDeviceRanges();
    ASSERT_EQ(ranges.size(), 2);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ranges[0][i], 400.0 + i <= GetParam().fitted ? 400.0 + i : 0.0) << i;
        EXPECT_EQ(ranges[1][i], 410.0 + i >= GetParam().fitted ? 410.0 + i : 0.0) << i;
    }
    QVector<double> axis;
    sync.getWavelengths(axis);
    EXPECT_EQ(axis.size(), GetParam().lowerUsed + GetParam().upperUsed);
}

INSTANTIATE_TEST_SUITE_P(Points, DataSyncSplicePoint,
                         ::testing::Values(PointCase{0, 410, 11, 20}, PointCase{405, 410, 11, 20},
                                           PointCase{425, 410, 11, 20}, PointCase{415, 415, 16, 15},
                                           PointCase{410, 410, 11, 20}, PointCase{419, 419, 20, 11},
                                           PointCase{415.5, 415.5, 16, 14}));

TEST_F(DataSyncTest, MissingSplicePointsBecomeTheUpperDevicesFirstWavelength)
{
    const QString a = device(0, "A", 400, 1, 20);
    const QString b = device(1, "B", 410, 1, 20);
    const QString c = device(2, "C", 420, 1, 20);
    // One point for two joins: 415 serves the first join in wavelength order, and the second falls
    // back to 420. The middle device is cut on both sides and keeps 415 to 420, six pixels.
    DataSyncManager one({ c, a, b }, { 415 });
    EXPECT_EQ(one.getDeviceKeys(), (QStringList{ a, b, c }));
    EXPECT_EQ(one.getSplicePoints(), (QVector<double>{ 415, 420 }));
    EXPECT_EQ(one.getUsedCounts(), (QVector<int>{ 16, 6, 20 }));
    DataSyncManager none({ a, b, c }, {});
    EXPECT_EQ(none.getSplicePoints(), (QVector<double>{ 410, 420 }));
    EXPECT_EQ(none.getUsedCounts(), (QVector<int>{ 11, 11, 20 }));
}

TEST_F(DataSyncTest, EqualFirstWavelengthsKeepTheKeysOrder)
{
    const QString a = device(0, "A", 400, 1, 10);
    // The first wavelengths are equal but the steps differ, so these are distinct bands that tie
    // in the sort. A stable order has to leave them as the caller listed them.
    const QString b = device(1, "B", 400, 2, 10);
    DataSyncManager ab({ a, b }, { 0 });
    EXPECT_EQ(ab.getDeviceKeys(), (QStringList{ a, b }));
    DataSyncManager ba({ b, a }, { 0 });
    EXPECT_EQ(ba.getDeviceKeys(), (QStringList{ b, a }));
}

TEST_F(DataSyncTest, SingleDeviceKeepsItsWholeBand)
{
    const QString a = device(0, "A", 400, 1, 10);
    DataSyncManager sync({ a }, {});
    // With no neighbour to join, the one splice point is the device's own last wavelength, 400 +
    // 9, so no pixel is cut off.
    EXPECT_EQ(sync.getSplicePoints(), QVector<double>{ 409 });
    EXPECT_EQ(sync.getUsedCounts(), QVector<int>{ 10 });
}

TEST_F(DataSyncTest, DeviceWithoutAnAxisIsLeftOut)
{
    const QString a = device(0, "A", 400, 1, 10);
    const QString b = device(1, "B", 420, 1, 10);
    // No device with the middle key was opened. It is logged and dropped, and reading must then
    // work with the remaining two, 10 pixels each.
    DataSyncManager sync({ a, "GHOST-0001", b }, { 0, 0 });
    EXPECT_EQ(sync.getDeviceKeys(), (QStringList{ a, b }));
    EXPECT_TRUE(logContains("GHOST-0001"));
    QVector<double> spectrum, axis;
    ASSERT_TRUE(sync.getSpectrum(spectrum));
    sync.getWavelengths(axis);
    EXPECT_EQ(spectrum.size(), 20);
    EXPECT_EQ(axis.size(), 20);
}

TEST_F(DataSyncTest, SplicedSpectrumAndAxisAreAlwaysOfEqualLength)
{
    const QString a = device(0, "A", 400, 0.5, 40);
    const QString b = device(1, "B", 410, 0.7, 30);
    const QString c = device(2, "C", 420.2, 1.3, 25);
    // The point lists are in turn missing, too short, partly outside an overlap, zero and far
    // outside. The uneven pixel steps make the points fall between pixels, where a count that is
    // off by one would show.
    for (const QVector<double> &points : { QVector<double>{}, QVector<double>{ 412.3 }, QVector<double>{ 415, 431 },
                                           QVector<double>{ 0, 0 }, QVector<double>{ 900, -5 } }) {
        DataSyncManager sync({ a, b, c }, points);
        QVector<double> spectrum, axis;
        ASSERT_TRUE(sync.getSpectrum(spectrum));
        sync.getWavelengths(axis);
        int total = 0;
        for (int used : sync.getUsedCounts())
            total += used;
        EXPECT_EQ(spectrum.size(), axis.size());
        EXPECT_EQ(axis.size(), total);
    }
}

// Frame k of device d holds 100000 (k + 1) + 1000 d + pixel: each value names its cycle.
QVector<QVector<double>> numberedFrames(int device, int count, int pixels)
{
    QVector<QVector<double>> frames;
    for (int k = 0; k < count; ++k) {
        QVector<double> f;
        // Frame 0 of device 1 holds 101003 at pixel 3. The digits stay apart as long as there are
        // fewer than 1000 pixels and 100 devices.
        for (int i = 0; i < pixels; ++i)
            f << 100000.0 * (k + 1) + 1000.0 * device + i;
        frames << f;
    }
    return frames;
}

TEST_F(DataSyncTest, EverySectionComesFromTheCurrentCycle)
{
    constexpr int Cycles = 200;
    const QString keys[] = { device(0, "A", 400, 1, 16), device(1, "B", 410, 1, 16), device(2, "C", 420, 1, 16) };
    // Each device gets exactly one frame per cycle. A read outside a cycle, or one repeated within
    // it, would shift the numbers of all later cycles.
    for (int d = 0; d < 3; ++d)
        sdk->queueFrames(d, numberedFrames(d, Cycles, 16));
    DataSyncManager sync({ keys[0], keys[1], keys[2] }, { 0, 0 });
    const QVector<int> used = sync.getUsedCounts();
    QVector<double> spectrum;
    for (int c = 0; c < Cycles; ++c) {
        ASSERT_TRUE(sync.getSpectrum(spectrum)) << c;
        int at = 0;
        for (int d = 0; d < 3; ++d) {
            for (int i = 0; i < used[d]; ++i, ++at) {
                // Dividing and rounding down keeps just the cycle number: 101003 gives 1, which is
                // c + 1 for the first cycle. The next line strips that part with fmod and reads
                // the device number from the rest.
                ASSERT_EQ(std::floor(spectrum[at] / 100000.0), c + 1) << "cycle " << c << " device " << d;
                ASSERT_EQ(std::floor(std::fmod(spectrum[at], 100000.0) / 1000.0), d);
            }
        }
    }
}

TEST_F(DataSyncTest, MastersReadStartsAfterTheOthers)
{
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    const QString c = device(2, "C", 420, 1, 16);
    DataSyncManager sync({ a, b, c }, { 0, 0 });
    sync.setMaster(b);
    EXPECT_EQ(sync.getMaster(), b);
    QVector<double> spectrum;
    for (int round = 0; round < 3; ++round) {
        // Emptying the call log each round keeps earlier read times out of the comparison.
        sdk->clearCallLog();
        ASSERT_TRUE(sync.getSpectrum(spectrum));
        qint64 master = -1, latestOther = -1;
        for (const SdkCall &call : sdk->callLog()) {
            if (call.method != "getFormattedSpectrum")
                continue;
            // Index 1 is the master b. For the other two devices the later start is kept, so the
            // master has to begin after both of them and not just after one.
            if (call.index == 1)
                master = call.monotonicNs;
            else
                latestOther = std::max(latestOther, call.monotonicNs);
        }
        ASSERT_GE(master, 0);
        ASSERT_GE(latestOther, 0);
        EXPECT_GT(master, latestOther) << round;
    }
    // The master's wait and the start and end of a receiving thread are each logged under the
    // device's key.
    EXPECT_TRUE(logContains("DataSyncRecvThread->" + b + " Master Wait 100ms"));
    EXPECT_TRUE(logContains("DataSyncRecvThread->" + a + " data recv begin"));
    EXPECT_TRUE(logContains("DataSyncRecvThread->" + a + " data recv finish"));
}

TEST_F(DataSyncTest, UnknownMasterKeyLeavesNoMaster)
{
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    DataSyncManager sync({ a, b }, { 0 });
    sync.setMaster(a);
    // An unknown key does not leave the former master in place; it clears it. A null string below
    // does the same.
    sync.setMaster("NOT-THERE");
    EXPECT_TRUE(sync.getMaster().isEmpty());
    sync.setMaster(b);
    sync.setMaster(QString());
    EXPECT_TRUE(sync.getMaster().isEmpty());
}

TEST_F(DataSyncTest, FailingDeviceGivesAnEmptyResultNotStaleData)
{
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    DataSyncManager sync({ a, b }, { 0 });
    QVector<double> spectrum;
    ASSERT_TRUE(sync.getSpectrum(spectrum));
    ASSERT_FALSE(spectrum.isEmpty());
    // One failure is queued for the upper device, so this cycle fails and the next one can
    // succeed. The spectrum still holds the previous result at this point and must come back
    // empty.
    sdk->failNext(1, "getFormattedSpectrum", ZelSDKWrapper::ErrTimeout);
    EXPECT_FALSE(sync.getSpectrum(spectrum));
    EXPECT_TRUE(spectrum.isEmpty());
    EXPECT_TRUE(sync.getSpectrum(spectrum));
    EXPECT_EQ(spectrum.size(), 11 + 16);   // the lower band up to 410 nm, the upper one whole
}

TEST_F(DataSyncTest, DeviceThatStopsAnsweringFailsTheCycleWithinItsBound)
{
    // The scale shortens the fixed margin, so the cycle's bound lies far below the time the slow
    // device takes.
    FixedWaits::setScale(0.1);
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    // The time is given in microseconds: 10000 is 10 ms, which the latency factor of 150 stretches
    // to a read of 1.5 s.
    ASSERT_EQ(manager->setIntegrationTime(b, 10000), 0);
    DataSyncManager sync({ a, b }, { 0 });
    // 10 ms integration, so the cycle bound is 2 · 10 ms + 100 ms of margin; the
    // device now takes 150 times its integration time.
    sdk->setReadLatencyFactor(1, 150.0);
    // The vector starts with one value, so finding it empty afterwards proves that the failed
    // cycle cleared it.
    QVector<double> spectrum { 1.0 };
    sdk->clearCallLog();
    EXPECT_FALSE(sync.getSpectrum(spectrum));
    // The time is taken right after the call returns, from the steady clock, to be compared with
    // the monotonic times in the call log.
    const qint64 failedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count();
    EXPECT_TRUE(spectrum.isEmpty());
    // The cycle gave up before the device answered: its read began at most
    // one cycle earlier and takes 1.5 s, ten times the bound.
    qint64 lateReadNs = -1;
    // Keeps the start of the last read logged for device 1. The 1500 ms added below, in
    // nanoseconds, give the moment when that read would have ended.
    for (const SdkCall &call : sdk->callLog())
        if (call.index == 1 && call.method == "getFormattedSpectrum")
            lateReadNs = call.monotonicNs;
    ASSERT_GE(lateReadNs, 0) << "the slow device was never read";
    EXPECT_LT(failedAtNs, lateReadNs + qint64(1500) * 1000 * 1000) << "the cycle waited for the late read";
    EXPECT_TRUE(logContains("did not answer within"));
    sdk->setReadLatencyFactor(1, 0.0);
    FixedWaits::setScale(1.0);  // the devices answer again: the full margin
    // Cycles fail while the late read is still on its way; once it has landed
    // (in its own cycle) the set is whole again.
    int failed = 0;
    // Reads from now on have no added delay, but the one already running still has to finish, so
    // the first few cycles may fail.
    while (!sync.getSpectrum(spectrum))
        ++failed;
    EXPECT_LT(failed, 100);
    EXPECT_EQ(spectrum.size(), 11 + 16);
}

TEST_F(DataSyncTest, AWiderMarginWaitsForASlowDevice)
{
    FixedWaits::setScale(0.1);
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    ASSERT_EQ(manager->setIntegrationTime(b, 10000), 0);
    DataSyncManager sync({ a, b }, { 0 });
    // The read takes 1.5 s, far beyond the default bound of 2 · 10 ms + 100 ms;
    // the margin of 60 s (after scaling) covers it, and the cycle ends with the read.
    sdk->setReadLatencyFactor(1, 150.0);
    // The margin is scaled like the other fixed waits: 600000 ms times 0.1 is 60 s.
    sync.setCycleMargin(600000);
    QVector<double> spectrum;
    EXPECT_TRUE(sync.getSpectrum(spectrum));
    EXPECT_EQ(spectrum.size(), 11 + 16);
    EXPECT_FALSE(logContains("did not answer within"));
    sdk->setReadLatencyFactor(1, 0.0);
}

TEST_F(DataSyncTest, ConstructedAndDestroyedAtOnceOrAfterACycleNeverHangs)
{
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    // These sets are destroyed before any cycle was started, so receiving threads that are still
    // idle must notice the end as well. A thread that did not would block the destructor and the
    // test.
    for (int i = 0; i < 100; ++i) {
        auto sync = std::make_unique<DataSyncManager>(QStringList{ a, b }, QVector<double>{ 0 });
        sync.reset();
    }
    QVector<double> spectrum;
    for (int i = 0; i < 100; ++i) {
        auto sync = std::make_unique<DataSyncManager>(QStringList{ a, b }, QVector<double>{ 0 });
        // Every cycle here must complete, however busy the machine: the margin
        // is a generous ceiling, and a cycle ends as soon as both reads are in.
        sync->setCycleMargin(60000);
        // Every second set has a master, so shutting down is tried with and without the extra wait
        // of a master read.
        if (i % 2)
            sync->setMaster(a);
        ASSERT_TRUE(sync->getSpectrum(spectrum));
        sync.reset();
    }
}

// ---- the manager's set and the synchronisation modes -------------------------------------------

TEST_F(DataSyncTest, RebuildReplacesTheSetWhileAHeldOneStillWorks)
{
    // There is no set until the first rebuild, which takes all open devices without being given
    // their keys.
    EXPECT_EQ(manager->getDataSyncManager(), nullptr);
    const QString a = device(0, "A", 400, 1, 16);
    const QString b = device(1, "B", 410, 1, 16);
    manager->rebuildDataSyncManager({ 0 });
    // This shared pointer keeps the first set alive after the manager has replaced it. Both sets
    // are then read in turn from the same two devices.
    const std::shared_ptr<DataSyncManager> first = manager->getDataSyncManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDeviceKeys(), (QStringList{ a, b }));
    manager->rebuildDataSyncManager({ 413 });
    const std::shared_ptr<DataSyncManager> second = manager->getDataSyncManager();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getSplicePoints(), QVector<double>{ 413 });
    QVector<double> spectrum;
    EXPECT_TRUE(first->getSpectrum(spectrum));
    EXPECT_TRUE(second->getSpectrum(spectrum));
}

// firstTrigger is expected on the first device in key order and otherTrigger on all the rest.
// firstIsMaster tells whether that first device becomes the master or the set ends up without one.
struct ModeCase
{
    int mode;
    int firstTrigger;
    int otherTrigger;
    bool firstIsMaster;
};

class SyncMode : public DataSyncTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(SyncMode, TriggerModesAndMaster)
{
    // Device b is opened before a, so "first" must mean first by key and not first opened.
    const QString b = device(1, "B", 410, 1, 16);
    const QString a = device(0, "A", 400, 1, 16);
    const QString c = device(2, "C", 420, 1, 16);
    manager->rebuildDataSyncManager({ 0, 0 });
    const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
    // A master is set beforehand, so modes without one have to clear it, and mode 1 has to replace
    // c by a.
    sync->setMaster(c);
    manager->setSyncMode(GetParam().mode);
    // key order: SYNCA-A, SYNCB-B, SYNCC-C on indices 0, 1, 2
    ASSERT_EQ(manager->getDeviceKeys(), (QStringList{ a, b, c }));
    EXPECT_EQ(sdk->settingValue(0, 0, "TriggerMode").toInt(), GetParam().firstTrigger);
    EXPECT_EQ(sdk->settingValue(1, 0, "TriggerMode").toInt(), GetParam().otherTrigger);
    EXPECT_EQ(sdk->settingValue(2, 0, "TriggerMode").toInt(), GetParam().otherTrigger);
    EXPECT_EQ(sync->getMaster(), GetParam().firstIsMaster ? a : QString());
}

// Mode 1 leaves the first device on trigger 0, makes it the master and puts the others on 2. Mode
// 2 puts all of them on 2. The unknown modes 7 and -1 act like 0.
INSTANTIATE_TEST_SUITE_P(Modes, SyncMode,
                         ::testing::Values(ModeCase{1, 0, 2, true}, ModeCase{2, 2, 2, false},
                                           ModeCase{0, 0, 0, false}, ModeCase{7, 0, 0, false},
                                           ModeCase{-1, 0, 0, false}));

TEST_F(DataSyncTest, SyncModeWithoutASetOnlySetsTriggers)
{
    device(0, "A", 400, 1, 16);
    // No set was built here, so the mode has to reach the device without a master to update.
    manager->setSyncMode(2);
    EXPECT_EQ(sdk->settingValue(0, 0, "TriggerMode").toInt(), 2);
}

} // namespace
