// The Raman intensity calibration against the certified SRM 2241 curve: the polynomial at worked
// values, the factors against a NumPy single-precision transcription, the file's bytes against
// Python's "%g", the refusals and failed writes that keep the old file, the import of factor
// files, and a calibrated spectrum that the Raman processing turns back into the curve.
#include "app/CalibrationFolders.h"
#include "fileformats/DelimitedNumberFile.h"
#include "RadiometryTestSupport.h"
#include "calibration/RamanIntensityCalibration.h"
#include "measurement/RamanSpectrum.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <vector>

namespace {


// The certificate's curve, written out in Python for the oracles below.
const char *const kPythonCurve = R"(
c = [0.0971937, 2.28325e-4, -5.86762e-8, 2.16023e-10, -9.77171e-14, 1.15596e-17]
def P(s):
    return sum(c[k] * np.power(s, float(k)) for k in range(6))
)";

// A synthetic measurement of the standard: shifts 150 ... 2200 cm-1 and a broad band on a
// sloping floor, with one pixel well below a quarter of the range.
void syntheticSpectrum(int n, QVector<double> *shifts, QVector<double> *intensities)
{
    // Both vectors are emptied first, so a vector passed in again does not keep its old pixels in
    // front of the new ones.
    shifts->clear();
    intensities->clear();
    for (int i = 0; i < n; ++i) {
        // Both ends belong to the axis: i = 0 gives 150 and i = n - 1 gives 2200. n must be at
        // least 2, because n = 1 computes 0.0 / 0 and gives NaN.
        const double s = 150.0 + 2050.0 * i / (n - 1);
        shifts->append(s);
        // The band adds 20000 counts at 1100 to a floor that rises by 0.37 a pixel. With 701
        // pixels the minimum is the first pixel, near 1354, so pixels below about 6350 fall under
        // a quarter of the range.
        intensities->append(1234.5 + 0.37 * i + 20000.0 * std::exp(-std::pow((s - 1100.0) / 420.0, 2.0)));
    }
}

std::vector<double> asStd(const QVector<double> &v)
{
    return std::vector<double>(v.begin(), v.end());
}

} // namespace

TEST(RamanIntensityCalibrationTest, CertifiedCurveAtWorkedShifts)
{
    // The values are compared as text with six significant digits. At 1000 the terms are 0.0971937
    // + 0.228325 - 0.0586762 + 0.216023 - 0.0977171 + 0.0115596 = 0.396708.
    const struct {
        double shift;
        const char *value;
    } cases[] = {{500.0, "0.217944"}, {1000.0, "0.396708"}, {2000.0, "0.853757"}};
    for (const auto &c : cases)
        EXPECT_EQ(QString::number(srm2241RelativeIntensity(c.shift), 'g', 6), QString(c.value)) << c.shift;
    // At shift 0 the higher powers vanish, which checks the constant term alone.
    EXPECT_DOUBLE_EQ(srm2241RelativeIntensity(0.0), 0.0971937);
}

// Scaling in plain double precision would miss the oracle by far more than the tolerance of 1e-12,
// so this test fixes where values are narrowed to float as well as the formula.
TEST(RamanIntensityCalibrationTest, FactorsFollowASinglePrecisionTranscription)
{
    QVector<double> shifts, y;
    syntheticSpectrum(701, &shifts, &y);
    QVector<double> factors;
    ASSERT_EQ(RamanIntensityCalibration::computeFactors(shifts, y, &factors), RamanIntensityCalibration::Done);
    ASSERT_EQ(factors.size(), shifts.size());

    const QString dir = TestSupport::makeTempDir("srm");
    const QString xs = TestSupport::writeNumbers(dir + "/x.txt", asStd(shifts));
    const QString ys = TestSupport::writeNumbers(dir + "/y.txt", asStd(y));
    // The script narrows the maximum, the minimum and their difference to float32, divides in
    // double and narrows the quotient again. The factor is the curve over that quotient, which is
    // raised to 0.25 where it is smaller, so no factor exceeds four times the curve.
    const QString script = QString("import sys\nimport numpy as np\n") + kPythonCurve + R"(
x = np.loadtxt(sys.argv[1]); y = np.loadtxt(sys.argv[2])
hi = np.float32(y.max()); lo = np.float32(y.min()); r = np.float32(hi - lo)
norm = ((y - np.float64(lo)) / np.float64(r)).astype(np.float32).astype(np.float64)
for f in P(x) / np.maximum(0.25, norm):
    print(repr(float(f)))
)";
    const std::vector<double> expected = TestSupport::pythonNumbers(script, {xs, ys});
    // The counts must agree before the loop, since it indexes the Python output by pixel.
    ASSERT_EQ(int(expected.size()), factors.size());
    for (int i = 0; i < factors.size(); ++i)
        EXPECT_NEAR(factors[i], expected[size_t(i)], 1e-12 * std::abs(expected[size_t(i)])) << "pixel " << i;

    // The brightest pixel is scaled to 1: its factor is the curve itself; the dimmest is held at
    // a quarter of the range.
    const int brightest = int(std::max_element(y.begin(), y.end()) - y.begin());
    const int dimmest = int(std::min_element(y.begin(), y.end()) - y.begin());
    // Narrowing the extremes to float can leave the top value slightly off 1, so this factor
    // matches the curve to 2e-7 and not to the last digit.
    EXPECT_NEAR(factors[brightest], srm2241RelativeIntensity(shifts[brightest]),
                2e-7 * srm2241RelativeIntensity(shifts[brightest]));
    // The dimmest pixel scales to about 0, which the limit replaces by exactly 0.25. No float
    // rounding is left, so the comparison can be as tight as a double allows.
    EXPECT_DOUBLE_EQ(factors[dimmest], srm2241RelativeIntensity(shifts[dimmest]) / 0.25);
}

TEST(RamanIntensityCalibrationTest, SinglePrecisionScaling)
{
    // 16777217 is not a float: the maximum narrows to 16777216, so the top value passes 1.
    const QVector<double> scaled = minMaxNormalize({0.0, 8388608.0, 16777217.0});
    ASSERT_EQ(scaled.size(), 3);
    EXPECT_EQ(scaled[0], 0.0);
    // 8388608 is exactly half of the narrowed range 16777216. A range kept in double would give
    // 0.5 - 2^-25 after narrowing, so this value shows that the range itself is a float.
    EXPECT_EQ(scaled[1], 0.5);
    // The quotient is 1 + 2^-24, halfway between 1 and the next float. A tie rounds to the even
    // neighbour, so the expected value is 1.
    EXPECT_EQ(scaled[2], double(float(16777217.0 / 16777216.0)));
    EXPECT_EQ(minMaxNormalize({2.0, 4.0, 3.0}), QVector<double>({0.0, 1.0, 0.5}));
    EXPECT_TRUE(minMaxNormalize({}).isEmpty());
}

TEST(RamanIntensityCalibrationTest, FileBytesMatchPythonFormatting)
{
    // The calibration path lies under this object's folder, so the object is created before the
    // path is asked for.
    AppFolder app;
    QVector<double> shifts, y;
    syntheticSpectrum(257, &shifts, &y);
    // Tiny and huge factors take the exponent form.
    shifts[3] = 1e5;
    y[3] = y[10];
    const QString path = ramanCalibrationFilePath("SRM-DEV");
    RamanIntensityCalibration calibration;
    ASSERT_EQ(calibration.calibrate(shifts, y, path), RamanIntensityCalibration::Done);
    QVector<double> factors;
    ASSERT_EQ(RamanIntensityCalibration::computeFactors(shifts, y, &factors), RamanIntensityCalibration::Done);
    // The factors computed and formatted separately must equal the bytes calibrate wrote, so the
    // file holds nothing besides the factors.
    EXPECT_EQ(RamanIntensityCalibration::factorText(factors), LampModel::readFile(path));

    const QString numbers = TestSupport::writeNumbers(app.path() + "/factors.txt", asStd(factors));
    const QString oracle = app.path() + "/oracle.txt";
    bool ok = false;
    // The oracle is written in binary mode, so "\r\n" reaches the file unchanged. Text mode on
    // Windows would turn it into "\r\r\n".
    TestSupport::runPython(R"(
import sys
values = [float(v) for v in open(sys.argv[1]).read().split()]
open(sys.argv[2], 'wb').write(''.join('%g\r\n' % f for f in values).encode())
)",
                           {numbers, oracle}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(LampModel::readFile(path), LampModel::readFile(oracle));
    // At the shift of 1e5 the curve is about 1.06e8, and pixel 3 lies under the quarter limit, so
    // its factor is about 4.2e8. "%g" uses an exponent from 1e6 on.
    EXPECT_TRUE(LampModel::readFile(path).contains("e+"));
    EXPECT_TRUE(path.endsWith("/RamanCalibration/SRM-DEV.txt"));
}

TEST(RamanIntensityCalibrationTest, AnEmptyDeviceNameWritesDefault)
{
    AppFolder app;
    const QString path = ramanCalibrationFilePath(QString());
    EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(app.path() + "/RamanCalibration/default.txt").absoluteFilePath());
    RamanIntensityCalibration calibration;
    // The intensities scale to 0 and 1. The first is held at 0.25 and gives 0.217944 / 0.25 =
    // 0.871776; the second gives the curve itself, 0.396708.
    ASSERT_EQ(calibration.calibrate({500.0, 1000.0}, {0.0, 10.0}, path), RamanIntensityCalibration::Done);
    EXPECT_EQ(LampModel::readFile(path), QByteArray("0.871776\r\n0.396708\r\n"));
}

TEST(RamanIntensityCalibrationTest, RefusalsAndFailedWritesKeepTheOldFile)
{
    AppFolder app;
    const QString path = ramanCalibrationFilePath("OLD");
    const QByteArray old = "1\r\n2\r\n3\r\n";
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        QVector<double> shifts;
        QVector<double> y;
        RamanIntensityCalibration::Outcome outcome;
    } cases[] = {
        {"no intensities", {500, 600, 700}, {}, RamanIntensityCalibration::NoIntensities},
        {"all equal", {500, 600, 700}, {7, 7, 7}, RamanIntensityCalibration::InvalidSpectrum},
        {"factor not finite", {500, inf, 700}, {1, 2, 3}, RamanIntensityCalibration::InvalidSpectrum},
        {"axis of another length", {500, 600}, {1, 2, 3}, RamanIntensityCalibration::InvalidSpectrum},
    };
    for (const auto &c : cases) {
        // The old file is restored before each case, so a case that overwrote it cannot affect the
        // next one.
        ASSERT_TRUE(LampModel::writeFile(path, old));
        RamanIntensityCalibration calibration;
        EXPECT_EQ(calibration.calibrate(c.shifts, c.y, path), c.outcome) << c.name;
        EXPECT_EQ(LampModel::readFile(path), old) << c.name;
    }

    // A folder in the file's place cannot be replaced.
    const QString blocked = ramanCalibrationFilePath("BLOCKED");
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    RamanIntensityCalibration calibration;
    // These inputs pass the spectrum checks, so the outcome can come from the write alone. The
    // folder holds an entry, which also shows that its contents survive the attempt.
    EXPECT_EQ(calibration.calibrate({500, 600, 700}, {1, 2, 3}, blocked), RamanIntensityCalibration::NotWritten);
    EXPECT_FALSE(calibration.writeError.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
}

TEST(RamanIntensityCalibrationTest, ImportTakesOneFactorForEveryPixel)
{
    AppFolder app;
    const QString target = ramanCalibrationFilePath("IMPORT");
    const QByteArray old = "9\r\n9\r\n9\r\n9\r\n";
    const QString source = app.path() + "/source.txt";
    // An accepted file is not copied but written again with six digits and CR LF, so 12345678
    // becomes 1.23457e+07. A refused one leaves the old text. Four cells in two columns do not
    // count as four factors, and a blank line is not skipped.
    const struct {
        const char *name;
        QByteArray text;
        int pixels;
        RamanIntensityCalibration::Outcome outcome;
        QByteArray stored;
    } cases[] = {
        {"one column", "1.234567891\n0.5\n2e-7\n12345678\n", 4, RamanIntensityCalibration::Done,
         "1.23457\r\n0.5\r\n2e-07\r\n1.23457e+07\r\n"},
        {"one column, CR LF, no last line end", "1\r\n2\r\n3\r\n4", 4, RamanIntensityCalibration::Done,
         "1\r\n2\r\n3\r\n4\r\n"},
        {"two columns, as many cells as pixels", "1 2\n3 4\n", 4, RamanIntensityCalibration::Mismatch, old},
        {"another size", "1\n2\n3\n", 4, RamanIntensityCalibration::Mismatch, old},
        {"unknown device", "1\n2\n3\n4\n", -2, RamanIntensityCalibration::Mismatch, old},
        {"not a table", "1\n\n3\n4\n", 4, RamanIntensityCalibration::Mismatch, old},
        {"not finite", "1\n2\ninf\n4\n", 4, RamanIntensityCalibration::Mismatch, old},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(LampModel::writeFile(target, old));
        ASSERT_TRUE(LampModel::writeFile(source, c.text));
        RamanIntensityCalibration calibration;
        EXPECT_EQ(calibration.importFactorFile(source, c.pixels, target), c.outcome) << c.name;
        EXPECT_EQ(LampModel::readFile(target), c.stored) << c.name;
    }
    RamanIntensityCalibration calibration;
    // A source that cannot be read has the same outcome as one of the wrong size.
    EXPECT_EQ(calibration.importFactorFile(app.path() + "/missing.txt", 4, target), RamanIntensityCalibration::Mismatch);
}

TEST(RamanIntensityCalibrationTest, TheRamanProcessingTurnsACalibratedStandardIntoTheCurve)
{
    AppFolder app;
    // A measurement of the standard at 785 nm whose lowest pixel reads 0: counts follow the
    // curve times a response that falls off towards both ends of the detector.
    const int n = 512;
    const double excitation = 785.0;
    RamanSpectrumInput in;
    in.excitation = excitation;
    for (int i = 0; i < n; ++i) {
        const double shift = 200.0 + 1800.0 * i / (n - 1);
        // This inverts shift = 1e7 / excitation - 1e7 / wavelength, with wavelengths in nm. A
        // shift of 1000 at 785 nm gives 1e7 / (12738.85 - 1000), about 851.87 nm.
        in.wavelengths.append(1e7 / (1e7 / excitation - shift));
        in.dark.append(0.0);
        const double response = 0.15 + std::exp(-std::pow((shift - 1000.0) / 700.0, 2.0));
        in.spectrum.append(30000.0 * srm2241RelativeIntensity(shift) * response);
    }
    // The minimum has to be 0 for the counts to cancel: y / ((y - min) / range) is the constant
    // range only when min is 0. With any other minimum the ratio checked below would change from
    // pixel to pixel.
    const double low = *std::min_element(in.spectrum.begin(), in.spectrum.end());
    for (double &v : in.spectrum)
        v -= low;

    QVector<double> measuredOffsets;
    const RamanSpectrum measured = buildRamanSpectrum(in, measuredOffsets);
    const QString path = ramanCalibrationFilePath("E2E");
    RamanIntensityCalibration calibration;
    // Calibrating from the processed arrays gives the factors the same axis and dark subtraction
    // as the spectrum they are applied to later.
    ASSERT_EQ(calibration.calibrate(measured.arrays.ramanShifts, measured.arrays.darkSubtractedSpectra, path),
              RamanIntensityCalibration::Done);

    // The device panel reads one factor a line.
    in.intensityCalibration = readNumberColumn(path);
    ASSERT_EQ(in.intensityCalibration.size(), n);
    QVector<double> calibratedOffsets;
    const RamanSpectrum calibrated = buildRamanSpectrum(in, calibratedOffsets);
    ASSERT_TRUE(calibrated.intensityCalibrated);
    const QVector<double> normalised = minMaxNormalize(measured.arrays.darkSubtractedSpectra);
    const QVector<double> shifts = calibrated.arrays.ramanShifts;
    ASSERT_EQ(shifts, measured.arrays.ramanShifts);
    double ratio = 0.0;
    int used = 0, held = 0;
    for (int i = 0; i < n; ++i) {
        const double r = calibrated.arrays.processedSpectra[i] / srm2241RelativeIntensity(shifts[i]);
        // Below a quarter the divisor is fixed at 0.25 and no longer follows the counts, so these
        // pixels do not return the curve and are left out of the comparison.
        if (normalised[i] < 0.25) {
            ++held;
            continue;
        }
        // The first pixel used sets the common scale; the others must repeat it, since the result
        // equals the curve only up to a constant.
        if (used++ == 0)
            ratio = r;
        // 6 significant digits in the file (5e-6 relative each way), single precision in the scaling.
        EXPECT_NEAR(r, ratio, 1.2e-5 * ratio) << "pixel " << i;
    }
    // Without these two counts the loop could pass with hardly a pixel compared, or with none held
    // at the limit. n / 3 is 170 here.
    EXPECT_GT(used, n / 3);
    EXPECT_GT(held, 10);
}
