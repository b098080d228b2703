// The measurement pipeline without a window: one fixed frame with its dark and references through
// every running mode, each mode's quantity checked against numpy on the same numbers; the Raman
// quantity and its shift axis; the colour of a visible-range frame; a settings change between two
// frames applies from the second one.
#include "colour/ColorResult.h"
#include "colour/ColourResultPanel.h"
#include "colour/ColourSelection.h"
#include "measurement/FrameColour.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

QString pipelineList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "[" + out.join(',') + "]";
}

// One spectrometer read alone: its masks cover the whole axis, the sample taken at 2000 µs.
class OneDeviceHost : public MeasurementPipelineHost
{
public:
    int mode = RUNNING_MODE_SPECTROMETER;
    int references = 0;
    int takePendingReference(const QVector<double> &) override
    {
        ++references;
        return mode;
    }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        g.integrationTimes = {2000.0};
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        g.integrationTimes = {5000.0};
        g.subsectionStates = {0};
        return g;
    }
    void joinSegments(QVector<double> &) override { ++joins; }
    int joins = 0;
};

// 16 pixels near 800 nm: a sample over its dark, a white reference over its own dark, and a
// calibration factor per pixel.
struct PipelineInputs
{
    QVector<double> x, s, ds, w, dw, cal;
    PipelineInputs()
    {
        for (int i = 0; i < 16; ++i) {
            x << 800.0 + 4.0 * i;
            ds << 100.0 + 3.0 * i;
            s << 900.0 + 250.0 * std::sin(0.4 * i) + 40.0 * i;
            dw << 110.0 + 2.0 * i;
            w << 4000.0 + 300.0 * std::cos(0.3 * i);
            cal << 1e-3 * (1.0 + 0.05 * i);
        }
    }
    QString numpy() const
    {
        return QString("import numpy as np\nx=np.array(%1); s=np.array(%2); ds=np.array(%3); w=np.array(%4); "
                       "dw=np.array(%5); cal=np.array(%6)\n")
            .arg(pipelineList(x), pipelineList(s), pipelineList(ds), pipelineList(w), pipelineList(dw), pipelineList(cal));
    }
};

class PipelineModeTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (RUNNING_MODE mode : {RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION, RUNNING_MODE_RADIOMETRY,
                                  RUNNING_MODE_ABSORBANCE, RUNNING_MODE_CONCENTRATION}) {
            ModeReferences &m = refs.references(mode);
            m.dark = in.ds;
            m.whiteDark = in.dw;
            // The radiometry ratio has no white of its own.
            if (mode != RUNNING_MODE_RADIOMETRY)
                m.white = in.w;
        }
        refs.radiaCalibrationX = in.x;
        refs.radiaCalibrationY = in.cal;
        // The references were saved at 1000 µs.
        refs.referenceIntegrationTimes = {1000.0};
    }
    MeasurementFrame frame() const
    {
        MeasurementFrame f;
        f.wavelengths = in.x;
        f.dark = in.ds;
        f.spectrum = in.s;
        f.code = CollectTaskContinuous;
        f.integrationTimeUs = 2000;
        return f;
    }

    PipelineInputs in;
    ReferenceSlots refs;
    ModeGathering gathering;
    OneDeviceHost host;
    MeasurementPipeline pipeline{refs, gathering, host};
};

struct PipelineModeRow
{
    const char *name;
    int mode;
    bool absorbanceAsked;
    // The quantity as numpy forms it from x, s, ds, w, dw, cal.
    const char *numpy;
    // The quantity the record says its processed list holds, in the JCAMP-DX words its files write.
    const char *yUnit;
};

} // namespace

TEST_F(PipelineModeTableTest, EveryModesQuantityMatchesNumpyOnTheSameFrame)
{
    const PipelineModeRow rows[] = {
        {"raw", RUNNING_MODE_SPECTROMETER, false, "q=s-ds", "Intensity"},
        {"transmittance", RUNNING_MODE_TRANSMISSION, false, "q=((s-ds)/2000*100)/((w-dw)/1000)", "TRANSMITTANCE"},
        {"transmission asked as absorbance", RUNNING_MODE_TRANSMISSION, true,
         "q=-np.log10(np.abs((s-ds)/2000*100/((w-dw)/1000))/100)", "ABSORBANCE"},
        {"absorbance", RUNNING_MODE_ABSORBANCE, true, "q=-np.log10(np.abs((s-ds)/2000*100/((w-dw)/1000))/100)",
         "ABSORBANCE"},
        // The absorbance mode shows the transmittance until the operations page asks for absorbance.
        {"absorbance mode, transmittance shown", RUNNING_MODE_ABSORBANCE, false, "q=(s-ds)/2000*100/((w-dw)/1000)",
         "TRANSMITTANCE"},
        {"reflectance", RUNNING_MODE_REFLECTION, false, "q=((s-ds)/2000*100)/((w-dw)/1000)", "REFLECTANCE"},
        {"irradiance", RUNNING_MODE_RADIOMETRY, false, "q=(s-ds)/5000*cal", "IRRADIANCE"},
        {"concentration", RUNNING_MODE_CONCENTRATION, false,
         "q=-np.log10(np.abs((s-ds)/2000*100/((w-dw)/1000))/100)", "ABSORBANCE"},
    };
    // The transmittance of the absorbance modes normalises the times by the references' time.
    refs.referenceIntegrationUs = 1000;
    QString script = in.numpy();
    for (const PipelineModeRow &row : rows)
        script += QString("%1\nprint(' '.join(repr(float(v)) for v in q))\n").arg(row.numpy);
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    const int n = in.x.size();
    ASSERT_EQ(expected.size(), size_t(n) * (sizeof(rows) / sizeof(rows[0])));

    int k = 0;
    for (const PipelineModeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row captures its spectrometers afresh.
        gathering = ModeGathering();
        host.mode = row.mode;
        MeasurementFrame f = frame();
        f.absorbance = row.absorbanceAsked;
        const MeasurementResult &r = pipeline.measure(f);
        ASSERT_EQ(r.status, MeasurementResult::Measured);
        EXPECT_EQ(r.runningMode, row.mode);
        ASSERT_EQ(r.quantity.size(), n);
        // Without the chain the processed spectrum is the quantity.
        EXPECT_EQ(r.arrays.processedSpectra, r.quantity);
        EXPECT_EQ(r.arrays.rawSpectra, in.s);
        for (int i = 0; i < n; ++i, ++k)
            EXPECT_NEAR(r.quantity[i], expected[size_t(k)], 1e-12 * std::max(1.0, std::abs(expected[size_t(k)])))
                << "pixel " << i;
        EXPECT_EQ(r.absorbanceComputed, row.absorbanceAsked || row.mode == RUNNING_MODE_CONCENTRATION);
        EXPECT_EQ(r.record.value(RecordKey::IntgrTime).toString(), QString("2"));
        EXPECT_EQ(r.record.value(RecordKey::DataLength).toString(), QString::number(n));
        EXPECT_EQ(r.record.value(RecordKey::YUnit).toString(), QString(row.yUnit));
    }
    EXPECT_EQ(host.references, int(sizeof(rows) / sizeof(rows[0])));
}

TEST_F(PipelineModeTableTest, TheRamanQuantityAndItsShiftsMatchNumpy)
{
    MeasurementFrame f = frame();
    f.excitation = 785.0;
    f.laserLevel = "120";
    const MeasurementResult &r = pipeline.measureRaman(f);
    ASSERT_EQ(r.status, MeasurementResult::Measured);
    EXPECT_TRUE(r.raman);
    // The processed Raman counts are written as intensities.
    EXPECT_EQ(r.record.value(RecordKey::YUnit).toString(), QString("Intensity"));
    const std::vector<double> expected = TestSupport::pythonNumbers(
        in.numpy() + "for v in s-ds: print(repr(float(v)))\nfor v in 1e7/785.0-1e7/x: print(repr(float(v)))\n");
    const int n = in.x.size();
    ASSERT_EQ(expected.size(), size_t(2 * n));
    ASSERT_EQ(r.arrays.processedSpectra.size(), n);
    ASSERT_EQ(r.arrays.ramanShifts.size(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(r.arrays.processedSpectra[i], expected[size_t(i)], 1e-9) << i;
        EXPECT_NEAR(r.arrays.ramanShifts[i], expected[size_t(n + i)], 1e-9) << i;
    }
    EXPECT_EQ(r.record.value(RecordKey::LaserLength).toString(), QString("785"));
    EXPECT_EQ(r.record.value(RecordKey::LaserLevel).toString(), QString("120"));
    EXPECT_TRUE(r.tip.isEmpty());

    // Offsets of another spectrometer's length: the same axes as without any, told on the first
    // such frame only; offsets that fit are added again, and a misfit after them is told again.
    struct Step
    {
        int offsetCount;
        double offset; // nm each
        bool told;
    };
    const Step steps[] = {{n + 3, 0.5, true}, {n + 3, 0.5, false}, {n, 0.5, false}, {n - 1, 0.5, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.offsetCount);
        f.wavelengthOffsets = QVector<double>(step.offsetCount, step.offset);
        const MeasurementResult &shifted = pipeline.measureRaman(f);
        ASSERT_EQ(shifted.status, MeasurementResult::Measured);
        EXPECT_EQ(!shifted.tip.isEmpty(), step.told) << shifted.tip.toStdString();
        for (int i = 0; i < n; ++i) {
            const double w = f.wavelengths[i] + (step.offsetCount == n ? step.offset : 0.0);
            EXPECT_NEAR(shifted.arrays.ramanShifts[i], 1e7 / 785.0 - 1e7 / w, 1e-9) << i;
        }
    }
}

namespace {

// What the colour panel is given, with its "计算" box as the test sets it.
struct ShownColour : ColourResultPanel
{
    bool compute = true;
    std::array<double, 3> xyz{}, xyY{}, lab{};
    bool isComputeEnabled() const override { return compute; }
    void setXYZ(double a, double b, double c) override { xyz = {a, b, c}; }
    void setxyY(double a, double b, double c) override { xyY = {a, b, c}; }
    void setLab(double a, double b, double c) override { lab = {a, b, c}; }
    void setLCHab(double, double, double) override {}
    void setLuv(double, double, double) override {}
    void setLCHuv(double, double, double) override {}
    void setSRGB(double, double, double) override {}
    void setCctAndDominantWavelength(double, double) override {}
    void setReflectance(double, double) override {}
    void setSpectrumName(const QString &) override {}
    QString currentRecordName() const override { return QString(); }
};

// The colour of the percentages q on the axis x, independently of the program: q's natural cubic
// spline read at 360 … 780 nm every 1 nm (0 outside x), summed against the CIE 1931 2° observer
// and D65 of tests/data, normalised to D65's Y; then xyY and CIELAB against the D65 white.
const char *const colourOracle = R"(
cmf = np.loadtxt(data + '/cie1931_2deg_cmf_1nm.csv', delimiter=',', skiprows=1)
ill = np.loadtxt(data + '/cie_illuminant_D65_1nm.csv', delimiter=',', skiprows=1)
grid = np.arange(360.0, 781.0)
cmf = cmf[np.isin(cmf[:, 0], grid)]
S = ill[np.isin(ill[:, 0], grid), 1]
assert len(cmf) == 421 and len(S) == 421
from scipy.interpolate import CubicSpline
R = np.where((grid >= x[0]) & (grid <= x[-1]), CubicSpline(x, q, bc_type='natural')(grid), 0.0)
N = np.sum(S * cmf[:, 2])
XYZ = np.array([np.sum(S * R * cmf[:, k]) for k in (1, 2, 3)]) / N
xyY = [XYZ[0] / XYZ.sum(), XYZ[1] / XYZ.sum(), XYZ[1]]
t = XYZ / np.array([95.047, 100.0, 108.883])
f = np.where(t > 0.008856, np.cbrt(t), (903.3 * t + 16) / 116)
lab = [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])]
print(' '.join(repr(float(v)) for v in list(XYZ) + xyY + lab))
)";

} // namespace

TEST_F(PipelineModeTableTest, TheColourOfAVisibleFrameMatchesNumpy)
{
    // 64 pixels over 380 … 789.5 nm; the sample is made so that its ratio to the white runs
    // between about 20 and 80 %.
    QVector<double> x, s, ds, w, dw;
    for (int i = 0; i < 64; ++i) {
        x << 380.0 + 6.5 * i;
        ds << 100.0 + i;
        dw << 110.0 + 0.5 * i;
        w << 4000.0 + 300.0 * std::cos(0.1 * i);
        const double percent = 50.0 + 30.0 * std::sin(0.15 * i);
        s << ds.last() + percent / 100.0 * 2000.0 * (w.last() - dw.last()) / 1000.0;
    }
    for (RUNNING_MODE mode : {RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION}) {
        ModeReferences &m = refs.references(mode);
        m.dark = ds;
        m.whiteDark = dw;
        m.white = w;
    }
    ColourSelection selection; // the default observer and illuminant, as the colour panel starts
    selection.setChoices("CIE 1931", "1:D65");
    selection.applyWhitePoint();
    ShownColour shown;

    const std::vector<double> expected = TestSupport::pythonNumbers(
        QString("import sys, numpy as np\ndata = sys.argv[1]\nx = np.array(%1); s = np.array(%2); ds = np.array(%3); "
                "w = np.array(%4); dw = np.array(%5)\nq = ((s - ds) / 2000 * 100) / ((w - dw) / 1000)\n")
                .arg(pipelineList(x), pipelineList(s), pipelineList(ds), pipelineList(w), pipelineList(dw))
            + colourOracle,
        {TestSupport::testDataDir() + "/cie"});
    ASSERT_EQ(expected.size(), 9u);

    struct Row
    {
        const char *name;
        int mode;
    };
    for (const Row &row : {Row{"reflectance", RUNNING_MODE_REFLECTION}, Row{"transmittance", RUNNING_MODE_TRANSMISSION}}) {
        SCOPED_TRACE(row.name);
        gathering = ModeGathering();
        host.mode = row.mode;
        MeasurementFrame f = frame();
        f.wavelengths = x;
        f.dark = ds;
        f.spectrum = s;
        const MeasurementResult &r = pipeline.measure(f);
        ASSERT_EQ(r.status, MeasurementResult::Measured);
        ColorResult colour;
        ASSERT_TRUE(evaluateFrameColour(r.runningMode, f.wavelengths, r.quantity, shown, colour));
        colour.show(shown);
        const double got[9] = {colour.X,     colour.Y,     colour.Z,     shown.xyY[0], shown.xyY[1],
                               shown.xyY[2], shown.lab[0], shown.lab[1], shown.lab[2]};
        const char *names[9] = {"X", "Y", "Z", "x", "y", "Y of xyY", "L", "a", "b"};
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(got[k], expected[size_t(k)], 1e-9 * std::max(1.0, std::abs(expected[size_t(k)]))) << names[k];
        EXPECT_EQ(shown.xyz[1], colour.Y);
    }

    // Frames without a colour: the raw and Raman modes, an empty or flat quantity. With "计算"
    // unticked a frame still has its colour row, but nothing is computed.
    struct Refusal
    {
        const char *name;
        int mode;
        QVector<double> quantity;
        bool evaluated;
    };
    const Refusal refusals[] = {
        {"raw", RUNNING_MODE_SPECTROMETER, s, false},
        {"Raman", RUNNING_MODE_RAMAN, s, false},
        {"empty", RUNNING_MODE_REFLECTION, {}, false},
        {"flat", RUNNING_MODE_REFLECTION, QVector<double>(64, 42.0), false},
        {"unticked", RUNNING_MODE_REFLECTION, pipeline.lastResult().quantity, true},
    };
    for (const Refusal &c : refusals) {
        SCOPED_TRACE(c.name);
        shown.compute = std::string(c.name) != "unticked";
        ColorResult colour;
        EXPECT_EQ(evaluateFrameColour(c.mode, x, c.quantity, shown, colour), c.evaluated);
        EXPECT_EQ(colour.X, 0.0);
        EXPECT_EQ(colour.Y, 0.0);
        EXPECT_EQ(colour.Z, 0.0);
    }
}

TEST_F(PipelineModeTableTest, ASettingsChangeBetweenFramesAppliesFromTheNextFrame)
{
    host.mode = RUNNING_MODE_SPECTROMETER;
    int sent = 0;
    QObject::connect(&pipeline, &MeasurementPipeline::measured, [&sent](const MeasurementResult &) { ++sent; });

    const QVector<double> first = pipeline.measure(frame()).arrays.processedSpectra;

    ProcessingChainSettings chain;
    chain.autoProcess = true;
    chain.normalize = true;
    chain.normalizationType = 0; // max → 10000
    pipeline.settings().setChain(chain);
    // Given, not yet in force: the frame measured last keeps what it was measured with.
    EXPECT_FALSE(pipeline.settings().current().chain.autoProcess);
    EXPECT_TRUE(pipeline.settings().pending().chain.autoProcess);

    const QVector<double> second = pipeline.measure(frame()).arrays.processedSpectra;
    EXPECT_TRUE(pipeline.settings().current().chain.autoProcess);
    EXPECT_EQ(sent, 2);

    const std::vector<double> expected =
        TestSupport::pythonNumbers(in.numpy() + "q=s-ds\nfor v in q: print(repr(float(v)))\n"
                                                "for v in q/q.max()*10000: print(repr(float(v)))\n");
    const int n = in.x.size();
    ASSERT_EQ(expected.size(), size_t(2 * n));
    ASSERT_EQ(first.size(), n);
    ASSERT_EQ(second.size(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(first[i], expected[size_t(i)], 1e-9) << i;
        EXPECT_NEAR(second[i], expected[size_t(n + i)], 1e-9) << i;
    }

    // The running mode is part of the value too: taken at the next frame's start.
    pipeline.settings().setRunningMode(RUNNING_MODE_TRANSMISSION);
    pipeline.beginFrame();
    pipeline.settings().setRunningMode(RUNNING_MODE_RAMAN);
    EXPECT_EQ(pipeline.settings().current().runningMode, int(RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(pipeline.beginFrame(), int(RUNNING_MODE_RAMAN));
}

TEST_F(PipelineModeTableTest, FramesWithoutAPairedAxisAreDroppedAndAPeriodShotIsFollowedUp)
{
    MeasurementFrame f = frame();
    f.wavelengths.removeLast();
    EXPECT_EQ(pipeline.measure(f).status, MeasurementResult::Dropped);
    EXPECT_EQ(pipeline.measureRaman(f).status, MeasurementResult::Dropped);
    EXPECT_EQ(host.references, 0);

    f = frame();
    f.code = CollectTaskSingle;
    f.collectState = COLLECT_PERIODIC;
    EXPECT_EQ(pipeline.measure(f).followUp, MeasurementResult::FollowUp::NextPeriodShot);
    f.collectState = COLLECT_SINGLE;
    EXPECT_EQ(pipeline.measure(f).followUp, MeasurementResult::FollowUp::None);
}

namespace {
// The record without its two dates (two pipelines may meet different seconds).
SpectrumRecord undated(SpectrumRecord r)
{
    r.remove(RecordKey::CreateDate);
    r.remove(RecordKey::ModifyDate);
    return r;
}

void expectSameResult(const MeasurementResult &a, const MeasurementResult &b)
{
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.runningMode, b.runningMode);
    for (auto member : SpectrumArraySet::members())
        EXPECT_EQ(a.arrays.*member, b.arrays.*member);
    EXPECT_EQ(a.quantity, b.quantity);
    EXPECT_EQ(a.absorbanceValues, b.absorbanceValues);
    // A QVariant compares a vector by its address only: the dark-subtracted values apart.
    EXPECT_EQ(a.record.value(RecordKey::OffDark).value<QVector<double>>(),
              b.record.value(RecordKey::OffDark).value<QVector<double>>());
    SpectrumRecord ra = undated(a.record), rb = undated(b.record);
    ra.remove(RecordKey::OffDark);
    rb.remove(RecordKey::OffDark);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(a.record.contains(RecordKey::OffDark), b.record.contains(RecordKey::OffDark));
    EXPECT_EQ(a.record.value(RecordKey::CreateDate).toString().size(), 19);
}
} // namespace

// The pipeline writes every frame into the buffers of the last one: a result a receiver kept is
// not touched by the next frame, and a frame measured after others (of every mode, chain on,
// Raman between them) gives what a fresh pipeline gives for it alone.
TEST_F(PipelineModeTableTest, ReusedBuffersGiveWhatAFreshPipelineGivesAndKeptResultsStay)
{
    ProcessingSettings settings;
    ProcessingChainSettings &c = settings.chain;
    c.autoProcess = c.interpolate = c.splineInterpolation = true;
    c.interpStart = 810;
    c.interpEnd = 850;
    c.interpStep = 0.5;
    c.smooth = true;
    c.smoothMethod = 0;
    c.smoothLambda = 20;
    c.smoothOrder = 2;
    c.derivative = true;
    c.baseline = true;
    c.baselineLambda = 1000;
    c.baselineOrder = 2;
    settings.rounding = true;
    settings.roundingMode = 2;
    refs.referenceIntegrationUs = 1000;

    struct Step
    {
        int mode; // RUNNING_MODE_RAMAN: measured as Raman
        bool chain;
        bool absorbance;
    };
    const Step steps[] = {
        {RUNNING_MODE_TRANSMISSION, true, false}, {RUNNING_MODE_SPECTROMETER, true, false},
        {RUNNING_MODE_RAMAN, true, false},        {RUNNING_MODE_REFLECTION, false, false},
        {RUNNING_MODE_ABSORBANCE, true, true},    {RUNNING_MODE_RAMAN, false, false},
        {RUNNING_MODE_RADIOMETRY, true, false},   {RUNNING_MODE_TRANSMISSION, false, true},
        {RUNNING_MODE_SPECTROMETER, false, false},
    };
    MeasurementResult kept;
    MeasurementResult keptFresh;
    int k = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(k);
        MeasurementFrame f = frame();
        // Every frame its own spectrum.
        for (double &v : f.spectrum)
            v += 37.0 * k;
        f.absorbance = step.absorbance;
        f.excitation = 785.0;
        f.laserLevel = "100";
        f.scanIndexX = k;
        ProcessingSettings s = settings;
        s.chain.autoProcess = step.chain;
        s.runningMode = step.mode;

        // A fresh pipeline over copies of the references and the gathering as they stand.
        ReferenceSlots freshRefs = refs;
        ModeGathering freshGathering = gathering;
        OneDeviceHost freshHost;
        freshHost.mode = host.mode = step.mode;
        MeasurementPipeline fresh(freshRefs, freshGathering, freshHost);
        fresh.settings().set(s);
        pipeline.settings().set(s);
        const bool raman = step.mode == RUNNING_MODE_RAMAN;
        const MeasurementResult &expected = raman ? fresh.measureRaman(f) : fresh.measure(f);
        ASSERT_EQ(expected.status, MeasurementResult::Measured);
        const MeasurementResult &r = raman ? pipeline.measureRaman(f) : pipeline.measure(f);
        expectSameResult(r, expected);
        // What the last frame handed out is as it was.
        if (k > 0)
            expectSameResult(kept, keptFresh);
        kept = r;
        keptFresh = expected;
        ++k;
    }
}
