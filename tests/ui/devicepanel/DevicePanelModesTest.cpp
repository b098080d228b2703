// The device panel's measurement quantities over its own slots: transmittance and absorbance
// with the standard kept after a lookup, irradiance with its calibration and tips, and the ratio
// over the gathered spectrometers with the capture rules.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "app/ConfigManager.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "PanelHookHosts.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/MeasurementStack.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <memory>

namespace {

// The operations page's radio button.
class ModeHost : public MeasurementViewHost
{
public:
    bool absorbance = false;
    bool absorbanceChecked() const override { return absorbance; }
};

class DevicePanelModesTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("panelmodes");
        Prompter::setInstance(&prompter);
        panel = std::make_unique<DevicePanel>();
        panel->skipStartupScan();
        MeasurementHosts measurement;
        measurement.view = &host;
        panel->setMeasurementHosts(measurement);
        hookHosts.install(*panel);
        hooks.windowShowTip = [this](const QString &text, int ms) { tips << QString("%1/%2").arg(text).arg(ms); };
    }
    void TearDown() override
    {
        panel.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    // One listed spectrometer with a stored integration time.
    void listDevice(const QString &key, quint64 us)
    {
        const QSignalBlocker blocker(childNamed<NoWheelComboBox>(*panel, "deviceCombo"));
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(key);
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(0);
        sandbox->store()->setUsIntegration(us, key);
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    ModeHost host;
    PanelHooks hooks;
    PanelHookHosts hookHosts{hooks};
    std::unique_ptr<DevicePanel> panel;
    QStringList tips;
};

TEST_F(DevicePanelModesTest, TransmittanceAndAbsorbanceFollowTheRadioButton)
{
    const QVector<double> w{400, 500, 600}, s(3, 1500.0), ds(3, 500.0), white(3, 4500.0), wd(3, 500.0);
    DevicePanelProbe::setIntegrationTimeInForce(*panel, 100000);
    panel->referenceSpectra().referenceIntegrationUs = 200000;
    QList<QVector<double>> absorbance;
    QObject::connect(panel.get(), &DevicePanel::absorbanceSignal,
                     [&absorbance](QVector<double> &, QVector<double> &values) { absorbance << values; });
    const QVector<double> t = panel->modes().computeTransmittance(11, w, s, ds, wd, white);
    ASSERT_EQ(t.size(), 3);
    for (double v : t)
        EXPECT_DOUBLE_EQ(v, 50.0);
    EXPECT_EQ(absorbance.count(), 0);

    host.absorbance = true;
    panel->measurementStack().setAbsorbanceShown(true);
    const QVector<double> a = panel->modes().computeTransmittance(11, w, s, ds, wd, white);
    ASSERT_EQ(a.size(), 3);
    // -log10(0.5) from Python's math.
    EXPECT_DOUBLE_EQ(a[0], 0.3010299956639812);
    ASSERT_EQ(absorbance.count(), 1);
    EXPECT_EQ(absorbance.first(), a);

    // Concentration is always absorbance, whatever the radio button says.
    host.absorbance = false;
    panel->measurementStack().setAbsorbanceShown(false);
    panel->referenceSpectra().referenceIntegrationUs = 0;
    const QVector<double> c = panel->modes().computeTransmittance(51, w, s, ds, wd, white);
    ASSERT_EQ(c.size(), 3);
    EXPECT_DOUBLE_EQ(c[1], 0.6020599913279624);
    EXPECT_EQ(absorbance.count(), 2);
}

TEST_F(DevicePanelModesTest, AMappedStandardIsKeptAndAnUnfitStandardIsRefused)
{
    const QVector<double> w{399.7, 400.2, 450.9, 500.0, 550.5, 650.3};
    const QVector<double> s(6, 2000.0), zeros(6, 0.0), white(6, 2000.0);
    panel->referenceSpectra().transStandardX = {400, 500, 600};
    panel->referenceSpectra().transStandardY = {0.9, 0.8, 0.7};
    const QVector<double> t = panel->modes().computeTransmittance(11, w, s, zeros, zeros, white);
    const QVector<double> factors{0.9, 0.9, 0.9, 0.9, 0.8, 0.7};
    ASSERT_EQ(t.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(t[i], 100.0 * factors[i]) << i;
    EXPECT_EQ(panel->referenceSpectra().transStandardY, factors);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // One point cannot be mapped: the message, and nothing to go on with.
    panel->referenceSpectra().concStandardX = {500};
    panel->referenceSpectra().concStandardY = {0.5};
    EXPECT_TRUE(panel->modes().computeTransmittance(51, w, s, zeros, zeros, white).isEmpty());
    EXPECT_EQ(prompter.titles(), QStringList{"错误"});
    EXPECT_EQ(prompter.texts(), QStringList{"【标准文件】 数组不满足当前光谱仪设定"});
    EXPECT_EQ(panel->referenceSpectra().concStandardY, QVector<double>{0.5});
}

TEST_F(DevicePanelModesTest, IrradianceNeedsCalibrationAndDarkAndAlignsTheRatiosAfterwards)
{
    listDevice("Sim-1", 100000);
    panel->modeGathering().baseLineAlignment = false;
    QVector<double> w, s, d;
    for (int i = 0; i < 8; ++i) {
        w << 380 + 10 * i;
        s << 6000;
        d << 1000;
    }
    // No calibration: zeros, and the operator is told why (once).
    QVector<double> out = panel->modes().computeIrradiance(w, s, d, d, {});
    EXPECT_EQ(out, QVector<double>(8, 0.0));
    EXPECT_EQ(tips, QStringList{QString::fromUtf8("未导入辐射定标文件，辐照度无法计算/3000")});
    tips.clear();
    EXPECT_FALSE(panel->modeGathering().baseLineAlignment);

    // A calibration on a coarser grid; no reference dark yet: the tip and zeros.
    panel->referenceSpectra().radiaCalibrationX = {300, 500};
    panel->referenceSpectra().radiaCalibrationY = {2e-3, 2e-3};
    out = panel->modes().computeIrradiance(w, s, d, {}, {});
    EXPECT_EQ(out, QVector<double>(8, 0.0));
    EXPECT_EQ(tips, QStringList{"辐射计算需要先保存暗光谱/500"});
    EXPECT_FALSE(panel->modeGathering().baseLineAlignment);

    // 5000 counts in 100000 us times 2e-3; below 400 nm outside the range 400 .. open.
    WriterSettings writers = panel->workbenchState().writerSettings();
    writers.radiationRangeStart = 400;
    panel->workbenchState().setWriterSettings(writers);
    out = panel->modes().computeIrradiance(w, s, d, d, {});
    ASSERT_EQ(out.size(), 8);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    for (int i = 2; i < 8; ++i)
        EXPECT_NEAR(out[i], 1e-4, 1e-16) << i;
    EXPECT_TRUE(panel->modeGathering().baseLineAlignment);
    // The calibration now lies on the pixels and the device is captured.
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationY.size(), 8);
    EXPECT_TRUE(panel->modeGathering().gatheringDevicesCaptured);
    EXPECT_EQ(panel->modeGathering().gatheredIntegrationTimes, QVector<double>{100000});
}

TEST_F(DevicePanelModesTest, WorkingIndependentlyIrradianceUsesTheSelectedSpectrometerAlone)
{
    // Two spectrometers listed and a spliced set built for them.
    auto script = [](const QByteArray &serial, double first) {
        ZelSimDeviceScript s;
        s.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        s.pixelCount = 16;
        s.wavelengthPolynomial = {first, 10.0};
        return s;
    };
    const QString lower = openUsb(0, script("SIB~L001", 400));
    const QString upper = openUsb(1, script("SIB~U001", 500));
    manager->rebuildDataSyncManager({550});
    const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
    ASSERT_TRUE(sync);
    {
        const QSignalBlocker blocker(childNamed<NoWheelComboBox>(*panel, "deviceCombo"));
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItems({lower, upper});
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(1);
    }
    sandbox->store()->setUsIntegration(50000, lower);
    sandbox->store()->setUsIntegration(100000, upper);
    sandbox->store()->setSpecParallelMode(SyncIndependent);
    panel->referenceSpectra().radiaCalibrationX = {300, 1200};
    panel->referenceSpectra().radiaCalibrationY = {2e-3, 2e-3};

    // The selected spectrometer's own spectrum: 5000 counts in 100000 us times 2e-3 at every pixel.
    QVector<double> w;
    for (int i = 0; i < 16; ++i)
        w << 500 + 10 * i;
    const QVector<double> s(16, 6000.0), d(16, 1000.0);
    const QVector<double> out = panel->modes().computeIrradiance(w, s, d, d, {});
    ASSERT_EQ(out.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], 1e-4, 1e-16) << i;
    EXPECT_EQ(panel->modeGathering().gatheredDeviceRanges, QList<QVector<double>>{w});
    EXPECT_EQ(panel->modeGathering().gatheredIntegrationTimes, QVector<double>{100000});

    // Read in step, a spectrum is the spliced set's: the set's ranges are gathered instead.
    sandbox->store()->setSpecParallelMode(SyncSequential);
    panel->modeGathering().gatheringDevicesCaptured = false;
    panel->modes().computeIrradiance(w, s, d, d, {});
    EXPECT_EQ(panel->modeGathering().gatheredDeviceRanges, sync->getDeviceRanges());
    EXPECT_EQ(panel->modeGathering().gatheredIntegrationTimes.size(), 2);
}

TEST_F(DevicePanelModesTest, RatiosOverOneDeviceAreNormalisedByTheirTimes)
{
    listDevice("Sim-1", 100000);
    // The sample is taken at the time in force, twice the references' time.
    DevicePanelProbe::setIntegrationTimeInForce(*panel, 100000);
    sandbox->store()->setSpecParallelMode(SyncIndependent);
    panel->referenceSpectra().referenceIntegrationTimes = {50000};
    const QVector<double> w{500, 501}, s{2500, 2500}, ds{500, 500}, dr{0, 0}, r{1000, 1000};
    const QVector<double> timed = panel->modes().gatherRatioSpectrum(w, s, ds, dr, r);
    EXPECT_EQ(timed, (QVector<double>{100, 100}));
    EXPECT_TRUE(panel->modeGathering().gatheringDevicesCaptured);

    panel->modeGathering().gatheringDevicesCaptured = false;
    // Joined or not, twice the counts in twice the time is the same ratio.
    const QVector<double> aligned = panel->modes().gatherAlignedRatioSpectrum(w, s, ds, dr, r);
    EXPECT_EQ(aligned, (QVector<double>{100, 100}));
    // The aligned ratio captures afresh without marking the capture.
    EXPECT_FALSE(panel->modeGathering().gatheringDevicesCaptured);

    // References saved with two devices: zeros of the axis' length.
    panel->referenceSpectra().referenceIntegrationTimes = {50000, 50000};
    EXPECT_EQ(panel->modes().gatherAlignedRatioSpectrum(w, s, ds, dr, r), (QVector<double>{0, 0}));
}
}
