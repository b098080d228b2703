// The dark-noise calibration dialog over a fake workbench: its form, its
// refusals, a complete sweep that stores the file, a sweep closed midway, and
// the failures that must not be reported as a finished calibration.
#include "DarkCalibrateDialogProbe.h"
#include "app/ConfigManager.h"
#include "TestSpectrometers.h"
#include "ui/acquisition/DarkCalibrateDialog.h"
#include "acquisition/DarkCalibrateThread.h"
#include "acquisition/DarkCalibrationFile.h"
#include "acquisition/DarkCalibrationHost.h"
#include "acquisition/DarkParameterTransfer.h"
#include "acquisition/DarkSweepResults.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace {

// Pixel count of the simulated device. The stored files, raw frames and parameter lists built
// below must have this length to fit it.
constexpr int kDialogPixels = 32;

// Stands in for the workbench behind the dialog. Tests set the public fields directly: state
// decides whether a sweep may start, key selects the device, and integrationUs is the time the
// device must be back at after a sweep.
class FakeHost : public DarkCalibrationHost
{
public:
    int state = COLLECT_IDLE;
    QString key;
    uint64_t integrationUs = 150000;
    int collectState() const override { return state; }
    QString selectedDeviceKey() const override { return key; }
    uint64_t displayedIntegrationTimeUs() const override { return integrationUs; }
    // Works from the real file and the real device instead of a canned answer, so a test controls
    // the result through the file it writes. A stored count below 1 never matches, even if the
    // device length were equally invalid.
    bool darkFileMatchesSelectedDevice() const override
    {
        const int stored = readDarkCalibrationPixelCount();
        return stored >= 1 && stored == SpectrometerManager::getInstance()->getFormattedSpectrumLength(key);
    }
};

// A file that cannot be opened reads as empty, so a comparison with expected text fails instead of
// crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts spectrum reads through either read method. The default of 0 takes the whole log; a time
// from CloseClock limits the count to reads logged from the close onward, which needs both to use
// the same monotonic clock.
int frameReads(const QVector<SdkCall> &log, qint64 sinceNs = 0)
{
    int n = 0;
    for (const SdkCall &c : log)
        if ((c.method == "getFloatFormattedSpectrum" || c.method == "getFormattedSpectrum") && c.monotonicNs >= sinceNs)
            ++n;
    return n;
}

// Adds the comparison result itself, 1 for a match and 0 otherwise.
int integrationCalls(const QVector<SdkCall> &log)
{
    int n = 0;
    for (const SdkCall &c : log)
        n += c.method == "setIntegrationTimeMicrosec";
    return n;
}

// The moment a close event reaches the dialog (before the dialog's own handler).
class CloseClock : public QObject
{
public:
    qint64 atNs = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Records only the first close, with 0 meaning that none has arrived, so a later close
        // cannot move the time.
        if (e->type() == QEvent::Close && atNs == 0)
            atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        // Returning false passes the event on, so the dialog still handles its close normally.
        return false;
    }
};

} // namespace

// Gives each test one opened simulated device, a settings sandbox, a scripted prompter and empty
// sweep results. The prompter and the sweep results are shared globally, so they are reset at both
// ends to keep tests independent.
class DarkCalibrateDialogTest : public SimulatedSdkFixture
{
protected:
    DarkCalibrateDialogTest() : SimulatedSdkFixture(0.01) {}
    // The sandbox is created before anything touches the settings, and the call log is cleared
    // last, so that the tests count only the calls the dialog causes.
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("darkdialog");
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        darkSweepResults().clear();
        ZelSimDeviceScript s;
        s.channels = { { "DKD", "DK~2002" } };
        s.pixelCount = kDialogPixels;
        s.dataType = 1;
        s.noiseSigma = 1.0;
        // Every pixel gets its own dark level and slope, from 800 and 0.1 at pixel 0 to 955 and
        // 0.41 at pixel 31, so the pixels do not all look alike.
        for (int i = 0; i < kDialogPixels; ++i) {
            s.darkLevels.append(800.0 + 5.0 * i);
            s.darkSlopes.append(0.1 + 0.01 * i);
        }
        host.key = openUsb(0, s);
        ConfigManager::getInstance()->setCurrentDevice(host.key);
        // Puts the device at the time the host displays, 150000 us. Later checks compare against
        // it to see that a sweep restored the device.
        manager->setIntegrationTime(host.key, uint32_t(host.integrationUs));
        sdk->clearCallLog();
    }
    // Detaches the prompter before the fixture goes away and drops the sandbox last, so the base
    // teardown still runs inside it.
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        darkSweepResults().clear();
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    QString darkFile() const { return ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt"; }
    // Creates the directory first, since opening a file for writing does not. The assertion
    // returns from this helper only; the calling test goes on with a recorded failure.
    void writeDarkFile(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(darkFile()).absolutePath());
        QFile f(darkFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Sets the texts as they are, valid or not. The order is minimum, maximum, steps, frames per
    // step.
    void setInputs(DarkCalibrateDialog &d, const QString &min, const QString &max, const QString &n, const QString &m)
    {
        DarkCalibrateDialogProbe::minimumEdit(d)->setText(min);
        DarkCalibrateDialogProbe::maximumEdit(d)->setText(max);
        DarkCalibrateDialogProbe::stepsEdit(d)->setText(n);
        DarkCalibrateDialogProbe::framesEdit(d)->setText(m);
    }
    // A frame read with whatever dark model the device holds subtracted, at t ms.
    QVector<double> correctedRead(int tMs, const QVector<double> &raw)
    {
        // Switches subtraction on, then queues one known frame, so any difference between input
        // and output comes from the model the device holds. The integration time is left at tMs,
        // so the device's restored time must be checked before calling this.
        manager->setAutoBasingStatus(host.key, 1);
        manager->setIntegrationTime(host.key, uint32_t(tMs * 1000));
        sdk->queueFrames(0, { raw });
        QVector<double> out;
        EXPECT_EQ(manager->getFormattedSpectrum(host.key, out, false), raw.size());
        return out;
    }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    FakeHost host;
};

TEST_F(DarkCalibrateDialogTest, FormHoldsTheDefaultsAndAHiddenProgressBar)
{
    DarkCalibrateDialog d(testSpectrometers(), host);
    EXPECT_EQ(DarkCalibrateDialogProbe::minimumEdit(d)->text(), "10");
    EXPECT_EQ(DarkCalibrateDialogProbe::maximumEdit(d)->text(), "5000");
    EXPECT_EQ(DarkCalibrateDialogProbe::stepsEdit(d)->text(), "16");
    EXPECT_EQ(DarkCalibrateDialogProbe::framesEdit(d)->text(), "3");
    EXPECT_EQ(DarkCalibrateDialogProbe::okButton(d)->text(), QString("确定"));
    EXPECT_EQ(DarkCalibrateDialogProbe::cancelButton(d)->text(), QString("取消"));
    // Without validators any text can reach the OK handler, so the handler has to do the checking
    // that the refusal test exercises.
    for (QLineEdit *e : { DarkCalibrateDialogProbe::minimumEdit(d), DarkCalibrateDialogProbe::maximumEdit(d), DarkCalibrateDialogProbe::stepsEdit(d), DarkCalibrateDialogProbe::framesEdit(d) })
        EXPECT_EQ(e->validator(), nullptr);
    // Children of a hidden window are never visible, so the progress bar check means something
    // only once the dialog is shown.
    d.show();
    EXPECT_FALSE(DarkCalibrateDialogProbe::progressBar(d)->isVisible());
    EXPECT_TRUE(DarkCalibrateDialogProbe::progressBar(d)->sizePolicy().retainSizeWhenHidden());

    auto *outer = qobject_cast<QVBoxLayout *>(d.layout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->contentsMargins(), QMargins(40, 40, 40, 40));
    auto *grid = qobject_cast<QGridLayout *>(outer->itemAt(0)->layout());
    ASSERT_NE(grid, nullptr);
    // The labels are in row order and must match the edits listed below, since one row index is
    // used for both.
    const QStringList labels { "最小积分时间(ms): ", "最大积分时间(ms): ", "采集帧数: ", "平均次数: " };
    QLineEdit *edits[] = { DarkCalibrateDialogProbe::minimumEdit(d), DarkCalibrateDialogProbe::maximumEdit(d), DarkCalibrateDialogProbe::stepsEdit(d), DarkCalibrateDialogProbe::framesEdit(d) };
    for (int row = 0; row < 4; ++row) {
        auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), labels[row]);
        EXPECT_EQ(grid->itemAtPosition(row, 1)->widget(), edits[row]);
        int r, c, rs, cs;
        grid->getItemPosition(grid->indexOf(edits[row]), &r, &c, &rs, &cs);
        // The edit takes two grid columns beside its label.
        EXPECT_EQ(cs, 2);
    }
    EXPECT_EQ(outer->itemAt(1)->widget(), DarkCalibrateDialogProbe::progressBar(d));
    auto *buttons = qobject_cast<QHBoxLayout *>(outer->itemAt(2)->layout());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->spacing(), 60);
    EXPECT_EQ(buttons->contentsMargins().top(), 20);
}

// Runs each reason for refusing through a fresh dialog and expects one error box, no device calls,
// no file, and a dialog still open for correction.
TEST_F(DarkCalibrateDialogTest, RefusalsLeaveTheDeviceUntouched)
{
    const QString hardware = "当前模式为硬件去暗噪模式，无法进行校准，需要再高级设置中设置为软件去暗噪！！！";
    // The inputs are in the order setInputs takes them. An empty text stands for the general rule
    // message, of which only a part is compared.
    struct Case
    {
        const char *name;
        int state;
        int opAutobasing;
        QStringList inputs;
        QString text;  // empty: our rule text
    };
    // Each row breaks one condition and keeps the rest valid. 5000000 ms is 5000000000 us, above
    // the 32-bit limit of 4294967295. The pair 1.1 and 1.2 is in ascending order with two steps,
    // yet must be refused because it would give a single time.
    const Case cases[] = {
        { "acquisition running", COLLECT_CONTINUOUS, 2, { "10", "5000", "16", "3" }, "请先停止测量" },
        { "hardware dark subtraction", COLLECT_IDLE, 1, { "10", "5000", "16", "3" }, hardware },
        { "minimum not a number", COLLECT_IDLE, 2, { "abc", "5000", "16", "3" }, {} },
        { "minimum zero", COLLECT_IDLE, 2, { "0", "5000", "16", "3" }, {} },
        { "minimum negative", COLLECT_IDLE, 2, { "-5", "5000", "16", "3" }, {} },
        { "maximum equal to minimum", COLLECT_IDLE, 2, { "10", "10", "16", "3" }, {} },
        { "maximum below minimum", COLLECT_IDLE, 2, { "100", "10", "16", "3" }, {} },
        { "maximum beyond 32-bit microseconds", COLLECT_IDLE, 2, { "10", "5000000", "16", "3" }, {} },
        { "one step", COLLECT_IDLE, 2, { "10", "5000", "1", "3" }, {} },
        { "steps not whole", COLLECT_IDLE, 2, { "10", "5000", "2.5", "3" }, {} },
        { "steps empty", COLLECT_IDLE, 2, { "10", "5000", "", "3" }, {} },
        { "steps give one time only", COLLECT_IDLE, 2, { "1.1", "1.2", "2", "3" }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts and calls are cleared for every case, so the counts below belong to that case
        // alone.
        prompter.prompts.clear();
        sdk->clearCallLog();
        host.state = c.state;
        ConfigManager::getInstance()->setOpAutobasing(c.opAutobasing, host.key);
        DarkCalibrateDialog d(testSpectrometers(), host);
        setInputs(d, c.inputs[0], c.inputs[1], c.inputs[2], c.inputs[3]);
        d.show();
        DarkCalibrateDialogProbe::okButton(d)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("错误"));
        if (!c.text.isEmpty())
            EXPECT_EQ(prompter.prompts[0].text, c.text);
        else
            EXPECT_TRUE(prompter.prompts[0].text.contains("0 < 最小积分时间 < 最大积分时间")) << prompter.prompts[0].text.toStdString();
        // No reads and no integration time changes: the refusal comes before the first device
        // access.
        EXPECT_EQ(frameReads(sdk->callLog()), 0);
        EXPECT_EQ(integrationCalls(sdk->callLog()), 0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(DarkCalibrateDialogProbe::progressBar(d)->isVisible());
        EXPECT_TRUE(DarkCalibrateDialogProbe::okButton(d)->isEnabled());
        EXPECT_FALSE(QFile::exists(darkFile()));
    }
}

// Starts with a stored file for two pixels, so the comparison at the end shows that the sweep
// replaced it with one for all 32.
TEST_F(DarkCalibrateDialogTest, CompletedSweepStoresTheFileThenTellsIt)
{
    writeDarkFile("2\n9 9 9\n9 9 9");
    DarkCalibrateDialog d(testSpectrometers(), host);
    setInputs(d, "10", "200", "4", "0");
    bool sawDisabled = false;
    // The handler runs during the click, while the sweep is active, which is the one moment to see
    // the disabled controls. Its attempts to cancel and reject must have no effect, as the
    // accepted result later confirms.
    QObject::connect(&d, &DarkCalibrateDialog::sweepStarted, [&] {
        sawDisabled = DarkCalibrateDialogProbe::progressBar(d)->isVisible() && !DarkCalibrateDialogProbe::cancelButton(d)->isEnabled() && !DarkCalibrateDialogProbe::okButton(d)->isEnabled()
            && !DarkCalibrateDialogProbe::minimumEdit(d)->isEnabled() && !DarkCalibrateDialogProbe::framesEdit(d)->isEnabled();
        d.cancelFunc();  // Cancel does nothing while the sweep runs
        d.reject();
    });
    d.show();
    // The click returns only when the sweep is over, so the checks below need no waiting.
    DarkCalibrateDialogProbe::okButton(d)->click();

    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.isSweeping());
    EXPECT_EQ(DarkCalibrateDialogProbe::progressBar(d)->value(), 100);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("确定"));
    EXPECT_EQ(prompter.prompts[0].text, QString("暗光谱校准完成。"));
    // Four steps with a frame count of 0 give four reads: the 0 is raised to 1 instead of reading
    // nothing.
    EXPECT_EQ(frameReads(sdk->callLog()), 4) << "frames per step 0 runs as 1";
    EXPECT_EQ(sdk->deviceIntegrationTime(0), uint32_t(host.integrationUs));

    const DarkSweepResults &r = darkSweepResults();
    // Rebuilds the expected text from the shared sweep results, so the file must agree with them
    // byte for byte. Loading it afterwards shows that the reader accepts what was written.
    EXPECT_EQ(readAll(darkFile()), darkCalibrationText(r.slopes, r.offsets, r.rSquared, {}));
    int count = 0;
    QVector<double> slope, offset, r2, factor;
    ASSERT_TRUE(loadDarkCalibrationFile(host.key, count, slope, offset, r2, factor));
    EXPECT_EQ(count, kDialogPixels);
    EXPECT_EQ(slope.size(), kDialogPixels);
}

// Closing the window stops the sweep within one frame; whether the stored model
// comes back depends on the dark-baseline switch and on the file fitting the device.
TEST_F(DarkCalibrateDialogTest, ClosingMidwayStopsAndRestoresOnlyAFittingStoredModel)
{
    // The file has the pixel count first, then a line for each pixel with slope, offset and fit
    // quality. It begins with 32, then "0.5 100 0.99", "0.5 101 0.99" and so on.
    QByteArray stored = QByteArray::number(kDialogPixels);
    for (int i = 0; i < kDialogPixels; ++i)
        stored += "\n0.5 " + QByteArray::number(100 + i) + " 0.99";
    struct Case
    {
        const char *name;
        bool switchOn;
        bool fitting;
        bool restored;
    };
    // Only the first row meets both conditions. Each of the others fails one, so neither is enough
    // alone.
    const Case cases[] = {
        { "switch on, fitting file", true, true, true },
        { "switch off", false, true, false },
        { "switch on, file of another device", true, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.prompts.clear();
        // The other file is well formed but holds 5 pixels against the device's 32, so only the
        // count rules it out.
        const QByteArray text = c.fitting ? stored : QByteArray("5\n1 2 3\n1 2 3\n1 2 3\n1 2 3\n1 2 3");
        writeDarkFile(text);
        ConfigManager::getInstance()->setSwitchAutobasing(c.switchOn, host.key);
        // The previous case left the device at 60 ms through correctedRead, so the starting time
        // has to be set again.
        manager->setIntegrationTime(host.key, uint32_t(host.integrationUs));
        // Gives reads a real duration, so the close arrives while the sweep is still working.
        sdk->setReadLatencyFactor(0, 0.5);  // a read lasts half its integration time
        sdk->clearCallLog();

        DarkCalibrateDialog d(testSpectrometers(), host);
        // Three steps of 20 frames make 60 reads. 22 of 60 is 36.7 percent, so a close at 36 falls
        // in the second step, which ends at frame 40.
        setInputs(d, "10", "100", "3", "20");
        CloseClock clock;
        d.installEventFilter(&clock);
        // The connection to the worker is made when the sweep starts, because the worker is
        // fetched from the running dialog. With the dialog as context, the close runs in the
        // dialog's thread and not in the worker's.
        QObject::connect(&d, &DarkCalibrateDialog::sweepStarted, &d, [&d] {
            QObject::connect(d.sweepWorker(), &DarkCalibrateThread::updateprogress, &d, [&d](int p) {
                if (p == 36)
                    d.close();
            });
        });
        d.show();
        DarkCalibrateDialogProbe::okButton(d)->click();
        // Removes the delay again, so the corrected read below returns quickly.
        sdk->setReadLatencyFactor(0, 0.0);

        // Proves that the close really happened; if progress never reported exactly 36, the time
        // would still be 0 and the later limits would mean nothing.
        ASSERT_NE(clock.atNs, 0);
        const QVector<SdkCall> log = sdk->callLog();
        EXPECT_LT(frameReads(log), 40) << "the second step did not finish";
        // A read already under way cannot be interrupted, so one more may be logged after the
        // close.
        EXPECT_LE(frameReads(log, clock.atNs), 1) << "at most the frame in flight";
        EXPECT_TRUE(prompter.prompts.isEmpty());
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(readAll(darkFile()), text) << "no file written";
        EXPECT_EQ(sdk->deviceIntegrationTime(0), uint32_t(host.integrationUs));

        QVector<double> raw(kDialogPixels);
        for (int i = 0; i < kDialogPixels; ++i)
            raw[i] = 9000.0 + 3 * i;
        // Reads at 60 ms, where the stored model gives 60 * 0.5 + 100 + i. For pixel 2 that is
        // 132, so a raw 9006 becomes 8874 when the model was restored and stays 9006 when it was
        // not.
        const QVector<double> out = correctedRead(60, raw);
        for (int i = 0; i < kDialogPixels; ++i)
            EXPECT_EQ(out[i], c.restored ? raw[i] - (60 * 0.5 + 100 + i) : raw[i]) << i;
        // Removes the model and switches subtraction off, so a model restored in one case cannot
        // affect the next.
        manager->clearNoiseFigure(host.key);
        manager->setAutoBasingStatus(host.key, 0);
    }
}

// A sweep that cannot read its frames must close the dialog, put the integration time back and
// keep the old file, with one box that does not claim completion.
TEST_F(DarkCalibrateDialogTest, ReadFailureEndsLikeAStopWithABox)
{
    writeDarkFile("1\n1 2 3");
    // One more zero read than the number of retries, so the first attempt and all its retries
    // fail.
    sdk->queueZeroReads(0, DarkCalibrateThread::kReadRetries + 1);
    DarkCalibrateDialog d(testSpectrometers(), host);
    setInputs(d, "10", "100", "3", "1");
    d.show();
    DarkCalibrateDialogProbe::okButton(d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("暗光谱校正"));
    EXPECT_FALSE(prompter.texts().contains("暗光谱校准完成。"));
    EXPECT_EQ(readAll(darkFile()), QByteArray("1\n1 2 3"));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), uint32_t(host.integrationUs));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DarkCalibrateDialogTest, FileThatCannotBeReplacedIsReportedNotCompleted)
{
    // Puts a directory with a file in it where the calibration file belongs. The sweep itself
    // succeeds, and only storing its result fails.
    QDir().mkpath(darkFile());
    QFile inside(darkFile() + "/old.txt");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("old");
    inside.close();
    DarkCalibrateDialog d(testSpectrometers(), host);
    setInputs(d, "10", "100", "3", "1");
    d.show();
    DarkCalibrateDialogProbe::okButton(d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[0].title, QString("暗光谱校正"));
    EXPECT_TRUE(prompter.prompts[0].text.contains(darkFile())) << prompter.prompts[0].text.toStdString();
    EXPECT_FALSE(prompter.texts().contains("暗光谱校准完成。"));
    EXPECT_TRUE(QFileInfo(darkFile()).isDir());
    // The file inside must survive, which shows that the dialog did not clear the directory to
    // make room.
    EXPECT_EQ(readAll(darkFile() + "/old.txt"), QByteArray("old"));
}

// Cancel closes the dialog when no sweep runs, the opposite of its effect during one, and causes
// no integration time change.
TEST_F(DarkCalibrateDialogTest, CancelRejects)
{
    DarkCalibrateDialog d(testSpectrometers(), host);
    d.show();
    DarkCalibrateDialogProbe::cancelButton(d)->click();
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(integrationCalls(sdk->callLog()), 0);
}

TEST_F(DarkCalibrateDialogTest, DeviceParametersOfTheLatestSweepGoToTheSelectedDevice)
{
    DarkSweepResults &r = darkSweepResults();
    // Each pixel adds three values in a row, so 32 pixels make 96 values; 384 bytes are then 4 for
    // each value.
    for (int i = 0; i < kDialogPixels; ++i)
        r.deviceParameters << 1.0 << 0.125 * i << 900.0 + i;
    // Both answers are queued before the call, one for the opening message and one for the data
    // packet. The lengths are explicit because the bytes contain zeros, which would otherwise end
    // the string early.
    sdk->queueRawInput(0, 0x81, QByteArray("\x01\x00", 2));
    sdk->queueRawInput(0, 0x81, QByteArray("\x00\x00\x01", 3));
    DarkCalibrateDialog d(testSpectrometers(), host);
    EXPECT_TRUE(d.sendDarkModelToDevice());
    const QVector<QByteArray> sent = sdk->rawOutput(0, 1);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QByteArray("\x7B\x01\x80\x00\x01", 5));  // 32 pixels: 384 bytes in one packet
    EXPECT_EQ(prompter.texts(), QStringList { "参数写入成功" });
}

// Every failure returns false, but only some are told to the user: a device that is not ready
// gives no box at all.
TEST_F(DarkCalibrateDialogTest, ATransferThatFailsIsToldAsAWarningAndANotReadyDeviceSilently)
{
    struct Case
    {
        const char *name;
        int pixels;
        QVector<QByteArray> answers;
        QStringList texts;
    };
    // The last row is one pixel over the limit of 5461 and queues no answers, since the count is
    // refused before any reply is needed. At 12 bytes a pixel, 5461 pixels take 65532 bytes, and
    // one more would pass 65535.
    const Case cases[] = {
        { "packet refused", kDialogPixels, { QByteArray("\x01\x00", 2), QByteArray("\x00\x00\x00", 3) },
          { "参数传输错误，请重新连接设备" } },
        { "not ready", kDialogPixels, { QByteArray("\x00\x00", 2) }, {} },
        { "too many pixels", kDarkParameterMaxPixels + 1, {},
          { "暗噪声参数无法写入设备：像素数须在 1 到 5461 之间。" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DarkSweepResults &r = darkSweepResults();
        // The results are shared and the loop appends to them, so without clearing, the values of
        // one case would add to the next.
        r.deviceParameters.clear();
        for (int i = 0; i < c.pixels; ++i)
            r.deviceParameters << 1.0 << 0.125 * i << 900.0 + i;
        for (const QByteArray &a : c.answers)
            sdk->queueRawInput(0, 0x81, a);
        prompter.prompts.clear();
        DarkCalibrateDialog d(testSpectrometers(), host);
        EXPECT_FALSE(d.sendDarkModelToDevice());
        EXPECT_EQ(prompter.texts(), c.texts);
        // Checks nothing when no box appeared; the comparison of texts above covers that case.
        for (const auto &p : prompter.prompts) {
            EXPECT_EQ(p.kind, QString("warning"));
            EXPECT_EQ(p.title, QString("错误"));
        }
    }
}
