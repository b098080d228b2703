// The dark-noise sweep against the simulated spectrometer: the integration
// times it sets, the lines it fits (checked against numpy and the script's
// own dark model), its progress, its frame rule, read failures and stops.
#include "app/ConfigManager.h"
#include "acquisition/DarkCalibrateThread.h"
#include "acquisition/DarkCalibrationFile.h"
#include "acquisition/DarkPixelFit.h"
#include "acquisition/DarkSweepResults.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

// Differs from the default of other scripts on purpose to keep the fits short; the indices in
// kConstantPixels must stay below it.
constexpr int kPixels = 48;
const QVector<int> kConstantPixels { 5, 17, 40 };

// Float-format device (no rounding to whole counts) with its own dark line per
// pixel, Gaussian noise, and a few pixels held at saturation at every time.
ZelSimDeviceScript darkScript(double sigma)
{
    ZelSimDeviceScript s;
    s.channels = { { "DKS", "DK~1001" } };
    s.pixelCount = kPixels;
    s.dataType = 1;
    // A sigma of 0 makes the device noise-free, and the fixed seed makes noisy runs repeatable.
    s.noiseSigma = sigma;
    s.seed = 7;
    // The slopes are per millisecond. Pixel 10, for example, has level 530 and slope 0.05, so it
    // reads 535 at 100 ms before noise.
    for (int i = 0; i < kPixels; ++i) {
        s.darkLevels.append(400.0 + 13.0 * i);
        s.darkSlopes.append(0.02 + 0.003 * i);
    }
    for (int i : kConstantPixels)
        s.darkLevels[i] = 1e7;  // clamped to the saturation level whatever the time
    return s;
}

// Keeps the order of the calls, so the result shows the sequence of step times and the restored
// time at its end.
QStringList integrationCallTexts(const QVector<SdkCall> &log)
{
    QStringList out;
    for (const SdkCall &c : log)
        if (c.method == "setIntegrationTimeMicrosec")
            out << c.args;
    return out;
}

// Counts the float and the integer read alike, whichever the device's data type leads to. Failed
// attempts are in the log as well and are counted.
int frameReadCount(const QVector<SdkCall> &log)
{
    int n = 0;
    for (const SdkCall &c : log)
        if (c.method == "getFloatFormattedSpectrum" || c.method == "getFormattedSpectrum")
            ++n;
    return n;
}

// Equal within a relative 1e-9 (absolute near zero).
::testing::AssertionResult closeTo(double got, double want, double scale)
{
    // scale is a floor for the reference size, so an expected value near zero doesn't demand a
    // vanishing tolerance. With want 0 and scale 1e-3, the allowed difference is 1e-12. A NaN
    // fails the comparison.
    if (std::fabs(got - want) <= 1e-9 * std::max(std::fabs(want), scale))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want;
}

} // namespace

// Sets up a sandboxed simulator with empty shared sweep results. The usual path is open(), then
// sweep(), which runs the worker to its end, then checks on the call log, the results and, through
// correctedRead(), the model the device was given.
class DarkSweepTest : public SimulatedSdkFixture
{
protected:
    DarkSweepTest() : SimulatedSdkFixture(0.01) {}
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("darksweep");
        SimulatedSdkFixture::SetUp();
        darkSweepResults().clear();
    }
    void TearDown() override
    {
        darkSweepResults().clear();
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    QString open(const ZelSimDeviceScript &s)
    {
        const QString key = openUsb(0, s);
        // The calibration writer takes no device argument, so the device has to be the current one
        // for its file to be found under this key.
        ConfigManager::getInstance()->setCurrentDevice(key);
        // Drops the calls made while opening, so that the log holds just what the sweep does.
        sdk->clearCallLog();
        return key;
    }

    // Runs a sweep to its end on its own thread; answers its outcome.
    DarkCalibrateThread::Outcome sweep(const QString &key, double min, double max, int n, int m,
                                       uint64_t restoreUs = 250000, QList<int> *progress = nullptr)
    {
        DarkCalibrateThread thread(min, max, n, m);
        thread.setDevice(key, restoreUs);
        // QSignalSpy connects directly and therefore records in the worker's thread, without an
        // event loop here. Its list is read only after the wait for the thread.
        QSignalSpy spy(&thread, &DarkCalibrateThread::updateprogress);
        thread.start();
        EXPECT_TRUE(thread.wait(TestSupport::waitCeilingMs));
        if (progress)
            for (const QList<QVariant> &args : spy)
                progress->append(args.at(0).toInt());
        return thread.outcome();
    }

    // A frame read with the installed dark model subtracted, at t ms.
    QVector<double> correctedRead(const QString &key, int tMs, const QVector<double> &raw)
    {
        // Turns the subtraction on. With no model installed the frame comes back unchanged, and
        // the tests use that to tell whether a sweep installed one.
        manager->setAutoBasingStatus(key, 1);
        manager->setIntegrationTime(key, uint32_t(tMs * 1000));
        sdk->queueFrames(0, { raw });
        QVector<double> out;
        EXPECT_EQ(manager->getFormattedSpectrum(key, out, false), raw.size());
        return out;
    }

    std::unique_ptr<SettingsSandbox> settings;
};

TEST_F(DarkSweepTest, DefaultInputsSetTheSixteenStepTimesAndRecoverTheDarkLines)
{
    const double sigma = 3.0;
    const ZelSimDeviceScript script = darkScript(sigma);
    const QString key = open(script);
    ASSERT_EQ(sweep(key, 10, 5000, 16, 3), DarkCalibrateThread::Completed);

    const std::vector<double> times = TestSupport::pythonNumbers(
        "import math\nprint(*[math.ceil(10+(5000-10)*b/16) for b in range(16)])");
    ASSERT_EQ(times.size(), 16u);
    EXPECT_EQ(times.front(), 10);
    // The steps divide the range by 16 and start at its lower end, so the maximum is not reached:
    // the last is 10 + 4990 * 15 / 16 = 4688.125, rounded up to 4689.
    EXPECT_EQ(times.back(), 4689);
    QStringList expected;
    for (double t : times)
        expected << QString("us=%1").arg(qint64(t) * 1000);
    expected << "us=250000";  // the user's time comes back
    const QVector<SdkCall> log = sdk->callLog();
    EXPECT_EQ(integrationCallTexts(log), expected);
    EXPECT_FALSE(integrationCallTexts(log).contains("us=5000000"));
    EXPECT_EQ(frameReadCount(log), 16 * 3);
    EXPECT_EQ(darkSweepResults().integrationTimesMs, QVector<double>(times.begin(), times.end()));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 250000u);

    // Each pixel's line lies within the noise of a fit to means of 3 frames.
    const DarkSweepResults &r = darkSweepResults();
    ASSERT_EQ(r.slopes.size(), kPixels);
    ASSERT_EQ(r.deviceParameters.size(), 3 * kPixels);
    // meanT and sxx, the sum of squared distances from the mean time, are the terms of the
    // standard errors of a fitted line.
    double meanT = 0, sxx = 0;
    for (double t : times)
        meanT += t / times.size();
    for (double t : times)
        sxx += (t - meanT) * (t - meanT);
    // Averaging three frames reduces the noise from 3 to about 1.73. The bounds allow five
    // standard errors, about 0.0015 for a slope and 4.1 for an offset. Changing the step times or
    // the frame count moves them accordingly.
    const double sigmaMean = sigma / std::sqrt(3.0);
    const double slopeBound = 5 * sigmaMean / std::sqrt(sxx);
    const double offsetBound = 5 * sigmaMean * std::sqrt(1.0 / times.size() + meanT * meanT / sxx);
    for (int i = 0; i < kPixels; ++i) {
        SCOPED_TRACE(i);
        // The list for the device has three values per pixel: a constant 1, the slope and the
        // offset. It must hold the very numbers of the fit, hence the exact comparison.
        EXPECT_EQ(r.deviceParameters[3 * i], 1.0);
        EXPECT_EQ(r.deviceParameters[3 * i + 1], r.slopes[i]);
        EXPECT_EQ(r.deviceParameters[3 * i + 2], r.offsets[i]);
        // A saturated pixel gives the same mean at every step: the line is flat at the saturation
        // level, and with no variation to explain, R² has no finite value.
        if (kConstantPixels.contains(i)) {
            EXPECT_NEAR(r.slopes[i], 0.0, 1e-9);
            EXPECT_NEAR(r.offsets[i], script.saturation(), 1e-6);
            EXPECT_FALSE(std::isfinite(r.rSquared[i])) << r.rSquared[i];
            continue;
        }
        EXPECT_NEAR(r.slopes[i], script.darkSlopes[i], slopeBound);
        EXPECT_NEAR(r.offsets[i], script.darkLevels[i], offsetBound);
        EXPECT_GT(r.rSquared[i], 0.99);
    }

    // The constant pixels' R² goes to the file and back as not finite.
    ASSERT_TRUE(writeDarkCalibrationFile());
    int count = 0;
    QVector<double> slope, offset, r2, factor;
    // Loading by key finds the file just written because open() made this device the current one.
    ASSERT_TRUE(loadDarkCalibrationFile(key, count, slope, offset, r2, factor));
    EXPECT_EQ(count, kPixels);
    ASSERT_EQ(r2.size(), kPixels);
    for (int i : kConstantPixels)
        EXPECT_FALSE(std::isfinite(r2[i])) << i;
}

// Scripted frames make the step means known: the fitted lines must equal
// numpy's polyfit and scipy's linregress on those means, and the model the
// device subtracts afterwards must be that line.
TEST_F(DarkSweepTest, LinesEqualNumpyOnTheStepMeansAndAreInstalled)
{
    // Five steps of two frames; these numbers also go to the script, which must cut the flat list
    // in the same way.
    const int pixels = 12, n = 5, m = 2;
    ZelSimDeviceScript s = darkScript(0.0);
    s.pixelCount = pixels;
    const QString key = open(s);

    // Gives 20, 196, 372, 548 and 724 ms, the times at which the sweep will ask for the queued
    // frames.
    const QVector<double> times = DarkCalibrateThread::stepTimes(20, 900, n);
    std::vector<double> flat;
    QVector<QVector<double>> frames;
    // Steps are the outer loop and frames the inner one, because the sweep reads all frames of a
    // step before moving on. The script's reshape(n,m,p) relies on the same order. The sine term
    // adds scatter, so the points don't lie on a perfect line and R² is really tested.
    for (int b = 0; b < n; ++b)
        for (int f = 0; f < m; ++f) {
            QVector<double> frame(pixels);
            for (int i = 0; i < pixels; ++i)
                frame[i] = 300.0 + 7.0 * i + (0.01 + 0.002 * i) * times[b] + 25.0 * std::sin(1.7 * i + 3.1 * b + f);
            frames.append(frame);
            flat.insert(flat.end(), frame.begin(), frame.end());
        }
    sdk->queueFrames(0, frames);
    ASSERT_EQ(sweep(key, 20, 900, n, m, 100000), DarkCalibrateThread::Completed);
    // Exactly the ten queued frames are read; an extra read would bring in data the reference fit
    // doesn't know.
    EXPECT_EQ(frameReadCount(sdk->callLog()), n * m);

    const QString dir = TestSupport::makeTempDir("darkfit");
    const QString framesFile = TestSupport::writeNumbers(dir + "/frames.txt", flat);
    const std::vector<double> oracle = TestSupport::pythonNumbers(
        "import sys, math, numpy as np\n"
        "from scipy import stats\n"
        "n,m,p=int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4])\n"
        "f=np.loadtxt(sys.argv[1]).reshape(n,m,p)\n"
        "means=f.sum(axis=1)/m\n"
        "t=np.array([math.ceil(20+(900-20)*b/n) for b in range(n)],dtype=float)\n"
        "for j in range(p):\n"
        "    k,b=np.polyfit(t,means[:,j],1)\n"
        "    lr=stats.linregress(t,means[:,j])\n"
        "    print(repr(k),repr(b),repr(lr.rvalue**2))\n",
        { framesFile, QString::number(n), QString::number(m), QString::number(pixels) });
    // The script prints slope, offset and R² per pixel, hence the index 3 * j.
    ASSERT_EQ(oracle.size(), size_t(3 * pixels));
    const DarkSweepResults &r = darkSweepResults();
    ASSERT_EQ(r.slopes.size(), pixels);
    for (int j = 0; j < pixels; ++j) {
        SCOPED_TRACE(j);
        EXPECT_TRUE(closeTo(r.slopes[j], oracle[3 * j], 1e-6));
        EXPECT_TRUE(closeTo(r.offsets[j], oracle[3 * j + 1], 1e-3));
        EXPECT_TRUE(closeTo(r.rSquared[j], oracle[3 * j + 2], 1e-9));
    }

    // The device now subtracts t·k + b (t in whole ms) from every frame.
    QVector<double> raw(pixels);
    for (int i = 0; i < pixels; ++i)
        raw[i] = 5000.0 + 11.0 * i;
    // The expected value is computed from numpy's line, not from the stored results, so it checks
    // the installed model independently. At 250 ms each pixel loses 250 times its slope plus its
    // offset.
    const QVector<double> out = correctedRead(key, 250, raw);
    ASSERT_EQ(out.size(), pixels);
    for (int j = 0; j < pixels; ++j)
        EXPECT_TRUE(closeTo(out[j], raw[j] - (250.0 * oracle[3 * j] + oracle[3 * j + 1]), 1.0)) << j;
}

TEST_F(DarkSweepTest, ProgressForThreeSteps)
{
    const QString key = open(darkScript(0.0));
    QList<int> progress;
    ASSERT_EQ(sweep(key, 10, 100, 3, 1, 250000, &progress), DarkCalibrateThread::Completed);
    // 36, 63 and 89 follow the ends of the three steps. The stop test below waits for the 36, so
    // it depends on this scale.
    EXPECT_EQ(progress, (QList<int> { 5, 10, 36, 63, 89, 100 }));
    // One note before and one after every frame.
    EXPECT_EQ(logCount("time:10.00 ms, 1/1"), 1);
    EXPECT_EQ(logCount("time:40.00 ms, 1/1"), 1);
    EXPECT_EQ(logCount("time:70.00 ms, 1/1"), 1);
    int collectNotes = 0;
    // The measured duration varies from run to run, so the lines are recognised by their start and
    // end only.
    for (const QString &line : logLines())
        collectNotes += line.startsWith("collect time:") && line.endsWith(" ms");
    EXPECT_EQ(collectNotes, 3);
}

TEST_F(DarkSweepTest, FramesPerStepZeroOrNegativeReadOneFrame)
{
    // 0 and -2 must behave like 1: four steps with one frame each make four reads.
    for (int m : { 0, -2, 1 }) {
        SCOPED_TRACE(m);
        const QString key = open(darkScript(0.0));
        ASSERT_EQ(sweep(key, 10, 100, 4, m), DarkCalibrateThread::Completed);
        EXPECT_EQ(frameReadCount(sdk->callLog()), 4);
        // Each round opens the device anew, so the simulator and the manager are replaced and the
        // fixture's pointer is renewed.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
    }
}

TEST_F(DarkSweepTest, FailedReadsAreTriedAgainThenEndTheSweep)
{
    {
        const QString key = open(darkScript(0.0));
        sdk->queueZeroReads(0, DarkCalibrateThread::kReadRetries);
        EXPECT_EQ(sweep(key, 10, 100, 3, 2), DarkCalibrateThread::Completed);
        // Retries come on top of the regular reads: each of the three steps still gets its two
        // good frames.
        EXPECT_EQ(frameReadCount(sdk->callLog()), 3 * 2 + DarkCalibrateThread::kReadRetries);
    }
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    manager = SpectrometerManager::getInstance();
    {
        const QString key = open(darkScript(0.0));
        // One failure more than the retries allow. The sweep gives up at the first frame, so the
        // read count is exactly the retries plus the first attempt.
        sdk->queueZeroReads(0, DarkCalibrateThread::kReadRetries + 1);
        QList<int> progress;
        EXPECT_EQ(sweep(key, 10, 100, 3, 2, 250000, &progress), DarkCalibrateThread::ReadFailed);
        EXPECT_EQ(frameReadCount(sdk->callLog()), DarkCalibrateThread::kReadRetries + 1);
        EXPECT_TRUE(darkSweepResults().slopes.isEmpty()) << "no fit";
        // Progress still reaches 100 after a failure, so the final value alone does not mean
        // success; outcome() does.
        EXPECT_EQ(progress.last(), 100);
        EXPECT_EQ(sdk->deviceIntegrationTime(0), 250000u) << "the user's time comes back";
        QVector<double> raw(kPixels, 3000.0);
        raw[0] = 1.0;
        EXPECT_EQ(correctedRead(key, 50, raw), raw) << "no model installed";
    }
}

TEST_F(DarkSweepTest, StopBeforeAStepOrFrameEndsTheSweepWithoutAFit)
{
    const QString key = open(darkScript(0.0));
    {
        // The direct connection sets the flag inside the emitting call, before the worker can go
        // on to the next step. A queued one would need this thread's event loop, which is blocked
        // in wait().
        DarkCalibrateThread thread(10, 100, 3, 20);
        thread.setDevice(key, 250000);
        // Stops as soon as the first step is done (on the worker's own thread).
        QObject::connect(&thread, &DarkCalibrateThread::updateprogress, &thread,
                         [&thread](int p) { if (p == 36) thread.stopFlag.store(true); }, Qt::DirectConnection);
        thread.start();
        ASSERT_TRUE(thread.wait(TestSupport::waitCeilingMs));
        EXPECT_EQ(thread.outcome(), DarkCalibrateThread::Stopped);
    }
    EXPECT_EQ(frameReadCount(sdk->callLog()), 20) << "the first step only";
    // The second step's time is never set; the call after the first step is the one that restores
    // the user's time.
    EXPECT_EQ(integrationCallTexts(sdk->callLog()), (QStringList { "us=10000", "us=250000" }));
    EXPECT_TRUE(darkSweepResults().slopes.isEmpty());

    sdk->clearCallLog();
    {
        DarkCalibrateThread thread(10, 100, 3, 20);
        thread.setDevice(key, 250000);
        // Set before start(), this also shows that the thread doesn't reset the flag when it
        // begins.
        thread.stopFlag.store(true);
        thread.start();
        ASSERT_TRUE(thread.wait(TestSupport::waitCeilingMs));
        EXPECT_EQ(thread.outcome(), DarkCalibrateThread::Stopped);
    }
    EXPECT_EQ(frameReadCount(sdk->callLog()), 0);
}

TEST_F(DarkSweepTest, FitThatIsNotFiniteIsNotInstalled)
{
    const QString key = open(darkScript(0.0));
    QVector<QVector<double>> frames;
    // Pixel 3 is NaN in each frame, while the others rise by 1 per step and could be fitted.
    for (int b = 0; b < 3; ++b) {
        QVector<double> frame(kPixels);
        for (int i = 0; i < kPixels; ++i)
            frame[i] = 100.0 + i + b;
        frame[3] = std::numeric_limits<double>::quiet_NaN();
        frames.append(frame);
    }
    sdk->queueFrames(0, frames);
    EXPECT_EQ(sweep(key, 10, 100, 3, 1), DarkCalibrateThread::FitNotFinite);
    QVector<double> raw(kPixels, 2000.0);
    raw[1] = 7.0;
    // The whole frame is unchanged: one pixel without a finite fit withholds the model for all
    // pixels, not just for its own.
    EXPECT_EQ(correctedRead(key, 40, raw), raw);
}

TEST_F(DarkSweepTest, FitRefusesUnevenOrEmptyInput)
{
    // The refused calls must leave r untouched as well as return an empty list; otherwise its
    // lists would no longer line up with the pixels.
    DarkSweepResults r;
    EXPECT_TRUE(fitDarkPixel({ 1, 2 }, { 1 }, 1, r).isEmpty());
    EXPECT_TRUE(fitDarkPixel({}, {}, 1, r).isEmpty());
    EXPECT_TRUE(r.slopes.isEmpty());
    EXPECT_TRUE(r.rSquared.isEmpty());
    // An exact line comes back exactly enough, whatever the degree asked.
    const QVector<double> c = fitDarkPixel({ 0, 1, 2, 3 }, { 1, 3, 5, 7 }, 2, r);
    ASSERT_EQ(c.size(), 3);
    // The points lie on 1 + 2x. Coefficients come lowest power first, so a fit of degree 2 gives
    // 1, 2 and a quadratic term of 0.
    EXPECT_NEAR(c[0], 1.0, 1e-9);
    EXPECT_NEAR(c[1], 2.0, 1e-9);
    EXPECT_NEAR(c[2], 0.0, 1e-9);
    // The one successful call adds one entry, whereas the two refused calls before it added none.
    EXPECT_EQ(r.slopes.size(), 1);
    EXPECT_NEAR(r.rSquared[0], 1.0, 1e-12);
}
