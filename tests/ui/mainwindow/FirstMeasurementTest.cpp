// A complete measurement in the real window on the SDK stand-in device: a dark, a white and a
// sample read through the window's commands give a stored, plotted transmittance record; the
// same run in absorbance and concentration.
#include "ChildWidget.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/mainwindow/OperatePanel.h"
#include "measurement/AcquisitionThreadHost.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/plots/VisualizePanel.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "PlotOf.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QRadioButton>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

// Length shared by the simulated device's frames, the reference and sample arrays and the
// read-back buffer, so they can be compared element by element.
constexpr int Pixels = 64;

// A straight ramp over the pixels: level(3000, 5) runs from 3000 at pixel 0 to 3000 + 5 * 63 =
// 3315 at pixel 63.
QVector<double> level(double base, double slope)
{
    QVector<double> v(Pixels);
    for (int i = 0; i < Pixels; ++i)
        v[i] = base + slope * i;
    return v;
}

// Writes the values as a Python list literal. Seventeen significant digits bring a double back
// exactly, so the script computes on the same inputs as the window.
QString pyList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "[" + out.join(",") + "]";
}

// Drives a window through whole measurements on one simulated device. SetUp attaches the device,
// openIn opens the window and starts counting commits, and measure runs acquire for dark, white
// and sample. openIn has to come first, since acquire uses the panel and the commit counter it
// sets up.
class FirstMeasurementTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        ZelSimDeviceScript device;
        device.pixelCount = Pixels;
        // Pixel i lies at 400 + 2 * i, so pixel 3 is at 406.
        device.wavelengthPolynomial = {400.0, 2.0};
        sdk->attachUsbDevice(0, device);
    }

    // The window in a measurement mode, its device listed and idle.
    void openIn(int mode)
    {
        store->setRunningMode(mode);
        open();
        panel = panelsOf(window).devicePanel;
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
        MainWindowProbe(window).workbenchState().setRunningMode(RUNNING_MODE(mode));
        // acquire learns from this counter that a record has arrived, so the connection must exist
        // before the first acquisition.
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    }
    // One single acquisition of the window whose every read answers this frame. The thread reads
    // a frame to settle the light source unless a stored dark spares it, then the spectrum: two
    // frames are queued, and one the thread did not take is read away so the next acquisition
    // starts on its own frames.
    void acquire(const QVector<double> &frame)
    {
        const int queued = 2;
        sdk->queueFrames(0, QVector<QVector<double>>(queued, frame));
        // The SDK's call count is cumulative; the difference to this value gives the reads of this
        // acquisition alone.
        const int readsBefore = sdk->callCount("getFormattedSpectrum", 0);
        // Taken before the command, so a commit that comes while singleCollect is still running
        // counts too.
        const int before = commits;
        window->singleCollect();
        // All three must hold: the record is in, the workbench is idle and the thread has stopped.
        // Waiting for the commit alone could let the next acquisition start while this one is
        // still ending.
        ASSERT_TRUE(waitFor([&] {
            return commits > before && MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE && !panel->session().status().acquisitionRunning();
        }));
        const int served = sdk->callCount("getFormattedSpectrum", 0) - readsBefore;
        ASSERT_GE(served, 1);
        ASSERT_LE(served, queued);
        QVector<double> leftover(Pixels);
        // With one frame served the loop reads the second away; with two it does nothing. These
        // reads raise the SDK's call count as well, which is why each call takes its own starting
        // value.
        for (int i = served; i < queued; ++i) {
            int err = 0;
            ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, leftover.data(), Pixels), Pixels);
            ASSERT_EQ(leftover, frame);
        }
        ASSERT_EQ(panelsOf(window).dataSource->lastAcquisitionArrays().rawSpectra, frame);
    }
    // Dark, white and sample through the window's reference commands.
    void measure(int mode, const QVector<double> &dark, const QVector<double> &white, const QVector<double> &sample)
    {
        // The order matters: a reference command works on the acquisition just made, so each one
        // directly follows its own frame. The sample comes last, when both references are in
        // place.
        acquire(dark);
        window->signalDarkCollect();
        // Storing a reference must leave the measurement mode as it was.
        EXPECT_EQ(MainWindowProbe(window).workbenchState().runningMode(), mode);
        acquire(white);
        window->lightCollect();
        EXPECT_EQ(MainWindowProbe(window).workbenchState().runningMode(), mode);
        acquire(sample);
    }

    DevicePanel *panel = nullptr;
    int commits = 0;
    // At every pixel dark < sample < white, so the divisor white - dark is never zero and the
    // ratio stays positive for the logarithm.
    const QVector<double> dark = level(1000, 1);
    const QVector<double> white = level(5000, 10);
    const QVector<double> sample = level(3000, 5);
};

TEST_F(FirstMeasurementTest, DarkWhiteAndSampleGiveAStoredPlottedTransmittance)
{
    openIn(RUNNING_MODE_TRANSMISSION);
    measure(RUNNING_MODE_TRANSMISSION, dark, white, sample);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark, dark);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white, white);

    DataSource *records = panelsOf(window).dataSource;
    ASSERT_GE(records->count(), 1);
    // Index 0 holds the latest acquisition, here the sample, and not the dark read first.
    const SpectrumArraySet a = records->arraysAt(0);
    for (const auto member : SpectrumArraySet::members())
        EXPECT_EQ((a.*member).size(), Pixels);
    EXPECT_EQ(a.rawSpectra, sample);
    EXPECT_DOUBLE_EQ(a.wavelengths[3], 406.0);
    // Pixel 0 gives (3000 - 1000) * 100 / (5000 - 1000) = 50 percent.
    for (int i = 0; i < Pixels; ++i)
        EXPECT_NEAR(a.processedSpectra[i], (sample[i] - dark[i]) * 100.0 / (white[i] - dark[i]), 1e-9) << i;
    const SpectrumRecord r = records->recordAt(0);
    EXPECT_EQ(r.value(RecordKey::Name).toString(), QString::fromUtf8("采集图谱"));
    EXPECT_EQ(r.value(RecordKey::PlotColor).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(r.value(RecordKey::Id).toUuid(), MainWindowProbe(window).workbenchState().lastAcquisitionId());
    EXPECT_EQ(r.value(RecordKey::DataLength).toString(), QString::number(Pixels));
    // The limits are those of the raw counts, not of the transmittance, which lies near 50.
    EXPECT_EQ(r.value(RecordKey::MinVal).toString(), QString("3000"));
    EXPECT_EQ(r.value(RecordKey::MaxVal).toString(), QString("3315"));
    // Microseconds become milliseconds, written with at most six significant digits.
    EXPECT_EQ(r.value(RecordKey::IntgrTime).toString(),
              QString::number(double(panel->integrationTimeInForceUs()) / 1000.0, 'g', 6));

    // The plot of the display mode shows the live curve; the controls are back.
    QCustomPlot *plot = plotOf(*window->visualizePanel());
    ASSERT_GE(plot->graphCount(), 1);
    QCPGraph *live = plot->graph(plot->graphCount() - 1);
    EXPECT_EQ(live->name(), QString::fromUtf8("采集图谱"));
    EXPECT_EQ(live->data()->size(), Pixels);
    EXPECT_TRUE(window->action("singleCollectAct")->isEnabled());
    EXPECT_EQ(MainWindowProbe(window).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
}

TEST_F(FirstMeasurementTest, AbsorbanceAndConcentrationAgainstPythonMath)
{
    // The script's lines start at column 0 because Python rejects unexpected indentation. At pixel
    // 0 the transmittance is 50, so the absorbance is -log10(0.5), about 0.30103.
    const QString script = QString(R"(
import math
d = %1; w = %2; s = %3
print(' '.join(repr(-math.log10(((s[i] - d[i]) * 100 / (w[i] - d[i])) / 100)) for i in range(len(s))))
)").arg(pyList(dark), pyList(white), pyList(sample));
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    // Guards the indexing below against a script that printed too little.
    ASSERT_EQ(int(expected.size()), Pixels);

    openIn(RUNNING_MODE_TRANSMISSION);
    panelsOf(window).operatePanel->findChild<QRadioButton *>("absorbanceRadio")->setChecked(true);
    measure(RUNNING_MODE_TRANSMISSION, dark, white, sample);
    QVector<double> got = panelsOf(window).dataSource->arraysAt(0).processedSpectra;
    for (int i = 0; i < Pixels; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;

    // Concentration is absorbance whatever the radio button says.
    panelsOf(window).operatePanel->findChild<QRadioButton *>("transmittanceRadio")->setChecked(true);
    // References are looked up by mode, so the new mode gets its own dark and white. The inputs
    // are unchanged, and the same expected values serve again.
    MainWindowProbe(window).workbenchState().chooseRunningMode(RUNNING_MODE_CONCENTRATION);
    measure(RUNNING_MODE_CONCENTRATION, dark, white, sample);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_CONCENTRATION).dark, dark);
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_CONCENTRATION).white, white);
    got = panelsOf(window).dataSource->arraysAt(0).processedSpectra;
    for (int i = 0; i < Pixels; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}
}
