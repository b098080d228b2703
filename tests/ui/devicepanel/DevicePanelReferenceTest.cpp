// The device panel's reference slots: the running mode after a stored reference, a white-board
// file that cannot be written, and the calibration import's messages.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>

namespace {
// Runs a real DevicePanel against a sandboxed settings store and a scripted prompter, and checks
// what its reference store keeps in memory, writes to disk and reports to the operator. Saving
// under a code fills a slot of the panel's reference spectra. With white-board saving on, it also
// writes a file and records the integration time, and a second panel can load that file. The last
// two tests work on files in the current directory instead, so they first move into a temporary
// folder. Settings that a panel should start with are stored before it is constructed.
class DevicePanelReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("refs");
        Prompter::setInstance(&prompter);
        // Remembered because the import and offset tests change the working directory, which
        // belongs to the whole process and would otherwise carry over into later tests.
        previous = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(previous);
        // The prompter is a member of the fixture, so the global pointer is cleared before the
        // fixture is destroyed and the pointer would dangle.
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    QString previous;
};
}

TEST_F(DevicePanelReferenceTest, AStoredReferenceReturnsToTheStoredModeNotTheSubCodesBase)
{
    ConfigManager *store = sandbox->store();
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    // The panel works on this same object, which is how the test sees the mode change. It is
    // declared before the panel so that it outlives it.
    WorkbenchState state;
    state.setRunningMode(13);
    DevicePanel panel(state);
    // "保存明光谱" in the plain spectrometer mode gives code 13.
    panel.referenceStore().saveReferenceSpectrum(13, {1, 2, 3});
    EXPECT_EQ(panel.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white, (QVector<double>{1, 2, 3}));
    // The stored spectrometer mode comes back as 0. Cutting 13 down to its tens would have given
    // 10 instead.
    EXPECT_EQ(state.runningMode(), 0);
    // A code without a slot leaves the window's mode alone.
    state.setRunningMode(11);
    panel.referenceStore().saveReferenceSpectrum(11, {4});
    EXPECT_EQ(state.runningMode(), 11);
}

TEST_F(DevicePanelReferenceTest, WhiteboardFilesGoBesideTheDeviceAndTheirTimeKey)
{
    ConfigManager *store = sandbox->store();
    store->setSpecParallelMode(SyncIndependent);
    store->setWhiteboardSaveLocal(true);
    store->setCurrentDevice("SIM-0001");
    DevicePanel panel;
    ASSERT_TRUE(panel.referenceSpectra().whiteboardSaveEnabled);
    childNamed<NoWheelComboBox>(panel, "deviceCombo")->addItem("SIM-0001");
    // The value exceeds the signed 32-bit maximum of 2147483647, so a time narrowed to int on its
    // way to the settings would fail the comparison below.
    panel.setIntegrationTimeUS(3600000000ULL); // one hour: past 31 bits
    panel.referenceStore().saveReferenceSpectrum(12, {10, 20});
    const QString file = QDir(store->getAdjustFilesDir()).filePath("transDark-whiteboard.vt");
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(store->getDeviceValue("trans_refence_inttime", QString()).toULongLong(), 3600000000ULL);

    // Another panel of the same device reads the file back.
    DevicePanel reader;
    reader.referenceStore().loadReferenceFiles();
    EXPECT_EQ(reader.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark, (QVector<double>{10, 20}));
    // One save under code 12 serves both slots: the loaded file fills the dark and the white dark
    // alike.
    EXPECT_EQ(reader.referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark, (QVector<double>{10, 20}));

    // With several spectrometers in step white-board saving stays off.
    store->setSpecParallelMode(SyncFirstMaster);
    reader.referenceStore().setWhiteboardSaveLocal(true);
    EXPECT_FALSE(reader.referenceSpectra().whiteboardSaveEnabled);
}

TEST_F(DevicePanelReferenceTest, AnUnwritableWhiteboardFileIsTold)
{
    ConfigManager *store = sandbox->store();
    store->setSpecParallelMode(SyncIndependent);
    store->setCurrentDevice("SIM-0002");
    const QString folder = store->getAdjustFilesDir();
    // A folder where the file should be: it cannot be replaced by a file.
    ASSERT_TRUE(QDir(folder).mkpath("radia-whiteboard.vt"));
    DevicePanel panel;
    panel.referenceStore().setWhiteboardSaveLocal(true);
    // The spy records only signals emitted after it is attached, so it has to exist before the
    // save.
    QSignalSpy told(&panel, &DevicePanel::referenceFileNotSaved);
    panel.referenceStore().saveReferenceSpectrum(33, {1});
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toString(), QDir(folder).filePath("radia-whiteboard.vt"));
    // The time key is not written when the file fails, so no stored time refers to a spectrum that
    // is not on disk.
    EXPECT_FALSE(store->getDeviceValue("radia_refence_inttime", QString()).isValid());
    // The failed write costs only the file; the spectrum stays usable in memory for this session.
    EXPECT_EQ(panel.referenceSpectra().references(RUNNING_MODE_RADIOMETRY).white, QVector<double>{1});
}

TEST_F(DevicePanelReferenceTest, CalibrationImport)
{
    const QString app = TestSupport::makeTempDir("app");
    QDir::setCurrent(app);
    DevicePanel panel;
    // A leftover value, planted so that the failed import has something to clear.
    panel.referenceSpectra().radiaCalibrationX = {1};
    panel.referenceStore().importCalibration();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("导入失败 原因：未生成校准文件"));
    // No stale calibration stays behind a failed import.
    EXPECT_TRUE(panel.referenceSpectra().radiaCalibrationX.isEmpty());

    QFile file(QDir(app).filePath("calibrate.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#area 2.5\n500,0.25\n501,0.26\n");
    // Closing flushes the buffered text, so the import reads the complete file.
    file.close();
    panel.referenceSpectra().blackbodyCalibration = true;
    // Both flags start as true so that the import has to reset them. Dropping the capture makes
    // the next irradiance gather its devices again with the new calibration.
    panel.modeGathering().gatheringDevicesCaptured = true;
    panel.referenceStore().importCalibration();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("成功"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("导入成功"));
    EXPECT_EQ(panel.referenceSpectra().radiaCalibrationX, (QVector<double>{500, 501}));
    EXPECT_EQ(panel.referenceSpectra().radiaCalibrationArea, 2.5);
    EXPECT_FALSE(panel.referenceSpectra().blackbodyCalibration);
    EXPECT_FALSE(panel.modeGathering().gatheringDevicesCaptured);
}

TEST_F(DevicePanelReferenceTest, WavelengthOffsetsFromTheStandardFile)
{
    const QString app = TestSupport::makeTempDir("app");
    QDir::setCurrent(app);
    // Without a standard file in the current directory the table is empty.
    EXPECT_TRUE(DevicePanelProbe::wavelengthOffsetTable(DevicePanel()).isEmpty());
    QFile file(QDir(app).filePath("std.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first column becomes the table. The text mixes both line endings, a negative value
    // and a last line without a newline, and each row must still yield its number.
    file.write("1.5,2\r\n-0.25,3\n4,5");
    file.close();
    DevicePanel panel;
    EXPECT_EQ(DevicePanelProbe::wavelengthOffsetTable(panel), (QVector<double>{1.5, -0.25, 4}));
}
