// The follow-ups of a measured frame without a widget: the hub driven through a host that records
// what it is handed, the colour file read back from a temporary folder, the radiometry hook given
// the flux, and the quality bar's grade through a clipped frame and after it.
#include "measurement/MeasurementHub.h"

#include "colour/ColourMatchingTables.h"
#include "colour/ColourResultPanel.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementPipelineHost.h"
#include "measurement/ModeGathering.h"
#include "measurement/RadiometryResultHook.h"
#include "measurement/ReferenceSlots.h"
#include "measurement/SignalQualityGate.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <tuple>

namespace {

class HubIdlePipelineHost : public MeasurementPipelineHost
{
public:
    int takePendingReference(const QVector<double> &) override { return 0; }
    DeviceGathering ratioDevices(const QVector<double> &) override { return DeviceGathering(); }
    DeviceGathering irradianceDevices(const QVector<double> &) override { return DeviceGathering(); }
    void joinSegments(QVector<double> &) override {}
};

// The colour panel with "计算" ticked: keeps the tristimulus values it is shown.
class HubColourProbe : public ColourResultPanel
{
public:
    bool isComputeEnabled() const override { return true; }
    void setXYZ(double X, double Y, double Z) override
    {
        xyz = {X, Y, Z};
        ++shown;
    }
    QVector<double> xyz;
    int shown = 0;
};

// The panels around the hub: a connected controller, the colour panel above whose results go to
// the file, automatic saving as numbered files into a temporary folder, and the quality bar.
class HubRecordingHost : public MeasurementHubHost
{
public:
    void answerController(const QVector<double> &wavelengths, const QVector<double> &dark,
                          const QVector<double> &spectrum) override
    {
        answered << wavelengths << dark << spectrum;
    }
    ColourResultPanel &colourPanel() override { return colours; }
    bool colourResults(QVariantMap *results) override
    {
        if (colours.xyz.isEmpty())
            return false;
        results->insert("3:XYZ", QVariantList{colours.xyz[0], colours.xyz[1], colours.xyz[2]});
        return true;
    }
    ColourFileState colourFileState() override
    {
        ColourFileState state;
        state.collectState = COLLECT_CONTINUOUS;
        state.autoSaving = true;
        state.fastSaveCounter = 1;
        const QString base = folder + "/run.csv";
        state.fastSaveBase = [base] { return base; };
        return state;
    }
    void colourFileFailed() override { ++failed; }
    bool superSpeedFinished() const override { return superSpeedEnded; }
    void showQualityGrade(double grade) override { grades << grade; }

    HubColourProbe colours;
    QString folder;
    QList<QVector<double>> answered;
    QVector<double> grades;
    int failed = 0;
    bool superSpeedEnded = false;
};

class HubFluxProbe : public RadiometryResultHook
{
public:
    double flux(const QVector<double> &result, const QVector<double> &) override
    {
        double sum = 0.0;
        for (double v : result)
            sum += v;
        return sum;
    }
    void sendResult(double peakWavelength, double flux) override { sent << peakWavelength << flux; }
    QVector<double> sent;
};

QString readHubFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

class MeasurementHubTest : public ::testing::Test
{
protected:
    void SetUp() override { host.folder = TestSupport::makeTempDir("hub"); }
    QStringList colourFiles() const { return QDir(host.folder).entryList({"*_color*.csv"}, QDir::Files); }

    ReferenceSlots references;
    ModeGathering gathering;
    HubIdlePipelineHost pipelineHost;
    MeasurementPipeline pipeline{references, gathering, pipelineHost};
    HubRecordingHost host;
    MeasurementHub hub{pipeline, host};
};

TEST_F(MeasurementHubTest, TheControllerGetsTheSpectrumAsItArrived)
{
    hub.answerController({1, 2}, {3, 4}, {5, 6});
    ASSERT_EQ(host.answered.size(), 3);
    EXPECT_EQ(host.answered[0], (QVector<double>{1, 2}));
    EXPECT_EQ(host.answered[1], (QVector<double>{3, 4}));
    EXPECT_EQ(host.answered[2], (QVector<double>{5, 6}));
}

TEST_F(MeasurementHubTest, AReflectanceGetsItsColourShownAndWrittenToTheColourFile)
{
    // 50 % over the whole visible range and a few lower points far below it (so the quantity is
    // neither flat nor refused as implausible, and the spline is flat again long before 360 nm):
    // a grey at half the perfect white, whose Y is 50 on the scale where white is 100.
    QVector<double> wavelengths, quantity;
    for (int nm = 100; nm <= 800; nm += 10) {
        wavelengths << nm;
        quantity << (nm < 150 ? 40.0 : 50.0);
    }
    // An observer whose x̄, ȳ and z̄ are 2, 1 and 0.5 at every nanometre under an equal-energy
    // illuminant: the grey's X, Y and Z are 100, 50 and 25.
    const auto observer = std::make_tuple(observerWavelengths, observerXBar, observerYBar, observerZBar,
                                          illuminantWavelengths, illuminantPower);
    observerWavelengths.clear();
    for (int nm = 360; nm <= 780; ++nm)
        observerWavelengths.push_back(nm);
    observerXBar.assign(observerWavelengths.size(), 2.0);
    observerYBar.assign(observerWavelengths.size(), 1.0);
    observerZBar.assign(observerWavelengths.size(), 0.5);
    illuminantWavelengths = observerWavelengths;
    illuminantPower.assign(observerWavelengths.size(), 1.0);
    hub.followQuantity(RUNNING_MODE_REFLECTION, wavelengths, quantity);
    std::tie(observerWavelengths, observerXBar, observerYBar, observerZBar, illuminantWavelengths, illuminantPower) =
        observer;
    ASSERT_EQ(host.colours.shown, 1);
    EXPECT_NEAR(host.colours.xyz[0], 100.0, 1e-6);
    EXPECT_NEAR(host.colours.xyz[1], 50.0, 1e-6);
    EXPECT_NEAR(host.colours.xyz[2], 25.0, 1e-6);
    const QStringList files = colourFiles();
    ASSERT_EQ(files, QStringList{"run_color_0.csv"});
    const QString text = readHubFile(host.folder + '/' + files[0]);
    EXPECT_TRUE(text.startsWith("3:XYZ,")) << qPrintable(text);
    EXPECT_EQ(text, "3:XYZ,100.00, 50.00, 25.00\n");
    EXPECT_EQ(host.failed, 0);
}

TEST_F(MeasurementHubTest, RawCountsAndFlatQuantitiesHaveNoColour)
{
    const QVector<double> wavelengths{400, 500, 600};
    hub.followQuantity(RUNNING_MODE_SPECTROMETER, wavelengths, {10, 20, 30});
    hub.followQuantity(RUNNING_MODE_TRANSMISSION, wavelengths, {50, 50, 50});
    EXPECT_EQ(host.colours.shown, 0);
    EXPECT_TRUE(colourFiles().isEmpty());
}

TEST_F(MeasurementHubTest, TheRadiometryHookGetsThePeakAndTheFlux)
{
    HubFluxProbe radiometry;
    hub.setRadiometryHook(&radiometry);
    hub.followQuantity(RUNNING_MODE_RADIOMETRY, {400, 500, 600, 700}, {1.0, 4.0, 2.5, 4.0});
    // The first maximum's wavelength, and the flux the hook computed of the quantity.
    EXPECT_EQ(radiometry.sent, (QVector<double>{500.0, 11.5}));

    // Without a hook nothing is sent, and nothing fails.
    hub.setRadiometryHook(nullptr);
    hub.followQuantity(RUNNING_MODE_RADIOMETRY, {400, 500}, {1.0, 2.0});
    EXPECT_EQ(radiometry.sent.size(), 2);
}

TEST_F(MeasurementHubTest, AColourFileThatCannotBeWrittenIsCounted)
{
    host.colours.xyz = {1, 2, 3};
    EXPECT_FALSE(hub.writeColourFile(1, host.folder + "/missing/colour.csv"));
    EXPECT_EQ(host.failed, 1);
    EXPECT_TRUE(hub.writeColourFile(1, host.folder + "/colour.csv"));
    EXPECT_EQ(host.failed, 1);
    host.colours.xyz.clear();
    EXPECT_FALSE(hub.writeColourFile(1, host.folder + "/colour.csv")); // no results: nothing written
    EXPECT_EQ(host.failed, 1);
}

TEST_F(MeasurementHubTest, AClippedFrameIsGradedZeroAndTheCheckedGradeComesBack)
{
    MeasurementResult clipped;
    clipped.clippedPixels = {3};
    MeasurementResult clean;
    clean.clippingEnded = true;

    // No check graded yet: the bar goes to 0 and back to its full 10.
    EXPECT_TRUE(std::isnan(hub.qualityGrade()));
    hub.showClippingGrade(clipped);
    EXPECT_EQ(hub.qualityGrade(), 0.0);
    hub.showClippingGrade(clipped); // told of changes only
    hub.showClippingGrade(clean);
    EXPECT_EQ(host.grades, (QVector<double>{0.0, 10.0}));
    EXPECT_TRUE(std::isnan(hub.qualityGrade()));

    // A check graded 7: a clipped frame shows 0, the first clean frame 7 again.
    host.grades.clear();
    pipeline.qualityGate().lastGrade = 7.0;
    hub.publishQualityGrade();
    hub.showClippingGrade(clipped);
    hub.showClippingGrade(MeasurementResult()); // still no end of clipping: 0 stays
    EXPECT_EQ(hub.qualityGrade(), 0.0);
    hub.showClippingGrade(clean);
    EXPECT_EQ(host.grades, (QVector<double>{7.0, 0.0, 7.0}));
    EXPECT_EQ(hub.qualityGrade(), 7.0);
}

TEST_F(MeasurementHubTest, TheEndOfAnUltraFastRunHasThePeriodPageWriteItsFile)
{
    struct Page : QObject, SuperSpeedReceiver
    {
        void saveHightCollectData() override { ++saved; }
        int saved = 0;
    } page;
    hub.finishSuperSpeedRun(); // no page: skipped
    hub.setPeriodPage(&page);
    hub.finishSuperSpeedRun();
    EXPECT_EQ(page.saved, 0); // the run has not ended
    host.superSpeedEnded = true;
    hub.finishSuperSpeedRun();
    EXPECT_EQ(page.saved, 1);
}

} // namespace
