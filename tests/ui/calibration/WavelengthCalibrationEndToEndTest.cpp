// The whole calibration on a simulated spectrometer whose axis is off: measure the mercury-argon
// lamp, fit, write, restart the device, and the device's new axis is the written polynomial and
// puts the lines where they really are.
#include "WavelengthCalibrationProbe.h"
#include "WavelengthCalibrationFixture.h"

#include "calibration/LampLineTables.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The axis the device reports (A) and where its pixels really look (B, within 1 nm of A).
const double AxisA[] = {200.0, 0.4, -2.0e-5, 0.0};
const double TrueB[] = {199.5, 0.4 + 0.2 / 2047.0, -2.0e-5 - 0.3 / (2047.0 * 2047.0), 0.1 / (2047.0 * 2047.0 * 2047.0)};

double polynomialAt(const double *c, double p)
{
    return c[0] + c[1] * p + c[2] * p * p + c[3] * p * p * p;
}

} // namespace

TEST_F(WavelengthCalibrationFixture, CalibratedDeviceShowsTheLinesWhereTheyAre)
{
    // Python places each line: the pixel where B reaches it, and A's wavelength there (what the
    // device must show so that its axis A puts the line on that pixel).
    QStringList args;
    for (double c : AxisA)
        args << QString::number(c, 'g', 17);
    for (double c : TrueB)
        args << QString::number(c, 'g', 17);
    QStringList lines;
    for (double nm : LampLineTables::lines(0))
        lines << QString::number(nm, 'g', 17);
    args << lines.join(',');
    const std::vector<double> placed = TestSupport::pythonNumbers(R"(
import sys, numpy as np
a = [float(v) for v in sys.argv[1:5]]; b = [float(v) for v in sys.argv[5:9]]
for nm in [float(v) for v in sys.argv[9].split(',')]:
    roots = np.roots([b[3], b[2], b[1], b[0] - nm])
    inside = [r.real for r in roots if abs(r.imag) < 1e-9 and 0 <= r.real <= 2047]
    if inside:
        p = inside[0]
        print(repr(p), repr(a[0] + a[1] * p + a[2] * p * p + a[3] * p ** 3))
)",
                                                                  args);
    ASSERT_GE(placed.size(), size_t(2 * 20)) << "Python placed too few lines";
    ZelSimDeviceScript s;
    s.channels = {ZelSimDeviceScript::Channel{"SIM2048", "SIB~HGAR0001"}};
    s.pixelCount = 2048;
    s.wavelengthPolynomial = {AxisA[0], AxisA[1], AxisA[2], AxisA[3]};
    s.darkLevel = 1000.0;
    s.darkSlope = 0.0;
    for (size_t k = 0; k + 1 < placed.size(); k += 2)
        s.peaks << ZelSimDeviceScript::Peak{placed[k + 1], 0.4, 200.0};
    const QString key = selectDevice(s);

    WavelengthCalibrationProbe::measureButton(*page)->click();
    int first = 1 << 30, last = -1, matched = 0;
    for (int row = 0; row < WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(); ++row) {
        const int pixel = WavelengthCalibrationProbe::calibrationTable(*page)->item(row, 3) ? WavelengthCalibrationProbe::calibrationTable(*page)->item(row, 3)->text().toInt() : 0;
        if (pixel > 0) {
            ++matched;
            first = std::min(first, pixel);
            last = std::max(last, pixel);
        }
    }
    EXPECT_EQ(matched, int(placed.size() / 2)) << "every line on the axis is paired";
    WavelengthCalibrationProbe::generateButton(*page)->click();
    prompter.buttonAnswers << QMessageBox::Yes;
    WavelengthCalibrationProbe::writeButton(*page)->click();
    ASSERT_EQ(prompter.prompts.last().text, QString("参数写入成功 请重启设备"));

    // The device restarts and reads its new polynomial from the four slots.
    double written[4];
    for (int slot = 1; slot <= 4; ++slot) {
        const QByteArray bytes = sdk->eepromSlot(0, slot);
        EXPECT_EQ(bytes.size(), 15);
        bool ok = false;
        written[slot - 1] = QLocale::c().toDouble(QString::fromLatin1(bytes.left(bytes.indexOf('\0'))), &ok);
        ASSERT_TRUE(ok) << bytes.constData();
        EXPECT_EQ(QString::fromLatin1(bytes.left(bytes.indexOf('\0'))), WavelengthCalibrationProbe::coefficientEdits(*page)[slot - 1]->text());
    }
    ASSERT_EQ(manager->closeSpectrometer(key), 0);
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(0, keys), 0);
    QVector<double> axis;
    ASSERT_EQ(manager->getWavelengths(keys.value(0), axis), 0);
    ASSERT_EQ(axis.size(), 2048);
    double worst = 0.0;
    for (int p = 0; p < 2048; ++p) {
        EXPECT_NEAR(axis[p], polynomialAt(written, p), 1e-9) << "pixel " << p;
        if (p >= first && p <= last)
            worst = std::max(worst, std::abs(axis[p] - polynomialAt(TrueB, p)));
    }
    EXPECT_LT(worst, 0.2) << "between pixels " << first << " and " << last;
}
