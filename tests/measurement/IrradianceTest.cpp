/*
 * Checks how a sample and its dark spectrum become irradiance: the difference is divided by the
 * integration time in microseconds and multiplied by a calibration factor per pixel. Each test
 * passes an input, a state and a callback that describes the devices to computeIrradiance, then
 * compares the status and values. The state outlives a call: it keeps the calibration factors,
 * which may be resampled in place, and the device description once captured. A case that needs
 * other devices therefore starts with a fresh state. Refused computations still return one zero
 * per pixel.
 */
#include "measurement/Irradiance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// One device covering the whole spectrum. A state of 0 selects the plain calculation, 1 the
// segmented one with separate sample and dark times.
DeviceGathering oneDevice(const QVector<double> &wavelengths, double us, int state = 0)
{
    DeviceGathering g;
    g.deviceCount = 1;
    // The wavelengths serve as the device's mask: being nonzero, they mark their pixels just as
    // the 1s do in the stitching test.
    g.ranges = {wavelengths};
    g.integrationTimes = {us};
    g.subsectionStates = {state};
    return g;
}

// The dark level of 300 cancels out in the plain calculation, so only sampleMinusDark reaches the
// result. Calibration sits on the spectrum's own grid, so no resampling takes place unless a test
// replaces calibrationX.
IrradianceInput plainInput(const QVector<double> &wavelengths, double sampleMinusDark)
{
    IrradianceInput in;
    in.wavelengths = wavelengths;
    in.dark = QVector<double>(wavelengths.size(), 300.0);
    in.sample = QVector<double>(wavelengths.size(), 300.0 + sampleMinusDark);
    in.haveWhiteDark = true;
    in.calibrationX = wavelengths;
    return in;
}

TEST(Irradiance, CountsPerMicrosecondTimesCalibration)
{
    const QVector<double> w{380, 420, 500, 700};
    IrradianceInput in = plainInput(w, 5000);
    IrradianceState st;
    st.calibrationY = QVector<double>(4, 2e-3);
    int captures = 0;
    auto capture = [&] { ++captures; return oneDevice(w, 100000); };
    const IrradianceResult r = computeIrradiance(in, st, capture);
    ASSERT_EQ(r.status, IrradianceStatus::Computed);
    ASSERT_EQ(r.values.size(), 4);
    for (double v : r.values)
        EXPECT_NEAR(v, 5000.0 / 100000.0 * 2e-3, 1e-18);
    // 5000 counts over 100000 us is 0.05 per microsecond, times 0.002 gives 1e-4.
    EXPECT_DOUBLE_EQ(r.values[0], 1e-4);

    // The devices are captured once and reused.
    computeIrradiance(in, st, capture);
    EXPECT_EQ(captures, 1);
    EXPECT_TRUE(st.gatheringCaptured);
}

TEST(Irradiance, RadiometricRangeWithOpenEnd)
{
    const QVector<double> w{380, 399.9, 400, 420, 2000};
    IrradianceInput in = plainInput(w, 5000);
    in.rangeStart = 400;
    in.rangeEnd = 0; // no upper bound (999999)
    IrradianceState st;
    st.calibrationY = QVector<double>(5, 2e-3);
    const IrradianceResult r = computeIrradiance(in, st, [&] { return oneDevice(w, 100000); });
    // The start is inclusive: 400 is kept while 399.9 becomes 0. Pixels outside the window stay in
    // the list as zeros, so indexes still match the wavelengths.
    EXPECT_EQ(r.values, (QVector<double>{0, 0, 1e-4, 1e-4, 1e-4}));

    in.rangeEnd = 410; // closed window
    IrradianceState st2;
    st2.calibrationY = QVector<double>(5, 2e-3);
    EXPECT_EQ(computeIrradiance(in, st2, [&] { return oneDevice(w, 100000); }).values,
              (QVector<double>{0, 0, 1e-4, 0, 0}));
}

TEST(Irradiance, ZeroDifferencesAndSegmentedIntegration)
{
    const QVector<double> w{400, 410, 420, 430};
    IrradianceInput in = plainInput(w, 5000);
    in.sample[1] = in.dark[1]; // plain: a zero difference stays 0
    IrradianceState st;
    st.calibrationY = QVector<double>(4, 1.0);
    IrradianceResult r = computeIrradiance(in, st, [&] { return oneDevice(w, 1000); });
    EXPECT_EQ(r.values, (QVector<double>{5, 0, 5, 5}));

    // Segmented: S / t - D / t_dark, and 0 where S or D is exactly 0.
    in.sample = {2000, 0, 3000, 4000};
    in.dark = {100, 100, 0, 200};
    in.darkIntegrationTimes = {50};
    // The earlier state already holds a plain device, and reusing it would skip the callback that
    // reports state 1.
    IrradianceState seg;
    seg.calibrationY = QVector<double>(4, 1.0);
    r = computeIrradiance(in, seg, [&] { return oneDevice(w, 1000, 1); });
    ASSERT_EQ(r.status, IrradianceStatus::Computed);
    EXPECT_EQ(r.values, (QVector<double>{2000.0 / 1000 - 100.0 / 50, 0, 0, 4000.0 / 1000 - 200.0 / 50}));

    // Without a dark time per device segmented integration is refused with zeros.
    in.darkIntegrationTimes.clear();
    IrradianceState none;
    none.calibrationY = QVector<double>(4, 1.0);
    r = computeIrradiance(in, none, [&] { return oneDevice(w, 1000, 1); });
    // The plain cases also leave the dark times empty and are computed; only the segmented
    // calculation divides the dark by a time of its own.
    EXPECT_EQ(r.status, IrradianceStatus::NoReferenceDark);
    EXPECT_EQ(r.values, QVector<double>(4, 0.0));
}

TEST(Irradiance, MissingCalibrationOrDarkGivesZeros)
{
    const QVector<double> w{400, 410};
    IrradianceInput in = plainInput(w, 5000);
    IrradianceState st;
    bool captured = false;
    auto capture = [&] { captured = true; return oneDevice(w, 1000); };
    IrradianceResult r = computeIrradiance(in, st, capture);
    EXPECT_EQ(r.status, IrradianceStatus::NoCalibration);
    EXPECT_EQ(r.values, QVector<double>(2, 0.0));

    st.calibrationY = {1, 1};
    in.haveWhiteDark = false;
    r = computeIrradiance(in, st, capture);
    EXPECT_EQ(r.status, IrradianceStatus::NoReferenceDark);
    EXPECT_EQ(r.values, QVector<double>(2, 0.0));
    // Both refusals come before the devices are asked, so a refused call leaves no captured
    // description in the state.
    EXPECT_FALSE(captured);
}

TEST(Irradiance, CalibrationOnAnotherGridIsResampledOnce)
{
    const QVector<double> w{400, 450, 500};
    IrradianceInput in = plainInput(w, 1000);
    // Two calibration points for three pixels force the resampling. With 1000 counts over 1000 us
    // the rate is 1, so the values equal the factors.
    in.calibrationX = {400, 500};
    IrradianceState st;
    st.calibrationY = {1, 2};
    const auto capture = [&] { return oneDevice(w, 1000); };
    IrradianceResult r = computeIrradiance(in, st, capture);
    // Linear between (400, 1) and (500, 2).
    EXPECT_EQ(st.calibrationY, (QVector<double>{1, 1.5, 2}));
    EXPECT_EQ(r.values, (QVector<double>{1, 1.5, 2}));

    // The resampled factors are kept: the next spectrum uses them as they are.
    r = computeIrradiance(in, st, capture);
    EXPECT_EQ(st.calibrationY, (QVector<double>{1, 1.5, 2}));

    // A new import brings back the file's grid, which is resampled again.
    st.calibrationY = {4, 6};
    r = computeIrradiance(in, st, capture);
    // Only the factors were replaced, with two entries matching calibrationX again; 450 lies
    // halfway, giving 5.
    EXPECT_EQ(r.values, (QVector<double>{4, 5, 6}));
}

TEST(Irradiance, DeviceSegmentsAreStitched)
{
    // Two devices of two pixels each: (2, 2) and (0.5, 1.5) counts per microsecond; the second
    // segment is scaled by tail 2 over head 1 onto the first.
    const QVector<double> w{400, 410, 420, 430};
    IrradianceInput in = plainInput(w, 0);
    in.dark = {0, 0, 0, 0};
    in.sample = {2000, 2000, 500, 1500};
    IrradianceState st;
    st.calibrationY = QVector<double>(4, 1.0);
    DeviceGathering g;
    g.deviceCount = 2;
    g.ranges = {{1, 1, 0, 0}, {0, 0, 1, 1}};
    g.integrationTimes = {1000, 1000};
    g.subsectionStates = {0, 0};
    const IrradianceResult r = computeIrradiance(in, st, [&] { return g; });
    // The second segment is doubled, from 0.5 and 1.5 to 1 and 3. Scaling by its first pixel alone
    // would use 2 / 0.5 = 4 and give 2 and 6.
    EXPECT_EQ(r.values, (QVector<double>{2, 2, 1, 3}));
}

TEST(Irradiance, MasksPastTheSpectrumGiveZeros)
{
    const QVector<double> w{400, 410};
    IrradianceInput in = plainInput(w, 1000);
    IrradianceState st;
    st.calibrationY = {1, 1};
    // Three mask entries against two pixels: the length mismatch has to be reported instead of
    // indexing beyond the spectrum.
    DeviceGathering g = oneDevice({1, 1, 1}, 1000);
    const IrradianceResult r = computeIrradiance(in, st, [&] { return g; });
    EXPECT_EQ(r.status, IrradianceStatus::RangeTooLong);
    EXPECT_EQ(r.values, QVector<double>(2, 0.0));
}
}
