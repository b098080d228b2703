// The time-sequence dialogs inside the real window: opened from the window's commands, their run
// reaching the device panel, the period page and the plot page, and complete runs on the SDK
// stand-in whose run files are checked against the stored records with numpy.
#include "PeriodCollectWidgetProbe.h"
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/timeseries/SequencePlot.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include "MainWindowProbe.h"

namespace {

// The peak test builds its scripted frame with this length too, so a frame holds one value for
// each pixel of the attached device.
constexpr int Pixels = 64;

// Seventeen significant digits bring a double back unchanged, so numpy computes on exactly the
// stored values. An empty vector gives "[]".
QString pyList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "[" + out.join(",") + "]";
}

// A file that cannot be opened gives an empty list, which lets runSamples poll the path before the
// run has written anything. Empty pieces are skipped, so the newline after the last sample does
// not count as a line.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

class SequenceDialogsWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        ZelSimDeviceScript device;
        device.pixelCount = Pixels;
        device.wavelengthPolynomial = {400.0, 2.0}; // 400, 402, ..., 526 nm
        sdk->attachUsbDevice(0, device);
        folder = TestSupport::makeTempDir("sequence-window");
    }
    void TearDown() override
    {
        // A test that left early through a failed assertion may still be acquiring, or may never
        // have opened the window. The acquisition is stopped and given a bounded time to end
        // before the base class tears down.
        if (window && panelsOf(window).devicePanel) {
            panelsOf(window).devicePanel->stopCollect();
            panelsOf(window).devicePanel->session().waitForAcquisitionEnd(20000);
        }
        SimulatedSdkWindowTest::TearDown();
    }

    // The window in a running mode, its device listed and idle.
    void openReady(int mode = RUNNING_MODE_SPECTROMETER, int xAxisType = 1)
    {
        // The settings are stored before open(), so the window already starts in the wanted mode
        // and axis type.
        store->setRunningMode(mode);
        store->setXAxisType(xAxisType); // 1: the entries are wavelengths in nm, 0: pixel indices
        if (mode == RUNNING_MODE_RAMAN)
            store->setLaser(LaserInterfaceManual);
        open();
        panel = panelsOf(window).devicePanel;
        // Both conditions are needed: a filled device list alone does not tell that the
        // acquisition thread has finished its work.
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
        QCoreApplication::processEvents();
    }

    // Runs the dialog over the range until `samples` spectra have been stored, then stops it.
    // Keeps the x and y of record 0 as each acquisition left them.
    void runSamples(TimeSequenceDialog *dialog, const QString &start, const QString &end, int samples,
                    const QString &path)
    {
        childNamed<QLineEdit>(*dialog, "startEdit")->setText(start);
        childNamed<QLineEdit>(*dialog, "endEdit")->setText(end);
        dialog->addRangeWave();
        childNamed<QLineEdit>(*dialog, "intervalEdit")->setText("10");
        // The lambda copies its arguments and has the dialog as its context, so the connection may
        // outlive this call and ends with the dialog.
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, dialog, [=] {
            // Data changes outside this dialog's own collect state are not samples of the run and
            // must not shift the stored records against the file's lines.
            if (MainWindowProbe(window).workbenchState().collectState() != dialog->collectMode())
                return;
            // value(0) yields an empty vector when there is no record, where indexing an empty
            // list would be invalid.
            storedX << panelsOf(window).dataSource->getXAxisList(-1).value(0);
            storedY << panelsOf(window).dataSource->getYDataList(-1).value(0);
            // The spectrum of this acquisition is still sampled and written; no further one.
            if (storedX.size() == samples)
                dialog->pauseSequence();
        });
        // The answer has to be queued before the start, because the run's file path is asked for
        // through the prompter.
        prompter.pathAnswers << path;
        dialog->startSequence();
        // A disabled start button shows that the run began; otherwise the wait below would only
        // run into its time limit.
        ASSERT_FALSE(childNamed<QPushButton>(*dialog, "startButton")->isEnabled());
        // A record is stored before its line is written, so the count of records alone would end
        // the wait too early. The file and the acquisition thread are waited for as well.
        ASSERT_TRUE(waitFor([&] {
            return storedX.size() == samples && fileLines(path).size() == samples && !panel->session().status().acquisitionRunning();
        }));
        QCoreApplication::processEvents();
        // The pause only holds off further acquisitions; the run itself is ended here, after its
        // last line is in the file.
        dialog->stopSequence();
    }

    DevicePanel *panel = nullptr;
    QString folder;
    // Entry i of storedX and storedY belongs to line i of the run file.
    QList<QVector<double>> storedX;
    QList<QVector<double>> storedY;
};

} // namespace

TEST_F(SequenceDialogsWindowTest, TheWindowHoldsBothDialogsAndShowsThemWithoutBlocking)
{
    openReady();
    ASSERT_NE(panelsOf(window).sequenceIntensityDialog, nullptr);
    ASSERT_NE(panelsOf(window).sequenceXOffsetDialog, nullptr);
    EXPECT_EQ(panelsOf(window).sequenceIntensityDialog->parent(), window);
    EXPECT_EQ(panelsOf(window).sequenceXOffsetDialog->parent(), window);
    EXPECT_EQ(MainWindowProbe(window).pageLinks().sequenceDialogOf(COLLECT_INTENSITY_SERIES), panelsOf(window).sequenceIntensityDialog);
    EXPECT_EQ(MainWindowProbe(window).pageLinks().sequenceDialogOf(COLLECT_PEAK_SERIES), panelsOf(window).sequenceXOffsetDialog);
    // A periodic collection has no sequence dialog, and the lookup answers null for it.
    EXPECT_EQ(MainWindowProbe(window).pageLinks().sequenceDialogOf(COLLECT_PERIODIC), nullptr);
    // The run state is 2 with no run, before the first as well as after a stop, and 0 once a run
    // has started.
    EXPECT_EQ(panel->files().sequenceRunState(), 2);
    MainWindowProbe(window).calibrationFiles().sequenceIntensityOpen();
    MainWindowProbe(window).calibrationFiles().sequenceXOffsetOpen();
    EXPECT_TRUE(panelsOf(window).sequenceIntensityDialog->isVisible());
    EXPECT_FALSE(panelsOf(window).sequenceIntensityDialog->isModal());
    EXPECT_TRUE(panelsOf(window).sequenceXOffsetDialog->isVisible());
    EXPECT_TRUE(prompter.prompts.isEmpty()) << "no longer a function that is not available";
}

TEST_F(SequenceDialogsWindowTest, ARunWithoutIntervalReachesTheDevicePanelAndThePeriodPage)
{
    openReady();
    TimeSequenceDialog *dialog = panelsOf(window).sequenceIntensityDialog;
    PeriodCollectWidget *page = panelsOf(window).periodCollectWidget;
    childNamed<QLineEdit>(*dialog, "startEdit")->setText("500");
    dialog->addSingleWave();
    // With interval 0 the run starts without acquiring, so the test sees only what the start and
    // the stop themselves change.
    childNamed<QLineEdit>(*dialog, "intervalEdit")->setText("0");
    prompter.pathAnswers << folder + "/idle.csv";
    dialog->startSequence();
    EXPECT_EQ(panel->files().sequenceRunState(), 0);
    EXPECT_EQ(PeriodCollectWidgetProbe::savedFramesEdit(*page)->text(), "0");
    EXPECT_EQ(PeriodCollectWidgetProbe::lastSaveEdit(*page)->text(), "-:-:-");
    // A sequence run locks the period page's own inputs, and the stop below must unlock the same
    // three.
    for (QWidget *w : std::initializer_list<QWidget *>{PeriodCollectWidgetProbe::intervalEdit(*page), PeriodCollectWidgetProbe::countEdit(*page), PeriodCollectWidgetProbe::periodButton(*page)})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(window->action("singleCollectAct")->isEnabled()) << "no timer, no acquisition: the commands stay";
    // Both values are set by hand so that the stop has something to clear; otherwise the checks
    // after it could pass on untouched defaults.
    MainWindowProbe(window).workbenchState().setPeriodicRunActive(true);
    MainWindowProbe(window).workbenchState().setPeriodSavePath("left over");
    dialog->stopSequence();
    EXPECT_EQ(panel->files().sequenceRunState(), 2);
    EXPECT_FALSE(MainWindowProbe(window).workbenchState().periodicRunActive());
    EXPECT_TRUE(MainWindowProbe(window).workbenchState().periodSavePath().isEmpty());
    EXPECT_EQ(MainWindowProbe(window).workbenchState().collectState(), COLLECT_IDLE);
    for (QWidget *w : std::initializer_list<QWidget *>{PeriodCollectWidgetProbe::intervalEdit(*page), PeriodCollectWidgetProbe::countEdit(*page), PeriodCollectWidgetProbe::periodButton(*page)})
        EXPECT_TRUE(w->isEnabled());
}

TEST_F(SequenceDialogsWindowTest, TheLineOfASampleComesFromTheDialogOfTheRunningState)
{
    openReady();
    // The series are filled directly, without an acquisition. Different numbers in the two dialogs
    // tell which one supplied a line.
    panelsOf(window).sequenceIntensityDialog->series.values = {{1.5}};
    panelsOf(window).sequenceIntensityDialog->series.times = {{1700000000.0}};
    panelsOf(window).sequenceXOffsetDialog->series.values = {{442.0}};
    panelsOf(window).sequenceXOffsetDialog->series.times = {{1700000000.0}};
    const QString path = folder + "/line.csv";
    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_PEAK_SERIES);
    EXPECT_TRUE(panel->saveSpectrumCsv(1, path, true));
    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_INTENSITY_SERIES);
    // Passing false keeps the line written by the call before, so the file ends with two lines in
    // the order of the calls.
    EXPECT_TRUE(panel->saveSpectrumCsv(1, path, false));
    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_IDLE);
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 2);
    // The comma in the expected ending makes the whole last cell count: 1442 would not pass for
    // 442.
    EXPECT_TRUE(lines[0].endsWith(",442"));
    EXPECT_TRUE(lines[1].endsWith(",1.5"));
    // The measurement processing asks the dialog of the state for its sample and its next tick.
    MeasurementSequenceHost *host = panel->measurementHosts().sequences;
    EXPECT_FALSE(host->sequenceAccumulates(COLLECT_INTENSITY_SERIES));
    EXPECT_TRUE(host->sequenceFirstSample(COLLECT_PEAK_SERIES));
    // One value in the inner list is still the first sample; with a second one the answer turns to
    // false.
    panelsOf(window).sequenceXOffsetDialog->series.values = {{442.0, 443.0}};
    EXPECT_FALSE(host->sequenceFirstSample(COLLECT_PEAK_SERIES));
}

TEST_F(SequenceDialogsWindowTest, AnIntensityRunWritesTheMeanOfEachStoredRecord)
{
    openReady();
    TimeSequenceDialog *dialog = panelsOf(window).sequenceIntensityDialog;
    const QString path = folder + "/intensity.csv";
    // Their enabled states are noted before the run and compared afterwards, so a command that was
    // disabled from the start must stay disabled.
    const QList<QAction *> actions{window->action("singleCollectAct"), window->action("continueCollectAct"), window->action("darkCollectAct"),
                                   window->action("lightCollectAct"), window->action("signalDarkCollectAct")};
    QList<bool> before;
    for (QAction *a : actions)
        before << a->isEnabled();
    EXPECT_TRUE(window->action("singleCollectAct")->isEnabled());
    runSamples(dialog, "420", "440", 3, path);
    EXPECT_EQ(PeriodCollectWidgetProbe::savedFramesEdit(*panelsOf(window).periodCollectWidget)->text(), "3");
    EXPECT_EQ(MainWindowProbe(window).workbenchState().collectState(), COLLECT_IDLE);
    // The run gives back every command its acquisitions took away.
    for (int i = 0; i < actions.size(); ++i)
        EXPECT_EQ(actions[i]->isEnabled(), before[i]) << qPrintable(actions[i]->text());
    EXPECT_EQ(panel->files().sequenceRunState(), 2);
    EXPECT_EQ(panelsOf(window).plotTabWidget->currentWidget(), panelsOf(window).sequencePlot);

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(storedY.size(), 3);
    QString script = "import numpy as np\n";
    // The range includes its start and excludes its end. On the 2 nm axis, 420 to 440 takes the
    // ten pixels from 420 to 438 nm.
    for (int i = 0; i < 3; ++i)
        script += QString("x=np.array(%1); y=np.array(%2); print(repr(float(np.mean(y[(x>=420)&(x<440)]))))\n")
                      .arg(pyList(storedX[i]), pyList(storedY[i]));
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    ASSERT_EQ(expected.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = lines[i].split(',');
        ASSERT_EQ(cells.size(), 2) << qPrintable(lines[i]);
        EXPECT_EQ(cells[0].size(), QString("MM-dd hh:mm:ss").size());
        // The tolerance is relative: a mean of 1000 may differ by 0.01.
        EXPECT_NEAR(cells[1].toDouble(), expected[i], std::abs(expected[i]) * 1e-5) << i;
    }
    // The outer list has one entry for each range added, the inner one a value for each sample.
    ASSERT_EQ(dialog->series.values.size(), 1);
    EXPECT_EQ(dialog->series.values[0].size(), 3);
}

TEST_F(SequenceDialogsWindowTest, APeakPositionRunFindsTheScriptedPeak)
{
    QVector<double> frame(Pixels, 1000.0);
    // Pixel 20 lies at 400 + 2 × 20 = 440 nm. Its neighbour at 442 nm is high too, but lower, so
    // the maximum stays unambiguous.
    frame[20] = 40000.0; // 440 nm
    frame[21] = 30000.0;
    // Forty equal frames are queued, well above the three samples, before the window opens.
    sdk->queueFrames(0, QVector<QVector<double>>(40, frame));
    openReady();
    TimeSequenceDialog *dialog = panelsOf(window).sequenceXOffsetDialog;
    const QString path = folder + "/peak.csv";
    runSamples(dialog, "430", "450", 3, path);
    EXPECT_EQ(MainWindowProbe(window).workbenchState().collectState(), COLLECT_IDLE);
    EXPECT_TRUE(window->action("singleCollectAct")->isEnabled());
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    QString script = "import numpy as np\n";
    // argmax on a boolean array gives the first true index, but also 0 when none is true, hence
    // the any() checks. Here x>430 starts at pixel 16 (432 nm) and x>450 at pixel 26 (452 nm). The
    // window y[16:26] peaks at offset 4, which is pixel 20 and 440 nm.
    for (int i = 0; i < 3; ++i)
        script += QString("x=np.array(%1); y=np.array(%2); b=np.argmax(x>430) if (x>430).any() else 0; "
                          "t=np.argmax(x>450) if (x>450).any() else len(x)-1; w=y[b:t]; "
                          "print(repr(float(x[b+int(np.argmax(w))])) if (w>-1).any() else -1.0)\n")
                      .arg(pyList(storedX[i]), pyList(storedY[i]));
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    ASSERT_EQ(expected.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The position is a value of the axis, not a computed mean, so it is compared exactly.
        EXPECT_EQ(lines[i].section(',', 1).toDouble(), expected[i]) << i;
        // Ties the numpy result to the scripted peak; without it, file and script could agree on a
        // wrong position.
        EXPECT_EQ(expected[i], 440.0) << i;
    }
}

TEST_F(SequenceDialogsWindowTest, ARamanRunIsSampledByTheRamanProcessing)
{
    // Axis type 0 makes the entries pixel indices, so the range 10 to 20 below covers pixels 10 to
    // 19.
    openReady(RUNNING_MODE_RAMAN, 0);
    TimeSequenceDialog *dialog = panelsOf(window).sequenceIntensityDialog;
    const QString path = folder + "/raman.csv";
    runSamples(dialog, "10", "20", 2, path);
    EXPECT_EQ(MainWindowProbe(window).workbenchState().collectState(), COLLECT_IDLE);
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 2);
    QString script = "import numpy as np\n";
    for (int i = 0; i < 2; ++i)
        script += QString("x=np.array(%1); y=np.array(%2); print(repr(float(np.mean(y[(x>=10)&(x<20)]))))\n")
                      .arg(pyList(storedX[i]), pyList(storedY[i]));
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    ASSERT_EQ(expected.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(lines[i].section(',', 1).toDouble(), expected[i], std::abs(expected[i]) * 1e-5) << i;
}
