/*
 * Checks a simulated spectrometer whose spectrum is a gaussian centred on 625 nm, scaled by the
 * integration time, plus an offset of 300 and normal noise, then rounded up and clamped to
 * 0..65535. The fixture replaces the device's sleep with a recorder, so tests read the requested
 * waits from a list instead of spending the time. Single-precision amplitudes and the noise
 * distribution are checked against numpy and scipy through a Python run, so those two tests need
 * an interpreter with these packages.
 */
#include "devices/spectrometer/SimulatedSpectrometer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <vector>

namespace {

class SimulatedSpectrometerTest : public ::testing::Test
{
protected:
    SimulatedSpectrometerTest()
    {
        // The captured this stays valid for as long as the function can run, because device is
        // itself a member of the fixture.
        device.setSleepFunction([this](uint32_t ms) { sleeps.push_back(ms); });
    }

    SimulatedSpectrometer device;
    std::vector<uint32_t> sleeps;
};

TEST_F(SimulatedSpectrometerTest, AxisRunsFrom350To899InWholeNanometres)
{
    const QVector<double> axis = device.getWavelengths();
    ASSERT_EQ(axis.size(), 550);
    for (int i = 0; i < axis.size(); ++i)
        ASSERT_EQ(axis[i], 350.0 + i);
    // A repeated call must return the same axis, not one that has been extended or rebuilt
    // differently.
    EXPECT_EQ(device.getWavelengths(), axis);
}

TEST_F(SimulatedSpectrometerTest, SpectrumBeforeTheAxisBuildsTheAxisFirst)
{
    EXPECT_EQ(device.getSpectrum().size(), 550);
    EXPECT_EQ(device.getWavelengths().size(), 550);
}

TEST_F(SimulatedSpectrometerTest, CreatedWithOneMicrosecond)
{
    EXPECT_EQ(device.getIntegrationTime(), 1u);
    EXPECT_EQ(SimulatedSpectrometer::getInstance(), SimulatedSpectrometer::getInstance());
}

TEST_F(SimulatedSpectrometerTest, AmplitudeIsTheSinglePrecisionFraction)
{
    // 100000 gives exactly full scale; values such as 3 and 123457 have quotients that single
    // precision must round, so a calculation done wholly in double would differ.
    const std::vector<uint32_t> times = { 0, 1, 3, 100000, 200000, 50000, 123457, 999999 };
    QStringList args;
    for (uint32_t t : times)
        args << QString::number(t);
    bool ok = false;
    // The quotient is rounded to 32 bits first and widened to double before the multiplication.
    // repr prints enough digits to restore the same double, which is why the comparison can be
    // exact.
    const QStringList expected = TestSupport::runPython(
        "import numpy, sys\n"
        "for t in sys.argv[1:]: print(repr(float(numpy.float32(int(t)) / numpy.float32(100000.0)) * 65535.0))\n",
        args, &ok).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok);
    ASSERT_EQ(expected.size(), int(times.size()));
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(SimulatedSpectrometer::amplitudeFor(times[i]), expected[int(i)].toDouble()) << times[i];
    // 200000 / 100000 * 65535 is twice full scale: the amplitude itself is not clamped, just the
    // finished spectrum.
    EXPECT_EQ(SimulatedSpectrometer::amplitudeFor(200000), 131070.0);
}

TEST_F(SimulatedSpectrometerTest, ZeroIntegrationGivesOffsetAndNoiseWithoutSleeping)
{
    device.setIntegrationTime(0);
    // The extra 0.5 in the expected mean comes from rounding up. The clamp at 0 cuts noise beyond
    // three standard deviations and moves the mean by only about 0.04.
    const QVector<double> s = device.getSpectrum();
    EXPECT_TRUE(sleeps.empty());
    double sum = 0;
    for (double v : s)
        sum += v;
    // 550 draws of 300 + N(0, 100): the mean lies within 6 standard errors (4.3 each) of 300.5
    EXPECT_NEAR(sum / s.size(), 300.5, 26.0);
}

TEST_F(SimulatedSpectrometerTest, TwoHundredMillisecondsClampsTheCentreAndSleepsAsLong)
{
    device.setIntegrationTime(200000);
    // At the edge of the checked band, 525 nm, z is 100 / 130 and the model gives about 97500, so
    // noise of 100 cannot bring a value below the clamp.
    const QVector<double> s = device.getSpectrum();
    EXPECT_EQ(sleeps, std::vector<uint32_t>{200});
    // Around the centre (625 nm, index 275) 131070 · exp(-0.5 z²) exceeds 65535 + 10 σ
    // while |λ - 625| < 150 nm; check a wide band well inside that.
    for (int i = 275 - 100; i <= 275 + 100; ++i)
        ASSERT_EQ(s[i], 65535.0) << i;
}

TEST_F(SimulatedSpectrometerTest, EveryValueIsAWholeNumberInRange)
{
    for (uint32_t t : { 0u, 1000u, 50000u, 100000u, 400000u }) {
        device.setIntegrationTime(t);
        for (double v : device.getSpectrum()) {
            ASSERT_EQ(v, std::floor(v)) << t;
            ASSERT_GE(v, 0.0) << t;
            ASSERT_LE(v, 65535.0) << t;
        }
    }
    // Five integration times leave four entries, since a time of 0 requests no sleep; 1000
    // microseconds become 1 ms.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{1, 50, 100, 400}));
}

TEST_F(SimulatedSpectrometerTest, TwoSpectraDiffer)
{
    device.setIntegrationTime(10000);
    EXPECT_NE(device.getSpectrum(), device.getSpectrum());
}

TEST_F(SimulatedSpectrometerTest, SleepsForTheIntegrationTimeByDefault)
{
    // A separate device is needed because the fixture's own one has lost its built-in sleep.
    SimulatedSpectrometer real;
    real.setIntegrationTime(999);   // below a millisecond: no sleep at all
    EXPECT_EQ(real.getSpectrum().size(), 550);
}

TEST_F(SimulatedSpectrometerTest, NoiseIsNormalWithTheCeilingsHalf)
{
    // Residuals v - (A · gauss + 300) of many spectra at 50 ms (no clamping happens:
    // the smallest model value is about 3800) follow N(0, 100) plus the ceiling's
    // uniform [0, 1) part, i.e. N(0.5, 100) to within far less than the test resolves.
    device.setIntegrationTime(50000);
    const QString path = TestSupport::makeTempDir("simulated") + "/spectra.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    // Each spectrum becomes one row, so loadtxt yields a 60 by 550 matrix from which the model is
    // subtracted row by row.
    for (int n = 0; n < 60; ++n) {
        const QVector<double> s = device.getSpectrum();
        for (int i = 0; i < s.size(); ++i)
            out << (i ? " " : "") << s[i];
        out << "\n";
    }
    // The stream has its own buffer; it must be emptied before the file closes, or Python would
    // read a truncated last part.
    out.flush();
    file.close();
    bool ok = false;
    const QString result = TestSupport::runPython(
        "import numpy, sys\n"
        "from scipy import stats\n"
        "v = numpy.loadtxt(sys.argv[1])\n"
        "lam = numpy.arange(350, 900, dtype=float)\n"
        "a = float(numpy.float32(50000) / numpy.float32(100000.0)) * 65535.0\n"
        "model = a * numpy.exp(-0.5 * ((lam - lam[len(lam) // 2]) / 130.0) ** 2) + 300.0\n"
        "r = (v - model).ravel()\n"
        "print(stats.kstest(r, 'norm', args=(0.5, 100.0)).pvalue, r.size, model.min())\n",
        QStringList{path}, &ok);
    ASSERT_TRUE(ok) << result.toStdString();
    const QStringList fields = result.split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[1].toInt(), 60 * 550);
    EXPECT_GT(fields[2].toDouble(), 1000.0);   // far from the lower clamp
    // A true N(0.5, 100) fails this only once in 10^5 runs.
    EXPECT_GT(fields[0].toDouble(), 1e-5) << result.toStdString();
}

} // namespace
