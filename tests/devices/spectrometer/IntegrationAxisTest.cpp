// Integration time with its segmental modes, the cached wavelength axis and the
// temperature pixel shift.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/SpectrometerReturnCodes.h"

namespace {

using V = QVector<double>;

// Runs each test on one eight-pixel device at index 0. Pauses are recorded in a list, so a test
// can check how often and for how long the manager would have waited.
class IntegrationTest : public SpectrometerFixture
{
protected:
    void SetUp() override
    {
        SpectrometerFixture::SetUp();
        manager->setPauseFunction([this](int ms) { pauses << ms; });
        key = openUsb(0, script("SIM", "SIB~1", 8));
        // Opening the device makes SDK calls of its own. Clearing them lets sent() count only what
        // the test causes.
        sdk->clearCallLog();
    }
    int sent(const char *method) const { return sdk->callCount(method, 0); }

    QList<int> pauses;
    QString key;
};

TEST_F(IntegrationTest, StoredTimeAnswersRepeatWithoutCallOrPause)
{
    EXPECT_EQ(manager->setIntegrationTime(key, 1), SpectrometerReturnCodes::Repeat);  // the record's default
    EXPECT_EQ(manager->setIntegrationTime(key, 5000), 0);
    EXPECT_EQ(pauses, QList<int>({ 100 }));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 5000u);
    // The second request for 5000 matches the stored time and is answered as a repeat. The two
    // checks at the end show that neither the SDK call count nor the pause list grew.
    EXPECT_EQ(manager->setIntegrationTime(key, 5000), 12);
    EXPECT_TRUE(logContains("integration time repeat"));
    EXPECT_EQ(sent("setIntegrationTimeMicrosec"), 1);
    EXPECT_EQ(pauses.size(), 1);
}

TEST_F(IntegrationTest, SoftModeSendsTheSlice)
{
    EXPECT_EQ(manager->setLongIntegration(key, SegmentalSoft, 3000), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3000u);  // the slice becomes the device's time
    EXPECT_TRUE(logContains("soft segmental"));
    EXPECT_TRUE(pauses.isEmpty());                    // no pause for a mode change
    // 10000 is longer than the 3000 slice, so the device stays at 3000 and only the stored whole
    // time changes. The pause still happens, which is why two pauses of 100 are expected below,
    // one for this call and one for the 2000.
    EXPECT_EQ(manager->setIntegrationTime(key, 10000), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3000u);
    EXPECT_EQ(manager->setIntegrationTime(key, 2000), 0);  // shorter than a slice: sent whole
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 2000u);
    EXPECT_EQ(pauses, QList<int>({ 100, 100 }));
    // Leaving soft mode gives the device the whole time back.
    EXPECT_EQ(manager->setIntegrationTime(key, 9000), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3000u);
    // The manager keeps the whole time of 9000 while the device runs at 3000. Switching the mode
    // off must therefore send 9000, or the device would go on integrating a single slice.
    EXPECT_EQ(manager->setLongIntegration(key, SegmentalDisabled, 3000), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 9000u);
    EXPECT_EQ(sent("setLongIntegralInfo"), 0);  // the capability is unknown
}

TEST_F(IntegrationTest, LongIntegrationAnswers)
{
    // The rows run in order on one device, and each builds on what the rows before it stored. The
    // third is a repeat only because the second stored hard mode with slice 1000. Moving or
    // removing a row can change the answers of later ones.
    struct Case { const char *name; bool capable; int16_t mode; int slice; int expected; } cases[] = {
        { "hard without capability", false, SegmentalHard, 1000, SpectrometerReturnCodes::HardSegmentalUnsupported },
        { "hard with capability", true, SegmentalHard, 1000, 0 },
        { "same mode and slice", true, SegmentalHard, 1000, SpectrometerReturnCodes::LongIntegrationRepeat },
        { "hard slice 0", true, SegmentalHard, 0, SpectrometerReturnCodes::InvalidSliceTime },
        { "soft slice 0", true, SegmentalSoft, 0, SpectrometerReturnCodes::InvalidSliceTime },
        { "soft negative slice", false, SegmentalSoft, -5, SpectrometerReturnCodes::InvalidSliceTime },
        { "disabled slice 0", false, SegmentalDisabled, 0, 0 },
        { "hard after capability withdrawn", false, SegmentalHard, 2000, SpectrometerReturnCodes::HardSegmentalUnsupported },
    };
    for (const Case &c : cases) {
        // The capability is set anew for each row, so it can be withdrawn while hard mode is
        // stored, as happens from the fifth row to the sixth.
        manager->setHardSegmentalCapable(key, c.capable);
        EXPECT_EQ(manager->setLongIntegration(key, c.mode, c.slice), c.expected) << c.name;
    }
    EXPECT_TRUE(logContains("SIM-1hard not support long integration"));
    EXPECT_TRUE(logContains("long integration repeat"));
    // Start values that no row stores, so the checks below prove that both outputs were written.
    int16_t mode = -7;
    int slice = -7;
    EXPECT_EQ(manager->getLongIntegration(key, &mode, &slice), 0);
    // Disabled mode with slice 0 comes from the seventh row. The eighth was refused, and a refused
    // request must not replace the stored mode or slice.
    EXPECT_EQ(mode, SegmentalDisabled);
    EXPECT_EQ(slice, 0);
}

TEST_F(IntegrationTest, CapableDevicesAreToldTheSlice)
{
    manager->setHardSegmentalCapable(key, true);
    EXPECT_EQ(manager->setLongIntegration(key, SegmentalHard, 4000), 0);
    const QVector<SdkCall> log = sdk->callLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().method, "setLongIntegralInfo");
    EXPECT_EQ(log.last().args, "enable=1 slice=4000");
    // A capable device is told about soft mode too, with enable=0, so that it stops slicing by
    // itself while the manager does the slicing.
    EXPECT_EQ(manager->setLongIntegration(key, SegmentalSoft, 4000), 0);
    EXPECT_EQ(sdk->callLog().last().args, "enable=0 slice=4000");
}

TEST_F(IntegrationTest, EffectiveTimeIsWholeSlices)
{
    manager->setIntegrationTime(key, 10000);
    EXPECT_EQ(manager->getEffectiveIntegrationTime(key), 10000u);
    manager->setLongIntegration(key, SegmentalSoft, 3000);
    // 10000 / 3000 gives three whole slices, so 9000 is really integrated and the remaining 1000
    // is dropped. With 2500 below, four slices fit exactly and the full 10000 counts.
    EXPECT_EQ(manager->getEffectiveIntegrationTime(key), 9000u);
    manager->setLongIntegration(key, SegmentalSoft, 2500);
    EXPECT_EQ(manager->getEffectiveIntegrationTime(key), 10000u);
    manager->setLongIntegration(key, SegmentalSoft, 20000);  // longer than the time: not used
    EXPECT_EQ(manager->getEffectiveIntegrationTime(key), 10000u);
    // An unknown key answers 1 here and not a negative code, as the result is unsigned.
    EXPECT_EQ(manager->getEffectiveIntegrationTime("NONE-1"), 1u);
}

class AxisTest : public SpectrometerFixture
{
};

TEST_F(AxisTest, AxisIsReadOnceAndKept)
{
    ZelSimDeviceScript s = script("SIM", "SIB~1", 5);
    // The coefficients run from the constant term upwards: pixel i lies at 400 + 2·i, so pixel 4
    // is at 408.
    s.wavelengthPolynomial = { 400.0, 2.0 };
    const QString key = openUsb(0, s);
    V axis;
    EXPECT_EQ(manager->getWavelengths(key, axis), 0);
    EXPECT_EQ(axis, V({ 400, 402, 404, 406, 408 }));
    V again;
    EXPECT_EQ(manager->getWavelengths(key, again), 0);
    EXPECT_EQ(again, axis);
    // Two requests but one SDK read: the second was answered from the axis kept in the device's
    // record.
    EXPECT_EQ(sdk->callCount("getWavelengths", 0), 1);
    EXPECT_EQ(manager->getDeviceInfo(key).wavelengths, axis);
}

TEST_F(AxisTest, FlatAxisIsRetriedOnceThenGivenUp)
{
    ZelSimDeviceScript s = script("SIM", "SIB~1", 5);
    const QString key = openUsb(0, s);
    // One flat axis is queued, so the first SDK read is rejected and the second delivers a real
    // axis. That makes the two calls expected below.
    sdk->queueFlatWavelengths(0, 1);
    V axis;
    EXPECT_EQ(manager->getWavelengths(key, axis), 0);
    EXPECT_EQ(axis.size(), 5);
    // Differing ends show that the flat axis was not the one handed out.
    EXPECT_NE(axis.first(), axis.last());
    EXPECT_EQ(sdk->callCount("getWavelengths", 0), 2);

    const QString other = openUsb(1, script("SIM", "SIB~2", 5));
    // With two flat axes queued, the retry fails as well. The call still answers 0, so a caller
    // can tell the failure only by its vector being unchanged. Nothing is cached either, which
    // lets the next request read again.
    sdk->queueFlatWavelengths(1, 2);
    V untouched { 1, 2 };
    EXPECT_EQ(manager->getWavelengths(other, untouched), 0);
    EXPECT_EQ(untouched, V({ 1, 2 }));
    EXPECT_TRUE(manager->getDeviceInfo(other).wavelengths.isEmpty());
    EXPECT_EQ(sdk->callCount("getWavelengths", 1), 2);
    EXPECT_TRUE(logContains("Wavelength read faild. retry:"));
    EXPECT_EQ(manager->getWavelengths(other, untouched), 0);  // asked again next time
    EXPECT_EQ(untouched.size(), 5);
}

TEST_F(AxisTest, TemperatureShiftsThePixels)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 6));
    // A shift moves the values but fills nothing in: places with no source pixel keep their old
    // value. At 20.5 the result is 1, 2 followed by the first four values, and at 34.6 it is 3, 4,
    // 5, 6 followed by the old 5, 6. The rows 34.5 and 34.6 lie on either side of the step from
    // one pixel to two.
    struct Case { float celsius; V expected; } cases[] = {
        { 20.5f, { 1, 2, 1, 2, 3, 4 } },  // right by 2
        { 24.0f, { 1, 1, 2, 3, 4, 5 } },  // right by 1
        { 30.0f, { 1, 2, 3, 4, 5, 6 } },
        { 34.5f, { 2, 3, 4, 5, 6, 6 } },  // left by 1
        { 34.6f, { 3, 4, 5, 6, 5, 6 } },  // left by 2
    };
    for (const Case &c : cases) {
        sdk->setTemperature(0, c.celsius);
        float t = 0;
        EXPECT_EQ(manager->getCurrentTemperature(key, &t), 0);
        EXPECT_EQ(t, c.celsius);
        // Built anew for each row because the shift works in place; otherwise the shifts would add
        // up.
        V spectrum { 1, 2, 3, 4, 5, 6 };
        EXPECT_EQ(manager->compensateTemperatureShift(key, spectrum), 0);
        EXPECT_EQ(spectrum, c.expected) << c.celsius;
    }
    // When the temperature cannot be read, its error code is passed on and the spectrum stays
    // unshifted.
    sdk->failNext(0, "getCurrentTemperatureforfloat", 11, 1);
    V spectrum { 1, 2, 3 };
    EXPECT_EQ(manager->compensateTemperatureShift(key, spectrum), 11);
    EXPECT_EQ(spectrum, V({ 1, 2, 3 }));
}

TEST(SpectrumShift, OnlyShiftsInsideTheVector)
{
    // For three values only shifts of 1 and 2 have an effect. Zero, negative counts and counts of
    // 3 or more leave the vector alone, so no index can leave it. Left by 1 gives 2, 3, 3, and
    // right by 2 gives 1, 2, 1, with uncovered places keeping their old values.
    struct Case { int n; bool left; V expected; } cases[] = {
        { 3, true, { 1, 2, 3 } },
        { 4, true, { 1, 2, 3 } },
        { 0, true, { 1, 2, 3 } },
        { -1, true, { 1, 2, 3 } },
        { 3, false, { 1, 2, 3 } },
        { -2, false, { 1, 2, 3 } },
        { 1, true, { 2, 3, 3 } },
        { 2, false, { 1, 2, 1 } },
    };
    for (const Case &c : cases) {
        V v { 1, 2, 3 };
        if (c.left)
            SpectrometerManager::shiftSpectrumLeft(v, c.n);
        else
            SpectrometerManager::shiftSpectrumRight(v, c.n);
        EXPECT_EQ(v, c.expected) << c.n << c.left;
    }
}

} // namespace

namespace {

class ColumnTest : public SpectrometerFixture
{
};

TEST_F(ColumnTest, HardSegmentalColumnsAreSummed)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 8));
    manager->setPauseFunction([](int) {});
    // Filled with -1, a value the expected column does not contain, so an element left unwritten
    // would show.
    QVector<double> column(4, -1.0);
    EXPECT_EQ(manager->getColumnSpectrum(key, 5, column.data(), 4), 4);
    EXPECT_EQ(column, QVector<double>({ 1000, 1001, 1002, 1003 }));
    // The capability has to come before the mode, since hard mode is refused without it.
    manager->setHardSegmentalCapable(key, true);
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalHard, 1000), 0);
    ASSERT_EQ(manager->setIntegrationTime(key, 3500), 0);  // three whole slices
    sdk->clearCallLog();
    EXPECT_EQ(manager->getColumnSpectrum(key, 5, column.data(), 4), 4);
    // Three reads of 1000 + i are added up, not averaged: element 1 is 3 · 1001 = 3003. The 500
    // left over from 3500 / 1000 causes no further read.
    EXPECT_EQ(column, QVector<double>({ 3000, 3003, 3006, 3009 }));
    EXPECT_EQ(sdk->callCount("getColumnSpectrum", 0), 3);
    EXPECT_EQ(sdk->callLog().first().args, "column=5 count=4");
    // Without a buffer the answer is 0 values.
    EXPECT_EQ(manager->getColumnSpectrum(key, 5, nullptr, 4), 0);
}

TEST_F(ColumnTest, BusReadTimeComesFromTheDevice)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 8));
    QVector<double> out;
    // The bus time belongs to the last read, so a spectrum has to be read before it is asked for.
    manager->getFormattedSpectrum(key, out);
    EXPECT_GT(manager->getLastBUSReadTimeUS(key), 0.0);
    EXPECT_EQ(sdk->callCount("getLastBUSReadTimeUS"), 1);
}

} // namespace
