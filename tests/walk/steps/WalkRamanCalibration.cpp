// The Raman intensity and light calibrations walked from the window: a Raman measurement
// selected on the record page becomes the spectrometer's "RamanCalibration/<device>.txt", checked
// against a NumPy single-precision oracle; a bright spectrum acquired from the light calibration
// dialog joins the dark model in "newdark.txt" as the response factor of every pixel.
#include "../WalkDriver.h"
#include "../WalkDialogPrompter.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "acquisition/DarkCalibrationFile.h"
#include "ui/calibration/IntensityCalibrateDialog.h"
#include "ui/calibration/LightCalibrateDialog.h"
#include "app/ReplacementFile.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QTreeWidget>

#include <cmath>
#include <functional>
#include "MainWindowProbe.h"

namespace {

// Finds a control of the dialog by type and object name. It throws instead of returning null, so
// callers can use the result directly, and the message names the control and the dialog's title.
template <typename T>
T *childOf(QDialog *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    if (!w)
        throw Walk::Failure(QString("finding %1 in \"%2\"").arg(name, dialog->windowTitle()), "the control", "none");
    return w;
}

// A file that cannot be opened and an empty one both give an empty array; a caller that must tell
// them apart has to ask for existence separately, as the light calibration step does.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Evaluates a fifth-degree polynomial P in the Raman shift and divides it by the counts scaled to
// 0...1, with 0.25 as the smallest divisor. With counts from 100 to 1100, a pixel at 1100 gets P
// and one at 200, scaled to 0.1, gets 4P. The extremes and the scaled counts are rounded to single
// precision, because the result is compared as bytes, with "%g" and CRLF line ends.
const char *const srmOracle = R"(
import sys
import numpy as np
x = np.loadtxt(sys.argv[1]); y = np.loadtxt(sys.argv[2])
text = open(sys.argv[3], 'rb').read()
c = [0.0971937, 2.28325e-4, -5.86762e-8, 2.16023e-10, -9.77171e-14, 1.15596e-17]
P = sum(c[k] * np.power(x, float(k)) for k in range(6))
hi = np.float32(y.max()); lo = np.float32(y.min()); r = np.float32(hi - lo)
norm = ((y - np.float64(lo)) / np.float64(r)).astype(np.float32).astype(np.float64)
f = P / np.maximum(0.25, norm)
expected = ''.join('%g\r\n' % v for v in f).encode()
ok = text == expected
print(('ok ' if ok else '') + '%d factors, %d bytes against %d expected, factor range %g ... %g'
      % (len(f), len(text), len(expected), f.min(), f.max()))
)";

} // namespace

// Both steps work on the files of the selected device, and both clean up: the first removes the
// factor file it caused, the second puts the dark file and its switch back.
void walkRamanCalibration(Walk::Driver &d)
{
    d.step("拉曼Y轴校正: the selected Raman record becomes the device's intensity factors", [&](QJsonObject &s) {
        d.press(d.action("ramanRunningModeAct", "拉曼"));
        Walk::expect("拉曼", "running mode 1 and the panel idle",
                     [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 1 && d.idle(); },
                     [&] { return d.stateText(); });
        // The laser is switched on before the frame, as a Raman spectrum needs the excitation.
        d.setChecked(d.widget<QRadioButton>("laserOnRadio"), true, "激光常亮");
        d.single("the SRM measurement");
        // The live record, pinned first on the record page, is the one the operator selects.
        auto *tree = panelsOf(d.window).dataSourcePanel->findChild<QTreeWidget *>();
        if (!tree || tree->topLevelItemCount() == 0)
            throw Walk::Failure("selecting the live record", "a record tree with items", "none");
        tree->setCurrentItem(tree->topLevelItem(0));
        // The index comes from the record page after the selection and not from the assumption
        // that row 0 is index 0; a negative value means that nothing is selected.
        const int index = panelsOf(d.window).dataSourcePanel->getCurrentIndex();
        if (index < 0)
            throw Walk::Failure("selecting the live record", "a current record", "none");
        // Shifts and counts are copied from the selected record before the dialog opens, so NumPy
        // works on the same measurement.
        const QVector<double> shifts = panelsOf(d.window).dataSource->arraysOf(index).ramanShifts;
        const QVector<double> counts = panelsOf(d.window).dataSource->arraysOf(index).darkSubtractedSpectra;
        const QString key = d.panel()->selectedDeviceKey();
        const QString path = ramanCalibrationFilePath(key);
        // An earlier factor file is removed first, so the bytes checked below can only come from
        // this calibration.
        QFile::remove(path);

        Walk::DialogDrivingPrompter dialogs(d.prompter);
        QString shot;
        // The drive function must be in place before the action is pressed, since the dialog is
        // handled during that press. Dialogs of another type are left untouched here.
        dialogs.drive = [&](QDialog *dialog) {
            if (!qobject_cast<IntensityCalibrateDialog *>(dialog))
                return;
            shot = d.screenshot("raman-y-dialog");
            QTest::mouseClick(childOf<QPushButton>(dialog, "intensityCalibrateOkButton"), Qt::LeftButton);
        };
        {
            // The block limits the life of the swap to this one press.
            Walk::PrompterSwap swap(&dialogs, d.prompter);
            d.press(d.action("collectIntensityCalbrateAct", "拉曼Y轴校正"));
        }
        // What was seen goes into the step's record before the checks, so it is there to read when
        // one of them throws.
        s["dialogs"] = dialogs.dialogs.join(", ");
        s["messages"] = dialogs.seen.join(" | ");
        s["dialogScreenshot"] = shot;
        // The whole list is compared: no dialog, a second one or another title all fail.
        if (dialogs.dialogs != QStringList{"拉曼Y轴校正"})
            throw Walk::Failure("拉曼Y轴校正", "the dialog \"拉曼Y轴校正\"", dialogs.dialogs.join(", "));
        if (!dialogs.seen.contains("校准完成 / 重启软件后，校准才生效。"))
            throw Walk::Failure("开始校准", "\"校准完成\"", dialogs.seen.join(" | "));
        s["file"] = path;
        // The third argument is the device's own file and not a copy; the script reads it in
        // binary mode, so line ends count as well.
        s["check"] = d.pythonCheck("the factor file against NumPy", srmOracle,
                                   {Walk::writeNumbers(d.file("ycal-x.txt"), shifts),
                                    Walk::writeNumbers(d.file("ycal-y.txt"), counts), path});
        // The next sessions measure without it.
        QFile::remove(path);
    });

    d.step("设备间像元相应校准: a bright spectrum's response joins newdark.txt", [&](QJsonObject &s) {
        d.press(d.action("normalRunningModeAct", "仅光谱仪"));
        Walk::expect("仅光谱仪", "running mode 0 and the panel idle",
                     [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == 0 && d.idle(); },
                     [&] { return d.stateText(); });
        // The switch, the existence of the dark file and its bytes are noted before anything is
        // changed, as the step overwrites both the switch and the file.
        ConfigManager *store = ConfigManager::getInstance();
        const QString key = d.panel()->selectedDeviceKey();
        const bool switchBefore = store->getSwitchAutobasing();
        const QString dark = darkCalibrationPath(key);
        const bool darkBefore = QFileInfo::exists(dark);
        const QByteArray darkText = readBytes(dark);
        // A dark model as the dark-noise calibration leaves it, and its removal switched on.
        const int n = SpectrometerManager::getInstance()->getFormattedSpectrumLength(key);
        // Slope and offset of 0 describe a dark of zero counts at every pixel, so the removal,
        // though switched on, has nothing to subtract. All three lists have one entry per pixel of
        // the formatted spectrum.
        QVector<double> slope(n, 0.0), offset(n, 0.0), r2(n, 1.0);
        if (!writeDarkCalibrationTo(QFileInfo(dark).absolutePath(), slope, offset, r2))
            throw Walk::Failure("writing a dark model", "newdark.txt", "not written");
        store->setSwitchAutobasing(true);

        // The standard: one point just below each pixel's wavelength, 1000 everywhere.
        QVector<double> wavelengths;
        SpectrometerManager::getInstance()->getWavelengths(key, wavelengths);
        const QString standard = d.file("light-standard.txt");
        {
            QFile f(standard);
            if (!f.open(QIODevice::WriteOnly))
                throw Walk::Failure("writing the standard", standard, "not written");
            // Each pixel lies 0.01 above its own point and so between two points of 1000, where
            // interpolation gives 1000 again; the last pixel has no point above it. Ten
            // significant digits keep the shift: 500.12345 is written as 500.11345.
            for (double w : wavelengths)
                f.write(QByteArray::number(w - 0.01, 'g', 10) + " 1000\n");
        }

        Walk::DialogDrivingPrompter dialogs(d.prompter);
        // The file must be on offer before the import button is clicked, because the prompter
        // answers the file dialog with it.
        dialogs.offeredFile = standard;
        dialogs.offeredFilterIndex = 1; // "TXT File(*.txt)"
        QVector<double> bright;
        QString shot;
        // The order is that of an operator: import the standard, set 50 as the time, acquire,
        // confirm. A confirmation before the import or the acquisition would have nothing to
        // divide.
        dialogs.drive = [&](QDialog *dialog) {
            auto *light = qobject_cast<LightCalibrateDialog *>(dialog);
            if (!light)
                return;
            QTest::mouseClick(childOf<QPushButton>(dialog, "lightCalibrateImportButton"), Qt::LeftButton);
            d.typeInto(childOf<QLineEdit>(dialog, "lightCalibrateTimeEdit"), "50");
            QTest::mouseClick(childOf<QPushButton>(dialog, "lightCalibrateAcquireButton"), Qt::LeftButton);
            // Copied between acquiring and confirming, while the dialog still exists; the factors
            // are checked against it after the dialog is gone.
            bright = light->brightSpectrum();
            shot = d.screenshot("light-dialog");
            QTest::mouseClick(childOf<QPushButton>(dialog, "lightCalibrateOkButton"), Qt::LeftButton);
            QTest::mouseClick(childOf<QPushButton>(dialog, "lightCalibrateCancelButton"), Qt::LeftButton);
        };
        {
            Walk::PrompterSwap swap(&dialogs, d.prompter);
            d.press(d.action("collectLightCalibrateAct", "设备间像元相应校准"));
        }
        s["dialogs"] = dialogs.dialogs.join(", ");
        s["messages"] = dialogs.seen.join(" | ");
        s["dialogScreenshot"] = shot;

        int count = 0;
        QVector<double> sl, of, r, factor;
        // Read before the restoring below overwrites the file. The result is only judged further
        // down, so a failed check leaves the device's own dark file in place again.
        const bool read = loadDarkCalibrationFile(key, count, sl, of, r, factor);
        // Put the workbench back as it was before the step.
        store->setSwitchAutobasing(switchBefore);
        // A file that was there gets its old bytes back; if there was none, the one written by the
        // step is removed, so later measurements do not use the zero model.
        if (darkBefore)
            ReplacementFile::writeWhole(QFile::encodeName(dark).toStdString(), darkText.constData(),
                                        std::size_t(darkText.size()));
        else
            QFile::remove(dark);

        if (dialogs.dialogs != QStringList{"明光谱校正"})
            throw Walk::Failure("设备间像元相应校准", "the dialog \"明光谱校正\"", dialogs.dialogs.join(", "));
        if (!dialogs.seen.contains("成功 / 数据采集成功") || !dialogs.seen.contains("成功 / 校准成功"))
            throw Walk::Failure("采集标准明, 确定校准", "\"数据采集成功\" and \"校准成功\"", dialogs.seen.join(" | "));
        // All lengths must equal n before the lines below index the factors and the bright
        // spectrum up to n - 1.
        if (!read || count != n || factor.size() != n || bright.size() != n)
            throw Walk::Failure("reading newdark.txt back", QString("%1 pixels with factors").arg(n),
                                QString("count %1, %2 factors, bright %3").arg(count).arg(factor.size()).arg(bright.size()));
        // The last pixel lies past the last standard point: it keeps 1.
        if (factor[n - 1] != 1.0)
            throw Walk::Failure("the factor of the last pixel", "1", QString::number(factor[n - 1]));
        // The factor is the standard divided by the measured value: a bright value of 250 must
        // give 4, within 0.00004. The last pixel is left out, as it was checked above. The negated
        // test skips zero, negative and NaN values, for which no such factor exists.
        int compared = 0;
        for (int i = 0; i + 1 < n; ++i) {
            if (!(bright[i] > 0.0))
                continue;
            const double expected = 1000.0 / bright[i];
            if (std::abs(factor[i] - expected) > 1e-5 * expected)
                throw Walk::Failure("the factor of pixel " + QString::number(i), QString::number(expected),
                                    QString::number(factor[i]));
            ++compared;
        }
        s["pixelsCompared"] = compared;
        // Without this, a dark frame would skip all pixels in the loop and pass with nothing
        // compared.
        if (compared < n / 2)
            throw Walk::Failure("the bright spectrum", "most pixels bright", QString::number(compared));
    });
}

// The registration stands outside the unnamed namespace's block but is static, so its name stays
// local to this source.
static Walk::WalkSteps registeredRamanCalibration("45-raman-calibration", &walkRamanCalibration);
