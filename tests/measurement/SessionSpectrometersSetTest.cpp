// The synchronised set of several spectrometers as the session's spectrometers answer it to the
// widgets, over the simulated SDK: none before one is built, then its keys and ranges, and the
// joins of a spliced spectrum evened out; and the open code that says a device did not answer.
#include "devices/spectrometer/DataSyncManager.h"
#include "measurement/SessionSpectrometers.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <memory>

namespace {

class SessionSpectrometersSetTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("sessionset");
    }
    void TearDown() override
    {
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    static ZelSimDeviceScript script(const QByteArray &serial, double firstNm)
    {
        ZelSimDeviceScript s;
        s.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        s.pixelCount = 16;
        s.wavelengthPolynomial = {firstNm, 10.0};
        return s;
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    SessionSpectrometers spectrometers;
};

TEST_F(SessionSpectrometersSetTest, BeforeASetIsBuiltThereIsNoneAndASpectrumStaysAsItIs)
{
    openUsb(0, script("SIB~L001", 400));
    EXPECT_FALSE(spectrometers.connections().hasSynchronisedSet());
    EXPECT_TRUE(spectrometers.connections().synchronisedKeys().isEmpty());
    EXPECT_TRUE(spectrometers.connections().synchronisedRanges().isEmpty());
    QVector<double> spectrum(16, 100.0);
    spectrum[8] = 300.0;
    const QVector<double> before = spectrum;
    spectrometers.connections().spliceSynchronised(spectrum);
    EXPECT_EQ(spectrum, before);
}

TEST_F(SessionSpectrometersSetTest, ABuiltSetIsAnsweredAndItsJoinEvenedOut)
{
    const QString lower = openUsb(0, script("SIB~L001", 400));
    const QString upper = openUsb(1, script("SIB~U001", 500));
    spectrometers.connections().rebuildSynchronisedSet({550});
    ASSERT_TRUE(spectrometers.connections().hasSynchronisedSet());
    const std::shared_ptr<DataSyncManager> set = manager->getDataSyncManager();
    ASSERT_TRUE(set);
    // Ordered by first wavelength, as the registry's set is.
    EXPECT_EQ(spectrometers.connections().synchronisedKeys(), (QStringList{lower, upper}));
    EXPECT_EQ(spectrometers.connections().synchronisedKeys(), set->getDeviceKeys());
    const QList<QVector<double>> ranges = spectrometers.connections().synchronisedRanges();
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges, set->getDeviceRanges());

    // A step of 200 counts at the join of the two sections shrinks; the far ends stay.
    const QVector<int> used = set->getUsedCounts();
    ASSERT_EQ(used.size(), 2);
    ASSERT_GT(used[0], 0);
    ASSERT_GT(used[1], 0);
    QVector<double> spectrum(used[0], 100.0);
    spectrum += QVector<double>(used[1], 300.0);
    spectrometers.connections().spliceSynchronised(spectrum);
    ASSERT_EQ(spectrum.size(), used[0] + used[1]);
    EXPECT_DOUBLE_EQ(spectrum.first(), 100.0);
    EXPECT_LT(qAbs(spectrum[used[0]] - spectrum[used[0] - 1]), 200.0);
}

TEST(SessionSpectrometersOpen, OnlyTheTimeoutCodeSaysTheDeviceDidNotAnswer)
{
    const struct
    {
        int code;
        bool timeout;
    } cases[] = {{ZelSDKWrapper::ErrTimeout, true}, {0, false}, {-2, false}, {1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(SpectrometerConnections::isOpenTimeout(c.code), c.timeout) << c.code;
}

} // namespace
