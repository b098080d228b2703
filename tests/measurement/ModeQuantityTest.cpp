// The quantities of the measurement modes on one fixed frame with its dark and references,
// checked against numpy on the same numbers: transmittance plain and time-normalised, absorbance,
// reflectance as the ratio over the gathered spectrometer, and irradiance under a calibration.
#include "measurement/Irradiance.h"
#include "measurement/RatioGathering.h"
#include "TestSupport.h"
#include "measurement/Transmittance.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <functional>
#include <vector>

namespace {

QString pyList(const QVector<double> &v)
{
    QStringList out;
    for (double x : v)
        out << QString::number(x, 'g', 17);
    return "[" + out.join(',') + "]";
}

// One frame of 16 pixels: a sample over a dark, a white reference over its own dark, and a
// calibration factor per pixel (no pixel's reference difference is zero).
struct Frame
{
    QVector<double> x, s, ds, w, dw, cal;
    Frame()
    {
        for (int i = 0; i < 16; ++i) {
            x << 400.0 + 20.0 * i;
            ds << 100.0 + 3.0 * i;
            s << 900.0 + 250.0 * std::sin(0.4 * i) + 40.0 * i;
            dw << 110.0 + 2.0 * i;
            w << 4000.0 + 300.0 * std::cos(0.3 * i);
            cal << 1e-3 * (1.0 + 0.05 * i);
        }
    }
    QString numpyInputs() const
    {
        return QString("import numpy as np\nx=np.array(%1); s=np.array(%2); ds=np.array(%3); w=np.array(%4); "
                       "dw=np.array(%5); cal=np.array(%6)\n")
            .arg(pyList(x), pyList(s), pyList(ds), pyList(w), pyList(dw), pyList(cal));
    }
};

struct ModeCase
{
    const char *mode;
    // The quantity as numpy forms it from the frame (x, s, ds, w, dw, cal).
    const char *numpy;
    std::function<QVector<double>(const Frame &)> compute;
};

QVector<double> transmittance(const Frame &f, bool absorbance, double ts, double tr)
{
    TransmittanceInput in;
    in.absorbance = absorbance;
    in.wavelengths = f.x;
    in.sample = f.s;
    in.sampleDark = f.ds;
    in.white = f.w;
    in.whiteDark = f.dw;
    in.sampleIntegrationUs = ts;
    in.referenceIntegrationUs = tr;
    const TransmittanceResult out = computeTransmittance(in);
    return out.ok ? out.values : QVector<double>();
}

} // namespace

TEST(ModeQuantityTest, EachModesQuantityMatchesNumpyOnTheSameFrame)
{
    const Frame frame;
    const QVector<double> allPixels(frame.x.size(), 1.0);
    const ModeCase cases[] = {
        {"transmittance", "q=(s-ds)*100/(w-dw)",
         [](const Frame &f) { return transmittance(f, false, 0.0, 0.0); }},
        {"transmittance, sample at twice the reference's time", "q=((s-ds)/2000*100)/((w-dw)/1000)",
         [](const Frame &f) { return transmittance(f, false, 2000.0, 1000.0); }},
        {"absorbance", "q=-np.log10(np.abs((s-ds)*100/(w-dw))/100)",
         [](const Frame &f) { return transmittance(f, true, 0.0, 0.0); }},
        {"reflectance", "q=((s-ds)/3000)*100/((w-dw)/1500)",
         [&allPixels](const Frame &f) {
             return gatherRatioSpectrum(RatioSpectra{f.x, f.s, f.ds, f.dw, f.w}, {allPixels}, {3000.0}, {1500.0});
         }},
        {"irradiance", "q=(s-ds)/5000*cal",
         [](const Frame &f) {
             IrradianceInput in;
             in.wavelengths = f.x;
             in.sample = f.s;
             in.dark = f.ds;
             in.haveWhiteDark = true;
             in.calibrationX = f.x;
             IrradianceState state;
             state.calibrationY = f.cal;
             state.gatheringCaptured = true;
             state.gathering.deviceCount = 1;
             state.gathering.ranges = {f.x};
             state.gathering.integrationTimes = {5000.0};
             state.gathering.subsectionStates = {0};
             const IrradianceResult out = computeIrradiance(in, state, {});
             return out.status == IrradianceStatus::Computed ? out.values : QVector<double>();
         }},
    };
    QString script = frame.numpyInputs();
    for (const ModeCase &c : cases)
        script += QString("%1\nprint(' '.join(repr(float(v)) for v in q))\n").arg(c.numpy);
    const std::vector<double> expected = TestSupport::pythonNumbers(script);
    const int n = frame.x.size();
    ASSERT_EQ(expected.size(), size_t(n) * (sizeof(cases) / sizeof(cases[0])));
    int k = 0;
    for (const ModeCase &c : cases) {
        const QVector<double> q = c.compute(frame);
        ASSERT_EQ(q.size(), n) << c.mode;
        for (int i = 0; i < n; ++i, ++k)
            EXPECT_NEAR(q[i], expected[size_t(k)], 1e-12 * std::max(1.0, std::abs(expected[size_t(k)])))
                << c.mode << " pixel " << i;
    }
}
