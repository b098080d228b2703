// A frame with pixels at the device's full scale is told in every running mode: the clipped
// pixels travel with the result for the plot's mark, and one notice names the integration time.
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

namespace {

class OneDevice : public MeasurementPipelineHost
{
public:
    int mode = RUNNING_MODE_SPECTROMETER;
    int takePendingReference(const QVector<double> &) override { return mode; }
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override
    {
        DeviceGathering g;
        g.deviceCount = 1;
        g.ranges = {wavelengths};
        g.integrationTimes = {50000.0};
        g.subsectionStates = {0};
        return g;
    }
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override { return ratioDevices(wavelengths); }
    void joinSegments(QVector<double> &) override {}
};

MeasurementFrame frameWith(const QVector<double> &spectrum, double fullScale)
{
    MeasurementFrame f;
    for (int i = 0; i < spectrum.size(); ++i)
        f.wavelengths << 500.0 + i;
    f.spectrum = spectrum;
    f.code = CollectTaskContinuous;
    f.integrationTimeUs = 50000;
    f.fullScale = fullScale;
    f.excitation = 450.0;
    return f;
}

} // namespace

TEST(SaturationNoticeTest, ClippedPixelsAreMarkedAndToldOnceInEveryMode)
{
    // Pixels 2 and 3 sit at the 16-bit full scale's last count, pixel 5 just below it.
    const QVector<double> clipped{1000, 2000, 65535, 65535, 3000, 65534, 1500, 1200};
    const QVector<double> clean{1000, 2000, 30000, 31000, 3000, 20000, 1500, 1200};
    const int modes[] = {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_RAMAN,     RUNNING_MODE_TRANSMISSION,
                         RUNNING_MODE_REFLECTION,   RUNNING_MODE_RADIOMETRY, RUNNING_MODE_ABSORBANCE,
                         RUNNING_MODE_CONCENTRATION};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        ReferenceSlots refs;
        ModeGathering gathering;
        OneDevice host;
        host.mode = mode;
        MeasurementPipeline pipeline(refs, gathering, host);
        auto measure = [&](const QVector<double> &spectrum, double fullScale) -> const MeasurementResult & {
            const MeasurementFrame f = frameWith(spectrum, fullScale);
            return mode == RUNNING_MODE_RAMAN ? pipeline.measureRaman(f) : pipeline.measure(f);
        };
        const MeasurementResult &first = measure(clipped, 65536.0);
        EXPECT_EQ(first.clippedPixels, (QVector<int>{2, 3}));
        EXPECT_TRUE(first.tip.contains(QString::fromUtf8("光谱饱和"))) << first.tip.toStdString();
        EXPECT_TRUE(first.tip.contains("50ms")) << first.tip.toStdString();
        // The next clipped frame at the same time keeps the mark but is not told again.
        const MeasurementResult &second = measure(clipped, 65536.0);
        EXPECT_EQ(second.clippedPixels, (QVector<int>{2, 3}));
        EXPECT_FALSE(second.tip.contains(QString::fromUtf8("光谱饱和")));
        // A clean frame clears the mark; an 18-bit device does not clip at 65535.
        const MeasurementResult &cleanFrame = measure(clean, 65536.0);
        EXPECT_TRUE(cleanFrame.clippedPixels.isEmpty());
        EXPECT_TRUE(cleanFrame.clippingEnded);
        EXPECT_FALSE(measure(clean, 65536.0).clippingEnded);
        EXPECT_TRUE(measure(clipped, 262144.0).clippedPixels.isEmpty());
        // Clipping again after a clean frame is told again.
        EXPECT_TRUE(measure(clipped, 65536.0).tip.contains(QString::fromUtf8("光谱饱和")));
    }
}

// What the processed intensities of a frame hold, for the plot to tell a new quantity: counts
// for the modes without one, for Raman and for a reference frame; each computing mode's own code
// otherwise, transmittance and its absorbance apart.
TEST(SaturationNoticeTest, EveryFrameSaysWhatItsProcessedIntensitiesHold)
{
    const QVector<double> spectrum{1000, 2000, 30000, 31000, 3000, 20000, 1500, 1200};
    const struct
    {
        int frameMode; // the mode the host answers for the frame (a pending reference: mode + 1 or + 2)
        bool absorbance;
        int quantity;
    } cases[] = {
        {RUNNING_MODE_SPECTROMETER, false, 0},
        {RUNNING_MODE_RAMAN, false, 0},
        {RUNNING_MODE_TRANSMISSION, false, 2 * RUNNING_MODE_TRANSMISSION},
        {RUNNING_MODE_TRANSMISSION, true, 2 * RUNNING_MODE_TRANSMISSION + 1},
        {RUNNING_MODE_TRANSMISSION + 1, false, 0},
        {RUNNING_MODE_TRANSMISSION + 2, false, 0},
        {RUNNING_MODE_REFLECTION, false, 2 * RUNNING_MODE_REFLECTION},
        {RUNNING_MODE_RADIOMETRY, false, 2 * RUNNING_MODE_RADIOMETRY},
        {RUNNING_MODE_ABSORBANCE, false, 2 * RUNNING_MODE_ABSORBANCE},
        {RUNNING_MODE_CONCENTRATION, false, 2 * RUNNING_MODE_CONCENTRATION},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.frameMode) + (c.absorbance ? " absorbance" : ""));
        ReferenceSlots refs;
        ModeGathering gathering;
        OneDevice host;
        host.mode = c.frameMode;
        MeasurementPipeline pipeline(refs, gathering, host);
        MeasurementFrame f = frameWith(spectrum, 65536.0);
        f.absorbance = c.absorbance;
        const MeasurementResult &result =
            c.frameMode == RUNNING_MODE_RAMAN ? pipeline.measureRaman(f) : pipeline.measure(f);
        ASSERT_EQ(result.status, MeasurementResult::Measured);
        EXPECT_EQ(result.processedQuantity, c.quantity);
    }
}
