/*
 * Checks convertXAxis, which converts x values according to a type number: 2 turns wavelengths
 * into shifts from the laser line, 3 swaps x for 1e7 / x, and 0, 1 and 7 turn shifts back into
 * wavelengths. The manager asks a host object for the laser wavelength and reports through a tip
 * sink, so the fixture supplies both and inspects the tips. Expected values come from formulas
 * evaluated in Python or from worked constants. The last test uses the shared instance instead, to
 * see where a tip goes when no sink was set.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "TestSupport.h"
#include "TipProbe.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>

namespace {

// Says that the centre wavelength is unknown and 785.0 nm will be used; compared character for
// character.
const QString unknownLaserTip = QString::fromUtf8("未知的中心波长,将使用'785.0'nm计算.");

// The device panel's laser field as the manager asks it.
struct LaserField : FileReaderHost
{
    // 0 counts as unknown, so a test that never calls useLaser runs with the fallback.
    double nm = 0.0;
    double laserWavelength() const override { return nm; }
};

class AxisConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = &owned;
        manager->setTipSink(&probe);
    }

    void useLaser(double nm) { laser.nm = nm; }

    // Closed-form values from an independent evaluation.
    QVector<double> oracle(const QString &formula, const QVector<double> &xs, double laser)
    {
        // 17 significant digits carry a double to Python without loss.
        QStringList args{QString::number(laser, 'g', 17)};
        for (double v : xs)
            args << QString::number(v, 'g', 17);
        bool ok = false;
        const QString out = TestSupport::runPython(
            "import sys\nL=float(sys.argv[1])\nfor a in sys.argv[2:]:\n x=float(a)\n print(repr(" + formula + "))\n",
            args, &ok);
        EXPECT_TRUE(ok);
        QVector<double> values;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            values.append(line.toDouble());
        return values;
    }

    TipProbe probe;
    LaserField laser;
    // Must stay below laser, which it is constructed with: members are built in order of
    // declaration. Later changes through useLaser are seen by the manager.
    FileReaderManager owned{laser};
    FileReaderManager *manager = nullptr;
};

void expectClose(const QVector<double> &got, const QVector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    // The tolerance grows with the expected value, 1.25e-5 at 12500, but doesn't shrink below
    // 1e-9, so results near zero can still pass.
    for (int i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << "index " << i;
}

} // namespace

TEST_F(AxisConversion, TableAgainstClosedFormAtL785)
{
    useLaser(785.0);
    const QVector<double> wavelengths{532.0, 785.5, 800.0, 850.0, 1064.0};
    // A shift of 0 must give the laser line itself, 785 nm, and 238.85 belongs to 800 nm.
    const QVector<double> shifts{-100.0, 0.0, 238.8535031847134, 1000.0, 3200.0};
    struct Case { int type; QVector<double> input; QString formula; };
    const Case cases[] = {
        {2, wavelengths, "1e7/L - 1e7/x"},
        {3, wavelengths, "1e7/x"},
        {1, shifts, "L*1e7/(1e7 - L*x)"},
        {0, shifts, "L*1e7/(1e7 - L*x)"},
        {7, shifts, "L*1e7/(1e7 - L*x)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        expectClose(manager->convertXAxis(c.input, c.type), oracle(c.formula, c.input, 785.0));
    }
    EXPECT_TRUE(probe.texts.isEmpty());
}

TEST_F(AxisConversion, WorkedValuesAndRoundTrip)
{
    useLaser(785.0);
    const QVector<double> shift = manager->convertXAxis({800.0}, 2);
    ASSERT_EQ(shift.size(), 1);
    // 1e7 / 785 - 1e7 / 800 = 12738.8535 - 12500.
    EXPECT_NEAR(shift[0], 238.8535031847134, 1e-9);
    const QVector<double> back = manager->convertXAxis(shift, 1);
    EXPECT_NEAR(back[0], 800.0, 1e-9);
    // Type 3 is its own inverse, so the same call leads back to 800.
    EXPECT_DOUBLE_EQ(manager->convertXAxis({800.0}, 3)[0], 12500.0);
    EXPECT_DOUBLE_EQ(manager->convertXAxis({12500.0}, 3)[0], 800.0);
}

TEST_F(AxisConversion, UnknownLaserFallsBackTo785WithOneTipPerCall)
{
    const QVector<double> xs{700.0, 800.0, 900.0};
    useLaser(785.0);
    const QVector<double> at785 = manager->convertXAxis(xs, 2);
    ASSERT_TRUE(probe.texts.isEmpty());

    // 0.5 is positive yet still refused as a laser wavelength, and NaN has to be caught as well.
    const double unusable[] = {0.0, 0.5, -785.0, std::nan("")};
    int calls = 0;
    for (double laser : unusable) {
        useLaser(laser);
        EXPECT_EQ(manager->convertXAxis(xs, 2), at785) << laser;
        ++calls;
        // Asserted, so that last() is not reached on an empty list.
        ASSERT_EQ(probe.texts.size(), calls);
        EXPECT_EQ(probe.texts.last(), unknownLaserTip);
        EXPECT_EQ(probe.durations.last(), 500);
    }
}

TEST_F(AxisConversion, WithoutProviderTheLaserIsUnknown)
{
    // Type 3 doesn't need the laser for its result, but the tip appears all the same.
    EXPECT_EQ(manager->convertXAxis({800.0}, 3), QVector<double>{12500.0});
    EXPECT_EQ(probe.texts, QStringList{unknownLaserTip});
}

TEST_F(AxisConversion, EmptyVectorStillShowsTheTipOnce)
{
    useLaser(0.0);
    EXPECT_TRUE(manager->convertXAxis({}, 2).isEmpty());
    EXPECT_EQ(probe.texts.size(), 1);
    useLaser(785.0);
    EXPECT_TRUE(manager->convertXAxis({}, 2).isEmpty());
    EXPECT_EQ(probe.texts.size(), 1);
}

TEST_F(AxisConversion, DivisionByZeroGivesNan)
{
    useLaser(785.0);
    // Plain floating-point division would give infinity here; the converter must return NaN. In
    // the third case the shift makes L * x equal 1e7, so the denominator vanishes.
    EXPECT_TRUE(std::isnan(manager->convertXAxis({0.0}, 2)[0]));
    EXPECT_TRUE(std::isnan(manager->convertXAxis({0.0}, 3)[0]));
    EXPECT_TRUE(std::isnan(manager->convertXAxis({1e7 / 785.0}, 1)[0]));
    // Neighbours stay finite and in order.
    const QVector<double> mixed = manager->convertXAxis({0.0, 800.0}, 3);
    EXPECT_TRUE(std::isnan(mixed[0]));
    EXPECT_DOUBLE_EQ(mixed[1], 12500.0);
}

// The main window of the program, as the manager finds it without being told.
class MainWindow : public QWidget, public TipSink
{
    Q_OBJECT
public:
    QStringList tips;
    void showTip(const QString &text, int ms) override { tips.append(text + "/" + QString::number(ms)); }
};

TEST(AxisConversionTip, FoundOnTheTopLevelMainWindow)
{
    // Starts from a new shared instance, which has neither a sink nor a laser wavelength from an
    // earlier test.
    FileReaderManager::resetInstance();
    // Has no parent, which makes it a top-level widget; it needn't be shown to be found.
    MainWindow window;
    FileReaderManager::getInstance()->convertXAxis({800.0}, 2);
    EXPECT_EQ(window.tips, QStringList{unknownLaserTip + "/500"});
    // Drops the instance while the window still exists, so later tests don't inherit one that has
    // dealt with a destroyed window.
    FileReaderManager::resetInstance();
}

#include "AxisConversionTest.moc"
