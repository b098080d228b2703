// What follows a stored frame, with no widget at all, on the shipped simulated scene: in every
// running mode each follow-up the runner has is run from the record store and the choices as
// values: the automatic and continuous files written (headed by the live record's quantity, with
// its values), a time-series sample taken, a period shot counted with its file, a sequence sample
// kept, a scan point's files, the peaks of a single shot marked on the stored list, a spectrum
// kept as a record; the view is told each with the values to show.
#include "acquisition/LaserDrivers.h"
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/CollectConfiguration.h"
#include "measurement/DeviceSession.h"
#include "measurement/FastSaveFiles.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameFollowUpRunner.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSpectra.h"
#include "records/DataSource.h"
#include "records/RecordQuantity.h"
#include "SceneStack.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// What the runner told, in order.
class NotedView : public FollowUpView
{
public:
    QStringList told;
    QVector<double> peaksY;
    QVector<double> keptSpectrum;
    SpectrumRecord keptItem;
    void singleShotEnded() override { told << "single shot ended"; }
    void takeTimeSeriesSample() override { told << "time-series sample"; }
    void restartPeriodTimer(bool immediate) override { told << QString("period timer %1").arg(immediate); }
    void keepSequenceSpectrum(int state, const QVector<double> &spectrum) override
    {
        told << QString("keep sequence %1").arg(state);
        keptSpectrum = spectrum;
    }
    void scheduleNextSequenceSample(int state) override { told << QString("next sequence %1").arg(state); }
    void scanPointCollected() override { told << "scan point"; }
    void markPeaks(const QVector<double> &, const QVector<double> &y, bool calibration) override
    {
        told << QString("peaks %1").arg(calibration);
        peaksY = y;
    }
    void showKeptRecord(const SpectrumRecord &item) override
    {
        told << "kept record";
        keptItem = item;
    }
    void restartProgress() override { told << "progress"; }
};

class Pages : public FollowUpHost
{
public:
    QString periodPath;
    bool accumulate = false;
    FollowUpScanPoint point;
    QString periodSavePath() const override { return periodPath; }
    int periodRunCounter() const override { return 1; }
    bool sequenceAccumulates(int) const override { return accumulate; }
    FollowUpScanPoint scanPoint() const override { return point; }
};

class Files : public SpectrumFileHost
{
public:
    const WorkbenchState *state = nullptr;
    int collectState() const override { return state->collectState(); }
};

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}

class FrameFollowUpRunnerTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("runner");
        dir = TestSupport::makeTempDir("runner");
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        state.setDisplayMode(DISPLAY_PROCESSED);
        stack = std::make_unique<MeasurementStack>(state, drivers);
        stack->attachRecordStore(&store);
        SceneStack::chooseFrameSettings(*stack, [this](FrameSettings &s) { s.recordId = liveId; });
        files.state = &state;
        stack->attachFollowUps(&pages, &files, nullptr);
        stack->attachViews(nullptr, &view);
    }
    void TearDown() override
    {
        stack.reset();
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    void useMode(int mode)
    {
        SceneStack::useMode(*stack, state, mode);
    }
    // A frame of the scene read by the session's own thread, and the references of every mode.
    void readScene()
    {
        ASSERT_FALSE(SceneStack::selectFirstSpectrometer(*stack).isEmpty());
        ASSERT_FALSE(stack->session()->integration().setIntegrationTime(20000, 0, 0).isRefused());
        useMode(RUNNING_MODE_SPECTROMETER);
        QObject context;
        int commits = 0;
        QObject::connect(&store, &DataSource::liveAcquisitionCommitted, &context, [&] { ++commits; });
        CollectControls controls;
        controls.integrationUs = 20000;
        controls.laserAuto = false;
        ASSERT_TRUE(stack->session()->startConfigured(collectConfiguration(controls, CollectTaskSingle)));
        ASSERT_TRUE(TestSupport::waitFor([&] { return commits > 0 && !stack->session()->status().acquisitionRunning(); }));
        x = store.arraysAt(0).wavelengths;
        s = store.arraysAt(0).rawSpectra;
        const int n = x.size();
        ASSERT_GT(n, 0);
        d = SceneStack::makeReferences(*stack, x, s, 0.0).d;
        SceneStack::chooseFrameSettings(*stack, [](FrameSettings &choices) {
            choices.excitation = 785.0;
            choices.laserLevel = "100";
        });
    }
    // One frame of the scene in this state; the files it left under folder.
    QStringList frame(int code, int collectState, const QString &folder)
    {
        state.setCollectState(collectState);
        const QStringList before = filesUnder(folder);
        view.told.clear();
        stack->takeFrame(x, d, s, code);
        state.setCollectState(COLLECT_IDLE);
        QStringList after = filesUnder(folder);
        for (const QString &old : before)
            after.removeAll(old);
        return after;
    }
    // A spectrum file of one list: its header names the live record's quantity, its values the
    // live record's displayed list.
    void expectLiveFile(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        const ListQuantity q = RecordQuantity::ofList(store.recordAt(0), DISPLAY_PROCESSED, ListQuantity());
        ASSERT_GT(lines.size(), 1);
        EXPECT_EQ(lines[0].section(',', 1), RecordQuantity::followUpTitle(q));
        const QVector<double> &y = store.yDataAt(0);
        ASSERT_EQ(lines.size() - 1, y.size());
        for (int i = 0; i < y.size(); i += 173)
            EXPECT_NEAR(lines[i + 1].section(',', 1).toDouble(), y[i], 1e-5 * std::max(1.0, std::abs(y[i]))) << i;
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    WorkbenchState state;
    LaserDrivers drivers;
    DataSource store{state};
    QUuid liveId = QUuid::createUuid();
    std::unique_ptr<MeasurementStack> stack;
    Pages pages;
    Files files;
    NotedView view;
    QString dir;
    QVector<double> x, s, d, offsets;
};

} // namespace

TEST_F(FrameFollowUpRunnerTest, EveryFollowUpOfEveryModeRunsWithoutAWidget)
{
    readScene();
    if (HasFatalFailure())
        return;
    FrameFollowUpRunner &runner = stack->followUpRunner();
    FollowUpChoices &choices = runner.choices();
    const struct
    {
        const char *name;
        int mode;
    } modes[] = {
        {"spectrometer", RUNNING_MODE_SPECTROMETER}, {"raman", RUNNING_MODE_RAMAN},
        {"transmission", RUNNING_MODE_TRANSMISSION}, {"absorbance", RUNNING_MODE_ABSORBANCE},
        {"concentration", RUNNING_MODE_CONCENTRATION}, {"reflection", RUNNING_MODE_REFLECTION},
        {"radiometry", RUNNING_MODE_RADIOMETRY}, {"laser-gauge", RUNNING_MODE_LASER_GAUGE},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.name);
        useMode(m.mode);
        const QString base = dir + "/" + m.name;
        const FollowUpCounts before = runner.counts();

        // The automatic file of a single shot, and the peaks of it marked on the stored list.
        QDir().mkpath(base + "/auto");
        ConfigManager::getInstance()->setFastSavePath(base + "/auto");
        stack->session()->fastSave().beginFastSaveRun();
        choices.autoSaving = true;
        choices.markPeaks = true;
        QStringList written = frame(CollectTaskSingle, COLLECT_SINGLE, base);
        ASSERT_EQ(written.size(), 1) << written.join(' ').toStdString();
        expectLiveFile(written[0]);
        EXPECT_EQ(runner.counts().automaticFiles, before.automaticFiles + 1);
        EXPECT_EQ(runner.counts().peakMarks, before.peakMarks + 1);
        EXPECT_TRUE(view.told.contains("peaks 0")) << view.told.join(", ").toStdString();
        EXPECT_EQ(view.peaksY, store.yDataAt(0));

        // A continuous frame: its file, and the progress starts again.
        written = frame(CollectTaskContinuous, COLLECT_CONTINUOUS, base);
        ASSERT_EQ(written.size(), 1);
        expectLiveFile(written[0]);
        EXPECT_EQ(runner.counts().progressRestarts, before.progressRestarts + 1);
        EXPECT_TRUE(view.told.contains("progress"));
        choices.autoSaving = false;
        choices.markPeaks = false;

        // A time-series sample of a stored frame while the page records.
        choices.timeSeriesRecording = true;
        frame(CollectTaskContinuous, COLLECT_CONTINUOUS, base);
        choices.timeSeriesRecording = false;
        EXPECT_EQ(runner.counts().timeSeriesSamples, before.timeSeriesSamples + 1);
        EXPECT_TRUE(view.told.contains("time-series sample"));

        // A period shot: its file, the shot counted, the timer told to go on.
        QDir().mkpath(base + "/period");
        pages.periodPath = base + "/period/run.csv";
        stack->conductor().run() = FrameRun();
        written = frame(CollectTaskSingle, COLLECT_PERIODIC, base);
        ASSERT_EQ(written.size(), 1);
        expectLiveFile(written[0]);
        EXPECT_EQ(runner.counts().periodShots, before.periodShots + 1);
        EXPECT_TRUE(view.told.contains("period timer 0"));

        // A sequence sample kept in memory: the stored list handed over, the next one scheduled.
        pages.accumulate = true;
        frame(CollectTaskSingle, COLLECT_INTENSITY_SERIES, base);
        pages.accumulate = false;
        EXPECT_EQ(runner.counts().sequenceSamples, before.sequenceSamples + 1);
        EXPECT_EQ(view.keptSpectrum, store.yDataAt(0));
        EXPECT_TRUE(view.told.contains(QString("next sequence %1").arg(COLLECT_INTENSITY_SERIES)));

        // A scan point: its own file and the scan's row, the scan told to move on.
        const QString scan = base + "/scan";
        QDir().mkpath(scan);
        pages.point = FollowUpScanPoint();
        pages.point.indexY = 1;
        pages.point.scanName = "map";
        pages.point.folder = scan;
        pages.periodPath = scan;
        FrameRun run;
        run.scanSummaryFile = scan + "/summary.txt";
        stack->conductor().run() = run;
        written = frame(CollectTaskSingle, COLLECT_SCAN_POINT, scan);
        EXPECT_EQ(written.size(), 2) << written.join(' ').toStdString();
        EXPECT_EQ(runner.counts().scanPoints, before.scanPoints + 1);
        EXPECT_TRUE(view.told.contains("scan point"));

        // A spectrum kept as a record of its own (outside Raman mode).
        const int records = store.count();
        frame(CollectTaskKeepAsRecord, COLLECT_SINGLE, base);
        if (m.mode == RUNNING_MODE_RAMAN) {
            EXPECT_EQ(store.count(), records);
        } else {
            EXPECT_EQ(store.count(), records + 1);
            EXPECT_EQ(runner.counts().keptRecords, before.keptRecords + 1);
            EXPECT_TRUE(view.keptItem.value(RecordKey::Name).toString().startsWith(QString::fromUtf8("图谱")));
        }
        // Back to the live record alone.
        while (store.count() > 1)
            store.removeAt(store.count() - 1);
    }
    // No widget was needed, none was made.
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

// The saving choices decide: without automatic saving nothing is written, and an external-trigger
// run's frames are left to the fast-save writer (a single shot in that mode starts no writer: it
// is written here).
TEST_F(FrameFollowUpRunnerTest, NoAutomaticFileWithoutTheChoiceOrInAnExternalTriggerRun)
{
    readScene();
    if (HasFatalFailure())
        return;
    QDir().mkpath(dir + "/auto");
    ConfigManager::getInstance()->setFastSavePath(dir + "/auto");
    EXPECT_TRUE(frame(CollectTaskSingle, COLLECT_SINGLE, dir).isEmpty());
    stack->followUpRunner().choices().autoSaving = true;
    state.setTriggerMode(TriggerExternal);
    EXPECT_TRUE(frame(CollectTaskContinuous, COLLECT_CONTINUOUS, dir).isEmpty());
    EXPECT_EQ(frame(CollectTaskSingle, COLLECT_SINGLE, dir).size(), 1);
    state.setTriggerMode(TriggerNormal);
    EXPECT_EQ(frame(CollectTaskSingle, COLLECT_SINGLE, dir).size(), 1);
    EXPECT_EQ(stack->followUpRunner().counts().automaticFiles, 2);
}
