// The device panel's finished-spectrum path: the order of its steps, the busy flag on every path,
// the controller's copy, the live filters and rounding, the dispatch by the stored running mode
// and the colour, radiometry and ultra-fast follow-ups, and the Raman quality gate.
#include "ChildWidget.h"
#include "measurement/MeasurementStack.h"
#include "CollectThreadProbe.h"
#include "acquisition/CollectThread.h"
#include "colour/ColourResultPanel.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "measurement/MeasurementHub.h"
#include "PanelHookHosts.h"
#include "measurement/FrameFollowUpRunner.h"
#include "processing/KarlmanFilter.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ScriptedPrompter.h"
#include "measurement/RadiometryResultHook.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "acquisition/SuperSpeedReceiver.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>

#include <cmath>

#include <memory>

namespace {

// Stands in for the period panel: notes that the ultra-fast file was asked for.
class PeriodPanelProbe : public QObject, public SuperSpeedReceiver
{
    Q_OBJECT
public:
    int saves = 0;
public Q_SLOTS:
    void saveHightCollectData() override { ++saves; }
};

// Stands in for the radiometric panel and the result server.
class RadiometryProbe : public RadiometryResultHook
{
public:
    QStringList *events = nullptr;
    double flux(const QVector<double> &, const QVector<double> &) override
    {
        *events << "flux";
        return 12.5;
    }
    void sendResult(double peak, double flux) override { *events << QString("send %1 %2").arg(peak).arg(flux); }
};

// Stands in for the colour panel: its "计算" box and the quantities pushed to it.
class ColourProbe : public ColourResultPanel
{
public:
    bool computeTicked = true;
    QStringList pushed;
    bool isComputeEnabled() const override { return computeTicked; }
    void setXYZ(double, double, double) override { pushed << "XYZ"; }
    void setReflectance(double, double) override { pushed << "reflectance"; }
    void setSpectrumName(const QString &name) override { pushed << "name " + name; }
    QString currentRecordName() const override { return "sample"; }
};

// The window's pages as far as these tests look: the record store the processing hands its
// newest acquisition to.
class StoreHost : public MeasurementRecordHost
{
public:
    DataSource store;
    DataSource *recordStore() override { return &store; }
};

class DevicePanelHubTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("panelhub");
        Prompter::setInstance(&prompter);
        colourFolder = TestSupport::makeTempDir("colour");
        store()->setFastSavePath(colourFolder);
        panel = std::make_unique<DevicePanel>();
        panel->skipStartupScan();
        DevicePanel &p = *panel;
        hookHosts.install(*panel);
        hooks.remoteServerConnected = [this] { return server; };
        hooks.remoteSpectrumReply = [this](QVector<double>, QVector<double>, QVector<double> y) {
            events << QString("remote busy=%1").arg(busy());
            peerSpectrum = y;
        };
        hooks.addReadTime = [this](double) { events << QString("readTime busy=%1").arg(busy()); };
        hooks.liveFilterSwitches = [this] {
            events << QString("filters busy=%1").arg(busy());
            return switches;
        };
        hooks.windowShowTip = [this](const QString &text, int ms) { tips << QString("%1/%2").arg(text).arg(ms); };
        hooks.windowCollectFinished = [this] { events << QString("finished busy=%1").arg(busy()); };
        radiometry.events = &events;
        p.measurementHub().setRadiometryHook(&radiometry);
        p.measurementHub().setPeriodPage(&period);
        MeasurementHosts measurement;
        measurement.records = &pages;
        p.setMeasurementHosts(measurement);
        // Automatic saving on: a colour result is written beside the spectra.
        p.measurementStack().followUpRunner().choices().autoSaving = true;
        hooks.colourResults = [] { return QVariantMap{{"x", QVariantList{0.3}}}; };
    }
    void TearDown() override
    {
        panel.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    ConfigManager *store() const { return sandbox->store(); }
    int busy() const { return DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing() ? 1 : 0; }
    // What the processing left: the newest acquisition in the record store, measured on the mode
    // path (no excitation: the wavelengths stand for the Raman shifts) or the Raman path, and a
    // colour file. Forgotten once read.
    QStringList processed()
    {
        QStringList out;
        const SpectrumArraySet &last = pages.store.lastAcquisitionArrays();
        if (!last.rawSpectra.isEmpty())
            out << (last.ramanShifts == last.wavelengths ? "measured" : "measured as Raman");
        for (const QString &name : QDir(colourFolder).entryList({"*_color*.csv"}, QDir::Files)) {
            out << "colour file";
            QFile::remove(QDir(colourFolder).filePath(name));
        }
        pages.store.setLastAcquisition(SpectrumArraySet(), pages.store.lastAcquisitionRecord());
        return out;
    }

    // The filter switches and the export rounding below, set as the window sets them on a change.
    void setChoices()
    {
        panel->measurementStack().setLiveFilterSwitches(switches);
        WriterSettings writers = panel->workbenchState().writerSettings();
        writers.exportYRoundingEnabled = roundingOn;
        writers.exportYRoundingMode = roundingMode;
        panel->workbenchState().setWriterSettings(writers);
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    PanelHooks hooks;
    PanelHookHosts hookHosts{hooks};
    std::unique_ptr<DevicePanel> panel;
    PeriodPanelProbe period;
    RadiometryProbe radiometry;
    StoreHost pages;
    QString colourFolder;
    bool server = false;
    LiveFilterSwitches switches;
    bool roundingOn = false;
    int roundingMode = 0;
    QStringList events;
    QStringList tips;
    QVector<double> peerSpectrum;
};

TEST_F(DevicePanelHubTest, StepsRunInOrderWithTheBusyFlagAroundTheProcessing)
{
    server = true;
    panel->workbenchState().chooseRunningMode(RUNNING_MODE_RADIOMETRY);
    // The workbench measures in another mode than the chosen one; the chosen mode decides. (A
    // reference sub-code would not do: the reference it takes sets the state back to the chosen mode.)
    panel->workbenchState().setRunningMode(RUNNING_MODE_SPECTROMETER);
    CollectThreadProbe::superSpeedFinished(*DeviceSessionProbe::thread(panel->session())).store(true);
    QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);

    panel->measurementStack().takeFrame({400, 410, 420, 430}, {0, 0, 0, 0}, {1, 5, 3, 5}, CollectThread::TaskSingle);

    EXPECT_EQ(events, (QStringList{"remote busy=0", "readTime busy=0", "finished busy=0", "flux",
                                   "send 410 12.5"}));
    EXPECT_EQ(processed(), (QStringList{"measured", "colour file"}));
    // The measurement goes to the record store, not to the raw display.
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(period.saves, 1);
    EXPECT_EQ(busy(), 0);
}

TEST_F(DevicePanelHubTest, TheColourIsShownOnTheColourPanelTheWindowHandsOver)
{
    panel->workbenchState().chooseRunningMode(RUNNING_MODE_RADIOMETRY);
    // The running code the panel was built with stays, so no frame is taken as a radiometric reference.
    panel->workbenchState().setRunningMode(RUNNING_MODE_RAMAN);
    // Without a colour panel nothing is shown, but the colour file is still written.
    panel->measurementStack().takeFrame({400, 410, 420, 430}, {0, 0, 0, 0}, {1, 5, 3, 5}, CollectThread::TaskSingle);
    EXPECT_EQ(processed(), (QStringList{"measured", "colour file"}));

    ColourProbe colours;
    hooks.colourPanel = [&colours] { return &colours; };
    panel->measurementStack().takeFrame({400, 410, 420, 430}, {0, 0, 0, 0}, {1, 5, 3, 5}, CollectThread::TaskSingle);
    EXPECT_EQ(colours.pushed, (QStringList{"XYZ", "reflectance", "name sample"}));
    EXPECT_EQ(processed(), (QStringList{"measured", "colour file"}));

    // "计算" unticked: nothing reaches the panel.
    colours.pushed.clear();
    colours.computeTicked = false;
    panel->measurementStack().takeFrame({400, 410, 420, 430}, {0, 0, 0, 0}, {1, 5, 3, 5}, CollectThread::TaskSingle);
    EXPECT_TRUE(colours.pushed.isEmpty());
    hooks.colourPanel = nullptr;
}

TEST_F(DevicePanelHubTest, BrokenPayloadsAreDroppedAndTheFlagCleared)
{
    store()->setRunningMode(RUNNING_MODE_TRANSMISSION);
    QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);
    struct Payload
    {
        QVector<double> x, y;
    };
    const Payload payloads[] = {{{}, {}}, {{400, 410}, {}}, {{400, 410, 420}, {1, 2}}};
    for (const Payload &p : payloads) {
        events.clear();
        DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
        panel->measurementStack().takeFrame(p.x, {}, p.y, CollectThread::TaskContinuous);
        EXPECT_EQ(events, (QStringList{"readTime busy=1", "finished busy=0"}));
        EXPECT_EQ(busy(), 0);
    }
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(processed().isEmpty());
}

TEST_F(DevicePanelHubTest, ThePeerGetsTheUnfilteredSpectrum)
{
    server = true;
    switches.kalman = true;
    roundingOn = true;
    roundingMode = 1; // down
    setChoices();
    QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {2.5, 7.25}, CollectThread::TaskSingle);
    EXPECT_EQ(peerSpectrum, (QVector<double>{2.5, 7.25}));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.first().at(1).value<QVector<double>>(), (QVector<double>{2, 7}));

    // Without a connected controller nothing is sent.
    server = false;
    peerSpectrum.clear();
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {2.5, 7.25}, CollectThread::TaskSingle);
    EXPECT_TRUE(peerSpectrum.isEmpty());
}

TEST_F(DevicePanelHubTest, RoundingFollowsTheLabels)
{
    roundingOn = true;
    struct Case
    {
        int mode;
        double up, down;
    };
    // 0 up, 1 down, 2 half up, 3 toward zero.
    const Case cases[] = {{0, 3, -2}, {1, 2, -3}, {2, 3, -2}, {3, 2, -2}};
    for (const Case &c : cases) {
        roundingMode = c.mode;
        setChoices();
        QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);
        panel->measurementStack().takeFrame({1, 2}, {0, 0}, {2.5, -2.5}, CollectThread::TaskSingle);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.first().at(1).value<QVector<double>>(), (QVector<double>{c.up, c.down})) << c.mode;
    }
}

TEST_F(DevicePanelHubTest, ScatterCorrectionPassesTheFirstFrameAndDforgNeedsItsFields)
{
    switches.scatter = true;
    switches.dforg = true;
    switches.nText = "";
    switches.wgText = "3";
    store()->setMultipleScattering(2);
    setChoices();
    QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);
    const QVector<double> first{10, 20, 30, 25, 12};
    panel->measurementStack().takeFrame({1, 2, 3, 4, 5}, {}, first, CollectThread::TaskContinuous);
    ASSERT_EQ(shown.count(), 1);
    // The empty N field skips Dforg; a ring of one frame passes it unchanged.
    EXPECT_EQ(shown.first().at(1).value<QVector<double>>(), first);
}

TEST_F(DevicePanelHubTest, DispatchByTheChosenModeAndFlatResultsSkipColour)
{
    panel->workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
    panel->workbenchState().setRunningMode(RUNNING_MODE_TRANSMISSION);
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {3, 4}, CollectThread::TaskSingle);
    EXPECT_EQ(processed(), (QStringList{"measured as Raman"}));

    panel->workbenchState().chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {4, 4}, CollectThread::TaskSingle);
    EXPECT_EQ(processed(), (QStringList{"measured"}));

    panel->workbenchState().chooseRunningMode(RUNNING_MODE_SPECTROMETER);
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {3, 4}, CollectThread::TaskSingle);
    EXPECT_EQ(processed(), (QStringList{"measured"}));
    EXPECT_EQ(period.saves, 0);
}

TEST_F(DevicePanelHubTest, FrameReadOutsShowWhenTheGroupIsShown)
{
    childNamed<QGroupBox>(*panel, "frameInfoGroup")->setHidden(false);
    CollectThreadProbe::frameNumbers(*DeviceSessionProbe::thread(panel->session()))[0].store(65535);
    CollectThreadProbe::frameNumbers(*DeviceSessionProbe::thread(panel->session()))[1].store(250);
    panel->measurementStack().takeFrame({1}, {0}, {3}, CollectThread::TaskSingle);
    EXPECT_EQ(childNamed<QLabel>(*panel, "frameNumberLabel")->text(), "65535");
    EXPECT_EQ(childNamed<QLabel>(*panel, "frameIntervalLabel")->text(), "250");
}

TEST_F(DevicePanelHubTest, QualityGateDropsASaturatedRamanSpectrum)
{
    store()->setRunningMode(RUNNING_MODE_RAMAN);
    childNamed<QCheckBox>(*panel, "autoIntegrationCheck")->setChecked(true);
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS); // no new single acquisition while a continuous one runs
    panel->setIntegrationTimeUS(400000);
    QSignalSpy shown(panel.get(), &DevicePanel::spectrumArrived);
    QSignalSpy graded(panel.get(), &DevicePanel::qualityGraded);
    EXPECT_TRUE(std::isnan(panel->qualityGrade()));
    QVector<double> x(64), y(64, 1000.0);
    for (int i = 0; i < 64; ++i)
        x[i] = 500 + i;
    y[30] = 65535;
    panel->measurementStack().takeFrame(x, QVector<double>(64, 0.0), y, CollectThread::TaskContinuous);
    EXPECT_EQ(shown.count(), 0);
    // Dropped, but its grade 0 (saturated) is kept and told.
    ASSERT_EQ(graded.count(), 1);
    EXPECT_EQ(graded[0][0].toDouble(), 0.0);
    EXPECT_EQ(panel->qualityGrade(), 0.0);
    EXPECT_EQ(busy(), 0);
    EXPECT_EQ(tips, (QStringList{"信号太强, 降低积分时间。/300"}));
    EXPECT_EQ(panel->getIntegrationTimeUs(), 200000u);
    EXPECT_TRUE(processed().isEmpty());
}

TEST_F(DevicePanelHubTest, AutomaticIntegrationOffNeverChangesTheSpectrum)
{
    childNamed<QCheckBox>(*panel, "autoIntegrationCheck")->setChecked(false);
    QSignalSpy graded(panel.get(), &DevicePanel::qualityGraded);
    QVector<double> y(16, 65535.0), dark(16, 0.0);
    const QVector<double> before = y;
    EXPECT_TRUE(panel->checkSignalQuality(y, dark));
    EXPECT_EQ(y, before);
    EXPECT_TRUE(tips.isEmpty());
    // Nothing was graded.
    EXPECT_EQ(graded.count(), 0);
    EXPECT_TRUE(std::isnan(panel->qualityGrade()));
}

// Outside the Raman check a clipped frame still shows on the quality bar, as grade 0, and the
// next clean frame takes the 0 away again: back to the full bar where no check ever graded.
TEST_F(DevicePanelHubTest, AClippedFrameShowsOnTheQualityBarUntilACleanOne)
{
    store()->setRunningMode(RUNNING_MODE_SPECTROMETER);
    childNamed<QCheckBox>(*panel, "autoIntegrationCheck")->setChecked(false);
    const double full = double(DeviceSessionProbe::thread(panel->session())->getFullScaleCount());
    ASSERT_GT(full, 1000.0);
    QSignalSpy graded(panel.get(), &DevicePanel::qualityGraded);
    QVector<double> x(32), clean(32, 1000.0);
    for (int i = 0; i < 32; ++i)
        x[i] = 500 + i;
    QVector<double> clipped = clean;
    clipped[7] = full;
    const struct { const QVector<double> *frame; int emitted; double shown; bool gradeIsNan; } steps[] = {
        { &clean, 0, 0.0, true },    // nothing graded, nothing told
        { &clipped, 1, 0.0, false }, // saturated: 0
        { &clipped, 1, 0.0, false }, // still saturated: nothing new to tell
        { &clean, 2, 10.0, true },   // clean again: the full bar, no grade for a search
        { &clean, 2, 10.0, true },   // and nothing more until the next clipping
        { &clipped, 3, 0.0, false },
    };
    int step = 0;
    for (const auto &s : steps) {
        panel->measurementStack().takeFrame(x, QVector<double>(32, 0.0), *s.frame, CollectThread::TaskSingle);
        ASSERT_EQ(graded.count(), s.emitted) << step;
        if (s.emitted > 0) {
            EXPECT_EQ(graded.last()[0].toDouble(), s.shown) << step;
        }
        EXPECT_EQ(std::isnan(panel->qualityGrade()), s.gradeIsNan) << step;
        if (!s.gradeIsNan) {
            EXPECT_EQ(panel->qualityGrade(), 0.0) << step;
        }
        ++step;
    }
}

TEST_F(DevicePanelHubTest, TheThreadsMarkKeepsThePanelBusyUntilItIsDone)
{
    // A displayed frame marks the panel busy when it is sent; the panel clears the mark once the
    // frame has been processed.
    DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
    EXPECT_TRUE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
    panel->measurementStack().takeFrame({1, 2}, {0, 0}, {3, 4}, CollectThread::TaskContinuous);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
}
}

#include "DevicePanelHubTest.moc"
