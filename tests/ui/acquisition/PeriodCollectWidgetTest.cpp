// The "周期" page on a fake window and device panel: the checks, periodic runs with their skip
// and count rules, ultra-fast runs fed by a producer thread that follows the acquisition thread's
// contract, the run's file, and the faults of allocation, writing and the timer after a stop.
#include "PeriodCollectWidgetProbe.h"
#include "app/ConfigManager.h"
#include "TestSpectrometers.h"
#include "app/FixedWaits.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A file that cannot be opened reads as an empty string, which then shows up as a wrong line count
// in the calling test.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the page between two fake hosts whose answers and records are plain fields of this fixture.
// Periodic runs loop through the event loop on the test's thread, while ultra-fast runs add a real
// producer thread that shares the page's store.
class PeriodCollectWidgetTest : public SimulatedSdkFixture
{
protected:
    PeriodCollectWidgetTest() : SimulatedSdkFixture(0.001) {}

    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // Sandbox and prompter are in place before the page is constructed and are removed only
        // after it is gone, so they cover its whole life.
        sandbox = std::make_unique<SettingsSandbox>("period");
        Prompter::setInstance(&prompter);
        dir = TestSupport::makeTempDir("period");
        page = std::make_unique<PeriodCollectWidget>(testSpectrometers(), windowHost, deviceHost);
    }
    void TearDown() override
    {
        // Frees a producer still waiting at holdAt, for instance after a failed assertion;
        // otherwise the join could block for good. The join has to precede page.reset() because
        // the thread reads the page's store, and destroying a joinable std::thread would end the
        // process.
        release.store(true);
        if (producer.joinable())
            producer.join();
        page.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }

    // A producer as the acquisition thread runs a super-speed run: start reported, frames into
    // their slots with their numbers until the store is full or the page stops the run, end
    // reported, then the device panel's request to write the file. With holdAt, it waits after
    // so many frames until released.
    void startProducer()
    {
        // Set before the thread exists, so acquisitionActive() answers true as soon as
        // continueCollect() has returned.
        producing.store(true);
        const SuperSpeedReceiverRef receiver(page.get());
        // Assigning to a std::thread that is still joinable terminates the program, even if its
        // function has returned. A test that starts a second run must therefore join the first
        // producer itself.
        producer = std::thread([this, receiver] {
            SuperSpeedStore &store = page->store;
            receiver.superSpeedStart();
            const int pixels = store.pixelCount.load();
            QVector<double> frame(pixels);
            int index = 0;
            // Two ways out: the page stops the run by changing the state, or the store is full.
            while (store.state.load() == BatchRunning && index < store.frameCount.load()) {
                // The default holdAt of -1 never matches, since index starts at 0. A stop ends the
                // wait as well as release does, so a held run can be stopped without touching
                // release.
                if (index == holdAt)
                    while (!release.load() && store.state.load() == BatchRunning)
                        std::this_thread::yield();
                // The wait above may have ended through a stop. Without this second look one more
                // frame would be stored after it, and a run held at 1234 would write 1235 frames.
                if (store.state.load() != BatchRunning)
                    break;
                // Each value tells its frame and pixel: frame index 299, pixel 7 gives 299 + 1.75
                // = 300.75. Quarters are exact in binary, so the file's text can be compared
                // literally.
                for (int k = 0; k < pixels; ++k)
                    frame[k] = index + k / 4.0;
                store.storeFrame(index, frame.constData(), pixels);
                // Index 299 gets the frame number 897 and the interval 100 + 299 % 7 = 105. These
                // differ from the plain index, so a mix-up of columns in the file would show.
                store.setFrameNumbers(index, uint16_t(index * 3), uint16_t(100 + index % 7));
                // Advanced only after the frame and its numbers are in their slot: whoever reads a
                // frameIndex of n may read slots 0 to n - 1.
                store.frameIndex.store(++index);
            }
            const qint64 end = QDateTime::currentMSecsSinceEpoch();
            receiver.superSpeedFinish(end);
            receiver.saveHightCollectData();
            // Cleared last, so the acquisition counts as active until the end of the run and the
            // request to write have both been reported.
            producing.store(false);
        });
    }

    // A simulated SDK spectrometer of the given pixels, selected.
    void selectDevice(int pixels)
    {
        ZelSimDeviceScript script;
        script.pixelCount = pixels;
        // The device panel fake hands this key to the page, which makes the new device the
        // selected one.
        key = openUsb(0, script);
        // A fatal assertion in a helper returns from the helper only; the calling test would still
        // run on.
        ASSERT_FALSE(key.isEmpty());
    }

    // The window the page sees: fields of the test.
    class FakeWindow : public PeriodCollectHost
    {
    public:
        explicit FakeWindow(PeriodCollectWidgetTest &t) : t(t) {}
        int collectState() const override { return t.collectState; }
        void setCollectState(int s) override { t.collectState = s; }
        void setPeriodSavePath(const QString &p) override { t.periodPath = p; }
        bool periodCollect(const QString &path, int m) override
        {
            t.acquisitions << path;
            // Takes over the state the page asked for; the tests then check that the end of the
            // run puts it back to idle.
            t.collectState = m;
            // The device panel after the processing of the acquisition: a skipped frame or a
            // saved one, then the next tick.
            PeriodCollectWidgetTest &f = t;
            // Deferred to the event loop so that the page's own tick has returned before the next
            // one is armed. With the page as context, Qt drops the call if the page is destroyed
            // first.
            QTimer::singleShot(0, f.page.get(), [&f] {
                if (f.skipCount > 0)
                    --f.skipCount;
                else
                    ++f.saved;
                // The flag is taken after the countdown, so it tells whether the next frame is to
                // be skipped too. With 2 frames to skip, the first acquisition passes true, the
                // second false, and the following ones false.
                f.page->restartPeriodTimer(f.skipCount > 0);
            });
            return true;
        }
        // Stands in for the window starting the acquisition thread; the page reaches the producer
        // only through this call.
        void continueCollect() override { t.startProducer(); }
        void collectFinished() override { ++t.finished; }
        void setCollectActionsEnabled(bool on) override { t.actionsEnabled = on; }
        void showTip(const QString &text, int ms) override { t.tips << QString("%1/%2").arg(text).arg(ms); }
        void showStatus(const QString &text, int) override { t.status << text; }

    private:
        PeriodCollectWidgetTest &t;
    };

    // The device panel the page sees: fields of the test.
    class FakeDevice : public PeriodDeviceHost
    {
    public:
        explicit FakeDevice(PeriodCollectWidgetTest &t) : t(t) {}
        QString laserWavelengthText() const override { return t.excitation; }
        int deviceCount() const override { return t.devices; }
        int acquisitionMode() const override { return t.mode; }
        int sourceKind() const override { return t.kind; }
        QString selectedDeviceKey() const override { return t.key; }
        bool periodCollecting() const override { return t.collecting; }
        void setPeriodCollecting(bool on) override { t.collecting = on; }
        void setPeriodLayout(bool single, int skip) override
        {
            // The skip count set here is the one periodCollect() of the window fake counts down,
            // as the real panel would be asked for it through periodSkipCount().
            t.singleFile = single;
            t.skipCount = skip;
        }
        int periodSkipCount() const override { return t.skipCount; }
        void setIntegrationControlsEnabled(bool on) override { t.integrationEnabled = on; }
        // Read on the test's thread while the producer may clear it, hence the atomic.
        bool acquisitionActive() const override { return t.producing.load(); }

    private:
        PeriodCollectWidgetTest &t;
    };

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    // The hosts receive the fixture before its later fields are initialised, which works because
    // their constructors only bind the reference. Declared ahead of the page, they also outlive
    // it.
    FakeWindow windowHost{*this};
    FakeDevice deviceHost{*this};
    std::unique_ptr<PeriodCollectWidget> page;
    QString dir;
    int collectState = COLLECT_IDLE;
    QString excitation = "785";
    int devices = 1;
    int mode = TriggerHighSpeed;
    int kind = 1;
    QString key;
    bool collecting = false;
    bool singleFile = false;
    int skipCount = 0;
    // A non-empty start value, so that a test can see the run's end clear the path.
    QString periodPath = "kept";
    QStringList acquisitions;
    int saved = 0;
    int finished = 0;
    bool actionsEnabled = true;
    // Starts false so that the true expected after an ultra-fast run must come from the page.
    bool integrationEnabled = false;
    QStringList tips;
    QStringList status;
    std::thread producer;
    std::atomic<bool> producing{false};
    std::atomic<bool> release{false};
    // Not atomic: set it before the run starts, since the producer reads it without any further
    // synchronisation.
    int holdAt = -1;
};

} // namespace

TEST_F(PeriodCollectWidgetTest, ThePageAsBuilt)
{
    EXPECT_EQ(PeriodCollectWidgetProbe::periodGroup(*page)->title(), "周期采集参数");
    EXPECT_TRUE(PeriodCollectWidgetProbe::periodGroup(*page)->isChecked());
    EXPECT_EQ(PeriodCollectWidgetProbe::intervalEdit(*page)->text(), "5");
    EXPECT_EQ(PeriodCollectWidgetProbe::countEdit(*page)->text(), "999999");
    EXPECT_EQ(PeriodCollectWidgetProbe::saveModeCombo(*page)->itemText(1), "图谱保存一个文件");
    // The page is never shown here, so isVisible() would be false for every widget; isHidden()
    // tells that this one was hidden explicitly.
    EXPECT_TRUE(PeriodCollectWidgetProbe::skipSpin(*page)->isHidden());
    EXPECT_EQ(PeriodCollectWidgetProbe::skipSpin(*page)->maximum(), 65535);
    EXPECT_EQ(PeriodCollectWidgetProbe::skipSpin(*page)->toolTip(), "前几帧数据可能不稳定,此处可以选择不保存");
    EXPECT_FALSE(PeriodCollectWidgetProbe::periodButton(*page)->isEnabled());
    EXPECT_EQ(PeriodCollectWidgetProbe::batchGroup(*page)->title(), "超高速连续采集【最多支持30000帧】");
    EXPECT_FALSE(PeriodCollectWidgetProbe::batchGroup(*page)->isChecked());
    EXPECT_EQ(PeriodCollectWidgetProbe::totalFramesEdit(*page)->text(), "30000");
    EXPECT_EQ(PeriodCollectWidgetProbe::efficiencyUpdateBox(*page)->count(), 5);
    EXPECT_EQ(PeriodCollectWidgetProbe::startTimeEdit(*page)->text(), "-:-:-");
    EXPECT_EQ(PeriodCollectWidgetProbe::elapsedLabel(*page)->text(), "-");
    page->enablePeriodStart();
    EXPECT_TRUE(PeriodCollectWidgetProbe::periodButton(*page)->isEnabled());
    // Switching one group on switches the other off.
    PeriodCollectWidgetProbe::batchGroup(*page)->setChecked(true);
    // QGroupBox does not emit clicked when setChecked() is called from code, so the test calls the
    // page's handler itself.
    page->batchClick(true);
    EXPECT_FALSE(PeriodCollectWidgetProbe::periodGroup(*page)->isChecked());
    PeriodCollectWidgetProbe::periodGroup(*page)->setChecked(true);
    page->periodClick(true);
    EXPECT_FALSE(PeriodCollectWidgetProbe::batchGroup(*page)->isChecked());
    PeriodCollectWidgetProbe::efficiencyUpdateBox(*page)->setCurrentIndex(3);
    // The choice goes straight into the shared store, where it is an atomic because a run may be
    // in progress on another thread.
    EXPECT_EQ(page->store.efficiencyUpdate.load(), 3);
}

TEST_F(PeriodCollectWidgetTest, PreconditionsRefuseWithTheirTexts)
{
    struct Case
    {
        int state;
        QString excitation;
        int devices;
        int mode;
        bool ultraFast;
        QString title;
        QString text;
        QString kind;
    };
    // Each row breaks one condition and leaves the others met: a running continuous acquisition, a
    // wavelength that is no number, no device, and a mode unfit for ultra-fast runs. The last row
    // is tried with the ultra-fast start because periodic runs do not need that mode.
    const Case cases[] = {
        {COLLECT_CONTINUOUS, "785", 1, 4, false, "错误", "正在连续采集光谱，请先停止采集后再进行操作", "information"},
        {COLLECT_IDLE, "78a5", 1, 4, false, "参数错误", "激光器波长参数错误", "information"},
        {COLLECT_IDLE, "785", 0, 4, false, "未发现设备", "没有找到合适的光谱仪器设备", "information"},
        {COLLECT_IDLE, "785", 1, 2, true, "错误", "需要使用高速连续采集模式，请在设备设置中切换", "warning"},
    };
    for (const Case &c : cases) {
        prompter.prompts.clear();
        collectState = c.state;
        excitation = c.excitation;
        devices = c.devices;
        mode = c.mode;
        if (c.ultraFast)
            page->startBatch();
        else
            page->startPeriod();
        ASSERT_EQ(prompter.prompts.size(), 1) << qPrintable(c.text);
        EXPECT_EQ(prompter.prompts[0].kind, c.kind);
        EXPECT_EQ(prompter.prompts[0].title, c.title);
        EXPECT_EQ(prompter.prompts[0].text, c.text);
        EXPECT_FALSE(collecting);
        // A refusal must leave no trace: neither run has begun, and the collect state is still the
        // one the row set.
        EXPECT_EQ(page->store.state.load(), 0);
        EXPECT_EQ(collectState, c.state);
        EXPECT_TRUE(acquisitions.isEmpty());
    }
    // Acquisition mode 8 is a high-speed mode too.
    collectState = COLLECT_IDLE;
    excitation = "785";
    devices = 1;
    mode = 8;
    EXPECT_TRUE(page->checkCollectPreconditions(true));
}

TEST_F(PeriodCollectWidgetTest, CountThreeMakesThreeAcquisitionsAndEndsAtTheFourthTick)
{
    PeriodCollectWidgetProbe::intervalEdit(*page)->setText("1");
    PeriodCollectWidgetProbe::countEdit(*page)->setText("3");
    // Index 1 is the choice of one file for all spectra, which reaches the device panel as the
    // single-file flag checked below.
    PeriodCollectWidgetProbe::saveModeCombo(*page)->setCurrentIndex(1);
    prompter.pathAnswers << dir + "/period.csv";
    page->startPeriod();
    EXPECT_TRUE(collecting);
    EXPECT_TRUE(singleFile);
    EXPECT_FALSE(actionsEnabled);
    EXPECT_EQ(PeriodCollectWidgetProbe::periodButton(*page)->text(), "停止周期采集");
    EXPECT_FALSE(PeriodCollectWidgetProbe::intervalEdit(*page)->isEnabled());
    // The folder of the chosen file is remembered for the next export, not the file itself.
    EXPECT_EQ(ConfigManager::getInstance()->getLastExportPath(), dir);
    // The chain is tick, acquisition, restart of the timer, three times over; the next tick finds
    // the count of 3 used up and ends the run with this message instead of acquiring.
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.texts().contains("周期采集完成"); }));
    EXPECT_EQ(acquisitions, QStringList({dir + "/period.csv", dir + "/period.csv", dir + "/period.csv"}));
    EXPECT_EQ(saved, 3);
    EXPECT_FALSE(collecting);
    EXPECT_EQ(periodPath, "");
    EXPECT_EQ(collectState, COLLECT_IDLE);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(PeriodCollectWidgetProbe::periodButton(*page)->text(), "开始周期采集");
    // The tick that ends the run must not show up here: the field stays at the 3 frames saved.
    EXPECT_EQ(PeriodCollectWidgetProbe::savedFramesEdit(*page)->text(), "3");
    EXPECT_EQ(page->timerId, 0);
}

TEST_F(PeriodCollectWidgetTest, SkippedFramesAreNeitherSavedNorCounted)
{
    PeriodCollectWidgetProbe::intervalEdit(*page)->setText("1");
    PeriodCollectWidgetProbe::countEdit(*page)->setText("2");
    PeriodCollectWidgetProbe::skipSpin(*page)->setValue(2);
    prompter.pathAnswers << dir + "/skip.csv";
    page->startPeriod();
    EXPECT_EQ(skipCount, 2);
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.texts().contains("周期采集完成"); }));
    // Two skipped and two saved frames make four acquisitions for a count of 2. The counter below
    // stands at 3, one past the count, after the tick that ended the run.
    EXPECT_EQ(acquisitions.size(), 4);
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(page->periodCounter, 3);
}

TEST_F(PeriodCollectWidgetTest, AnIntervalOfZeroStartsWithoutAcquisitionsAndASecondClickEnds)
{
    PeriodCollectWidgetProbe::intervalEdit(*page)->setText("0");
    prompter.pathAnswers << dir + "/zero.csv";
    page->startPeriod();
    EXPECT_EQ(PeriodCollectWidgetProbe::periodButton(*page)->text(), "停止周期采集");
    EXPECT_TRUE(collecting);
    // Gives a stray timer tick time to show itself; with an interval of zero none may be armed.
    QTest::qWait(30);
    EXPECT_TRUE(acquisitions.isEmpty());
    // The same call starts and stops: while a run is collecting it ends the run and does not ask
    // for a path.
    page->startPeriod();
    EXPECT_FALSE(collecting);
    EXPECT_EQ(PeriodCollectWidgetProbe::periodButton(*page)->text(), "开始周期采集");
    EXPECT_TRUE(PeriodCollectWidgetProbe::intervalEdit(*page)->isEnabled());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(page->collectMode, 0);
    // A cancelled dialog starts nothing.
    page->startPeriod();
    // The single path answer was used up by the first start, so the scripted file dialog returns
    // none this time.
    EXPECT_FALSE(collecting);
}

TEST_F(PeriodCollectWidgetTest, TotalFramesAboveThirtyThousandAreRefused)
{
    // Set by hand because no device is selected, and the size of the buffers depends on it.
    page->store.pixelCount.store(4);
    PeriodCollectWidgetProbe::totalFramesEdit(*page)->setText("30001");
    EXPECT_FALSE(page->allocateSuperSpeedBuffers());
    EXPECT_EQ(prompter.texts(), QStringList({"最大数量为30000帧"}));
    EXPECT_EQ(prompter.titles(), QStringList({"错误"}));
    PeriodCollectWidgetProbe::totalFramesEdit(*page)->setText("30000");
    EXPECT_TRUE(page->allocateSuperSpeedBuffers());
    EXPECT_EQ(page->store.frameCount.load(), 30000);
    // An allocation the store cannot take is refused and the program goes on.
    page->store.setAllocationLimitBytes(1000);
    // 30000 frames of 4 pixels are 120000 values, far beyond 1000 bytes at any value size. The
    // buffers of the successful call before are gone afterwards too, as the last check shows.
    EXPECT_FALSE(page->allocateSuperSpeedBuffers());
    EXPECT_EQ(prompter.texts().last(), "没有足够的内存");
    EXPECT_FALSE(page->store.hasBuffers());
}

TEST_F(PeriodCollectWidgetTest, AxisLabelsAndCaptionByXUnit)
{
    ZelSimDeviceScript script;
    script.pixelCount = 4;
    key = openUsb(0, script);
    QVector<double> wavelengths;
    ASSERT_EQ(manager->getWavelengths(key, wavelengths), 0);
    ASSERT_EQ(wavelengths.size(), 4);
    struct Case
    {
        int type;
        QString caption;
    };
    // Type 1 labels with wavelengths, type 3 with 1e7 divided by the wavelength, so 500 nm becomes
    // 20000 per cm. Types 2 and 0 both fall back to the pixel index. Physical values are written
    // with six significant digits.
    for (const Case &c : {Case{1, "波长"}, Case{3, "波数"}, Case{2, "像素"}, Case{0, "像素"}}) {
        ConfigManager::getInstance()->setXAxisType(c.type);
        EXPECT_EQ(page->prepareSuperSpeedAxis(), 4);
        EXPECT_EQ(page->xCaption, c.caption);
        QStringList expected;
        for (int i = 0; i < 4; ++i)
            expected << (c.type == 1   ? QString::number(wavelengths[i], 'g', 6)
                         : c.type == 3 ? QString::number(1e7 / wavelengths[i], 'g', 6)
                                       : QString::number(i));
        EXPECT_EQ(page->xLabels, expected) << c.type;
    }
    // A source kind the page does not know yields zero pixels and a tip shown for 300 ms, not a
    // prompt.
    kind = 3;
    EXPECT_EQ(page->prepareSuperSpeedAxis(), 0);
    EXPECT_EQ(tips, QStringList({"未知的光谱仪类型/300"}));
}

TEST_F(PeriodCollectWidgetTest, ACompletedRunWritesEveryFrame)
{
    selectDevice(8);
    ConfigManager::getInstance()->setXAxisType(0);
    PeriodCollectWidgetProbe::totalFramesEdit(*page)->setText("300");
    // With frame numbers present the file gets a real frame and an interval column and a second
    // header line; the stopped run below, without them, has one header line and rows starting with
    // "frame:".
    page->setFrameNumbersPresent(true);
    prompter.pathAnswers << dir + "/fast.csv";
    page->startBatch();
    EXPECT_EQ(PeriodCollectWidgetProbe::batchButton(*page)->text(), "停止超高速连续采集");
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.texts().contains("保存完毕"); }));
    const QStringList lines = readText(dir + "/fast.csv").split('\n');
    // Two header lines, 300 frames and the empty piece that split() leaves after the final line
    // break.
    ASSERT_EQ(lines.size(), 2 + 300 + 1);
    EXPECT_EQ(lines[0], ",,,像素,");
    EXPECT_EQ(lines[1], "frame,real frame,interval pre frame,0,1,2,3,4,5,6,7,");
    EXPECT_EQ(lines[2], "1,0,100us,0,0.25,0.5,0.75,1,1.25,1.5,1.75,");
    // Rows count from 1 but the producer from 0: row 300 is index 299, hence 299 * 3 = 897, 100 +
    // 5 = 105us and values from 299 to 300.75.
    EXPECT_EQ(lines[301], "300,897,105us,299,299.25,299.5,299.75,300,300.25,300.5,300.75,");
    EXPECT_TRUE(prompter.texts().contains("保存最多需要3分钟时间，请耐心等待\n\n点击确认开始保存"));
    EXPECT_TRUE(status.contains("批量数据保存中:[300/300]"));
    EXPECT_TRUE(status.contains("保存完毕"));
    EXPECT_FALSE(page->store.hasBuffers());
    EXPECT_EQ(page->store.state.load(), BatchIdle);
    EXPECT_EQ(page->timerId, 0);
    EXPECT_TRUE(integrationEnabled);
}

TEST_F(PeriodCollectWidgetTest, AStoppedRunWritesTheFramesStoredAndLeavesNoTimer)
{
    selectDevice(4);
    PeriodCollectWidgetProbe::totalFramesEdit(*page)->setText("3000");
    holdAt = 1234;
    prompter.pathAnswers << dir + "/stopped.csv";
    page->startBatch();
    // Waits until the producer stands at its hold, so exactly 1234 frames, indices 0 to 1233, are
    // stored when the stop comes.
    ASSERT_TRUE(TestSupport::waitFor([&] { return page->store.frameIndex.load() == 1234; }));
    page->startBatch(); // the operator's stop
    // The end of the run may or may not have been handled fully when startBatch() returns, so
    // either state is right here.
    EXPECT_EQ(page->store.state.load() == BatchEnded || page->store.state.load() == BatchIdle, true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.texts().contains("保存完毕"); }));
    const QStringList lines = readText(dir + "/stopped.csv").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 1234);
    EXPECT_TRUE(lines[1].startsWith("frame:1,0,"));
    EXPECT_TRUE(lines[1234].startsWith("frame:1234,1233,"));
    // Back at idle no tick of the run is left to take the periodic branch.
    EXPECT_EQ(page->timerId, 0);
    QTest::qWait(20);
    EXPECT_TRUE(acquisitions.isEmpty());
}

TEST_F(PeriodCollectWidgetTest, AnUnwritableTargetKeepsTheFramesAndAsksAgain)
{
    selectDevice(4);
    PeriodCollectWidgetProbe::totalFramesEdit(*page)->setText("20");
    // The first path lies in a folder that was never made, so opening it fails; the second is the
    // answer to the repeated question.
    prompter.pathAnswers << dir + "/missing/fast.csv" << dir + "/again.csv";
    page->startBatch();
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.texts().contains("保存完毕"); }));
    int failures = 0;
    for (const ScriptedPrompter::Prompt &p : prompter.prompts)
        if (p.kind == "critical") {
            ++failures;
            EXPECT_TRUE(p.text.contains("missing/fast.csv")) << qPrintable(p.text);
        }
    EXPECT_EQ(failures, 1);
    // One header line and all 20 frames: the failed attempt neither lost nor wrote any of them
    // elsewhere.
    EXPECT_EQ(readText(dir + "/again.csv").count('\n'), 1 + 20);

    // Giving up the second dialog frees the frames; no "保存完毕" is shown for them.
    if (producer.joinable())
        producer.join();
    prompter.prompts.clear();
    // Only one answer this time, so the question repeated after the failure gets no path and
    // counts as given up.
    prompter.pathAnswers << dir + "/missing/other.csv";
    page->startBatch();
    // Waits for a prompt of this run first; the buffers are absent before a run as well, and the
    // next wait could otherwise pass too early.
    ASSERT_TRUE(TestSupport::waitFor([&] { return prompter.titles().contains("开始超高速连续采集"); }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !page->store.hasBuffers(); }));
    EXPECT_FALSE(prompter.texts().contains("保存完毕"));
    EXPECT_EQ(page->store.state.load(), BatchIdle);
    EXPECT_EQ(page->timerId, 0);
}
