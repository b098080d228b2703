// The Raman intensity calibration dialog over a fake record page and the simulated spectrometer:
// its form, a calibration from the selected record, the refusals and failed writes that keep the
// old file and the dialog, and the import of a factor file checked against the device's pixels.
#include "IntensityCalibrateDialogProbe.h"
#include "app/CalibrationFolders.h"
#include "app/ConfigManager.h"
#include "ui/calibration/IntensityCalibrateDialog.h"
#include "calibration/IntensityCalibrationHost.h"
#include "RadiometryTestSupport.h"
#include "calibration/RamanIntensityCalibration.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace {

// Plays the record page for the dialog. Tests set the public fields to choose which device and
// spectrum the dialog is given, and read the counter afterwards.
class RecordHost : public IntensityCalibrationHost
{
public:
    QString key;
    bool selected = true;
    QVector<double> shifts;
    QVector<double> intensities;
    // Expected to be one after a completed calibration and zero after a refusal.
    int offsetsForgotten = 0;
    QString deviceKey() const override { return key; }
    int pixelCount(const QString &k) const override
    {
        // The count comes from the spectrometer manager and not from the test's constant, so an
        // import is checked against the simulated device itself.
        return SpectrometerManager::getInstance()->getFormattedSpectrumLength(k);
    }
    bool selectedRecord(QVector<double> *x, QVector<double> *y) const override
    {
        // No selection leaves the outputs untouched and is reported by the return value alone.
        if (!selected)
            return false;
        *x = shifts;
        *y = intensities;
        // True even if the arrays are empty, so the dialog has to tell "nothing selected" from
        // "selected but empty"; the two have different messages.
        return true;
    }
    void forgetWavelengthOffsets() override { ++offsetsForgotten; }
};


// Used for both the device and the record, which therefore has one point per pixel.
constexpr int kYDevicePixels = 16;

} // namespace

class IntensityCalibrateDialogTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // Both are set up before the base fixture and released after its TearDown, so they are in
        // place for as long as the simulated spectrometer runs.
        settings = std::make_unique<SettingsSandbox>("ycal");
        app = std::make_unique<AppFolder>();
        SimulatedSdkFixture::SetUp();
        // From here on the dialog's boxes and file choosers are recorded and answered by the test
        // instead of waiting for a user.
        Prompter::setInstance(&prompter);
        ZelSimDeviceScript s;
        s.pixelCount = kYDevicePixels;
        host.key = openUsb(0, s);
        // Shifts run from 300 to 1800. Intensities rise from 50 to 690 at i = 8 and fall to 200 at
        // i = 15, so they are positive and not all equal, which the calibration requires of a
        // usable record.
        for (int i = 0; i < kYDevicePixels; ++i) {
            host.shifts << 300.0 + 100.0 * i;
            host.intensities << 50.0 + 10.0 * i * (kYDevicePixels - i);
        }
    }
    void TearDown() override
    {
        // The prompter is a member of the fixture, so the global pointer must be cleared before it
        // is destroyed.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        app.reset();
        settings.reset();
    }
    // Worked out from host.key at each call, so a test that changes the key also moves the file it
    // looks at.
    QString file() const { return ramanCalibrationFilePath(host.key); }
    bool completed() const { return prompter.titles().contains("校准完成"); }

    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<AppFolder> app;
    ScriptedPrompter prompter;
    RecordHost host;
};

TEST_F(IntensityCalibrateDialogTest, Form)
{
    IntensityCalibrateDialog d(host);
    EXPECT_EQ(d.windowTitle(), QString("拉曼Y轴校正"));
    EXPECT_EQ(d.deviceName(), host.key);
    EXPECT_EQ(IntensityCalibrateDialogProbe::deviceLabel(d)->text(), QString("校准设备: %1").arg(host.key));
    EXPECT_EQ(IntensityCalibrateDialogProbe::mediumLabel(d)->text(), QString("校准介质:SRM2241"));
    auto *layout = qobject_cast<QVBoxLayout *>(d.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->itemAt(0)->widget(), IntensityCalibrateDialogProbe::deviceLabel(d));
    EXPECT_EQ(layout->itemAt(1)->widget(), IntensityCalibrateDialogProbe::mediumLabel(d));
    auto *buttons = qobject_cast<QHBoxLayout *>(layout->itemAt(2)->layout());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->contentsMargins(), QMargins(0, 20, 0, 0));
    ASSERT_EQ(buttons->count(), 3);
    EXPECT_EQ(buttons->itemAt(0)->widget(), IntensityCalibrateDialogProbe::okButton(d));
    EXPECT_EQ(buttons->itemAt(1)->widget(), IntensityCalibrateDialogProbe::importButton(d));
    EXPECT_EQ(buttons->itemAt(2)->widget(), IntensityCalibrateDialogProbe::cancelButton(d));
    EXPECT_EQ(IntensityCalibrateDialogProbe::okButton(d)->text(), QString("开始校准"));
    EXPECT_EQ(IntensityCalibrateDialogProbe::importButton(d)->text(), QString("导入校准文件"));
    EXPECT_EQ(IntensityCalibrateDialogProbe::cancelButton(d)->text(), QString("取消"));

    d.show();
    IntensityCalibrateDialogProbe::cancelButton(d)->click();
    // Cancel also ends with Accepted, so the result code does not show whether a calibration was
    // made. The empty prompt list is what shows it here.
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(IntensityCalibrateDialogTest, CalibratesFromTheSelectedRecord)
{
    // With old content in place, a calibration that never wrote its file cannot pass.
    ASSERT_TRUE(LampModel::writeFile(file(), "old\r\n"));
    IntensityCalibrateDialog d(host);
    d.show();
    IntensityCalibrateDialogProbe::okButton(d)->click();
    QVector<double> factors;
    // The expected text comes from the calibration's own functions. The test therefore checks that
    // the dialog passes the record through and writes the result, not the arithmetic.
    ASSERT_EQ(RamanIntensityCalibration::computeFactors(host.shifts, host.intensities, &factors),
              RamanIntensityCalibration::Done);
    EXPECT_EQ(LampModel::readFile(file()), RamanIntensityCalibration::factorText(factors));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("校准完成"));
    EXPECT_EQ(prompter.prompts[0].text, QString("重启软件后，校准才生效。"));
    EXPECT_EQ(host.offsetsForgotten, 1);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(IntensityCalibrateDialogTest, AnEmptyDeviceNameWritesDefault)
{
    // Without a key there is no device name to build the file name from, and "default" takes its
    // place.
    host.key.clear();
    IntensityCalibrateDialog d(host);
    IntensityCalibrateDialogProbe::okButton(d)->click();
    EXPECT_TRUE(completed());
    EXPECT_TRUE(QFileInfo(app->path() + "/RamanCalibration/default.txt").isFile());
}

TEST_F(IntensityCalibrateDialogTest, RefusalsKeepTheOldFileAndTheDialog)
{
    const QByteArray old = "1\r\n2\r\n";
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one thing: no selection, no intensities, a spectrum without any variation,
    // and an infinite shift beside ordinary intensities. The first two have messages of their own;
    // the last two share one.
    const struct {
        const char *name;
        bool selected;
        QVector<double> shifts;
        QVector<double> y;
        const char *title;
        const char *text;
    } cases[] = {
        {"no current record", false, {}, {}, "提示", "请在记录栏选择785nm下采集的SRM2241光谱"},
        {"empty intensities", true, {500, 600}, {}, "提示", "数据为空请重新选择"},
        {"all equal", true, {500, 600, 700}, {4, 4, 4}, "拉曼Y轴校正", "光谱数据无效请重新选择"},
        {"a factor not finite", true, {500, inf, 700}, {1, 2, 3}, "拉曼Y轴校正", "光谱数据无效请重新选择"},
    };
    for (const auto &c : cases) {
        // Written afresh for each row, so damage done by one case cannot carry over to the next.
        ASSERT_TRUE(LampModel::writeFile(file(), old));
        host.selected = c.selected;
        host.shifts = c.shifts;
        host.intensities = c.y;
        prompter.prompts.clear();
        IntensityCalibrateDialog d(host);
        d.show();
        IntensityCalibrateDialogProbe::okButton(d)->click();
        ASSERT_EQ(prompter.prompts.size(), 1) << c.name;
        EXPECT_EQ(prompter.prompts[0].title, QString(c.title)) << c.name;
        EXPECT_EQ(prompter.prompts[0].text, QString(c.text)) << c.name;
        EXPECT_EQ(LampModel::readFile(file()), old) << c.name;
        // The dialog stays open, so the user can pick another record and try again.
        EXPECT_TRUE(d.isVisible()) << c.name;
        EXPECT_EQ(host.offsetsForgotten, 0) << c.name;
    }

    // A folder where the file should be: a failure box, no completion.
    QFile::remove(file());
    // A folder that is not empty can be neither opened for writing nor replaced by a file, which
    // makes the write fail without touching permissions. The file has to go first, as mkpath()
    // cannot build a folder over it.
    ASSERT_TRUE(QDir().mkpath(file() + "/inside"));
    host.selected = true;
    // Usable data, so the write is the only step left that can fail.
    host.shifts = {500, 600, 700};
    host.intensities = {1, 2, 3};
    prompter.prompts.clear();
    IntensityCalibrateDialog d(host);
    d.show();
    IntensityCalibrateDialogProbe::okButton(d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("拉曼Y轴校正"));
    EXPECT_EQ(prompter.prompts[0].text, QString("校准文件写入失败"));
    EXPECT_FALSE(completed());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(QFileInfo(file() + "/inside").isDir());
}

TEST_F(IntensityCalibrateDialogTest, ImportsAFactorFileOfTheDevicesSize)
{
    const QByteArray old = "old\r\n";
    ASSERT_TRUE(LampModel::writeFile(file(), old));
    const QString folder = TestSupport::makeTempDir("yimport");
    QByteArray column, table;
    QByteArray expected;
    // Values go in with 17 digits and are expected back with 6 and a CRLF ending: for i = 0, a
    // third becomes "0.333333". The import rewrites the numbers and does not copy the file byte
    // for byte.
    for (int i = 0; i < kYDevicePixels; ++i) {
        const double v = 1.0 / (i + 3);
        column += QByteArray::number(v, 'g', 17) + "\n";
        expected += QByteArray::number(v, 'g', 6) + "\r\n";
    }
    // Eight lines of two numbers hold 16 numbers, exactly the pixel count, and must still be
    // refused: the format is one factor a line.
    for (int i = 0; i < kYDevicePixels / 2; ++i)
        table += "1 2\n";
    ASSERT_TRUE(LampModel::writeFile(folder + "/column.txt", column));
    ASSERT_TRUE(LampModel::writeFile(folder + "/table.txt", table));
    ASSERT_TRUE(LampModel::writeFile(folder + "/short.txt", "1\n2\n"));

    IntensityCalibrateDialog d(host);
    d.show();
    const QString mismatch = QString("校准文件与设备[%1]不匹配.").arg(host.key);
    for (const char *name : {"table.txt", "short.txt"}) {
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{folder + "/" + name};
        IntensityCalibrateDialogProbe::importButton(d)->click();
        // The file chooser is recorded as a prompt too, so a refusal makes two entries.
        ASSERT_EQ(prompter.prompts.size(), 2) << name;
        EXPECT_EQ(prompter.prompts[0].kind, QString("open"));
        EXPECT_EQ(prompter.prompts[0].title, QString("选择校准文件"));
        EXPECT_EQ(prompter.prompts[1].kind, QString("warning"));
        EXPECT_EQ(prompter.prompts[1].title, QString("错误"));
        EXPECT_EQ(prompter.prompts[1].text, mismatch);
        EXPECT_EQ(LampModel::readFile(file()), old) << name;
    }
    // The last folder is remembered and offered next time.
    EXPECT_EQ(QDir(ConfigManager::getInstance()->getLastExportPath()), QDir(folder));

    prompter.prompts.clear();
    // Cleared so that the first entry is the folder offered by the next chooser and not one from
    // the loop.
    prompter.startFolders.clear();
    prompter.pathAnswers = QStringList{folder + "/column.txt"};
    IntensityCalibrateDialogProbe::importButton(d)->click();
    EXPECT_EQ(QDir(prompter.startFolders.value(0)), QDir(folder));
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, QString("完成"));
    EXPECT_EQ(prompter.prompts[1].text, QString("文件已导入,重启软件后,校准才生效。"));
    EXPECT_EQ(LampModel::readFile(file()), expected);
    // Unlike a calibration, a successful import leaves the dialog open.
    EXPECT_TRUE(d.isVisible());

    // Cancelled: nothing happens.
    prompter.prompts.clear();
    // No path answer is left, which acts as a cancelled chooser: one prompt, no message after it,
    // and the imported file stays.
    IntensityCalibrateDialogProbe::importButton(d)->click();
    EXPECT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(LampModel::readFile(file()), expected);
}

// A key that belongs to no open device gives no pixel count to match, so even a well-formed file
// with a single factor is refused and the old one is kept.
TEST_F(IntensityCalibrateDialogTest, AnUnknownDeviceRefusesEveryImport)
{
    host.key = "NOT-A-DEVICE";
    ASSERT_TRUE(LampModel::writeFile(file(), "old\r\n"));
    const QString folder = TestSupport::makeTempDir("yimport");
    ASSERT_TRUE(LampModel::writeFile(folder + "/one.txt", "1\n"));
    IntensityCalibrateDialog d(host);
    prompter.pathAnswers = QStringList{folder + "/one.txt"};
    // Called directly instead of through the button; the dialog is never shown in this test.
    d.onImportFileFunc();
    EXPECT_EQ(prompter.prompts.last().text, QString("校准文件与设备[NOT-A-DEVICE]不匹配."));
    EXPECT_EQ(LampModel::readFile(file()), QByteArray("old\r\n"));
}
