// The frame conductor with a fake view: each running mode's frame goes, in order, from the
// controller's answer through the measurement to the store's live record, the follow-up decisions
// and the hub; a refused frame stops at once; the live record's rule of the store; the frame is
// described from the settings value and the workbench state, not asked of a view.
#include "measurement/DeviceCorrections.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementHubHost.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "records/DataSource.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class ConductedDeviceHost : public MeasurementPipelineHost
{
public:
    int mode = RUNNING_MODE_SPECTROMETER;
    int takePendingReference(const QVector<double> &) override { return mode; }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        g.integrationTimes = {1000.0};
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override { return ratioDevices(wavelengths); }
    void joinSegments(QVector<double> &) override {}
};

// The hub's neighbours: every call noted in the shared log.
class LoggingHubHost : public MeasurementHubHost
{
public:
    explicit LoggingHubHost(QStringList &log) : log(log) {}
    void answerController(const QVector<double> &, const QVector<double> &, const QVector<double> &) override
    {
        log << "hub: answer";
    }
    ColourResultPanel &colourPanel() override
    {
        log << "hub: colour";
        return MeasurementHubHost::colourPanel();
    }
    bool superSpeedFinished() const override
    {
        log << "hub: run end";
        return false;
    }
    QStringList &log;
};

// The device panel as a log of what it was shown.
class FakeFrameView : public FrameViewHost
{
public:
    explicit FakeFrameView(QStringList &log) : log(log) {}
    void frameArrived(int) override { log << "arrived"; }
    void frameFinished() override { log << "finished"; }
    void showNotices(const MeasurementResult &, const QVector<double> &) override { log << "notices"; }
    void recollect(const MeasurementResult &) override { log << "recollect"; }
    void openRamanView(const QVector<double> &shifts) override
    {
        log << "raman view";
        viewShifts = shifts;
    }
    void showDynamicPeak() override { log << "dynamic peak"; }

    QStringList &log;
    QVector<double> viewShifts;
};

// What a follow-up decision names in the log.
QString followUpName(const FrameFollowUps &next)
{
    if (next.stage == FrameFollowUps::Stored)
        return QString("stored%1%2").arg(next.timeSeriesSample ? " +series" : "").arg(next.autoSave ? " +save" : "");
    switch (next.followUp) {
    case FrameFollowUp::NextPeriodShot: return "follow-up: period";
    case FrameFollowUp::NextSequenceSample: return "follow-up: sequence";
    case FrameFollowUp::NextScanPoint: return "follow-up: scan";
    case FrameFollowUp::MarkPeaks: return "follow-up: peaks";
    case FrameFollowUp::KeepRecord: return "follow-up: keep";
    case FrameFollowUp::RestartProgress: return "follow-up: progress";
    default: return "follow-up: none";
    }
}

class FrameConductorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameLinks links;
        links.view = &view;
        links.store = &store;
        links.followUpSink = [this](const FrameFollowUps &next) { log << followUpName(next); };
        links.corrections = &corrections;
        conductor.attach(links);
        state.setCollectState(COLLECT_CONTINUOUS);
        // The live record's id, as the window's record page gives it with every frame.
        choose([this](FrameSettings &s) { s.recordId = liveId; });
        useMode(RUNNING_MODE_SPECTROMETER);
        QObject::connect(&store, &DataSource::liveAcquisitionCommitted, [this](const QUuid &, bool appended) {
            log << (appended ? "store: live appended" : "store: live replaced");
        });
    }
    // The operator's choices as a panel hands them: a changed copy in place of the last.
    void choose(const std::function<void(FrameSettings &)> &change)
    {
        FrameSettings settings = conductor.description().settings();
        change(settings);
        conductor.description().setSettings(settings);
    }
    // What the conductor is attached to, a changed copy in place of the last.
    void relink(const std::function<void(FrameLinks &)> &change)
    {
        FrameLinks links = conductor.links();
        change(links);
        conductor.attach(links);
    }
    void useMode(int mode)
    {
        ProcessingSettings settings = pipeline.settings().pending();
        settings.runningMode = mode;
        pipeline.settings().set(settings);
        device.mode = mode;
    }

    QStringList log;
    DeviceCorrections corrections;
    ReferenceSlots refs;
    ModeGathering gathering;
    ConductedDeviceHost device;
    MeasurementPipeline pipeline{refs, gathering, device};
    LoggingHubHost hubHost{log};
    MeasurementHub hub{pipeline, hubHost};
    DataSource store;
    WorkbenchState state;
    QUuid liveId = QUuid::createUuid();
    FakeFrameView view{log};
    FrameConductor conductor{pipeline, hub, state};
};

} // namespace

TEST_F(FrameConductorTest, ASpectrometerFrameReachesTheStoreThenTheFollowUpThenTheHub)
{
    conductor.takeFrame({500, 510, 520, 530}, {1, 2, 3, 4}, {10, 20, 30, 40}, CollectTaskContinuous);
    EXPECT_EQ(log, QStringList({"hub: answer", "arrived", "notices", "store: live appended", "stored +series +save",
                                "follow-up: progress", "dynamic peak", "finished", "hub: run end"}));
    ASSERT_EQ(store.count(), 1);
    // Outside Raman mode the spectrometer shows the counts over the dark.
    EXPECT_EQ(store.arraysAt(0).processedSpectra, QVector<double>({9, 18, 27, 36}));
    EXPECT_EQ(store.arraysAt(0).rawSpectra, QVector<double>({10, 20, 30, 40}));
    EXPECT_EQ(store.indexOfId(liveId), 0);
}

TEST_F(FrameConductorTest, ATransmissionFrameHandsItsQuantityToTheHubsColourAfterTheStore)
{
    useMode(RUNNING_MODE_TRANSMISSION);
    refs.references(RUNNING_MODE_TRANSMISSION).dark = {10, 20};
    refs.references(RUNNING_MODE_TRANSMISSION).whiteDark = {10, 20};
    refs.references(RUNNING_MODE_TRANSMISSION).white = {210, 420};
    refs.referenceIntegrationTimes = {1000.0};
    refs.referenceIntegrationUs = 1000;
    conductor.takeFrame({500, 600}, {10, 20}, {110, 120}, CollectTaskContinuous);
    EXPECT_EQ(log, QStringList({"hub: answer", "arrived", "notices", "store: live appended", "stored +series +save",
                                "follow-up: progress", "dynamic peak", "finished", "hub: colour", "hub: run end"}));
    // 100 (s - d) / (w - d) percent, the sample and the white taken at the same time: 100 / 200
    // and 100 / 400 (a quantity that is not flat has its colour computed).
    ASSERT_EQ(store.count(), 1);
    const QVector<double> t = store.arraysAt(0).processedSpectra;
    ASSERT_EQ(t.size(), 2);
    EXPECT_NEAR(t[0], 50.0, 1e-12);
    EXPECT_NEAR(t[1], 25.0, 1e-12);
}

TEST_F(FrameConductorTest, ARamanFrameIsStoredWithItsShiftsAndOpensTheView)
{
    useMode(RUNNING_MODE_RAMAN);
    // The laser's choices as the panel hands them on.
    choose([](FrameSettings &s) {
        s.excitation = 785.0;
        s.laserLevel = "50";
    });
    const QVector<double> nm = {800, 850, 900};
    conductor.takeFrame(nm, {100, 100, 100}, {400, 900, 250}, CollectTaskContinuous);
    EXPECT_EQ(log, QStringList({"hub: answer", "arrived", "notices", "store: live appended", "raman view",
                                "stored +series +save", "follow-up: progress", "finished", "hub: run end"}));
    ASSERT_EQ(store.count(), 1);
    const SpectrumArraySet arrays = store.arraysAt(0);
    EXPECT_EQ(arrays.processedSpectra, QVector<double>({300, 800, 150}));
    // 1e7 / 785 - 1e7 / λ, in cm⁻¹.
    const double expected[] = {238.8535031847132, 974.1476208317727, 1627.7423920736019};
    ASSERT_EQ(arrays.ramanShifts.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(arrays.ramanShifts[i], expected[i], 1e-9) << i;
    EXPECT_EQ(view.viewShifts, arrays.processedRamanShifts);
}

TEST_F(FrameConductorTest, ARefusedFrameFreesThePanelAndGoesNoFurther)
{
    // An axis and a spectrum of different lengths cannot be measured.
    conductor.takeFrame({500, 510, 520}, {0, 0}, {10, 20}, CollectTaskContinuous);
    EXPECT_EQ(log, QStringList({"hub: answer", "arrived", "finished"}));
    EXPECT_EQ(store.count(), 0);
}

TEST_F(FrameConductorTest, ASingleShotOutsideARunHasItsPeaksMarkedOnTheStoredRecord)
{
    state.setCollectState(COLLECT_IDLE);
    conductor.takeFrame({500, 510}, {0, 0}, {5, 7}, CollectTaskSingle);
    // Idle: no automatic file; the peaks are marked on the record the store holds by then.
    EXPECT_TRUE(log.contains("stored +series"));
    EXPECT_TRUE(log.contains("follow-up: peaks"));
    EXPECT_LT(log.indexOf("store: live appended"), log.indexOf("follow-up: peaks"));
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.yDataAt(0), QVector<double>({5, 7}));
}

TEST_F(FrameConductorTest, TheNewestLiveFrameReplacesTheLiveRecordUntilItIsRemoved)
{
    conductor.takeFrame({500, 510}, {0, 0}, {1, 2}, CollectTaskContinuous);
    conductor.takeFrame({500, 510}, {0, 0}, {3, 4}, CollectTaskContinuous);
    EXPECT_EQ(log.count("store: live appended"), 1);
    EXPECT_EQ(log.count("store: live replaced"), 1);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.arraysAt(0).processedSpectra, QVector<double>({3, 4}));

    // Another record joins; the live one stays record 0 and is replaced in place.
    SpectrumRecord kept;
    kept.insert(RecordKey::Id, QUuid::createUuid());
    store.append(store.arraysAt(0), kept);
    conductor.takeFrame({500, 510}, {0, 0}, {5, 6}, CollectTaskContinuous);
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.arraysAt(0).processedSpectra, QVector<double>({5, 6}));
    EXPECT_EQ(store.arraysAt(1).processedSpectra, QVector<double>({3, 4}));

    // Removed, the live record comes back as a new record with the next frame.
    store.removeAt(0);
    conductor.takeFrame({500, 510}, {0, 0}, {7, 8}, CollectTaskContinuous);
    EXPECT_EQ(log.count("store: live appended"), 2);
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.indexOfId(liveId), 1);
    EXPECT_EQ(store.arraysAt(1).processedSpectra, QVector<double>({7, 8}));
}

TEST_F(FrameConductorTest, TheFrameIsDescribedFromTheSettingsValueNotAskedOfAView)
{
    const QVector<double> offsets{0.5, 0.25};
    const QVector<double> background{1, 2};
    FrameSettings s;
    s.recordId = liveId;
    s.softAverage = 4;
    s.averages = 12;
    s.device = "SIM-7";
    s.absorbance = true;
    s.displayMode = 2;
    s.radiationStart = 380;
    s.radiationEnd = 780;
    s.autoIntegration = true;
    s.gateIntegrationUs = 250000;
    s.excitation = 532.0;
    s.laserLevel = "75";
    conductor.description().setSettings(s);
    // The spectrometer's own corrections, not the frame's settings.
    corrections.setWavelengthOffsets({9, 9, 9});
    corrections.setWavelengthOffsets("SIM-7", offsets);
    *corrections.ambientBackgroundStore() = background;
    state.setCollectState(COLLECT_PERIODIC);
    refs.radiaCalibrationX = {500, 510};
    refs.radiaCalibrationY = {1e-3, 2e-3};
    relink([this](FrameLinks &links) { links.references = &refs; });

    const MeasurementFrame plain = conductor.describeFrame({500, 510}, {1, 1}, {5, 6}, CollectTaskSingle, false);
    const MeasurementFrame raman = conductor.describeFrame({500, 510}, {1, 1}, {5, 6}, CollectTaskSingle, true);
    // Without a session the controls' first time (1000 µs) is in force.
    for (const MeasurementFrame *f : {&plain, &raman}) {
        EXPECT_EQ(f->code, int(CollectTaskSingle));
        EXPECT_EQ(f->collectState, int(COLLECT_PERIODIC));
        EXPECT_EQ(f->integrationTimeUs, 1000u);
        EXPECT_EQ(f->softAverage, 4);
        EXPECT_EQ(f->averages, 12);
        EXPECT_EQ(f->device, QString("SIM-7"));
        EXPECT_TRUE(f->absorbance);
        EXPECT_EQ(f->displayMode, 2);
        EXPECT_EQ(f->recordId, liveId);
        EXPECT_EQ(f->radiationStart, 380.0);
        EXPECT_EQ(f->radiationEnd, 780.0);
    }
    // Only a Raman frame carries the Raman fields.
    EXPECT_FALSE(plain.autoIntegration);
    EXPECT_EQ(plain.excitation, 0.0);
    EXPECT_TRUE(plain.wavelengthOffsets.isEmpty());
    EXPECT_TRUE(plain.radiaCalibrationX.isEmpty());
    EXPECT_TRUE(raman.autoIntegration);
    EXPECT_EQ(raman.gateIntegrationUs, 250000u);
    EXPECT_EQ(raman.excitation, 532.0);
    EXPECT_EQ(raman.laserLevel, QString("75"));
    EXPECT_EQ(raman.ambientBackground, background);
    EXPECT_EQ(raman.wavelengthOffsets, offsets);
    EXPECT_EQ(raman.radiaCalibrationX, refs.radiaCalibrationX);
    EXPECT_EQ(raman.radiaCalibrationY, refs.radiaCalibrationY);
}

TEST_F(FrameConductorTest, TheAutomaticFileIsOfferedByTheTriggerAndTheAcquisitionState)
{
    struct Case
    {
        const char *name;
        int mode;
        int trigger;
        int collect;
        bool autoSave;
        bool series;
    };
    const Case cases[] = {
        {"continuous", RUNNING_MODE_SPECTROMETER, TriggerNormal, COLLECT_CONTINUOUS, true, true},
        {"idle", RUNNING_MODE_SPECTROMETER, TriggerNormal, COLLECT_IDLE, false, true},
        // The fast-save writer stores every frame of an ultra-fast external run itself.
        {"ultra-fast external", RUNNING_MODE_SPECTROMETER, TriggerHighSpeedExternal, COLLECT_CONTINUOUS, false, true},
        {"Raman continuous", RUNNING_MODE_RAMAN, TriggerNormal, COLLECT_CONTINUOUS, true, true},
        // A Raman frame outside an acquisition is filed but not sampled into a time series.
        {"Raman idle", RUNNING_MODE_RAMAN, TriggerNormal, COLLECT_IDLE, true, false},
        {"Raman ultra-fast external", RUNNING_MODE_RAMAN, TriggerHighSpeedExternal, COLLECT_CONTINUOUS, true, true},
    };
    QList<FrameFollowUps> stored;
    relink([&stored](FrameLinks &links) {
        links.followUpSink = [&stored](const FrameFollowUps &next) {
            if (next.stage == FrameFollowUps::Stored)
                stored << next;
        };
    });
    choose([](FrameSettings &s) { s.excitation = 785.0; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useMode(c.mode);
        state.setTriggerMode(c.trigger);
        state.setCollectState(c.collect);
        stored.clear();
        conductor.takeFrame({800, 850}, {0, 0}, {10, 20}, CollectTaskContinuous);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].autoSave, c.autoSave);
        EXPECT_EQ(stored[0].timeSeriesSample, c.series);
        EXPECT_EQ(stored[0].raman, c.mode == RUNNING_MODE_RAMAN);
    }
}

// The frames of a continuous run are told as the run's, the one read as Stop ended it (the state
// already idle, the final code) included, so its file goes to the run's folder; a single shot's
// frame, before or after a run, is not.
TEST_F(FrameConductorTest, TheFrameReadAsStopEndsARunIsTheRunsFrame)
{
    useMode(RUNNING_MODE_RAMAN);
    choose([](FrameSettings &s) { s.excitation = 785.0; });
    QList<FrameFollowUps> stored;
    relink([&stored](FrameLinks &links) {
        links.followUpSink = [&stored](const FrameFollowUps &next) {
            if (next.stage == FrameFollowUps::Stored)
                stored << next;
        };
    });
    struct Step
    {
        const char *name;
        int collect;
        int code;
        bool ofRun;
    };
    const Step steps[] = {
        {"a single before the run", COLLECT_SINGLE, SpectrumCodeFinal, false},
        {"the single's frame once idle", COLLECT_IDLE, SpectrumCodeFinal, false},
        {"the run", COLLECT_CONTINUOUS, CollectTaskContinuous, true},
        {"the run again", COLLECT_CONTINUOUS, CollectTaskContinuous, true},
        {"the frame read as Stop ended it", COLLECT_IDLE, SpectrumCodeFinal, true},
        {"a later frame while idle", COLLECT_IDLE, SpectrumCodeFinal, false},
        {"a single after the run", COLLECT_SINGLE, SpectrumCodeFinal, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        stored.clear();
        state.setCollectState(step.collect);
        conductor.takeFrame({800, 850}, {0, 0}, {10, 20}, step.code);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].ofContinuousRun, step.ofRun);
    }
}
