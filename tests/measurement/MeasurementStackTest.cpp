// The measurement stack with no widget at all, on the shipped simulated scene: the session's own
// acquisition thread reads the scene's first spectrometer and its frame reaches the record store
// through the conductor, with the scene's wavelengths and counts; the same frame, handed in as a
// remote instance hands its frames, is measured in every running mode against numpy on the same
// numbers; the follow-ups come as decisions; a session host attached later is the one asked.
#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/CollectConfiguration.h"
#include "measurement/DeviceCorrections.h"
#include "measurement/DeviceSession.h"
#include "measurement/DeviceSessionHost.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSpectra.h"
#include "acquisition/LaserDrivers.h"
#include "records/DataSource.h"
#include "SceneStack.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString numpyList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "np.array([" + out.join(',') + "])";
}

class MeasurementStackTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("stack");
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        stack = std::make_unique<MeasurementStack>(state, drivers);
        stack->attachRecordStore(&store);
        choose([this](FrameSettings &s) { s.recordId = liveId; });
        QObject::connect(stack.get(), &MeasurementStack::acquisitionFollowUp, [this](const FrameFollowUps &next) {
            if (next.stage == FrameFollowUps::FollowedUp)
                followUps << next.followUp;
        });
        QObject::connect(&store, &DataSource::liveAcquisitionCommitted, [this] { ++commits; });
    }
    void TearDown() override
    {
        stack.reset();
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    ReferenceSpectra &refs() { return stack->references(); }
    void useMode(int mode)
    {
        SceneStack::useMode(*stack, state, mode);
    }
    // The operator's choices as a panel hands them: a changed copy in place of the last.
    void choose(const std::function<void(FrameSettings &)> &change)
    {
        FrameSettings settings = stack->conductor().description().settings();
        change(settings);
        stack->conductor().description().setSettings(settings);
    }
    // The spectrometers the session's own scan lists.
    QStringList scanDevices()
    {
        QStringList listed;
        bool scanned = false;
        QObject context;
        stack->session()->events().forwardScannedDevices(&context, [&](const QStringList &keys) {
            listed = keys;
            scanned = true;
        });
        EXPECT_TRUE(stack->session()->startScan());
        EXPECT_TRUE(TestSupport::waitFor([&] { return scanned && !stack->session()->status().acquisitionRunning(); }));
        return listed;
    }
    // This spectrometer the one acquired from, as the device panel's list selects it.
    void select(const QString &key)
    {
        stack->session()->threadSettings().setDeviceCount(1);
        stack->session()->source().selectDevice(0, key);
        ConfigManager::getInstance()->setCurrentDevice(key);
        state.setSelectedSpectrometer(key);
        choose([&key](FrameSettings &s) { s.device = key; });
    }
    // One single acquisition of the selected spectrometer, stored as the live record.
    bool acquireOnce(quint64 us)
    {
        if (stack->session()->integration().setIntegrationTime(us, 0, 0).isRefused())
            return false;
        CollectControls controls;
        controls.integrationUs = us;
        controls.laserAuto = false;
        state.setCollectState(COLLECT_SINGLE);
        const int before = commits;
        if (!stack->session()->startConfigured(collectConfiguration(controls, CollectTaskSingle)))
            return false;
        return TestSupport::waitFor([&] { return commits > before && !stack->session()->status().acquisitionRunning(); });
    }
    // The scene's first spectrometer listed by the session's own scan and selected.
    QString scanAndSelect() { return SceneStack::selectFirstSpectrometer(*stack); }

    std::unique_ptr<SettingsSandbox> sandbox;
    WorkbenchState state;
    LaserDrivers drivers;
    DataSource store;
    QUuid liveId = QUuid::createUuid();
    std::unique_ptr<MeasurementStack> stack;
    QList<FrameFollowUp> followUps;
    int commits = 0;
};

} // namespace

TEST_F(MeasurementStackTest, TheSessionsFrameReachesTheStoreWithTheScenesWavelengthsAndCounts)
{
    useMode(RUNNING_MODE_SPECTROMETER);
    const QString key = scanAndSelect();
    ASSERT_FALSE(key.isEmpty());
    // 20 ms: the scene's brightest line (546.1 nm, 300 counts a millisecond) stays far below full scale.
    ASSERT_FALSE(stack->session()->integration().setIntegrationTime(20000, 0, 0).isRefused());
    CollectControls controls;
    controls.integrationUs = 20000;
    controls.laserAuto = false;
    state.setCollectState(COLLECT_SINGLE);
    ASSERT_TRUE(stack->session()->startConfigured(collectConfiguration(controls, CollectTaskSingle)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return commits > 0 && !stack->session()->status().acquisitionRunning(); }));
    // No widget was needed, none was made.
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());

    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.indexOfId(liveId), 0);
    const SpectrumArraySet arrays = store.arraysAt(0);
    const int n = arrays.wavelengths.size();
    // The scene's spectrometer: 2048 pixels on 340 + 0.3125 i - 1.2e-6 i² nm.
    ASSERT_EQ(n, 2048);
    for (int i : {0, 1, 700, 2047})
        EXPECT_NEAR(arrays.wavelengths[i], 340.0 + 0.3125 * i - 1.2e-6 * i * i, 1e-9) << i;
    // The counts of the scene's definition: a dark of 800 + 0.05 t (t in ms) under Gaussian lines
    // of countsPerMs · t, read with a noise of 4 counts (eight of them are a generous bound).
    const struct { double nm, width, perMs; } lines[] = {
        {560.0, 90.0, 60.0},  {870.0, 150.0, 8.0},  {404.7, 1.2, 80.0}, {435.8, 1.2, 220.0}, {546.1, 1.2, 300.0},
        {577.0, 1.3, 90.0},   {579.1, 1.3, 85.0},   {696.5, 1.5, 40.0}, {763.5, 1.5, 55.0},  {811.5, 1.5, 35.0},
    };
    const double tMs = 20.0;
    double largest = 0.0;
    int brightest = 0;
    for (int i = 0; i < n; ++i) {
        const double nm = arrays.wavelengths[i];
        double signal = 0.0;
        for (const auto &line : lines)
            signal += line.perMs * std::exp(-0.5 * std::pow((nm - line.nm) / line.width, 2));
        const double expected = 800.0 + 0.05 * tMs + signal * tMs;
        ASSERT_NEAR(arrays.rawSpectra[i], expected, 32.0) << "pixel " << i;
        if (arrays.rawSpectra[i] > largest) {
            largest = arrays.rawSpectra[i];
            brightest = i;
        }
    }
    EXPECT_NEAR(arrays.wavelengths[brightest], 546.1, 0.35);
    // Outside Raman mode the spectrometer shows the counts over the frame's dark.
    ASSERT_EQ(arrays.processedSpectra.size(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_DOUBLE_EQ(arrays.processedSpectra[i], arrays.rawSpectra[i] - arrays.darkSpectra.value(i)) << i;
    EXPECT_EQ(store.recordAt(0).value(RecordKey::IntgrTime).toString(), QString("20"));
    // A single shot outside a run: the newest record's peaks may be marked.
    EXPECT_EQ(followUps, QList<FrameFollowUp>{FrameFollowUp::MarkPeaks});
}

TEST_F(MeasurementStackTest, EveryRunningModeMeasuresTheScenesFrameAgainstNumpy)
{
    const QString key = scanAndSelect();
    ASSERT_FALSE(key.isEmpty());
    ASSERT_FALSE(stack->session()->integration().setIntegrationTime(20000, 0, 0).isRefused());
    // One frame of the scene, as the session reads it.
    useMode(RUNNING_MODE_SPECTROMETER);
    CollectControls controls;
    controls.integrationUs = 20000;
    controls.laserAuto = false;
    ASSERT_TRUE(stack->session()->startConfigured(collectConfiguration(controls, CollectTaskSingle)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return commits > 0 && !stack->session()->status().acquisitionRunning(); }));
    const SpectrumArraySet scene = store.arraysAt(0);
    const QVector<double> x = scene.wavelengths, s = scene.rawSpectra;
    const int n = x.size();
    ASSERT_GT(n, 0);
    // The references of the ratio modes, taken as the sample was (20 ms): a dark of the scene's
    // level and a white twice the sample's light; a flat radiometric calibration factor.
    const SceneStack::References made = SceneStack::makeReferences(*stack, x, s);
    const QVector<double> &d = made.d, &w = made.w, &cal = made.cal;
    choose([](FrameSettings &choices) {
        choices.excitation = 785.0;
        choices.laserLevel = "100";
    });

    struct Row
    {
        const char *name;
        int mode;
        bool absorbance;
        const char *numpy; // from x, s, d, w, cal; t = 20000 µs
    };
    const Row rows[] = {
        {"spectrometer", RUNNING_MODE_SPECTROMETER, false, "q=s-d"},
        {"transmission", RUNNING_MODE_TRANSMISSION, false, "q=100*(s-d)/(w-d)"},
        {"transmission as absorbance", RUNNING_MODE_TRANSMISSION, true, "q=-np.log10(np.abs(100*(s-d)/(w-d))/100)"},
        {"absorbance", RUNNING_MODE_ABSORBANCE, true, "q=-np.log10(np.abs(100*(s-d)/(w-d))/100)"},
        {"reflection", RUNNING_MODE_REFLECTION, false, "q=100*(s-d)/(w-d)"},
        {"radiometry", RUNNING_MODE_RADIOMETRY, false, "q=(s-d)/20000*cal"},
        {"concentration", RUNNING_MODE_CONCENTRATION, false, "q=-np.log10(np.abs(100*(s-d)/(w-d))/100)"},
        // The gauge reads its power through the radiometric calibration, over its own dark.
        {"laser gauge", RUNNING_MODE_LASER_GAUGE, false, "q=(s-d)/20000*cal"},
        // Raman: the counts over the dark scaled by the radiometric calibration, on the shift
        // axis 1e7/785 - 1e7/x.
        {"raman", RUNNING_MODE_RAMAN, false, "q=(s-d)*cal"},
    };
    QString script = QString("import numpy as np\nx=%1\ns=%2\nd=%3\nw=%4\ncal=%5\n")
                         .arg(numpyList(x), numpyList(s), numpyList(d), numpyList(w), numpyList(cal));
    for (const Row &row : rows)
        script += QString("%1\nprint(' '.join(repr(float(v)) for v in q))\n").arg(row.numpy);
    script += "print(' '.join(repr(float(v)) for v in 1e7/785.0-1e7/x))\n";
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    const size_t rowCount = sizeof(rows) / sizeof(rows[0]);
    ASSERT_EQ(expected.size(), size_t(n) * (rowCount + 1));

    size_t k = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        useMode(row.mode);
        choose([&row](FrameSettings &choices) { choices.absorbance = row.absorbance; });
        followUps.clear();
        const int before = commits;
        // As a remote instance's frame arrives: through the stack's entry.
        stack->takeFrame(x, d, s, CollectTaskContinuous);
        ASSERT_EQ(commits, before + 1);
        const MeasurementResult &result = stack->pipeline().lastResult();
        EXPECT_EQ(result.runningMode, row.mode);
        const SpectrumArraySet a = store.arraysAt(store.indexOfId(liveId));
        ASSERT_EQ(a.processedSpectra.size(), n);
        EXPECT_EQ(a.rawSpectra, s);
        for (int i = 0; i < n; ++i, ++k) {
            const double e = expected[k];
            ASSERT_NEAR(a.processedSpectra[i], e, 1e-9 * std::max(1.0, std::abs(e))) << "pixel " << i;
        }
        if (row.mode == RUNNING_MODE_RAMAN) {
            ASSERT_EQ(a.ramanShifts.size(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(a.ramanShifts[i], expected[size_t(n) * rowCount + size_t(i)], 1e-9) << "shift " << i;
        }
        // A continuous frame: the progress count starts again.
        EXPECT_EQ(followUps, QList<FrameFollowUp>{FrameFollowUp::RestartProgress});
    }
    EXPECT_TRUE(QApplication::allWidgets().isEmpty());
}

TEST_F(MeasurementStackTest, ASessionHostAttachedLaterIsTheOneAskedAndANullOneIsNoneAgain)
{
    struct NotedHost : DeviceSessionHost
    {
        QList<quint64> stored;
        void storeIntegrationTime(quint64 us) override { stored << us; }
        void reportRefusal(const QString &) override {}
    } host;
    const QString key = scanAndSelect();
    ASSERT_FALSE(key.isEmpty());
    // Without a host the time the device took is in force, and nothing is stored.
    ASSERT_FALSE(stack->session()->integration().setIntegrationTime(30000, 0, 0).isRefused());
    EXPECT_EQ(stack->session()->integration().integrationTimeUs(), 30000u);
    EXPECT_EQ(stack->conductor().integrationTimeInForceUs(), 30000u);
    stack->attachSessionAndPipeline(&host, nullptr);
    ASSERT_FALSE(stack->session()->integration().setIntegrationTime(40000, 0, 0).isRefused());
    EXPECT_EQ(host.stored, QList<quint64>{40000});
    stack->attachSessionAndPipeline(nullptr, nullptr);
    ASSERT_FALSE(stack->session()->integration().setIntegrationTime(50000, 0, 0).isRefused());
    EXPECT_EQ(host.stored, QList<quint64>{40000});
}

TEST_F(MeasurementStackTest, WithoutAStoreAFrameIsMeasuredAndNothingIsKeptOrFollowedUpFromIt)
{
    stack->attachRecordStore(nullptr);
    useMode(RUNNING_MODE_SPECTROMETER);
    stack->takeFrame({500, 510}, {1, 2}, {11, 22}, CollectTaskContinuous);
    EXPECT_EQ(stack->pipeline().lastResult().status, MeasurementResult::Measured);
    EXPECT_EQ(store.count(), 0);
    // The follow-up is still decided: the acquisition's own pages run it.
    EXPECT_EQ(followUps, QList<FrameFollowUp>{FrameFollowUp::RestartProgress});
}

// The shipped scene's two spectrometers (2,048 and 1,024 pixels) measured in Raman mode in turn,
// both ways: the program folder's offsets fit the first, whose wavenumber axis has them every
// time; the second's frames are measured without them, told once per change, and the offsets
// stay as they were for the first.
TEST_F(MeasurementStackTest, EachSpectrometerKeepsItsWavelengthOffsetsWhileTheOtherMeasures)
{
    const QStringList keys = scanDevices();
    ASSERT_EQ(keys.size(), 2);
    useMode(RUNNING_MODE_RAMAN);
    choose([](FrameSettings &s) {
        s.excitation = 785.0;
        s.laserLevel = "100";
    });
    const QVector<double> offsets(2048, 0.5);
    stack->corrections().setWavelengthOffsets(offsets);
    struct Step
    {
        int device;
        int pixels;
        bool offset; // the wavenumbers take the 0.5 nm
        bool told;   // the frame tells that the offsets do not fit it
    };
    const Step steps[] = {
        {0, 2048, true, false}, {1, 1024, false, true}, {1, 1024, false, false},
        {0, 2048, true, false}, {1, 1024, false, true}, {0, 2048, true, false},
    };
    int k = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << k++ << " device " << step.device);
        select(keys[step.device]);
        ASSERT_TRUE(acquireOnce(20000));
        const SpectrumArraySet a = store.arraysAt(store.indexOfLive());
        ASSERT_EQ(a.wavelengths.size(), step.pixels);
        ASSERT_EQ(a.ramanShifts.size(), step.pixels);
        for (int i : {0, step.pixels / 2, step.pixels - 1}) {
            const double w = a.wavelengths[i] + (step.offset ? 0.5 : 0.0);
            EXPECT_NEAR(a.wavenumbers[i], 1e7 / w, 1e-9) << i;
            EXPECT_NEAR(a.ramanShifts[i], 1e7 / 785.0 - 1e7 / w, 1e-9) << i;
        }
        const QString tip = stack->pipeline().lastResult().tip;
        EXPECT_EQ(tip.contains("2048") && tip.contains("1024"), step.told) << tip.toStdString();
        EXPECT_EQ(stack->corrections().wavelengthOffsets(keys[0]), offsets);
        EXPECT_EQ(stack->corrections().wavelengthOffsets(keys[1]), offsets);
    }
}
