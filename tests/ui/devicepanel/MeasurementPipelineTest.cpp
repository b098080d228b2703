// The measurement processing of the device panel with a real record store, record page and plot:
// the mode quantity, the slots and pending references, the automatic chain's grid and smoothing
// message, the record and its twelve arrays, the drawing of the acquired records, and the
// follow-up of each acquisition code and collection state.
#include "app/ConfigManager.h"
#include "measurement/MeasurementStack.h"
#include "measurement/FrameConductor.h"
#include "DevicePanelProbe.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "PipelineTestHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "measurement/FollowUpFileText.h"
#include "processing/ProcessingChainSettings.h"
#include "ScriptedPrompter.h"
#include "ui/records/RecordPageHost.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/plots/SpectrumPlotter.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ChildWidget.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>
#include "ui/plots/QcpInclude.h"

#include <memory>

namespace {

// Feeds synthetic spectra through a real device panel over the simulated SDK and checks what comes
// out in the record store, the record tree, the plot and the files on disk. Most tests set a
// running mode, a collect state and host settings, then call run(), which conducts one frame
// synchronously and returns the processed values. State carries over between the frames of a test:
// the first spectrum fills the reference slots and the live record, and later frames build on
// both, so the order of the run() calls matters.
class MeasurementPipelineTest : public SimulatedSdkFixture
{
protected:
    // The settings sandbox and the scripted prompter are installed before the panel is opened, so
    // a prompt raised while it opens already lands in the script. The mode, collect state, device
    // and store values set here are the defaults that the tests override.
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("pipeline");
        Prompter::setInstance(&prompter);
        panel = openPipeline(page, host);
        panel->workbenchState().setRunningMode(RUNNING_MODE_TRANSMISSION);
        panel->workbenchState().setCollectState(COLLECT_SINGLE);
        // Counts the end-of-collection calls the window would get, so a test can tell a conducted
        // frame from one that bypasses this step.
        host.hooks.windowCollectFinished = [this] { ++finished; };
        // The files are written from the live record and by the record page's file choice (which
        // reaches the follow-up runner as a value when it changes).
        choosePipelineDevice(*panel, "Sim-1");
        // Stored in microseconds: 100000 here appears as "100" in the integration time field of
        // the record.
        store()->setUsIntegration(100000, "Sim-1");
        store()->setSpecParallelMode(SyncIndependent);
        // Sixteen pixels, with wavelengths from 500 to 530 and counts from 1000 to 1150. The
        // record tests expect exactly these extremes, so a change here must be carried over to
        // them.
        for (int i = 0; i < 16; ++i) {
            x << 500.0 + 2.0 * i;
            y << 1000.0 + 10.0 * i;
        }
    }
    // Takes things down in reverse: panel and page go first, while prompter and settings still
    // exist. The prompter is a member of this fixture, so the global pointer to it must be cleared
    // before the fixture dies.
    void TearDown() override
    {
        closePipeline(panel, page);
        Prompter::setInstance(nullptr);
        sandbox.reset();
        SimulatedSdkFixture::TearDown();
    }
    ConfigManager *store() const { return sandbox->store(); }
    // Sets the in-processing flag first, so that tests can see the conductor clear it. The chain
    // settings are handed over again for each frame, so edits to host.chain.settings between two
    // runs take effect. The dark is zeros sized from x; a test that changes the pixel count only
    // has to refill x and y.
    QVector<double> run(const QVector<double> &spectrum, int code = CollectTaskSingle)
    {
        DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
        panel->setChainSettings(host.chain.settings);
        return panel->measurementStack().conductor().conductSpectrum(x, QVector<double>(x.size(), 0.0), spectrum, code);
    }
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    std::unique_ptr<PageHost> page;
    PipelineHost host;
    // Declared after the page and the host it was opened with, so that it would be destroyed
    // before them.
    std::unique_ptr<DevicePanel> panel;
    int finished = 0;
    QVector<double> x, y;
};

TEST_F(MeasurementPipelineTest, TheFirstSpectrumIsItsOwnWhiteAndBecomesTheLiveRecord)
{
    panel->modeGathering().baseLineAlignment = true;
    const QVector<double> result = run(y);
    // The spectrum serves as its own white over a zero dark, so each pixel gives 100 percent: for
    // the first, (1000 - 0) / (1000 - 0) * 100 = 100.
    EXPECT_EQ(result, QVector<double>(16, 100.0));
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white, y);
    // Reflection is not the running mode; its dark is checked to show that the first spectrum also
    // sizes the slots of another mode, with 16 zeros.
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_REFLECTION).dark, QVector<double>(16, 0.0));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());

    DataSource &records = page->store;
    ASSERT_EQ(records.count(), 1);
    const SpectrumArraySet a = records.arraysAt(0);
    // Walks the member pointers instead of naming the arrays, so an array added to the set is
    // covered without touching this test.
    for (const auto member : SpectrumArraySet::members())
        EXPECT_EQ((a.*member).size(), 16);
    // Wavenumbers are the reciprocal of the wavelength in nanometres: 1e7 / 500 = 20000.
    EXPECT_DOUBLE_EQ(a.wavenumbers[0], 1e7 / 500.0);
    EXPECT_EQ(a.wavelengths, x);
    // With no laser wavelength in the record (shown as "-" below), the Raman axis simply carries
    // the wavelengths.
    EXPECT_EQ(a.ramanShifts, x);
    EXPECT_EQ(a.rawSpectra, y);
    EXPECT_EQ(a.darkSubtractedSpectra, y);
    EXPECT_EQ(a.processedSpectra, result);
    const SpectrumRecord r = records.recordAt(0);
    EXPECT_EQ(r.value(RecordKey::Name).toString(), QString("采集图谱"));
    EXPECT_EQ(r.value(RecordKey::PlotColor).value<QColor>(), QColor(0, 0, 255, 255));
    // The record carries the page's live id, which is how it is told apart from kept spectra and
    // scan points.
    EXPECT_EQ(r.value(RecordKey::Id).toUuid(), page->live);
    EXPECT_EQ(r.value(RecordKey::DataLength).toString(), QString("16"));
    // The extremes come from the raw counts; the processed values are 100 throughout and would
    // give the same minimum and maximum.
    EXPECT_EQ(r.value(RecordKey::MinVal).toString(), QString("1000"));
    EXPECT_EQ(r.value(RecordKey::MaxVal).toString(), QString("1150"));
    EXPECT_EQ(r.value(RecordKey::IntgrTime).toString(), QString("100"));
    EXPECT_EQ(r.value(RecordKey::LaserLength).toString(), QString("-"));
    // The live curve is drawn.
    ASSERT_EQ(page->plot.graphCount(), 1);
    EXPECT_EQ(page->plot.graph(0)->name(), QString("采集图谱"));
    EXPECT_EQ(page->plot.graph(0)->data()->size(), 16);
}

TEST_F(MeasurementPipelineTest, APendingWhiteIsStoredAndMeasuredAtOnce)
{
    panel->workbenchState().chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    run(y); // the slots take this pixel count
    // Set only after the first run, because that run fills the slots. A dark other than zero makes
    // the subtraction count in the result below.
    panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark = QVector<double>(16, 100.0);
    // Changes only the running code, to the one that marks the next spectrum as the transmission
    // white.
    panel->workbenchState().setRunningMode(referenceSubCode(RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE));
    QVector<double> white = y;
    for (double &v : white)
        v += 500.0;
    const QVector<double> result = run(white);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white, white);
    EXPECT_EQ(panel->workbenchState().runningMode(), RUNNING_MODE_TRANSMISSION);
    // The new white must be stored before the quantity is computed. The first pixel then gives
    // (1500 - 100) / (1500 - 100) * 100 = 100; with the old white it would be 1400 / 900 * 100,
    // about 155.6.
    for (double v : result)
        EXPECT_DOUBLE_EQ(v, 100.0);
}

TEST_F(MeasurementPipelineTest, LaserGaugeLeavesItsDarkInTheRadiometrySlot)
{
    run(y);
    // The value 42 differs from the zeros left by the first run, so finding it in the radiometry
    // slot proves that it was carried over.
    panel->referenceSpectra().references(RUNNING_MODE_LASER_GAUGE).dark = QVector<double>(16, 42.0);
    panel->workbenchState().setRunningMode(RUNNING_MODE_LASER_GAUGE);
    run(y);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).dark, QVector<double>(16, 42.0));
    // Without a calibration the irradiance is zeros, and the record keeps the gauge's dark.
    EXPECT_EQ(page->store.arraysAt(0).darkSpectra, QVector<double>(16, 42.0));
}

TEST_F(MeasurementPipelineTest, InterpolationCutsOnWholeNumbersInsideTheAxis)
{
    panel->workbenchState().setRunningMode(RUNNING_MODE_SPECTROMETER);
    const int n = 200;
    x.clear();
    y.clear();
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the first and last points on the ends 345.2 and 1040.8, both off
        // whole numbers, so the cut has something to round.
        x << 345.2 + (1040.8 - 345.2) * i / (n - 1);
        y << 2.0 * x.last();
    }
    ProcessingChainSettings &s = host.chain.settings;
    s.autoProcess = s.interpolate = true;
    // The requested range is wider than the axis on both sides, so the axis and not the settings
    // must decide the ends of the grid.
    s.interpStart = 200;
    s.interpEnd = 3100;
    s.interpStep = 0.5;
    run(y);
    const SpectrumArraySet a = page->store.arraysAt(0);
    // The grid starts at 346, the first whole number above 345.2, and ends at 1040, the last below
    // 1040.8. At a step of 0.5 that makes (1040 - 346) / 0.5 + 1 = 1389 points.
    ASSERT_EQ(a.processedRamanShifts.size(), 1389);
    EXPECT_DOUBLE_EQ(a.processedRamanShifts.first(), 346.0);
    EXPECT_NEAR(a.processedRamanShifts.last(), 1040.0, 1e-9);
    // A straight line resamples onto itself: 2 x on the grid.
    EXPECT_NEAR(a.processedSpectra[10], 2.0 * a.processedRamanShifts[10], 1e-9);
    EXPECT_NEAR(a.processedWavelengths[10], a.processedRamanShifts[10], 1e-9);
    // Only the processed arrays move to the grid; the raw ones keep the 200 measured pixels.
    EXPECT_EQ(a.rawSpectra.size(), n);
    EXPECT_EQ(page->store.recordAt(0).value(RecordKey::PreLength).toString(), QString("1389"));
}

TEST_F(MeasurementPipelineTest, AnEvenSavitzkyGolayWindowIsReportedAndCorrected)
{
    panel->workbenchState().setRunningMode(RUNNING_MODE_SPECTROMETER);
    ProcessingChainSettings &s = host.chain.settings;
    s.autoProcess = s.smooth = true;
    s.smoothMethod = 1;
    s.smoothOrder = 2;
    struct Case
    {
        double lambda;
        QString corrected;
    };
    // An even window is lowered by one, 20 to 19, but never below 1, so 0 becomes 1 and not -1.
    for (const Case &c : {Case{20, "19"}, Case{0, "1"}}) {
        // The prompter collects its prompts across frames, so they are cleared to check each case
        // for exactly one message.
        prompter.prompts.clear();
        s.smoothLambda = c.lambda;
        run(y);
        EXPECT_EQ(prompter.texts(), QStringList{"平滑功能被跳过，因为 lambda 必须为奇数"});
        EXPECT_EQ(host.chain.lambdaText, c.corrected);
        // The frame that raises the message is left unsmoothed; in spectrometer mode with a zero
        // dark that means the input comes back unchanged.
        EXPECT_EQ(page->store.arraysAt(0).processedSpectra, y);
    }
}

TEST_F(MeasurementPipelineTest, ADarkStillBuildsTheRecordAndEveryCodeClearsTheFlag)
{
    for (int code : {int(CollectTaskDark), int(CollectTaskContinuous), 99}) {
        // The elapsed time is seeded with 700 before each code so that a reset is visible: only
        // the continuous code brings it back to 0.
        DevicePanelProbe::setProgressState(*panel, panel->progressTimer(), 700);
        run(y, code);
        EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
        EXPECT_EQ(DevicePanelProbe::progressElapsed(*panel), code == CollectTaskContinuous ? 0 : 700);
    }
    // Each frame rewrites the single live record, while the finish hook is called once per frame
    // whatever the code.
    EXPECT_EQ(page->store.count(), 1);
    EXPECT_EQ(finished, 3);
}

TEST_F(MeasurementPipelineTest, PeriodCollectionSkipsThenWrites)
{
    panel->workbenchState().setCollectState(COLLECT_PERIODIC);
    panel->files().setPeriodLayout(false, 2);
    const QString folder = TestSupport::makeTempDir("period");
    host.periodPath = QDir(folder).filePath("run.csv");
    for (int i = 0; i < 3; ++i)
        run(y);
    // With a skip of 2, the first two samples are passed over. The restart argument counts the
    // skips still to come: 1 after the first sample, then 0, and 0 again once the third has been
    // written.
    EXPECT_EQ(host.calls, (QStringList{"restart 1", "restart 0", "restart 0"}));
    // Only the third sample is written: a separate file named by the start time.
    const QStringList files = pipelineFilesUnder(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^run-\\d\\d-\\d\\d-\\d\\d-\\d\\d_\\d+\\.csv$").match(files.first()).hasMatch())
        << files.first().toStdString();
    // A separate file has a header and one line per pixel, here 1 + 16 = 17.
    EXPECT_EQ(pipelineLinesOf(QDir(folder).filePath(files.first())).size(), 1 + x.size());
}

TEST_F(MeasurementPipelineTest, TimeSequencesKeepInMemoryOrWriteWithAHeaderOnce)
{
    host.timeSeries = true;
    panel->workbenchState().setCollectState(COLLECT_INTENSITY_SERIES);
    host.accumulate = true;
    const QString folder = TestSupport::makeTempDir("series");
    host.periodPath = QDir(folder).filePath("series.csv");
    // Two samples with different values, so the file check below can tell the newest, 2.5, from
    // the older 1.5.
    host.hooks.timeSeriesSource = [](int) {
        FollowUpFileText::TimedSeries s;
        s.values = {1.5, 2.5};
        s.times = {1000.0, 1001.0};
        return QList<FollowUpFileText::TimedSeries>{s};
    };
    run(y);
    // With accumulation on, the series is handed to the host to keep and no file appears, although
    // a path is set.
    EXPECT_EQ(host.calls, (QStringList{"timeSeries", "keep 10 16", "next 10"}));
    EXPECT_TRUE(pipelineFilesUnder(folder).isEmpty());

    host.calls.clear();
    host.accumulate = false;
    panel->workbenchState().setCollectState(COLLECT_PEAK_SERIES);
    run(y);
    // The second peak frame is a continuation, so its row must go into the same file instead of
    // starting another.
    host.firstSample = false;
    run(y);
    // One row per sample appended to the series file.
    EXPECT_EQ(pipelineFilesUnder(folder), QStringList{"series.csv"});
    const QStringList rows = pipelineLinesOf(host.periodPath);
    // Two frames give two rows, each ending in the latest value: a frame adds its newest sample
    // and does not repeat the whole series.
    ASSERT_EQ(rows.size(), 2);
    for (const QString &row : rows)
        EXPECT_TRUE(row.endsWith(",2.5")) << row.toStdString();
    EXPECT_EQ(host.calls, (QStringList{"timeSeries", "next 11", "timeSeries", "next 11"}));
}

TEST_F(MeasurementPipelineTest, AScanPointBecomesARecordOfItsGroup)
{
    run(y); // the live record first
    panel->workbenchState().setCollectState(COLLECT_SCAN_POINT);
    SpectrumRecord group;
    group[RecordKey::Name] = "scan";
    group[RecordKey::Id] = QUuid::createUuid();
    QTreeWidgetItem *groupItem = page->panel->addSpectrumItem(group, false);
    host.point = {0, 1, "scan", group.value(RecordKey::Id).toUuid(), groupItem, TestSupport::makeTempDir("scan")};
    const QString summaryFolder = TestSupport::makeTempDir("scan-all");
    panel->files().setScanSummaryFile(QDir(summaryFolder).filePath("all.csv"));
    // The group item may have children of its own already, so the new point is checked as a
    // difference.
    const int before = groupItem->childCount();
    run(y);
    ASSERT_EQ(page->store.count(), 2);
    const SpectrumRecord p = page->store.recordAt(page->store.count() - 1);
    EXPECT_EQ(p.value(RecordKey::Name).toString(), QString("DATA-scan-X0-Y1"));
    EXPECT_EQ(p.value(RecordKey::Row).toString(), QString("1"));
    EXPECT_EQ(p.value(RecordKey::Column).toString(), QString("1"));
    EXPECT_EQ(p.value(RecordKey::IndexX).toInt(), 0);
    EXPECT_EQ(p.value(RecordKey::IndexY).toInt(), 1);
    EXPECT_EQ(p.value(RecordKey::GroupId).toUuid(), host.point.groupId);
    // The point gets an id of its own; sharing the live id would tie it to the record that each
    // ordinary frame rewrites.
    EXPECT_NE(p.value(RecordKey::Id).toUuid(), page->live);
    EXPECT_TRUE(p.value(RecordKey::PlotColor).value<QColor>().isValid());
    EXPECT_EQ(groupItem->childCount(), before + 1);
    // The point's own file in the scan folder, and the summary file with its header and a row.
    QStringList pointFiles = pipelineFilesUnder(host.point.folder);
    ASSERT_EQ(pointFiles.size(), 1);
    EXPECT_TRUE(QRegularExpression("^DATA-scan-X0-Y1_\\d+\\.csv$").match(pointFiles.first()).hasMatch())
        << pointFiles.first().toStdString();
    EXPECT_EQ(pipelineLinesOf(DevicePanelProbe::scanSummaryPath(*panel)).size(), 2);
    EXPECT_TRUE(host.calls.contains("hyperPoint"));

    // A later point adds no tree item and a row without a header; as a remote client the scan
    // is not moved on.
    host.calls.clear();
    // Only the X index moves on; the group and folder stay, so this frame counts as a later point
    // of the same scan.
    host.point.indexX = 1;
    host.client = true;
    run(y);
    EXPECT_EQ(groupItem->childCount(), before + 1);
    EXPECT_FALSE(host.calls.contains("hyperPoint"));
    pointFiles = pipelineFilesUnder(host.point.folder);
    ASSERT_EQ(pointFiles.size(), 2);
    // Relies on the file listing being in name order, where X0 comes before X1.
    EXPECT_TRUE(pointFiles.last().startsWith("DATA-scan-X1-Y1_")) << pointFiles.last().toStdString();
    EXPECT_EQ(pipelineLinesOf(DevicePanelProbe::scanSummaryPath(*panel)).size(), 3);
}

TEST_F(MeasurementPipelineTest, KeptSpectraAreNumberedFromOne)
{
    run(y);
    run(y, CollectTaskKeepAsRecord);
    run(y, CollectTaskKeepAsRecord);
    // The live record plus two kept ones: the keep code adds a record where other codes rewrite
    // the live one.
    EXPECT_EQ(page->store.count(), 3);
    QTreeWidget *tree = page->panel->findChild<QTreeWidget *>("treeWidget");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const QString first = tree->topLevelItem(1)->text(0);
    const QString second = tree->topLevelItem(2)->text(0);
    ASSERT_TRUE(first.startsWith("图谱"));
    // Skips the two characters of the prefix and compares the numbers, so a first name ending in 1
    // must be followed by one ending in 2.
    EXPECT_EQ(second, "图谱" + QString::number(first.mid(2).toInt() + 1));
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

TEST_F(MeasurementPipelineTest, AutomaticSavingNamesFilesOnceAFolderExists)
{
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    childNamed<QComboBox>(*page->panel, "autoSaveCombo")->setCurrentIndex(1);
    store()->setFastSavePath(QString());
    run(y, CollectTaskContinuous);
    // A second frame with the path still empty shows that the message is not repeated for every
    // frame of a continuous run.
    run(y, CollectTaskContinuous);
    // Said once, nothing written, no base name made.
    EXPECT_EQ(prompter.texts(), QStringList{"快速保存路径为空"});
    EXPECT_TRUE(DeviceSessionProbe::fastSaveBasePath(panel->session()).isEmpty());

    const QString folder = TestSupport::makeTempDir("fast");
    store()->setFastSavePath(folder);
    page->panel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(0);
    run(y, CollectTaskContinuous);
    run(y, CollectTaskContinuous);
    EXPECT_TRUE(DeviceSessionProbe::fastSaveBasePath(panel->session()).startsWith(folder + "/"));
    const QString stem = QFileInfo(DeviceSessionProbe::fastSaveBasePath(panel->session())).completeBaseName();
    // Separate files of a continuous run go to a dated output folder, numbered from 0.
    QStringList files = pipelineFilesUnder(folder);
    ASSERT_EQ(files.size(), 2);
    // The path below the chosen folder: a date and time folder, then the base name, the running
    // number and a further group of digits. The stem is escaped so that its characters match
    // literally.
    const QString separate = "^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d/" + QRegularExpression::escape(stem) + "_%1_\\d+\\.csv$";
    EXPECT_TRUE(QRegularExpression(separate.arg(0)).match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_TRUE(QRegularExpression(separate.arg(1)).match(files[1]).hasMatch()) << files[1].toStdString();
    EXPECT_EQ(pipelineLinesOf(QDir(folder).filePath(files[0])).size(), 1 + x.size());

    // One file of rows: the base name itself, its header written once.
    page->panel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(1);
    run(y, CollectTaskContinuous);
    run(y, CollectTaskContinuous);
    const QString rowsFile = QDir(folder).filePath(stem + ".csv");
    // One header and two rows, one per frame; a header written for each frame would make four
    // lines.
    EXPECT_EQ(pipelineLinesOf(rowsFile).size(), 3);

    // The high-speed external trigger and an idle window save nothing.
    panel->workbenchState().setTriggerMode(TriggerHighSpeedExternal);
    run(y, CollectTaskContinuous);
    panel->workbenchState().setTriggerMode(TriggerNormal);
    panel->workbenchState().setCollectState(COLLECT_IDLE);
    run(y, CollectTaskContinuous);
    // Still the two separate files and the one file of rows, so neither of the last two frames
    // wrote anything.
    EXPECT_EQ(pipelineFilesUnder(folder).size(), 3);
    EXPECT_EQ(pipelineLinesOf(rowsFile).size(), 3);
}

TEST_F(MeasurementPipelineTest, AcquiredRecordsAreDrawnByTheOverlayChoice)
{
    run(y);
    DataSource &records = page->store;
    DataSourcePanel *recordPage = page->panel;
    QTreeWidgetItem *live = recordPage->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0);
    live->setCheckState(0, Qt::Checked);
    // The children of the live item stand for its single arrays: the first draws the raw curve and
    // the second the dark-subtracted one.
    live->child(0)->setCheckState(0, Qt::Checked);
    live->child(1)->setCheckState(0, Qt::Checked);
    // Another checked record, and one whose record has left the store.
    SpectrumRecord other;
    other[RecordKey::Name] = "other";
    other[RecordKey::Id] = QUuid::createUuid();
    other[RecordKey::PlotColor] = QColor(Qt::magenta);
    // Reuses the live record's arrays, so the two records differ only in name, id and colour.
    records.append(records.arraysAt(0), other);
    recordPage->addSpectrumItem(other, true);
    SpectrumRecord gone = other;
    gone[RecordKey::Id] = QUuid::createUuid();
    gone[RecordKey::Name] = "gone";
    // Goes into the tree but not into the store. Although it is checked it must draw nothing,
    // which is why four graphs are expected and not five.
    recordPage->addSpectrumItem(gone, true);

    childNamed<QComboBox>(*recordPage, "overlayCombo")->setCurrentIndex(0);
    page->spectrumPlotter().showAcquisition(&page->plot, host.display);
    QCustomPlot &plot = page->plot;
    ASSERT_EQ(plot.graphCount(), 4);
    EXPECT_EQ(plot.graph(0)->name(), QString("采集图谱-原始谱图"));
    EXPECT_EQ(plot.graph(0)->pen().color(), QColor(Qt::darkRed));
    EXPECT_EQ(plot.graph(1)->name(), QString("采集图谱-扣暗谱图"));
    EXPECT_EQ(plot.graph(1)->pen().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(plot.graph(2)->name(), QString("other"));
    EXPECT_EQ(plot.graph(2)->pen().color(), QColor(Qt::magenta));
    // The live curve comes last, after its own parts and the other checked record.
    EXPECT_EQ(plot.graph(3)->name(), QString("采集图谱"));
    EXPECT_EQ(plot.graph(3)->pen().color(), QColor(0, 0, 255));

    childNamed<QComboBox>(*recordPage, "overlayCombo")->setCurrentIndex(1);
    page->spectrumPlotter().showAcquisition(&page->plot, host.display);
    // The other overlay choice shows the live curve alone, although all the ticks are still set.
    ASSERT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(plot.graph(0)->name(), QString("采集图谱"));
}

// A frame that shows the same curves again rewrites the live curve's points in its own container
// on the live layer; a graph another page added meanwhile goes, as with every redraw.
TEST_F(MeasurementPipelineTest, TheLiveCurveIsRewrittenInPlaceFrameAfterFrame)
{
    QCustomPlot &plot = page->plot;
    run(y);
    ASSERT_EQ(plot.graphCount(), 1);
    QCPGraph *live = plot.graph(0);
    // The container's address is kept so that the next frame can be shown to refill it rather than
    // swap in a new one.
    const QCPGraphDataContainer *points = live->data().data();
    ASSERT_NE(plot.layer("live"), nullptr);
    EXPECT_EQ(live->layer(), plot.layer("live"));
    // A buffered layer has its own paint buffer in QCustomPlot, so the live curve can be replotted
    // without redrawing the other layers.
    EXPECT_EQ(plot.layer("live")->mode(), QCPLayer::lmBuffered);

    QVector<double> brighter = y;
    // Doubled counts against the white stored by the first run give 200 instead of 100, so points
    // left over from the earlier frame would show.
    for (double &v : brighter)
        v *= 2.0;
    const QVector<double> second = run(brighter, CollectTaskContinuous);
    ASSERT_EQ(plot.graphCount(), 1);
    EXPECT_EQ(plot.graph(0), live);
    EXPECT_EQ(plot.graph(0)->data().data(), points);
    ASSERT_EQ(live->data()->size(), second.size());
    for (int i = 0; i < second.size(); ++i)
        EXPECT_EQ(live->data()->at(i)->value, second[i]) << i;

    QCPGraph *other = plot.addGraph();
    other->setName("other");
    run(y, CollectTaskContinuous);
    ASSERT_EQ(plot.graphCount(), 1);
    // Looks the curve up again, since the redraw that drops the foreign graph may have replaced
    // the graph the earlier pointer refers to.
    EXPECT_EQ(plot.graph(0)->name(), QString::fromUtf8("采集图谱"));
}

// The dark-subtracted view takes the dark away; the dark itself is drawn beside it, and only there.
TEST_F(MeasurementPipelineTest, TheDarkSubtractedViewShowsTheStoredDarkAsItsOwnCurve)
{
    store()->setRunningMode(RUNNING_MODE_SPECTROMETER);
    panel->workbenchState().setRunningMode(RUNNING_MODE_SPECTROMETER);
    store()->setXAxisType(1);
    // Does the steps of run() itself because run() always passes a zero dark, then draws with the
    // display mode of the current case.
    auto measure = [&](double darkLevel) {
        // The thread's stored dark comes with the frame; the record's reference slot stays as the
        // first spectrum left it (zeros), as after "保存暗光谱" in this mode.
        DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
        panel->setChainSettings(host.chain.settings);
        panel->measurementStack().conductor().conductSpectrum(x, QVector<double>(x.size(), darkLevel), y, CollectTaskSingle);
        page->spectrumPlotter().showAcquisition(&page->plot, host.display);
    };
    auto darkCurve = [&]() -> QCPGraph * {
        for (int g = 0; g < page->plot.graphCount(); ++g)
            if (page->plot.graph(g)->name() == QString::fromUtf8("暗光谱"))
                return page->plot.graph(g);
        return nullptr;
    };
    // A dark of 800 lies below the lowest count of 1000, so the subtracted curve stays positive.
    // The last case comes after frames with a dark and shows that a zero dark draws no curve of
    // its own.
    const struct { const char *what; int display; double dark; bool shown; } cases[] = {
        {"dark-subtracted view with a dark", DISPLAY_DARK_SUBTRACTED, 800.0, true},
        {"processed view", DISPLAY_PROCESSED, 800.0, false},
        {"raw view", DISPLAY_RAW, 800.0, false},
        {"dark-subtracted view without a dark", DISPLAY_DARK_SUBTRACTED, 0.0, false},
    };
    for (const auto &c : cases) {
        host.display = c.display;
        // The display mode is set both in the panel's state and in the host, whose copy is passed
        // to the plotter; the two must agree.
        panel->workbenchState().setDisplayMode(c.display);
        measure(c.dark);
        QCPGraph *dark = darkCurve();
        // Stops the test on a mismatch; where no curve is expected, the null pointer is then
        // skipped before the checks that use it.
        ASSERT_EQ(dark != nullptr, c.shown) << c.what;
        if (!dark)
            continue;
        EXPECT_EQ(dark->pen().color(), QColor(Qt::darkGray)) << c.what;
        QVector<double> keys, values;
        for (auto it = dark->data()->constBegin(); it != dark->data()->constEnd(); ++it)
            keys << it->key, values << it->value;
        EXPECT_EQ(keys, x) << c.what;
        EXPECT_EQ(values, QVector<double>(x.size(), 800.0)) << c.what;
        // The live dark-subtracted curve is still there, named for what is left after the dark.
        EXPECT_EQ(page->plot.graph(0)->name(), QString::fromUtf8("采集图谱-暗光谱")) << c.what;
        // The first pixel gives 1000 - 800 = 200.
        EXPECT_EQ(page->plot.graph(0)->data()->at(0)->value, y[0] - 800.0) << c.what;
    }
}

TEST_F(MeasurementPipelineTest, AnUnprocessedSpectrumIsStoredWithItsReciprocalAxis)
{
    // Reached only through the meta-object interface.
    const QVector<double> axis{500.0, 400.0}, none, values{7, 9};
    // The slot is found by its exact name and argument types, so renaming it breaks this call only
    // at run time. The direct connection runs it before the call returns, so the store can be
    // checked straight away.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel.get(), "modbusSingleProccessSpecFinished", Qt::DirectConnection,
                                          Q_ARG(QVector<double>, axis), Q_ARG(QVector<double>, none),
                                          Q_ARG(QVector<double>, values), Q_ARG(int, 1)));
    ASSERT_EQ(page->store.count(), 1);
    const SpectrumArraySet a = page->store.arraysAt(0);
    EXPECT_EQ(a.wavenumbers, (QVector<double>{500, 400}));
    // Here the given axis is kept as wavenumbers and the wavelengths are its reciprocal: 1e7 / 500
    // = 20000 and 1e7 / 400 = 25000.
    EXPECT_EQ(a.wavelengths, (QVector<double>{20000, 25000}));
    // The empty dark passed in is filled up with zeros to the length of the spectrum.
    EXPECT_EQ(a.darkSpectra, (QVector<double>{0, 0}));
    EXPECT_EQ(a.processedSpectra, (QVector<double>{7, 9}));
    const SpectrumRecord r = page->store.recordAt(0);
    // Without an id this record cannot be found as the live one, and without a colour it carries
    // no curve style.
    EXPECT_FALSE(r.contains(RecordKey::Id));
    EXPECT_FALSE(r.contains(RecordKey::PlotColor));
    EXPECT_EQ(r.value(RecordKey::LaserLength).toString(), QString("0"));
    // This path stores the record without reporting the end of a collection to the window, unlike
    // the frames sent through run().
    EXPECT_EQ(finished, 0);
}
}
