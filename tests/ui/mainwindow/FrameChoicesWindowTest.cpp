// The operator's choices reach the frames as values set when they change, on the simulated scene
// as shipped (resources/sim/default.json): each choice changed in the window is in the frame
// settings at once, before any frame is taken (no frame asks the window for it), and the next
// acquisition is measured and stored with it.
#include "ChildWidget.h"
#include "FilterDialogProbe.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include "measurement/FrameConductor.h"
#include "measurement/FrameSettings.h"
#include "measurement/MeasurementStack.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/filters/FilterDialog.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <functional>

#include "MainWindowProbe.h"

namespace {

// Drives the real window over a simulated spectrometer and checks the frame settings twice: by
// reading them straight after a change, and by looking at the numbers a later frame stored. The
// fixture loads the scene, opens the window, waits until a device is listed and nothing is
// running, and only then starts counting commits from the data source panel. Both tests lean on
// that counter: it must stand still while settings are compared, and it must rise before stored
// arrays are read.
class FrameChoicesWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use its objects. The scene, laser
        // interface and running mode are all set before open(), so the window finds them when it
        // starts.
        SimulatedSdkWindowTest::SetUp();
        QString error;
        // A failed ASSERT leaves SetUp at once and GoogleTest then does not run the test body, so
        // no test goes on with a scene that did not load.
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        store->setLaser(LaserInterfaceManual);
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
        open();
        panel = panelsOf(window).devicePanel;
        // idle() reads panel, so the pointer has to be set on the line before this wait.
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && idle(); }));
        // Connected only after the start-up wait, so whatever the window stored while opening is
        // not counted. The tests compare the counter before and after a step and do not rely on
        // its absolute value.
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    }

    // Three separate signs must agree: the window's collect state, the session's own running
    // status, and the single command being enabled again. One alone could change before the
    // others, and single() needs the command usable for the next call.
    bool idle() const
    {
        return state().collectState() == COLLECT_IDLE && !panel->session().status().acquisitionRunning()
               && window->action("singleCollectAct")->isEnabled();
    }
    WorkbenchState &state() const { return MainWindowProbe(window).workbenchState(); }
    // Hands out a reference to the conductor's present settings. The tests call it again after
    // each change, so they compare what stands there at that moment.
    const FrameSettings &settings() const { return panel->measurementStack().conductor().description().settings(); }
    FilterDialog &filters() const { return *panelsOf(window).filterDialog; }
    QRadioButton *radio(const char *name) const { return childNamed<QRadioButton>(*panelsOf(window).operatePanel, name); }

    // The export settings as the export and radiometric-range dialogs leave them for the window.
    void setWriters(const std::function<void(WriterSettings &)> &change)
    {
        // Works on a copy and sets it back whole, so fields the change does not touch keep their
        // earlier values. Switching the rounding off, for instance, leaves the rounding mode as it
        // was.
        WriterSettings writers = state().writerSettings();
        change(writers);
        state().setWriterSettings(writers);
    }

    // One single acquisition through the window's command, stored as the live record.
    void single()
    {
        // Read before the command is given, so a commit that arrives while singleCollect() is
        // still running is counted too.
        const int before = commits;
        window->singleCollect();
        ASSERT_TRUE(waitFor([&] { return commits > before && idle(); }));
        // Delivers events still queued when the wait ended, before the caller reads the live
        // record.
        QCoreApplication::processEvents();
    }
    const SpectrumRecord &liveRecord() const { return panelsOf(window).dataSource->lastAcquisitionRecord(); }
    const SpectrumArraySet &liveArrays() const { return panelsOf(window).dataSource->lastAcquisitionArrays(); }

    // Set in SetUp after open(); idle() and settings() dereference it without a check.
    DevicePanel *panel = nullptr;
    int commits = 0;
};

TEST_F(FrameChoicesWindowTest, EveryChoiceIsInTheFrameSettingsWhenItChanges)
{
    // One row: a label for failure messages, the operator's action, and the condition the settings
    // must meet right after it.
    struct Case
    {
        const char *what;
        std::function<void()> change;
        std::function<bool(const FrameSettings &)> holds;
    };
    // The rows run in order on one window and build on each other: a filter is switched on before
    // the row that switches it off, so the second has something to undo. "Dforg filter off" also
    // expects the "123" typed two rows earlier, which shows that the texts outlive the switch.
    // Moving a row can break a later one.
    const Case cases[] = {
        {"absorbance shown", [&] { radio("absorbanceRadio")->setChecked(true); },
         [](const FrameSettings &s) { return s.absorbance; }},
        {"transmittance shown", [&] { radio("transmittanceRadio")->setChecked(true); },
         [](const FrameSettings &s) { return !s.absorbance; }},
        {"Kalman filter on", [&] { FilterDialogProbe::kalmanBox(filters())->setChecked(true); },
         [](const FrameSettings &s) { return s.filters.kalman; }},
        {"Kalman filter off", [&] { FilterDialogProbe::kalmanBox(filters())->setChecked(false); },
         [](const FrameSettings &s) { return !s.filters.kalman; }},
        {"Dforg filter on", [&] { FilterDialogProbe::dforgBox(filters())->setChecked(true); },
         [](const FrameSettings &s) { return s.filters.dforg; }},
        {"Dforg N typed", [&] { FilterDialogProbe::nEdit(filters())->setText("123"); },
         [](const FrameSettings &s) { return s.filters.nText == "123"; }},
        {"Dforg Wg typed", [&] { FilterDialogProbe::wgEdit(filters())->setText("45"); },
         [](const FrameSettings &s) { return s.filters.wgText == "45"; }},
        {"Dforg filter off", [&] { FilterDialogProbe::dforgBox(filters())->setChecked(false); },
         [](const FrameSettings &s) { return !s.filters.dforg && s.filters.nText == "123"; }},
        {"scatter correction on", [&] { FilterDialogProbe::scatterBox(filters())->setChecked(true); },
         [](const FrameSettings &s) { return s.filters.scatter; }},
        {"scatter correction off", [&] { FilterDialogProbe::scatterBox(filters())->setChecked(false); },
         [](const FrameSettings &s) { return !s.filters.scatter; }},
        {"y rounding on, half up",
         [&] { setWriters([](WriterSettings &w) { w.exportYRoundingEnabled = true; w.exportYRoundingMode = 2; }); },
         [](const FrameSettings &s) { return s.rounding && s.roundingMode == 2; }},
        {"y rounding off", [&] { setWriters([](WriterSettings &w) { w.exportYRoundingEnabled = false; }); },
         [](const FrameSettings &s) { return !s.rounding; }},
        {"dark-subtracted view", [&] { window->action("originalReduceDarkModeAct")->trigger(); },
         [](const FrameSettings &s) { return s.displayMode == DISPLAY_DARK_SUBTRACTED; }},
        {"processed view", [&] { window->action("currentReduceDarkModeAct")->trigger(); },
         [](const FrameSettings &s) { return s.displayMode == DISPLAY_PROCESSED; }},
        {"raw view", [&] { window->action("originalModeAct")->trigger(); },
         [](const FrameSettings &s) { return s.displayMode == DISPLAY_RAW; }},
        {"radiometric range 380 to 780 nm",
         [&] { setWriters([](WriterSettings &w) { w.radiationRangeStart = 380; w.radiationRangeEnd = 780; }); },
         [](const FrameSettings &s) { return s.radiationStart == 380 && s.radiationEnd == 780; }},
        {"radiometric range open", [&] { setWriters([](WriterSettings &w) { w.radiationRangeStart = w.radiationRangeEnd = 0; }); },
         [](const FrameSettings &s) { return s.radiationStart == 0 && s.radiationEnd == 0; }},
        {"Raman calibration on ethanol started", [&] { state().setRamanCalibrationStandard(4); },
         [](const FrameSettings &s) { return s.ramanCalibrationWaits; }},
        {"Raman calibration ended", [&] { state().setRamanCalibrationStandard(0); },
         [](const FrameSettings &s) { return !s.ramanCalibrationWaits; }},
    };
    // As the window starts: the live record's id and the page's own choice are set already.
    EXPECT_EQ(settings().recordId, state().lastAcquisitionId());
    // Two null ids would also compare equal, so the id is checked to be a real one as well.
    EXPECT_FALSE(settings().recordId.isNull());
    EXPECT_EQ(settings().absorbance, panelsOf(window).operatePanel->absorbanceShown());
    EXPECT_EQ(settings().displayMode, state().displayMode());
    for (const Case &c : cases) {
        // Taken anew for each row, so a frame that slipped in is blamed on the row it belongs to.
        const int before = commits;
        c.change();
        // No frame came between the change and this look: the value was set by the change.
        EXPECT_EQ(commits, before) << c.what;
        // EXPECT and not ASSERT: a failing row is named and the remaining rows still run.
        EXPECT_TRUE(c.holds(settings())) << c.what;
    }
}

TEST_F(FrameChoicesWindowTest, TheNextFrameIsStoredWithTheChoice)
{
    // The Dforg filter (a smoothing in the frequency domain) gives numbers between the counts;
    // the rounding then makes them whole again (up: the ceiling). The live record keeps its id.
    const QUuid live = state().lastAcquisitionId();
    // An empty list counts as whole, which is why the first frame is checked for values before
    // this is used. For 12.0 the floor is equal; for 12.5 it is 12, and the list is rejected.
    const auto whole = [](const QVector<double> &values) {
        for (double v : values)
            if (v != std::floor(v))
                return false;
        return true;
    };
    single();
    ASSERT_FALSE(liveArrays().rawSpectra.isEmpty());
    // The scene's counts are whole without a filter.
    EXPECT_TRUE(whole(liveArrays().rawSpectra));
    // Both parameters are typed before the filter is switched on, so the first filtered frame
    // already uses them.
    FilterDialogProbe::nEdit(filters())->setText("20");
    FilterDialogProbe::wgEdit(filters())->setText("10");
    FilterDialogProbe::dforgBox(filters())->setChecked(true);
    single();
    EXPECT_FALSE(whole(liveArrays().rawSpectra));
    // The same id after another acquisition means the live record was overwritten in place and no
    // new one took its role.
    EXPECT_EQ(liveRecord().value(RecordKey::Id).toUuid(), live);

    setWriters([](WriterSettings &w) { w.exportYRoundingEnabled = true; w.exportYRoundingMode = 0; });
    single();
    // The filter is still on here, so whole numbers can only come from the rounding. Raw and
    // processed values are both checked, since the choice has to reach both.
    EXPECT_TRUE(whole(liveArrays().rawSpectra));
    EXPECT_TRUE(whole(liveArrays().processedSpectra));
    EXPECT_EQ(liveRecord().value(RecordKey::Id).toUuid(), live);

    // Only the rounding is taken back. The filter stays on, so fractions must show again in the
    // next frame.
    setWriters([](WriterSettings &w) { w.exportYRoundingEnabled = false; });
    single();
    EXPECT_FALSE(whole(liveArrays().rawSpectra));
}

} // namespace
