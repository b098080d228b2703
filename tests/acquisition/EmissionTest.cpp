// The one emission path: multi-spectrum split and the intensity linearity correction.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include "TestSupport.h"

#include <QSignalSpy>

#include <cstdint>

namespace {

// Value i is start + step * i, so ramp(8, 10, 1) gives 10 to 17 and a step of 0 gives a constant.
// The steps used here are exact in binary, which lets the tests compare with == and no tolerance.
QVector<double> ramp(int n, double start, double step)
{
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = start + step * i;
    return v;
}

// The arguments of one singleSpecFinished signal, in the order the signal carries them.
struct Emission
{
    QVector<double> x, dark, spectrum;
    int code;
};

// Unpacks the recorded signals by argument position, oldest first. A change to the signal's
// parameter order has to be repeated here.
QVector<Emission> emissions(const QSignalSpy &spy)
{
    QVector<Emission> out;
    for (const QList<QVariant> &args : spy)
        out.append(Emission { args[0].value<QVector<double>>(), args[1].value<QVector<double>>(),
                              args[2].value<QVector<double>>(), args[3].toInt() });
    return out;
}

} // namespace

using EmissionTest = AcquisitionFixture;

TEST_F(EmissionTest, OneSpectrumPerReadLeavesInOneSignal)
{
    // 0 and 1 both mean no split: the spectrum leaves whole and without an offset.
    for (int parts : { 0, 1 }) {
        CollectThread thread(&host, CollectThread::LaserDrivers());
        // QSignalSpy records through a direct connection, so the list is complete as soon as
        // emitSpectrum returns.
        QSignalSpy spy(&thread, &CollectThread::singleSpecFinished);
        CollectThreadProbe::multiSpectrumCount(thread).store(parts);
        const QVector<double> x = ramp(2048, 400.0, 0.25);
        const QVector<double> dark = ramp(2048, 100.0, 0.0);
        const QVector<double> y = ramp(2048, 1000.0, 3.0);
        thread.emitSpectrum(x, dark, y, 1);
        const auto got = emissions(spy);
        ASSERT_EQ(got.size(), 1) << parts;
        EXPECT_EQ(got[0].x, x);
        EXPECT_EQ(got[0].dark, dark);
        EXPECT_EQ(got[0].spectrum, y);
        EXPECT_EQ(got[0].code, 1);
    }
}

TEST_F(EmissionTest, TwoSpectraPerReadLeaveAsTwoStackedHalves)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    QSignalSpy spy(&thread, &CollectThread::singleSpecFinished);
    CollectThreadProbe::multiSpectrumCount(thread).store(2);
    const QVector<double> x = ramp(2048, 400.0, 0.25);
    const QVector<double> dark = ramp(2048, 50.0, 1.0);
    const QVector<double> y = ramp(2048, 1000.0, 2.0);
    thread.emitSpectrum(x, dark, y, 2);
    const auto got = emissions(spy);
    ASSERT_EQ(got.size(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(got[c].x, x) << "every part carries the full axis";
        ASSERT_EQ(got[c].spectrum.size(), 1024);
        ASSERT_EQ(got[c].dark.size(), 1024);
        EXPECT_EQ(got[c].code, 2);
        for (int i = 0; i < 1024; ++i) {
            // Part c starts at pixel c * 1024 and is raised by 10000 * c to stack the curves. The
            // second part therefore begins at 1000 + 2 * 1024 + 10000 = 13048.
            ASSERT_EQ(got[c].spectrum[i], 1000.0 + 2.0 * (c * 1024 + i) + 10000.0 * c);
            // The dark is split at the same pixel but not raised: its second part begins at 50 +
            // 1024 = 1074.
            ASSERT_EQ(got[c].dark[i], 50.0 + (c * 1024 + i));
        }
    }
}

TEST_F(EmissionTest, AMissingDarkDoesNotEmptyTheParts)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    QSignalSpy spy(&thread, &CollectThread::singleSpecFinished);
    CollectThreadProbe::multiSpectrumCount(thread).store(2);
    // The part length has to come from the spectrum and not from the shorter dark. Eight values 10
    // to 17 give two parts of four, the second one raised by 10000.
    thread.emitSpectrum(ramp(8, 0, 1), QVector<double>(), ramp(8, 10, 1), 1);
    const auto got = emissions(spy);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].spectrum, (QVector<double> { 10, 11, 12, 13 }));
    EXPECT_EQ(got[1].spectrum, (QVector<double> { 10014, 10015, 10016, 10017 }));
    EXPECT_TRUE(got[0].dark.isEmpty());
}

TEST_F(EmissionTest, QueuedEmissionsOfARunningThreadReachTheTestThread)
{
    // The plain single procedure is only a placeholder here; a subclass hands a
    // spectrum to the emission path from the worker thread instead.
    class EmittingThread : public CollectThread
    {
    public:
        using CollectThread::CollectThread;
        // Written on the worker thread and read after wait() has returned, so it needs no lock.
        QThread *worker = nullptr;

    protected:
        void collectSingle() override
        {
            worker = QThread::currentThread();
            emitSpectrum(ramp(4, 1, 1), ramp(4, 0, 0), ramp(4, 100, 1), 1);
        }
    };
    EmittingThread thread(&host, CollectThread::LaserDrivers());
    CollectThreadProbe::multiSpectrumCount(thread).store(2);
    // Lives in the test thread and serves as the context of the connection. As the signal is
    // emitted from another thread, Qt queues the call; without a context object the lambda would
    // run directly on the worker.
    QObject receiver;
    QVector<QThread *> threads;
    QVector<QVector<double>> spectra;
    QObject::connect(&thread, &CollectThread::singleSpecFinished, &receiver,
                     [&](QVector<double>, QVector<double>, QVector<double> y, int) {
                         threads.append(QThread::currentThread());
                         spectra.append(y);
                     });
    QSignalSpy spy(&thread, &CollectThread::singleSpecFinished);
    thread.setTask(CollectThread::TaskSingle);
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    ASSERT_TRUE(spectra.isEmpty()) << "queued: nothing arrives before the test thread runs its events";
    // wait() does not run the event loop, so the queued calls are delivered here, in the order
    // they were emitted.
    QCoreApplication::processEvents();
    ASSERT_EQ(spectra.size(), 2);
    EXPECT_EQ(spectra[0], (QVector<double> { 100, 101 }));
    // The source is 100 to 103; its second half, 102 and 103, arrives raised by 10000.
    EXPECT_EQ(spectra[1], (QVector<double> { 10102, 10103 }));
    EXPECT_EQ(threads, (QVector<QThread *> { QThread::currentThread(), QThread::currentThread() }));
    EXPECT_NE(thread.worker, QThread::currentThread());
}

// ---- linearity ------------------------------------------------------------------------------

TEST_F(EmissionTest, CountsAtTheWindowEdgesAndPixelsWithoutARowStayUnchanged)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    // Coefficients run from the highest power to the constant, so index 6 multiplies the count and
    // index 7 is added. This row would turn 5000 into 10000 if the lower edge belonged to the
    // window; the window excludes both 5000 and 54000.
    const QVector<double> doubling { 0, 0, 0, 0, 0, 0, 2.0, 0 };
    // Pixel 3 has a row of 7 values, pixel 4 none at all.
    thread.setLinearityCoefficients({ doubling, doubling, doubling, { 0, 0, 0, 0, 0, 2.0, 0 } });
    QVector<double> y { 5000.0, 54000.0, 4999.0, 20000.0, 20000.0 };
    thread.correctNonlinearity(y);
    EXPECT_EQ(y, (QVector<double> { 5000.0, 54000.0, 4999.0, 20000.0, 20000.0 }));
}

TEST_F(EmissionTest, CorrectedCountsAboveTheCeilingAreStoredAs60000)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    // y + 30000: 31000 gives 61000, 29000 gives 59000, 30000 exactly 60000.
    const QVector<double> shift { 0, 0, 0, 0, 0, 0, 1.0, 30000.0 };
    thread.setLinearityCoefficients({ shift, shift, shift });
    QVector<double> y { 31000.0, 29000.0, 30000.0 };
    // Called directly, the correction works although linearityCorrectionEnabled was never set on
    // this thread. The switch matters on the way through emitSpectrum, where the next test turns
    // it on.
    thread.correctNonlinearity(y);
    EXPECT_EQ(y, (QVector<double> { 60000.0, 59000.0, 60000.0 }));
}

TEST_F(EmissionTest, CorrectedCountsEqualNumpyPolyvalOfTheirRow)
{
    // Rows near the identity with every power present; deterministic values.
    const double scale[8] = { 1e-32, 1e-27, 1e-22, 1e-18, 1e-14, 1e-9, 1.0, 10.0 };
    uint32_t state = 12345;
    // The unsigned multiplication wraps at 32 bits, which is well defined, so each run gives the
    // same sequence. The upper 24 bits are mapped to the range from -1 up to, but not including,
    // 1.
    auto unit = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    };
    const int n = 64;
    QVector<QVector<double>> rows;
    QVector<double> counts;
    QStringList rowText, countText;
    for (int i = 0; i < n; ++i) {
        QVector<double> row(8);
        QStringList parts;
        for (int k = 0; k < 8; ++k) {
            row[k] = k == 6 ? 0.95 + 0.1 * (unit() + 1.0) / 2.0 : scale[k] * unit();
            // 17 significant digits bring a double back exactly, so Python computes with the same
            // numbers as the thread.
            parts << QString::number(row[k], 'g', 17);
        }
        rows.append(row);
        rowText << parts.join(',');
        // Gives counts from 5001 to just under 53999, strictly inside the correction window, so
        // every pixel has to change.
        counts.append(5001.0 + (54000.0 - 5002.0) * (unit() + 1.0) / 2.0);
        countText << QString::number(counts.last(), 'g', 17);
    }
    CollectThread thread(&host, CollectThread::LaserDrivers());
    thread.setLinearityCoefficients(rows);
    CollectThreadProbe::linearityCorrectionEnabled(thread).store(true);
    QSignalSpy spy(&thread, &CollectThread::singleSpecFinished);
    // The same vector serves as axis, dark and spectrum, so the last check can tell that only the
    // spectrum was corrected.
    thread.emitSpectrum(counts, counts, counts, 1);
    ASSERT_EQ(spy.size(), 1);
    const QVector<double> corrected = spy[0][2].value<QVector<double>>();
    ASSERT_EQ(corrected.size(), n);

    bool ok = false;
    // Rows are separated by semicolons and their values by commas. The script prints one result
    // per line in pixel order, and repr keeps full precision.
    const QString out = TestSupport::runPython(
        "import sys, numpy as np\n"
        "rows = [[float(v) for v in r.split(',')] for r in sys.argv[1].split(';')]\n"
        "ys = [float(v) for v in sys.argv[2].split(';')]\n"
        "print('\\n'.join(repr(float(np.polyval(r, y))) for r, y in zip(rows, ys)))\n",
        { rowText.join(';'), countText.join(';') }, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    const QStringList expected = out.trimmed().split('\n');
    ASSERT_EQ(expected.size(), n);
    for (int i = 0; i < n; ++i) {
        const double want = expected[i].toDouble();
        ASSERT_LT(want, 60000.0);
        // The tolerance is relative, about 5e-5 at 50000 counts, and leaves room for rounding when
        // the powers are evaluated in another order.
        EXPECT_NEAR(corrected[i], want, 1e-9 * want) << i;
        EXPECT_NE(corrected[i], counts[i]) << i;
    }
    EXPECT_EQ(spy[0][1].value<QVector<double>>(), counts) << "the dark is not corrected";
}
