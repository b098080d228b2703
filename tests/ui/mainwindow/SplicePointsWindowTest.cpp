// The window's splice-point command: when it refuses, and how applying new splice points re-joins
// the two-lamp radiometric calibration installed in the device panel.
#include "NewRadioCalibrationProbe.h"
#include "OperatePanelProbe.h"
#include "SplicePointsSettingDlgProbe.h"
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "devices/spectrometer/DataSyncManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/devices/SplicePointsSettingDlg.h"
#include "app/WorkbenchCodes.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include <functional>
#include "MainWindowProbe.h"

namespace {

// Runs each test with TARVEX_APP_DIR pointing at a fresh temporary directory and with a prompter
// that records every prompt and can hand an open dialog to a test's callback. The directory is set
// before the base set-up, so that nothing started there sees the previous one.
class SplicePointsWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("app");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        SimulatedSdkWindowTest::SetUp();
        Prompter::setInstance(&hands);
    }
    void TearDown() override
    {
        // The base tear-down runs while the temporary directory is still in force; the previous
        // value returns only afterwards.
        SimulatedSdkWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    // Pixel i lies at first + step * i, so the 512 pixels end at first + 511 * step; 200 and 0.9
    // give 200 + 459.9 = 659.9 nm.
    void attach(int index, const QByteArray &serial, double first, double step)
    {
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        script.pixelCount = 512;
        script.wavelengthPolynomial = {first, step};
        sdk->attachUsbDevice(index, script);
    }

    // Both vectors need the same length, because the loop runs over wl and indexes co with it. A
    // failed open ends only this helper, not the calling test, though the test is still marked
    // failed.
    static void writeCoefficients(const QString &path, const QVector<double> &wl, const QVector<double> &co)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("wave,W/(sr*m^2)\r\n");
        for (int i = 0; i < wl.size(); ++i)
            file.write(QByteArray::number(wl[i]) + ',' + QByteArray::number(co[i]) + "\r\n");
    }

    QByteArray previousAppDir;
    QString appDir;
    DialogHandPrompter hands;
};

TEST_F(SplicePointsWindowTest, IsTheFirstEntryOfTheSettingsMenu)
{
    MainWindow *w = open();
    ASSERT_TRUE(w->action("splicePointsSettingAct"));
    EXPECT_EQ(w->action("splicePointsSettingAct")->text(), QString("修改光谱拼接点"));
    ASSERT_FALSE(w->menu("settingsMenu")->actions().isEmpty());
    EXPECT_EQ(w->menu("settingsMenu")->actions().first(), w->action("splicePointsSettingAct"));
}

TEST_F(SplicePointsWindowTest, RefusesWhileCollectingOrWithoutASpectrometer)
{
    MainWindow *w = open();
    ASSERT_EQ(childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->count(), 0);
    w->action("splicePointsSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 1);
    EXPECT_EQ(hands.prompts.last().kind, QString("warning"));
    EXPECT_EQ(hands.prompts.last().title, QString("警告"));
    EXPECT_EQ(hands.prompts.last().text, QString("未检测到光谱仪。"));

    // A bare combo entry is enough to get past the missing-spectrometer refusal; no device is
    // attached, so the collect state alone causes the next one.
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem("SIM512-A001");
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    w->action("splicePointsSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 2);
    EXPECT_EQ(hands.prompts.last().text, QString("请先停止采集。"));
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);

    // Listed and idle, neither refusal applies, and the third prompt recorded is the dialog
    // itself.
    w->action("splicePointsSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 3);
    EXPECT_EQ(hands.prompts.last().kind, QString("dialog"));
    EXPECT_EQ(hands.prompts.last().title, QString("光谱拼接点设置"));
}

TEST_F(SplicePointsWindowTest, ApplyingNewSplicePointsRejoinsTheInstalledCalibration)
{
    attach(0, "SIB~U001", 600, 1.0); // 600 .. 1111 nm
    attach(1, "SIB~L001", 200, 0.9); // 200 .. 659.9 nm
    // 640 nm lies inside the overlap of the two bands, 600 to 659.9 nm, as does the 620 nm applied
    // later.
    store->setSplicePoint(1, 640);
    store->setBaseLineAlignment(false);
    store->setSpecParallelMode(SyncSequential); // read in step: one calibration joined over the pair
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    // Both conditions are needed: the next line dereferences the data sync manager, and its keys
    // are expected to cover both devices.
    ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 2 && manager->getDataSyncManager(); }));
    const QStringList keys = manager->getDataSyncManager()->getDeviceKeys();
    ASSERT_EQ(keys.size(), 2); // lower band first

    const QString folder = appDir + "/RadiometricCalibration/pair/";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each file is named after its device key. The wavelengths overlap around both splice points
    // and no coefficient occurs twice, so the joined Y values show which device every point came
    // from.
    writeCoefficients(folder + keys[0] + ".csv", {300, 610, 630, 650}, {1, 2, 3, 4});
    writeCoefficients(folder + keys[1] + ".csv", {605, 625, 645, 900}, {5, 6, 7, 8});
    NewRadioCalibration *calibration = OperatePanelProbe::radioCalibration(*panelsOf(w).operatePanel);
    // The list is filled again once the folder exists, so that "pair" can be selected by its text.
    calibration->fillCalibrationList();
    NewRadioCalibrationProbe::calibrationList(*calibration)->setCurrentText("pair");
    NewRadioCalibrationProbe::importButton(*calibration)->click();
    ASSERT_TRUE(calibration->calibrationLoaded);
    // Joined at 640 nm: the lower device below it, the upper one above it.
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationX, (QVector<double>{300, 610, 630, 645, 900}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationY, (QVector<double>{1, 2, 3, 7, 8}));

    // The splice point moves to 620 nm and the step correction comes on.
    hands.hand = [](QDialog *dialog) {
        // Runs when the command opens the dialog. Two devices share one boundary, hence a single
        // spin box.
        auto *splice = qobject_cast<SplicePointsSettingDlg *>(dialog);
        ASSERT_TRUE(splice);
        ASSERT_EQ(SplicePointsSettingDlgProbe::spliceSpins(*splice).size(), 1);
        SplicePointsSettingDlgProbe::spliceSpins(*splice)[0]->setValue(620);
        SplicePointsSettingDlgProbe::correctionCheck(*splice)->setChecked(true);
        SplicePointsSettingDlgProbe::applyButton(*splice)->click();
    };
    // A marker value: the 1.0 expected at the end shows that the re-join wrote the area anew.
    panel->referenceSpectra().radiaCalibrationArea = 5.0;
    // The checks below follow without waiting, so the callback must have applied the values by the
    // time trigger() returns.
    w->action("splicePointsSettingAct")->trigger();
    EXPECT_EQ(store->getSplicePoint(1), 620.0);
    EXPECT_EQ(manager->getDataSyncManager()->getSplicePoints(), QVector<double>{620});
    EXPECT_TRUE(panel->modeGathering().baseLineAlignment);
    // At 620 nm the lower device keeps 300 and 610 and loses 630, while the upper one gains 625,
    // whose coefficient is 6.
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationX, (QVector<double>{300, 610, 625, 645, 900}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationY, (QVector<double>{1, 2, 6, 7, 8}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationArea, 1.0);
}

} // namespace
