// The light calibration dialog on the simulated spectrometer: its form, the import of a standard
// spectrum, the acquisition of the bright spectrum (refusals, a slow read, no spectrum, a spectrum
// of another length), and the response factors stored beside the dark model in "newdark.txt".
#include "LightCalibrateDialogProbe.h"
#include "app/ConfigManager.h"
#include "acquisition/DarkCalibrationFile.h"
#include "app/FixedWaits.h"
#include "ui/calibration/LightCalibrateDialog.h"
#include "calibration/LightCalibrationHost.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "RadiometryTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <thread>

namespace {

// One count for the simulated device, the standard, the bright frame and the matching dark model;
// the dialog compares these lengths, so they have to change together.
constexpr int kLightPixels = 32;

// The workbench's single acquisition, played by a read of the simulated device on a thread of
// its own whose spectrum is recorded on the GUI thread, as the device panel records it.
class SimulatedLightHost : public QObject, public LightCalibrationHost
{
public:
    // Destroying a std::thread that is still joinable ends the program, so the read is waited for
    // before the members go.
    ~SimulatedLightHost() override { join(); }
    QString key;
    // When false, an acquisition is reported as started but no spectrum arrives, which is how a
    // test plays a device that stays silent.
    bool records = true;
    QVector<double> raw;
    // Rises by one with each recorded spectrum. A changed count is what tells a new spectrum from
    // the one that was already in raw.
    quint64 recorded = 0;
    // Counts each start, also those that record nothing, so 0 proves that a refusal came before
    // the acquisition.
    int starts = 0;
    // The device refuses every integration time.
    bool refuseTimes = false;

    QString deviceKey() const override { return key; }
    int pixelCount() const override { return SpectrometerManager::getInstance()->getFormattedSpectrumLength(key); }
    QVector<double> wavelengths() const override
    {
        QVector<double> out;
        SpectrometerManager::getInstance()->getWavelengths(key, out);
        return out;
    }
    // Only the answers 0 and 12 count as accepted. With refuseTimes set the device is not even
    // asked.
    bool setIntegrationTimeUs(uint32_t us) override
    {
        if (refuseTimes)
            return false;
        const int answer = SpectrometerManager::getInstance()->setIntegrationTime(key, us);
        return answer == 0 || answer == 12;
    }
    bool startSingleAcquisition() override
    {
        ++starts;
        if (!records)
            return true;
        // Assigning to a thread that is still joinable would end the program, so an earlier read
        // is finished first.
        join();
        // The read blocks for the whole integration time. On its own thread it leaves the GUI
        // thread free to go on waiting and processing events.
        reader = std::thread([this] {
            QVector<double> out;
            SpectrometerManager::getInstance()->getFormattedSpectrum(key, out, false);
            // Queued with this object as its context, so the recording runs in the object's own
            // thread. The raw spectrum and the count are then touched by one thread only and need
            // no lock, but they change only while that thread processes events.
            QMetaObject::invokeMethod(
                this, [this, out] {
                    raw = out;
                    ++recorded;
                },
                Qt::QueuedConnection);
        });
        // True means started, not finished; the result shows later in the recorded count.
        return true;
    }
    quint64 recordedAcquisitions() const override { return recorded; }
    QVector<double> lastRawIntensities() const override { return raw; }

    // May be called repeatedly and without a read, since a thread that is not joinable is left
    // alone.
    void join()
    {
        if (reader.joinable())
            reader.join();
    }

private:
    std::thread reader;
};


} // namespace

// Connects the dialog's host to a simulated spectrometer and prepares a standard file and a bright
// frame that fit each other. The response factors can therefore be computed independently and
// compared with what ends up in the dark file.
class LightCalibrateDialogTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // Created before the base is set up and released after it is torn down, so the simulated
        // device lives entirely within the sandboxed settings.
        settings = std::make_unique<SettingsSandbox>("lightcal");
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        ZelSimDeviceScript s;
        s.pixelCount = kLightPixels;
        s.readLatencyFactor = 1.0; // a read lasts its integration time
        host.key = openUsb(0, s);
        ConfigManager::getInstance()->setCurrentDevice(host.key);
        // The dialog's waits are real (their length bounds a read); the device's pauses are not.
        manager->setPauseFunction([](int) {});
        FixedWaits::setScale(1.0);
        folder = TestSupport::makeTempDir("lightstd");
        // A standard of one point for each pixel, a quarter of a step off the pixel grid
        // (pixels lie at 200 + 0.4 i nm).
        QByteArray text;
        // The points run from 199.25 to 214.75 nm and the pixels from 200 to 212.4 nm, so each
        // pixel has a point at or below it. No pixel falls exactly on a point, which would leave
        // the choice to rounding. The value 100 + k reveals which point was taken.
        for (int k = 0; k < kLightPixels; ++k)
            text += QByteArray::number(199.25 + 0.5 * k) + "," + QByteArray::number(100 + k) + "\r\n";
        ASSERT_TRUE(LampModel::writeFile(folder + "/standard.csv", text));
        for (int i = 0; i < kLightPixels; ++i)
            brightFrame << 1000.0 + 50.0 * i;
    }
    void TearDown() override
    {
        // The reading thread uses the manager and the device, so it has to end before the base
        // fixture takes them down.
        host.join();
        // The prompter is a member of this fixture; the global pointer to it must not outlive it.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    QString darkFile() const { return darkCalibrationPath(host.key); }
    // Values such as i / 3.0 have no short decimal form, so a rewrite that parsed and reformatted
    // them could change their text. The pixel count is a parameter so that a test can also write a
    // model that does not fit the device.
    void writeDarkModel(int pixels)
    {
        QVector<double> slope, offset, r2;
        for (int i = 0; i < pixels; ++i) {
            slope << 0.1 + 0.0012345 * i;
            offset << 1000.0 + i / 3.0;
            r2 << 0.999;
        }
        // A failed assertion in a helper leaves only the helper; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(writeDarkCalibrationTo(QFileInfo(darkFile()).absolutePath(), slope, offset, r2));
    }
    // The answers are replaced, not extended, so an unused path from an earlier step cannot be
    // picked up.
    void importStandard(LightCalibrateDialog &d, const QString &name = "standard.csv")
    {
        prompter.pathAnswers = QStringList{folder + "/" + name};
        LightCalibrateDialogProbe::importButton(d)->click();
    }
    // The frame has to be queued before the click, because the click starts the read that fetches
    // it.
    void acquire(LightCalibrateDialog &d, const QString &ms)
    {
        LightCalibrateDialogProbe::timeEdit(d)->setText(ms);
        sdk->queueFrames(0, {brightFrame});
        LightCalibrateDialogProbe::acquireButton(d)->click();
    }
    // pixel i takes the standard point at or below it: 199.25 + 0.5 k <= 200 + 0.4 i.
    QVector<double> expectedFactors() const
    {
        // Pixel 3 as an example: (0.75 + 1.2) / 0.5 = 3.9, so point 3 applies and the factor is
        // 103 / 1150 = 0.0896. The value is taken from that point as it is, without interpolating
        // towards the next one.
        QVector<double> out;
        for (int i = 0; i < kLightPixels; ++i)
            out << (100.0 + std::floor((0.75 + 0.4 * i) / 0.5)) / brightFrame[i];
        return out;
    }
    // Needs at least one prompt; calling last() on an empty list is undefined.
    const ScriptedPrompter::Prompt &last() const { return prompter.prompts.last(); }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    SimulatedLightHost host;
    QString folder;
    QVector<double> brightFrame;
};

TEST_F(LightCalibrateDialogTest, Form)
{
    LightCalibrateDialog d(host);
    EXPECT_EQ(d.windowTitle(), QString("明光谱校正"));
    EXPECT_TRUE(LightCalibrateDialogProbe::timeEdit(d)->text().isEmpty());
    // The casts give null for a layout or widget of another type, and the assertions then stop the
    // test before the pointer is used.
    auto *layout = qobject_cast<QVBoxLayout *>(d.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(40, 40, 40, 40));
    auto *timeRow = qobject_cast<QHBoxLayout *>(layout->itemAt(0)->layout());
    ASSERT_NE(timeRow, nullptr);
    EXPECT_EQ(timeRow->spacing(), 150);
    auto *label = qobject_cast<QLabel *>(timeRow->itemAt(0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString("标准光谱数据对应积分时间(ms):"));
    EXPECT_EQ(timeRow->itemAt(1)->widget(), LightCalibrateDialogProbe::timeEdit(d));
    EXPECT_EQ(layout->itemAt(1)->widget(), LightCalibrateDialogProbe::progressBar(d));
    auto *buttons = qobject_cast<QHBoxLayout *>(layout->itemAt(2)->layout());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->spacing(), 60);
    EXPECT_EQ(buttons->contentsMargins(), QMargins(0, 20, 0, 0));
    const QStringList texts{"导入标准光谱数据", "采集标准明", "确定校准", "取消"};
    ASSERT_EQ(buttons->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(qobject_cast<QPushButton *>(buttons->itemAt(i)->widget())->text(), texts[i]);
    // Children of a window that was not shown are invisible in any case; only after show() does
    // the next check say something about the progress bar itself.
    d.show();
    EXPECT_FALSE(LightCalibrateDialogProbe::progressBar(d)->isVisible());
    // The hidden bar keeps its place, so the buttons do not jump when it appears.
    EXPECT_TRUE(LightCalibrateDialogProbe::progressBar(d)->sizePolicy().retainSizeWhenHidden());
    // Return in the time field presses no button.
    LightCalibrateDialogProbe::timeEdit(d)->setFocus();
    // In a QDialog, Return normally presses an auto-default push button. An import would leave a
    // prompt and a cancel would close the dialog, so the two checks below cover both.
    QTest::keyClick(LightCalibrateDialogProbe::timeEdit(d), Qt::Key_Return);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(d.isVisible());
    LightCalibrateDialogProbe::cancelButton(d)->click();
    // Rejected is also the result of a dialog that was not closed at all; the visibility check is
    // what proves that it closed.
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(LightCalibrateDialogTest, ImportsAStandardAndKeepsTheFlag)
{
    LightCalibrateDialog d(host);
    importStandard(d);
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, QString("open"));
    EXPECT_EQ(prompter.prompts[0].text, QString("CSV File(*csv);; TXT File(*.txt);;"));
    EXPECT_EQ(prompter.prompts[1].title, QString("成功"));
    EXPECT_EQ(prompter.prompts[1].text, QString("数据导入成功"));
    EXPECT_TRUE(d.isStandardImported());
    ASSERT_EQ(d.standardWavelengths().size(), kLightPixels);
    // Exact comparison is possible because 199.25 + 0.5 has an exact binary form.
    EXPECT_EQ(d.standardWavelengths()[1], 199.75);
    EXPECT_EQ(d.standardValues()[1], 101.0);

    // A cancelled import, and a file without points, empty the standard; the flag stays.
    prompter.prompts.clear();
    // The scripted path was used up by the first import, so this dialog is answered as cancelled.
    LightCalibrateDialogProbe::importButton(d)->click();
    EXPECT_TRUE(d.standardWavelengths().isEmpty());
    EXPECT_TRUE(d.isStandardImported());
    // Two blanks between the numbers, so the split does not give two parts and the line yields no
    // point.
    ASSERT_TRUE(LampModel::writeFile(folder + "/none.txt", "500  1\n"));
    prompter.pathAnswers = QStringList{folder + "/none.txt"};
    prompter.filterAnswers = QStringList{"TXT File(*.txt)"};
    LightCalibrateDialogProbe::importButton(d)->click();
    EXPECT_EQ(prompter.prompts.size(), 2); // the two file dialogs, no box
    EXPECT_TRUE(d.standardWavelengths().isEmpty());
    // The flag records that an import once succeeded, not that points are present; code that needs
    // the points has to look at the arrays.
    EXPECT_TRUE(d.isStandardImported());
}

TEST_F(LightCalibrateDialogTest, AcquisitionRefusals)
{
    LightCalibrateDialog d(host);
    // No standard is imported during the loop either, so it also fixes the order: the time is
    // checked before the standard.
    for (const char *time : {"0", "", "abc", "-5"}) {
        prompter.prompts.clear();
        LightCalibrateDialogProbe::timeEdit(d)->setText(time);
        LightCalibrateDialogProbe::acquireButton(d)->click();
        ASSERT_EQ(prompter.prompts.size(), 1) << time;
        EXPECT_EQ(last().kind, QString("warning"));
        EXPECT_EQ(last().title, QString("错误"));
        EXPECT_EQ(last().text, QString("请输入积分时间")) << time;
    }
    LightCalibrateDialogProbe::timeEdit(d)->setText("10");
    LightCalibrateDialogProbe::acquireButton(d)->click();
    EXPECT_EQ(last().text, QString("请先导入标准光谱"));
    EXPECT_EQ(host.starts, 0);
}

// A time the device did not take: nothing is measured at another time and passed off as the
// standard's (the refusal is told where the device answered).
TEST_F(LightCalibrateDialogTest, ATimeTheDeviceRefusedMeasuresNothing)
{
    LightCalibrateDialog d(host);
    importStandard(d);
    host.refuseTimes = true;
    // The import leaves prompts of its own; cleared here, so that the empty list at the end speaks
    // for the acquisition alone.
    prompter.prompts.clear();
    LightCalibrateDialogProbe::timeEdit(d)->setText("20");
    LightCalibrateDialogProbe::acquireButton(d)->click();
    EXPECT_EQ(host.starts, 0);
    EXPECT_TRUE(d.brightSpectrum().isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(LightCalibrateDialogTest, ASlowReadStillGivesTheNewSpectrum)
{
    LightCalibrateDialog d(host);
    importStandard(d);
    // An older record of the right length. A dialog that read the host's last spectrum without
    // waiting for the count to rise would take these sevens for the measurement.
    host.raw = QVector<double>(kLightPixels, 7.0); // the record before
    // The read really lasts 1.5 seconds, as the latency factor and the wait scale are both 1.
    acquire(d, "1500");
    EXPECT_EQ(host.starts, 1);
    EXPECT_EQ(last().title, QString("成功"));
    EXPECT_EQ(last().text, QString("数据采集成功"));
    EXPECT_EQ(d.brightSpectrum(), brightFrame);
    EXPECT_EQ(d.pixelWavelengths().size(), kLightPixels);
    // The device was asked for the standard's integration time.
    bool asked = false;
    for (const SdkCall &c : sdk->callLog())
        asked = asked || (c.method == "setIntegrationTimeMicrosec" && c.args.contains("1500000"));
    EXPECT_TRUE(asked);
}

TEST_F(LightCalibrateDialogTest, NoSpectrumOrAnotherLengthLeavesNoBrightSpectrum)
{
    LightCalibrateDialog d(host);
    importStandard(d);
    acquire(d, "10");
    ASSERT_EQ(d.brightSpectrum(), brightFrame);

    // The host still holds the good frame from before, but its count no longer rises. The dialog
    // must report an error and drop its earlier bright spectrum instead of keeping it.
    host.records = false;
    acquire(d, "10");
    EXPECT_EQ(last().title, QString("错误"));
    EXPECT_EQ(last().text, QString("请先重新采集"));
    EXPECT_TRUE(d.brightSpectrum().isEmpty());

    host.records = true;
    // Five points against 32 pixels: the read itself succeeds, but the lengths differ, and the
    // user gets the same message as for a missing spectrum.
    ASSERT_TRUE(LampModel::writeFile(folder + "/five.csv", "300,1\n301,2\n302,3\n303,4\n304,5\n"));
    importStandard(d, "five.csv");
    acquire(d, "10");
    EXPECT_EQ(last().text, QString("请先重新采集"));
    EXPECT_TRUE(d.brightSpectrum().isEmpty());
}

TEST_F(LightCalibrateDialogTest, FactorsJoinTheDarkModel)
{
    writeDarkModel(kLightPixels);
    // Kept as text, so that the comparison below is made on the digits in the file and not on
    // parsed numbers.
    const QList<QByteArray> before = LampModel::readFile(darkFile()).split('\n');
    LightCalibrateDialog d(host);
    // The checks come in working order: first the standard, then the bright spectrum.
    LightCalibrateDialogProbe::okButton(d)->click();
    EXPECT_EQ(last().text, QString("请导入光谱数据"));
    importStandard(d);
    LightCalibrateDialogProbe::okButton(d)->click();
    EXPECT_EQ(last().text, QString("请采集标准明光谱"));
    acquire(d, "20");
    ASSERT_EQ(d.brightSpectrum(), brightFrame);

    // The first run adds the factors to a model that has none; the second meets a file that
    // already has them and must replace them, not append a fifth column.
    for (int run = 0; run < 2; ++run) {
        prompter.prompts.clear();
        LightCalibrateDialogProbe::okButton(d)->click();
        ASSERT_EQ(prompter.prompts.size(), 2) << run;
        EXPECT_EQ(prompter.prompts[0].title, QString("确定"));
        EXPECT_EQ(prompter.prompts[0].text, QString("相邻像元相应校准成功"));
        EXPECT_EQ(prompter.prompts[1].title, QString("成功"));
        EXPECT_EQ(prompter.prompts[1].text, QString("校准成功"));

        int count = 0;
        QVector<double> slope, offset, r2, factor;
        ASSERT_TRUE(loadDarkCalibrationFile(host.key, count, slope, offset, r2, factor));
        EXPECT_EQ(count, kLightPixels);
        ASSERT_EQ(factor.size(), kLightPixels);
        const QVector<double> expected = expectedFactors();
        // The tolerance of 5e-6 relative is the largest rounding error of a number with six
        // significant digits.
        for (int i = 0; i < kLightPixels; ++i)
            EXPECT_NEAR(factor[i], expected[i], 5e-6 * expected[i]) << "pixel " << i;
        // The count once, then four values a line whose first three are the model's own text.
        const QList<QByteArray> after = LampModel::readFile(darkFile()).split('\n');
        // An equal number of pieces means that no line was added or lost. As each piece after the
        // count must have four fields, the file also cannot end in a line break, which would leave
        // an empty last piece.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0], QByteArray::number(kLightPixels));
        for (int i = 1; i < after.size(); ++i) {
            const QList<QByteArray> fields = after[i].split(' ');
            ASSERT_EQ(fields.size(), 4) << i;
            EXPECT_EQ(fields.mid(0, 3), before[i].split(' ')) << i;
        }
        // A second run reads the model back and replaces the factor: the same file.
        if (run == 1)
            break;
        // Only pixel 3 changes, from 1150 to 2300 counts, so its factor must drop to half while
        // the other pixels keep theirs.
        brightFrame[3] *= 2;
        acquire(d, "20");
    }
    // Piece 0 is the count, so pixel 3 stands in piece 4, with the factor as its fourth field: 103
    // / 2300 = 0.04478.
    EXPECT_NEAR(QString(LampModel::readFile(darkFile()).split('\n')[4].split(' ')[3]).toDouble(), 103.0 / brightFrame[3],
                1e-5);
}

TEST_F(LightCalibrateDialogTest, RefusalsLeaveTheDarkFile)
{
    LightCalibrateDialog d(host);
    importStandard(d);
    // A good standard and bright spectrum come first, so that each refusal below has its cause in
    // the dark file or the time field.
    acquire(d, "20");
    ASSERT_FALSE(d.brightSpectrum().isEmpty());

    // No dark model yet.
    prompter.prompts.clear();
    LightCalibrateDialogProbe::okButton(d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(last().title, QString("问题"));
    EXPECT_EQ(last().text, QString("请先进行暗光谱校正。"));
    // The refused confirmation must not leave behind a file holding factors without a model.
    EXPECT_FALSE(QFileInfo::exists(darkFile()));

    // A model made for another pixel count.
    writeDarkModel(kLightPixels + 1);
    // The bytes before the refusal; comparing them afterwards shows that the file was not even
    // rewritten with the same meaning.
    QByteArray kept = LampModel::readFile(darkFile());
    LightCalibrateDialogProbe::okButton(d)->click();
    EXPECT_EQ(last().title, QString("错误"));
    EXPECT_EQ(last().text, QString("校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。"));
    EXPECT_EQ(LampModel::readFile(darkFile()), kept);

    // The time field cleared after a good acquisition.
    writeDarkModel(kLightPixels);
    kept = LampModel::readFile(darkFile());
    // The time is read again on confirmation, so the value used for the acquisition does not carry
    // over once the field is empty.
    LightCalibrateDialogProbe::timeEdit(d)->clear();
    prompter.prompts.clear();
    LightCalibrateDialogProbe::okButton(d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(last().title, QString("错误"));
    EXPECT_EQ(last().text, QString("请输入积分时间"));
    EXPECT_EQ(LampModel::readFile(darkFile()), kept);
}
