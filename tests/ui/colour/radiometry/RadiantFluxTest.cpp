// Radiant and luminous flux, as numbers and as the flux panel shows them, against sums taken by
// numpy over the CIE's own V(λ) table.
#include "colour/radiometry/RadiantFlux.h"
#include "ui/colour/RadiationCoef.h"
#include "ui/colour/TcpServerRadia.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Prints Φ, Φv and both as '%.6g' for the spectrum λ ↦ a + b·λ sampled on [lo, hi] (the natural
// spline reproduces a straight line exactly, and is 0 outside the samples), over 360 … 830 nm
// with V(λ) from the CIE 1931 2° ȳ column of tests/data.
const char *const fluxOracle = R"(
import sys, numpy as np
path, a, b, lo, hi = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
t = np.loadtxt(path, delimiter=',', skiprows=1)
nm, V = t[:, 0], t[:, 2]
keep = (nm >= 360) & (nm <= 830)
nm, V = nm[keep], V[keep]
assert len(nm) == 471
S = np.where((nm >= lo) & (nm <= hi), a + b * nm, 0.0)
phi = S.sum()
phiv = 683.0 * (S * V).sum()
print(repr(phi), repr(phiv), '%.6g' % phi, '%.6g' % phiv)
)";

// The texts stay empty when the script fails, which is how callers tell a failure from a flux that
// is really zero.
struct Oracle
{
    double phi = 0, phiv = 0;
    QString phiText, phivText;
};

// Runs the script for one straight line and splits its four output fields. Any failure returns the
// default Oracle, so callers check phiText or a value before relying on the rest.
Oracle oracle(double a, double b, double lo, double hi)
{
    bool ok = false;
    // Seventeen significant digits carry a double to Python without loss. The limits are whole
    // nanometres, for which the default six digits are enough.
    const QString out = TestSupport::runPython(
        fluxOracle,
        {TestSupport::testDataDir() + "/cie/cie1931_2deg_cmf_1nm.csv", QString::number(a, 'g', 17),
         QString::number(b, 'g', 17), QString::number(lo), QString::number(hi)},
        &ok);
    Oracle o;
    const QStringList parts = out.split(QRegExp("\\s+"), Qt::SkipEmptyParts);
    if (!ok || parts.size() != 4)
        return o;
    o.phi = parts[0].toDouble();
    o.phiv = parts[1].toDouble();
    o.phiText = parts[2];
    o.phivText = parts[3];
    return o;
}

// a + b·λ sampled every step nm over [lo, hi].
void line(double a, double b, int lo, int hi, int step, QVector<double> *x, QVector<double> *y)
{
    // Appends without clearing, so vectors that are used again must be emptied first. The end
    // point is included when the step divides the span: 500 to 600 by 5 gives 21 samples.
    for (int nm = lo; nm <= hi; nm += step) {
        x->append(nm);
        y->append(a + b * nm);
    }
}

TEST(RadiantFlux, ConstantOneOverTheWholeVisibleRange)
{
    const Oracle o = oracle(1.0, 0.0, 300, 900);
    ASSERT_FALSE(o.phiText.isEmpty());
    // 360 to 830 nm in steps of 1 nm, both ends included, is 830 - 360 + 1 = 471 values of 1. The
    // samples from 300 to 900 reach past both ends, so none of the range is left uncovered.
    EXPECT_EQ(o.phi, 471.0);
    // Checks the script itself against a known number before the code is compared with it.
    EXPECT_NEAR(o.phiv, 72983.27, 0.01); // 683 · 106.8569

    QVector<double> x, y;
    line(1.0, 0.0, 300, 900, 1, &x, &y);
    const RadiantFlux flux = computeRadiantFlux(std::vector<double>(x.begin(), x.end()),
                                                std::vector<double>(y.begin(), y.end()));
    EXPECT_NEAR(flux.radiant, 471.0, 1e-9);
    EXPECT_NEAR(flux.luminous, o.phiv, o.phiv * 1e-12);

    RadiationCoef panel;
    EXPECT_TRUE(panel.calculateFlux(x, y));
    EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), QString("471"));
    // Six significant digits turn 72983.27 into 72983.3.
    EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), QString("72983.3"));
}

TEST(RadiantFlux, OnlyTheCoveredSamplesCount)
{
    struct Case
    {
        double a, b;
        int lo, hi, step;
    };
    // A straight line is splined exactly; only 500 … 600 nm (or 350 … 420, past the table's
    // start) contribute.
    const Case cases[] = {{0.0, 0.01, 500, 600, 5}, {2.0, 0.0, 500, 600, 1}, {7.5, -0.01, 350, 420, 10}};
    // By hand, the radiant sums are 101 values averaging 5.5, so 555.5; 101 values of 2, so 202;
    // and for the last case only 360 to 420 nm, 61 values averaging 3.6, so 219.6. The sum runs
    // over every nanometre whatever the sample step, so the 21 samples of the first case still
    // give 101 terms.
    for (const Case &c : cases) {
        const Oracle o = oracle(c.a, c.b, c.lo, c.hi);
        ASSERT_FALSE(o.phiText.isEmpty());
        QVector<double> x, y;
        line(c.a, c.b, c.lo, c.hi, c.step, &x, &y);
        const RadiantFlux flux = computeRadiantFlux(std::vector<double>(x.begin(), x.end()),
                                                    std::vector<double>(y.begin(), y.end()));
        // The tolerance is relative, since the sums of the cases differ in size.
        EXPECT_NEAR(flux.radiant, o.phi, std::abs(o.phi) * 1e-9) << c.lo;
        EXPECT_NEAR(flux.luminous, o.phiv, std::abs(o.phiv) * 1e-9) << c.lo;
        RadiationCoef panel;
        EXPECT_TRUE(panel.calculateFlux(x, y));
        EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), o.phiText) << c.lo;
        EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), o.phivText) << c.lo;
    }
}

TEST(RadiantFlux, ZerosAndTheSixDigitFormat)
{
    RadiationCoef panel;
    QVector<double> x, y;
    line(0.0, 0.0, 300, 900, 2, &x, &y);
    // An all-zero spectrum is a valid one: it returns true and shows 0, unlike the dashes of a
    // spectrum that cannot be used.
    EXPECT_TRUE(panel.calculateFlux(x, y));
    EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), QString("0"));
    EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), QString("0"));

    // Φ = 471 · c for a constant c over the whole range.
    x.clear();
    y.clear();
    line(0.000123456789 / 471.0, 0.0, 300, 900, 1, &x, &y);
    EXPECT_TRUE(panel.calculateFlux(x, y));
    // The six-digit format turns to an exponent only below 0.0001, so this value is still written
    // out in full.
    EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), QString("0.000123457"));

    // Φv = 683 · ΣV · c: c chosen from numpy's ΣV for Φv = 1234567.8.
    const double sumV = oracle(1.0, 0.0, 300, 900).phiv / 683.0;
    // A failed script leaves phiv at 0, and the division below would then be by zero.
    ASSERT_GT(sumV, 100.0);
    x.clear();
    y.clear();
    line(1234567.8 / (683.0 * sumV), 0.0, 300, 900, 1, &x, &y);
    EXPECT_TRUE(panel.calculateFlux(x, y));
    // From a million upwards the number no longer fits six digits before the point, so the format
    // changes to an exponent.
    EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), QString("1.23457e+06"));
}

TEST(RadiantFlux, ASpectrumThatCannotBeSplinedShowsDashes)
{
    // NaN compares false with everything, so a plain test for falling or equal wavelengths can
    // miss it; hence separate cases for a NaN in each vector.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *what;
        QVector<double> x, y;
    };
    const Case cases[] = {
        {"repeated", {400, 500, 500, 600}, {1, 2, 3, 4}},
        {"descending", {600, 500, 400}, {1, 2, 3}},
        {"one point", {500}, {1}},
        {"empty", {}, {}},
        {"lengths differ", {400, 500, 600}, {1, 2}},
        {"not a number", {400, 500, 600}, {1, nan, 3}},
        {"wavelength not a number", {400, nan, 600}, {1, 2, 3}},
    };
    // A spline needs strictly rising wavelengths, enough points and one value for each wavelength;
    // every case breaks one of these rules.
    for (const Case &c : cases) {
        RadiationCoef panel;
        EXPECT_FALSE(panel.calculateFlux(c.x, c.y)) << c.what;
        // A new panel shows 0, so the dash proves that the failed call wrote to the label and did
        // not just leave it.
        EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), QString("-")) << c.what;
        EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), QString("-")) << c.what;
    }
    // The bare function reports bad input by throwing, while the panel turns the same kind of
    // input into false and dashes.
    EXPECT_THROW(computeRadiantFlux({600, 500}, {1, 2}), std::invalid_argument);
}

TEST(RadiationCoefPanel, ShowsTheServerOnTopAndZeroFluxAtStart)
{
    RadiationCoef panel;
    EXPECT_EQ(panel.findChild<QLabel *>("radiantFluxLabel")->text(), QString("0"));
    EXPECT_EQ(panel.findChild<QLabel *>("luminousFluxLabel")->text(), QString("0"));
    EXPECT_EQ(panel.findChild<QGroupBox *>("fluxGroup")->title(), QString("通量计算"));
    QStringList captions;
    // Collects the text of every label in the group, values included, so the captions are found
    // without relying on their object names or order.
    for (QLabel *label : panel.findChild<QGroupBox *>("fluxGroup")->findChildren<QLabel *>())
        captions << label->text();
    EXPECT_TRUE(captions.contains("辐射通量:  (Φ) [W] :"));
    EXPECT_TRUE(captions.contains("光通量:  (Φv) [lm] :"));
    ASSERT_NE(panel.server(), nullptr);
    // The panel is the server widget's Qt parent and therefore deletes it; nobody else may.
    EXPECT_EQ(panel.server()->parent(), &panel);
    EXPECT_EQ(panel.layout()->indexOf(panel.server()), 0);
    EXPECT_EQ(panel.layout()->indexOf(panel.findChild<QGroupBox *>("fluxGroup")), 1);
}

} // namespace

namespace {
TEST(RadiationCoefPanel, RendersWithAResult)
{
    RadiationCoef panel;
    QVector<double> x, y;
    line(0.0, 0.01, 380, 780, 1, &x, &y);
    ASSERT_TRUE(panel.calculateFlux(x, y));
    panel.resize(320, 360);
    panel.show();
    // grab() draws the widget into a pixmap. Only a non-empty picture and a successful save are
    // checked; its look is left to whoever opens the printed path.
    const QPixmap picture = panel.grab();
    ASSERT_FALSE(picture.isNull());
    const QString path = TestSupport::makeTempDir("shot") + "/flux-panel.png";
    ASSERT_TRUE(picture.save(path));
    std::cout << "panel picture: " << path.toStdString() << std::endl;
}
} // namespace
