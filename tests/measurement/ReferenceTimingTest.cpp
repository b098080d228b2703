// The ratio modes take their references at other integration times than the sample: each stored
// reference keeps the time it was taken at, and the ratio is normalised by the white's. A
// simulated detector gives counts = dark(t) + light * t; a sample equal to its white reads 100 %
// and 0 A whatever the dark's time, and a grey filter of known transmittance reads its value.
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One spectrometer; a reference command stores the next frame in its slot.
class SavingHost : public MeasurementPipelineHost
{
public:
    explicit SavingHost(ReferenceSlots &refs)
        : refs(refs)
    {
    }
    int pending = 0;
    int baseMode = RUNNING_MODE_TRANSMISSION;
    quint64 panelTimeUs = 0; // the integration box, which may differ from the frame's time
    int takePendingReference(const QVector<double> &spectrum) override
    {
        if (pending) {
            ReferenceSaveContext context;
            context.integrationTimeUs = panelTimeUs;
            context.deviceCount = 1;
            ReferenceSaveHost none;
            refs.saveReference(pending, spectrum, context, none);
            pending = 0;
        }
        return baseMode;
    }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        // The time the devices were captured at: the first frame's.
        g.integrationTimes = {double(firstTimeUs)};
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override { return ratioDevices(wavelengths); }
    void joinSegments(QVector<double> &) override {}
    quint64 firstTimeUs = 10000;
    ReferenceSlots &refs;
};

// 32 pixels; a lamp's counts per millisecond, a dark of 500 counts plus 4 per millisecond.
struct Detector
{
    QVector<double> x, light;
    Detector()
    {
        for (int i = 0; i < 32; ++i) {
            x << 500.0 + 10.0 * i;
            light << 200.0 + 150.0 * std::exp(-0.5 * std::pow((i - 16) / 6.0, 2));
        }
    }
    QVector<double> frame(double ms, double transmittance) const
    {
        QVector<double> out;
        for (double l : light)
            out << 500.0 + 4.0 * ms + transmittance * l * ms;
        return out;
    }
};

struct TimingRow
{
    const char *name;
    int mode;
    bool absorbanceAsked;
    double sampleDarkMs, whiteDarkMs, whiteMs, sampleMs;
    double filter;   // the sample's transmittance
    double expected; // percent, or absorbance
    double tolerance;
};

} // namespace

TEST(ReferenceTimingTest, TheRatioIsNormalisedByTheWhitesOwnTime)
{
    const Detector det;
    // A white equal to the sample over a dark of any time divides to 1 exactly; a filter over
    // darks of the sample's and the white's own times to its transmittance exactly.
    const double a40 = -std::log10(0.4);
    const TimingRow rows[] = {
        {"transmittance, dark 10 ms, white and sample 50 ms", RUNNING_MODE_TRANSMISSION, false, 10, 10, 50, 50, 1.0, 100.0, 1e-9},
        {"reflectance, dark 10 ms, white and sample 50 ms", RUNNING_MODE_REFLECTION, false, 10, 10, 50, 50, 1.0, 100.0, 1e-9},
        {"absorbance, dark 10 ms, white and sample 50 ms", RUNNING_MODE_ABSORBANCE, true, 10, 10, 50, 50, 1.0, 0.0, 1e-12},
        {"transmission asked as absorbance", RUNNING_MODE_TRANSMISSION, true, 10, 10, 50, 50, 1.0, 0.0, 1e-12},
        {"concentration, dark 10 ms, white and sample 50 ms", RUNNING_MODE_CONCENTRATION, false, 10, 10, 50, 50, 1.0, 0.0, 1e-12},
        {"transmittance of a 40 % filter, white 20 ms, sample 50 ms", RUNNING_MODE_TRANSMISSION, false, 50, 20, 20, 50, 0.4, 40.0, 1e-9},
        {"reflectance of a 40 % filter, white 20 ms, sample 50 ms", RUNNING_MODE_REFLECTION, false, 50, 20, 20, 50, 0.4, 40.0, 1e-9},
        {"absorbance of a 40 % filter, white 80 ms, sample 50 ms", RUNNING_MODE_ABSORBANCE, true, 50, 80, 80, 50, 0.4, a40, 1e-12},
        {"concentration of a 40 % filter, white 20 ms, sample 50 ms", RUNNING_MODE_CONCENTRATION, false, 50, 20, 20, 50, 0.4, a40, 1e-12},
    };
    for (const TimingRow &row : rows) {
        SCOPED_TRACE(row.name);
        ReferenceSlots refs;
        ModeGathering gathering;
        SavingHost host(refs);
        host.baseMode = row.mode;
        // The integration box already shows the next time when a reference is stored.
        host.panelTimeUs = 999000;
        MeasurementPipeline pipeline(refs, gathering, host);
        auto shoot = [&](int pendingCode, double ms, double filter) {
            host.pending = pendingCode;
            MeasurementFrame f;
            f.wavelengths = det.x;
            f.spectrum = filter < 0 ? det.frame(ms, 0.0) : det.frame(ms, filter);
            f.code = CollectTaskContinuous;
            f.integrationTimeUs = quint64(ms * 1000);
            f.absorbance = row.absorbanceAsked;
            return pipeline.measure(f);
        };
        host.firstTimeUs = quint64(row.sampleDarkMs * 1000);
        // Sample dark (also the white's dark), the white's own dark, the white, then the sample.
        shoot(row.mode + 1, row.sampleDarkMs, -1);
        shoot(row.mode + 3, row.whiteDarkMs, -1);
        shoot(row.mode + 2, row.whiteMs, 1.0);
        EXPECT_EQ(refs.timingOf(row.mode + 2).integrationUs, quint64(row.whiteMs * 1000));
        EXPECT_EQ(refs.timingOf(row.mode + 1).integrationUs, quint64(row.sampleDarkMs * 1000));
        const MeasurementResult &r = shoot(0, row.sampleMs, row.filter);
        ASSERT_EQ(r.status, MeasurementResult::Measured);
        ASSERT_EQ(r.quantity.size(), det.x.size());
        for (int i = 0; i < r.quantity.size(); ++i)
            EXPECT_NEAR(r.quantity[i], row.expected, row.tolerance) << "pixel " << i;
    }
}

TEST(ReferenceTimingTest, AStoredReferenceKeepsTheTimeAndAveragesOfItsFrame)
{
    ReferenceSlots refs;
    ReferenceSaveHost none;
    ReferenceSaveContext context;
    context.integrationTimeUs = 7000;
    context.averages = 3;
    context.deviceCount = 1;
    // Without a frame being measured the context's values stand.
    ReferenceSaveResult saved = refs.saveReference(12, {1, 2, 3}, context, none);
    EXPECT_EQ(saved.timing.integrationUs, 7000u);
    EXPECT_EQ(saved.timing.averages, 3);
    // The dark is the white's dark too.
    EXPECT_EQ(refs.timingOf(14).integrationUs, 7000u);
    EXPECT_FALSE(refs.timingOf(13).known());
    // A frame's own values win over the panel's.
    refs.currentFrame.integrationUs = 50000;
    refs.currentFrame.averages = 8;
    saved = refs.saveReference(13, {4, 5, 6}, context, none);
    EXPECT_EQ(saved.timing.integrationUs, 50000u);
    EXPECT_EQ(saved.timing.averages, 8);
    EXPECT_EQ(refs.whiteIntegrationUs(13), 50000u);
    EXPECT_EQ(refs.whiteDeviceTimes(13), QVector<double>{50000});
    // A white not taken this session: the stored reference time.
    refs.referenceIntegrationUs = 1234;
    refs.referenceIntegrationTimes = {1234};
    EXPECT_EQ(refs.whiteIntegrationUs(23), 1234u);
    EXPECT_EQ(refs.whiteDeviceTimes(23), QVector<double>{1234});
}

namespace {
// A pipeline over one spectrometer at 50 ms with references stored through its host.
struct NoticeBench
{
    Detector det;
    ReferenceSlots refs;
    ModeGathering gathering;
    SavingHost host{refs};
    MeasurementPipeline pipeline{refs, gathering, host};
    QString shoot(int pendingCode, double ms, double light, int averages = 1)
    {
        host.pending = pendingCode;
        MeasurementFrame f;
        f.wavelengths = det.x;
        f.spectrum = det.frame(ms, light);
        f.code = CollectTaskContinuous;
        f.integrationTimeUs = quint64(ms * 1000);
        f.softAverage = averages;
        return pipeline.measure(f).tip;
    }
};
} // namespace

TEST(ReferenceTimingTest, AReferenceThatGivesNoRatioIsToldOnce)
{
    NoticeBench b;
    b.host.baseMode = RUNNING_MODE_TRANSMISSION;
    b.host.firstTimeUs = 50000;
    // No white stored: the first frame stands in, and the operator is told.
    EXPECT_TRUE(b.shoot(0, 50, 1.0).contains(QString::fromUtf8("尚未保存参比光谱")));
    EXPECT_TRUE(b.shoot(0, 50, 1.0).isEmpty());
    // Dark and white saved on frames of the same light-free scene: the reference equals its dark.
    // The notice comes with the frame that stored the white.
    EXPECT_TRUE(b.shoot(12, 50, 0.0).isEmpty());
    const QString told = b.shoot(13, 50, 0.0);
    EXPECT_TRUE(told.contains(QString::fromUtf8("参比光谱与其暗光谱相同"))) << told.toStdString();
    EXPECT_TRUE(b.shoot(0, 50, 1.0).isEmpty());
    // A usable white ends the notice silently.
    b.shoot(13, 50, 1.0);
    EXPECT_TRUE(b.shoot(0, 50, 0.5).isEmpty());
}

TEST(ReferenceTimingTest, ADarkOfAnotherTimeOrAveragesIsToldOncePerMismatch)
{
    NoticeBench b;
    b.host.baseMode = RUNNING_MODE_TRANSMISSION;
    b.shoot(12, 10, 0.0);
    // The dark of 10 ms against the white's frame of 50 ms, told with that frame.
    const QString told = b.shoot(13, 50, 1.0);
    EXPECT_TRUE(told.contains("10 ms")) << told.toStdString();
    EXPECT_TRUE(told.contains("50 ms")) << told.toStdString();
    EXPECT_TRUE(b.shoot(0, 50, 1.0).isEmpty());
    // Another mismatch (the averages now differ too) is told again.
    const QString again = b.shoot(0, 50, 1.0, 4);
    EXPECT_FALSE(again.isEmpty());
    // A dark of the frame's own time and averages: nothing to tell.
    b.shoot(12, 50, 0.0, 4);
    b.shoot(13, 50, 1.0, 4);
    EXPECT_TRUE(b.shoot(0, 50, 1.0, 4).isEmpty());
    EXPECT_TRUE(referenceMismatchText(ReferenceTiming(), 50000, 1).isEmpty());
}

TEST(ReferenceTimingTest, StoringAReferenceSaysWhatWasStored)
{
    ReferenceTiming t;
    t.integrationUs = 1000000;
    t.averages = 5;
    const struct
    {
        int code;
        const char *what;
    } rows[] = {{12, "已保存暗光谱"}, {13, "已保存参比光谱"}, {14, "已保存参比暗光谱"}, {2, "已保存暗光谱"}};
    for (const auto &row : rows) {
        const QString text = storedReferenceText(row.code, t);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(row.what))) << text.toStdString();
        EXPECT_TRUE(text.contains("1000 ms")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("平均 5 次"))) << text.toStdString();
    }
}
