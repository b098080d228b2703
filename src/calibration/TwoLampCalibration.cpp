/*
 * Turns certified lamp tables and measured spectra into one coefficient file per spectrometer. The
 * steps meet in shared maps: loadLampFile fills the lamp tables under a lamp key, measure fills
 * spectra, axes and integration times under device keys, and the calibrate methods combine both
 * through lampCoefficients and pass the result to writeDevice. Loading and measuring come first,
 * in either order. checkLampInputs has to pass before a calibrate method is called, because
 * generation itself refuses nothing and would write a file from incomplete data too.
 */
#include "calibration/TwoLampCalibration.h"
#include "app/RegularFileReading.h"

#include "processing/LinearInterpolation.h"
#include "app/ReplacementFile.h"
#include "app/SafeNames.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
// Lamp 1 (deuterium) serves the ultraviolet up to here, lamp 2 (tungsten) everything above.
constexpr double SpliceNm = 350.0;
// Bytes a lamp file may hold; certified tables are a few kilobytes.
constexpr qint64 TwoLampFileLimit = 64 * 1024 * 1024;

double numberOf(const QString &part)
{
    // Surrounding blanks are ignored; text that is no number reads as 0.
    return part.trimmed().toDouble();
}

// Written as a negated comparison so that a NaN beside another value fails, as a repeated
// wavelength does: 300, 300 is refused. Empty and one-element tables pass, so the caller tests for
// emptiness itself.
bool strictlyAscending(const QVector<double> &values)
{
    for (int i = 1; i < values.size(); ++i) {
        if (!(values[i] > values[i - 1]))
            return false;
    }
    return true;
}
}

// ---- lamp data files -------------------------------------------------------------------------

LampData TwoLampCalibration::parseLampData(const QByteArray &content)
{
    LampData data;
    const QString text = QString::fromUtf8(content);
    int start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        const bool hasEnd = end >= 0;
        if (!hasEnd)
            end = text.size();
        ++lineNumber;
        if (lineNumber == 3) {
            // The label keeps the line end it was read with, so a CR LF file gives a CR LF header.
            data.unitLabel = hasEnd ? text.mid(start, end - start + 1) : text.mid(start) + '\n';
        } else if (lineNumber > 3) {
            QString line = text.mid(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            // A tab takes precedence over a comma, and a line with neither leaves parts empty and
            // is dropped.
            QStringList parts;
            if (line.contains('\t'))
                parts = line.split('\t');
            else if (line.contains(','))
                parts = line.split(',');
            // Exactly two parts make a point: "300,1.5" is stored, while "300,1.5," splits into
            // three parts and is skipped. Both vectors grow together here, which keeps them the
            // same length.
            if (parts.size() == 2) {
                data.wavelengths.append(numberOf(parts.at(0)));
                data.values.append(numberOf(parts.at(1)));
            }
        }
        start = end + 1;
    }
    return data;
}

QString TwoLampCalibration::lampKeyOf(const QString &path)
{
    // Without a "/" lastIndexOf gives -1, so mid(0) returns the whole text. "/data/lamp.csv" and
    // "/old/lamp.csv" give the same key, and a load under that key replaces the earlier table.
    return path.mid(path.lastIndexOf('/') + 1);
}

bool TwoLampCalibration::loadLampFile(int lamp, const QString &path, const QString &key)
{
    // Any number other than 1 means lamp 2, here and in the other methods that take a lamp.
    if (lamp == 1)
        lampKey1 = key;
    else
        lampKey2 = key;
    // A pipe or device would block the read or never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    const LampData data = parseLampData(readAtMost(file, TwoLampFileLimit));
    lampUnitLabel[key] = data.unitLabel;
    lampWavelengths[key] = data.wavelengths;
    lampValues[key] = data.values;
    // True means the file was read, not that its table is usable: a file without a single point
    // also gets here and is refused later by checkLampInputs.
    return true;
}

QString TwoLampCalibration::templateFileName()
{
    return QString::fromUtf8("CalibrationFile(可自定义).csv");
}

QByteArray TwoLampCalibration::templateText()
{
    QByteArray text = QString::fromUtf8("波长,标定文件单位例如 :W/(sr*m^2)\n").toUtf8();
    for (int k = 0; k <= 9; ++k)
        text += QByteArray::number(k) + ',' + QByteArray::number(100 * k) + '\n';
    // Left in a lamp file, this row reads as the point 0,0. Coming after 9, it breaks the
    // ascending order and checkLampInputs refuses the table.
    text += "...,...\n";
    return text;
}

// ---- measurement ---------------------------------------------------------------------------------

bool TwoLampCalibration::measure(Measurement which, const QStringList &devices, SpectrometerManager *manager,
                                 QString *failedKey)
{
    // Results are gathered in local maps and stored only after every device has answered, so a
    // failure halfway leaves no mixture of old and new spectra.
    QMap<QString, QVector<double>> axes;
    QMap<QString, QVector<double>> spectra;
    // Without this an empty list would pass the loop and replace the stored spectra with an empty
    // map.
    if (devices.isEmpty()) {
        if (failedKey)
            failedKey->clear();
        return false;
    }
    for (const QString &key : devices) {
        QVector<double> wave;
        QVector<double> spectrum;
        if (manager->getWavelengths(key, wave) != 0 || wave.isEmpty()
            || manager->getFormattedSpectrum(key, spectrum, true) <= 0) {
            // The spectra already measured stay as they were.
            if (failedKey)
                *failedKey = key;
            return false;
        }
        axes.insert(key, wave);
        spectra.insert(key, spectrum);
    }
    // Axes are merged into the existing map, while the spectra below replace their whole map. A
    // device left out of this measurement keeps its axis but loses its earlier spectrum of this
    // kind.
    for (auto it = axes.cbegin(); it != axes.cend(); ++it)
        deviceWavelengths.insert(it.key(), it.value());
    QMap<QString, double> *times = nullptr;
    switch (which) {
    case Lamp1Light:
        brightSpectra1 = spectra;
        times = &integrationTimes1;
        break;
    case Lamp1Dark:
        // No time is recorded for a dark spectrum. The light measurement's time divides the
        // difference of both, so the dark spectrum has to be taken at the same integration time.
        darkSpectra1 = spectra;
        break;
    case Lamp2Light:
        brightSpectra2 = spectra;
        times = &integrationTimes2;
        break;
    case Lamp2Dark:
        darkSpectra2 = spectra;
        break;
    }
    if (times) {
        // Every open device, so a later generation finds the time of each device it calibrates.
        times->clear();
        for (const QString &key : manager->getDeviceKeys())
            times->insert(key, double(manager->getEffectiveIntegrationTime(key)));
    }
    return true;
}

// ---- generation -------------------------------------------------------------------------------

TwoLampCalibration::CheckResult TwoLampCalibration::checkLampInputs(int lamp, const QStringList &deviceKeys) const
{
    // The lamp table is judged first and the devices after it in list order, so the result names
    // the first device that fails.
    const QString key = lamp == 1 ? lampKey1 : lampKey2;
    const QMap<QString, QVector<double>> &bright = lamp == 1 ? brightSpectra1 : brightSpectra2;
    const QMap<QString, QVector<double>> &dark = lamp == 1 ? darkSpectra1 : darkSpectra2;
    const QVector<double> wl = lampWavelengths.value(key);
    const QVector<double> values = lampValues.value(key);
    // The resampling walks the table upward: a table out of order would give wrong coefficients.
    if (wl.isEmpty() || wl.size() != values.size() || !strictlyAscending(wl))
        return {LampDataMissing, QString()};
    for (const QString &device : deviceKeys) {
        if (!bright.contains(device) || !dark.contains(device))
            return {LightSpectrumMissing, device};
        // Equal lengths matter because the arithmetic below works by pixel index and answers a
        // mismatch with a single 0 instead of an error.
        const int n = bright.value(device).size();
        if (n != dark.value(device).size() || n == 0 || deviceWavelengths.value(device).size() != n)
            return {SpectrumMismatch, device};
    }
    return {Passed, QString()};
}

QString TwoLampCalibration::checkText(Check check)
{
    switch (check) {
    case LampDataMissing:
        return QCoreApplication::translate("TwoLampCalibration", "导入标定数据错误，请重新导入");
    case LightSpectrumMissing:
        return QCoreApplication::translate("TwoLampCalibration", "设备未采集明光谱，请重新采集");
    case SpectrumMismatch:
        return QCoreApplication::translate("TwoLampCalibration", "数据采集错误，请重新采集");
    case Passed:
        break;
    }
    return QString();
}

// Light 1200, dark 200 and time 1000 give a rate of 1. A time of 0 is not refused here: the
// infinite or NaN rates it gives become 0 in ratioOrZero.
QVector<double> TwoLampCalibration::netCountRate(const QVector<double> &light, const QVector<double> &dark,
                                                 double time)
{
    if (light.size() != dark.size())
        return {0.0};
    QVector<double> rate(light.size());
    for (int i = 0; i < light.size(); ++i)
        rate[i] = (light[i] - dark[i]) / time;
    return rate;
}

// With a table of 300 to 1 and 400 to 3, the targets 250, 350 and 450 give 0, 2 and 3. The table
// must ascend, which checkLampInputs makes sure of.
QVector<double> TwoLampCalibration::resampleLampData(const QVector<double> &lampWl, const QVector<double> &lampVal,
                                                     const QVector<double> &target)
{
    if (lampWl.size() != lampVal.size())
        return {0.0};
    if (lampWl.isEmpty())
        return QVector<double>(target.size(), 0.0);
    QVector<double> out = interpolateLinear(lampWl, lampVal, target);
    // The lamp says nothing below its first wavelength: no calibration there.
    const double first = lampWl.first();
    // Overwrites whatever the interpolation gave below the table, so it has to run after it.
    for (int i = 0; i < target.size(); ++i) {
        if (target[i] < first)
            out[i] = 0.0;
    }
    return out;
}

// The denominator comes first in the parameter list. A measured rate of 2 and a certified value of
// 10 give 5, the factor that turns the rate back into 10.
QVector<double> TwoLampCalibration::ratioOrZero(const QVector<double> &denominator, const QVector<double> &numerator)
{
    if (denominator.size() != numerator.size())
        return {0.0};
    QVector<double> out(numerator.size());
    for (int i = 0; i < numerator.size(); ++i) {
        const double q = numerator[i] / denominator[i];
        // A pixel whose light equals its dark has rate 0. The division then gives infinity or NaN,
        // which must not reach the coefficient file.
        out[i] = std::isfinite(q) ? q : 0.0;
    }
    return out;
}

QVector<double> TwoLampCalibration::spliceAt350(const QVector<double> &wavelengths, const QVector<double> &lamp1,
                                                const QVector<double> &lamp2)
{
    QVector<double> out(wavelengths.size());
    // The limit itself belongs to lamp 1: 349.9 and 350 take lamp1, 350.1 takes lamp2.
    for (int i = 0; i < wavelengths.size(); ++i)
        out[i] = wavelengths[i] <= SpliceNm ? lamp1.value(i, 0.0) : lamp2.value(i, 0.0);
    return out;
}

QByteArray TwoLampCalibration::coefficientFileText(const QVector<double> &wavelengths,
                                                   const QVector<double> &coefficients, const QString &unitLabel)
{
    // No line end is added because the unit label brings its own from parseLampData.
    QByteArray text = "wave," + unitLabel.toUtf8();
    const int n = std::min(wavelengths.size(), coefficients.size());
    for (int i = 0; i < n; ++i) {
        text += QString::number(wavelengths[i], 'g', 6).toLatin1() + ','
                + QString::number(coefficients[i], 'g', 6).toLatin1() + '\n';
    }
    return text;
}

QString TwoLampCalibration::coefficientFileName(const QString &deviceKey)
{
    return sanitizeFileName(deviceKey) + ".csv";
}

QString TwoLampCalibration::coefficientFilePath(const QString &deviceKey) const
{
    // calibrationFolder has to be set beforehand; an empty one makes the path start at the root
    // directory.
    return calibrationFolder + '/' + coefficientFileName(deviceKey);
}

bool TwoLampCalibration::writeCalibrationFile(const QString &deviceKey, const QVector<double> &wavelengths,
                                              const QVector<double> &coefficients, const QString &unitLabel)
{
    const QByteArray text = coefficientFileText(wavelengths, coefficients, unitLabel);
    return ReplacementFile::writeWhole(QFile::encodeName(coefficientFilePath(deviceKey)).toStdString(),
                                       text.constData(), size_t(text.size()));
}

QVector<double> TwoLampCalibration::lampCoefficients(int lamp, const QString &deviceKey) const
{
    const QString key = lamp == 1 ? lampKey1 : lampKey2;
    const QVector<double> wave = deviceWavelengths.value(deviceKey);
    const QVector<double> resampled = resampleLampData(lampWavelengths.value(key), lampValues.value(key), wave);
    // A device without a recorded time gets 0, and its coefficients then all come out as 0.
    const double time = (lamp == 1 ? integrationTimes1 : integrationTimes2).value(deviceKey, 0.0);
    const QVector<double> rate = lamp == 1
        ? netCountRate(brightSpectra1.value(deviceKey), darkSpectra1.value(deviceKey), time)
        : netCountRate(brightSpectra2.value(deviceKey), darkSpectra2.value(deviceKey), time);
    return ratioOrZero(rate, resampled);
}

// Each call adds the path to exactly one of the two lists, and a failed device does not stop the
// ones after it.
void TwoLampCalibration::writeDevice(const QString &deviceKey, const QVector<double> &wave,
                                     const QVector<double> &coefficients, const QString &unitLabel,
                                     WriteReport &report)
{
    if (writeCalibrationFile(deviceKey, wave, coefficients, unitLabel))
        report.written << coefficientFilePath(deviceKey);
    else
        report.failed << coefficientFilePath(deviceKey);
}

TwoLampCalibration::WriteReport TwoLampCalibration::calibrateSingleLamp(int lamp, const QStringList &deviceKeys)
{
    WriteReport report;
    const QString label = lampUnitLabel.value(lamp == 1 ? lampKey1 : lampKey2);
    for (const QString &device : deviceKeys)
        writeDevice(device, deviceWavelengths.value(device), lampCoefficients(lamp, device), label, report);
    return report;
}

TwoLampCalibration::WriteReport TwoLampCalibration::calibrateTwoLamps(const QStringList &deviceKeys)
{
    WriteReport report;
    for (const QString &device : deviceKeys) {
        const QVector<double> wave = deviceWavelengths.value(device);
        // Only the first wavelength is looked at, which takes the axis to be ascending. An axis
        // starting at 200 is spliced, one starting at 350 is not.
        if (!wave.isEmpty() && wave.first() < SpliceNm) {
            const QVector<double> combined =
                spliceAt350(wave, lampCoefficients(1, device), lampCoefficients(2, device));
            // The file has room for one unit label and carries lamp 1's, so both lamp tables have
            // to be in the same unit.
            writeDevice(device, wave, combined, lampUnitLabel.value(lampKey1), report);
        } else {
            // The device starts at or above the splice: lamp 2 alone.
            writeDevice(device, wave, lampCoefficients(2, device), lampUnitLabel.value(lampKey2), report);
        }
    }
    return report;
}
