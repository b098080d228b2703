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
    const MeasurementResult &measure(int pendingCode, double ms, double light, int averages = 1)
    {
        host.pending = pendingCode;
        MeasurementFrame f;
        f.wavelengths = det.x;
        f.spectrum = det.frame(ms, light);
        f.code = CollectTaskContinuous;
        f.integrationTimeUs = quint64(ms * 1000);
        f.averages = averages;
        return pipeline.measure(f);
    }
    QString shoot(int pendingCode, double ms, double light, int averages = 1)
    {
        return measure(pendingCode, ms, light, averages).tip;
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
    // The tip comes once, the refusal with every frame measured against that white.
    for (int frame = 0; frame < 3; ++frame) {
        const MeasurementResult &r = b.measure(0, 50, 1.0);
        EXPECT_TRUE(r.tip.isEmpty());
        EXPECT_TRUE(r.referenceRefused.contains(QString::fromUtf8("参比光谱与其暗光谱相同"))) << frame;
    }
    // A usable white ends the notice silently.
    EXPECT_TRUE(b.measure(13, 50, 1.0).referenceRefused.isEmpty());
    EXPECT_TRUE(b.shoot(0, 50, 0.5).isEmpty());
    EXPECT_TRUE(b.measure(0, 50, 0.5).referenceRefused.isEmpty());
}

namespace {
// Two spectrometers read in step: the spliced frame holds 16 pixels of each; their integration
// times are the devices' own and change between the references and the sample.
class TwoDeviceHost : public MeasurementPipelineHost
{
public:
    explicit TwoDeviceHost(ReferenceSlots &refs)
        : refs(refs)
    {
    }
    int takePendingReference(const QVector<double> &spectrum) override
    {
        if (pending) {
            ReferenceSaveContext context;
            context.integrationTimeUs = quint64(nowUs[0]);
            context.deviceCount = 2;
            context.specParallelMode = SyncSequential;
            context.deviceKeys = QStringList{QStringLiteral("A"), QStringLiteral("B")};
            context.currentDeviceKey = QStringLiteral("A");
            refs.saveReference(pending, spectrum, context, times);
            pending = 0;
        }
        return RUNNING_MODE_TRANSMISSION;
    }
    DeviceGathering ratioDevices(const QVector<double> &) override
    {
        DeviceGathering g;
        g.deviceCount = 2;
        QVector<double> a(16, 1.0), b(16, 1.0);
        g.ranges = {a, b};
        g.integrationTimes = nowUs;
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &w) override { return ratioDevices(w); }
    void joinSegments(QVector<double> &) override {}

    // Each device's time as its settings hold it when a reference is stored.
    struct Times : ReferenceSaveHost
    {
        const TwoDeviceHost *owner = nullptr;
        quint64 storedIntegrationUs(const QString &key) const override
        {
            return quint64(owner->nowUs[key == "A" ? 0 : 1]);
        }
    } times;
    QVector<double> nowUs{10000, 10000};
    int pending = 0;
    ReferenceSlots &refs;
};

// The spliced frame: device A's 16 pixels at its time, then device B's at its own.
QVector<double> splicedFrame(const Detector &det, const QVector<double> &timesUs, double light)
{
    QVector<double> out;
    for (int i = 0; i < det.x.size(); ++i) {
        const double ms = timesUs[i < 16 ? 0 : 1] / 1000.0;
        out << 500.0 + 4.0 * ms + light * det.light[i] * ms;
    }
    return out;
}
} // namespace

TEST(ReferenceTimingTest, SeveralDevicesInStepUseEachDevicesCurrentTime)
{
    const Detector det;
    for (bool aligned : {false, true}) {
        SCOPED_TRACE(aligned ? "joined" : "placed side by side");
        ReferenceSlots refs;
        ModeGathering gathering;
        gathering.baseLineAlignment = aligned;
        TwoDeviceHost host(refs);
        host.times.owner = &host;
        MeasurementPipeline pipeline(refs, gathering, host);
        auto shoot = [&](int pendingCode, double light) {
            host.pending = pendingCode;
            MeasurementFrame f;
            f.wavelengths = det.x;
            f.spectrum = splicedFrame(det, host.nowUs, light);
            f.code = CollectTaskContinuous;
            f.integrationTimeUs = quint64(host.nowUs[0]);
            return pipeline.measure(f);
        };
        // The dark of both at 10 ms (the devices are captured here), the white at 50 and 20 ms.
        shoot(12, 0.0);
        host.nowUs = {50000, 20000};
        shoot(13, 1.0);
        // The sample, the white's light again, at times the capture never saw.
        for (const QVector<double> &sampleUs : {QVector<double>{30000, 80000}, QVector<double>{80000, 30000}}) {
            host.nowUs = sampleUs;
            const MeasurementResult &r = shoot(0, 1.0);
            ASSERT_EQ(r.quantity.size(), det.x.size());
            QVector<double> expected;
            for (int i = 0; i < r.quantity.size(); ++i) {
                // (S - D) / t_s against (W - D) / t_w: the dark's growth over its time stays,
                // as the hand computes it.
                const double ts = sampleUs[i < 16 ? 0 : 1] / 1000.0, tw = (i < 16 ? 50.0 : 20.0);
                const double s = 4.0 * (ts - 10.0) + det.light[i] * ts, w = 4.0 * (tw - 10.0) + det.light[i] * tw;
                expected << (s / ts) * 100.0 / (w / tw);
            }
            // Joined, device B's segment meets A's: scaled by A's last five over B's first five.
            if (aligned) {
                double tail = 0.0, head = 0.0;
                for (int k = 0; k < 5; ++k) {
                    tail += expected[11 + k] / 5.0;
                    head += expected[16 + k] / 5.0;
                }
                for (int i = 16; i < expected.size(); ++i)
                    expected[i] *= tail / head;
            }
            for (int i = 0; i < r.quantity.size(); ++i)
                EXPECT_NEAR(r.quantity[i], expected[i], 1e-9) << "pixel " << i;
        }
    }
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
