#pragma once

#include "calibration/RadiometryHost.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <cmath>
#include <functional>
#include <ostream>

// Points the application folder (where "RadiometricCalibration/" lies) at a fresh temporary
// folder for one test and restores the previous one afterwards.
class AppFolder
{
public:
    AppFolder() : previous(qgetenv("TARVEX_APP_DIR")), folder(TestSupport::makeTempDir("app"))
    {
        qputenv("TARVEX_APP_DIR", QFile::encodeName(folder));
    }
    ~AppFolder() { qputenv("TARVEX_APP_DIR", previous); }
    QString path() const { return folder; }
    QString calibrationDir() const { return folder + "/RadiometricCalibration/"; }

private:
    QByteArray previous;
    QString folder;
};

// The window as the calibration widgets see it, scripted by the tests: a device list, the
// installed calibration, and an acquisition whose spectrum a test function produces (delivered a
// moment later through the event loop, as the acquisition thread does).
class FakeRadiometryHost : public RadiometryHost
{
public:
    QStringList devices;
    QString selected;
    int mode = 31;
    bool laserOff = true;
    int acquisitionMs = 0;
    // The spectrum of the next acquisition and its wavelengths; none: nothing ever arrives.
    std::function<QVector<double>()> acquisition;
    QVector<double> acquisitionWavelengths;

    // What the widgets did.
    int installs = 0;
    QVector<double> installedX, installedY;
    QStringList importedFiles;
    bool importAnswer = true;
    QStringList tips;
    int collects = 0;
    QList<QPair<bool, unsigned>> autoIntegration;
    QString yLabel;

    QStringList listedDevices() const override { return devices; }
    QString selectedDevice() const override { return selected; }
    void installTwoLampCalibration(const QVector<double> &x, const QVector<double> &y) override
    {
        ++installs;
        installedX = x;
        installedY = y;
    }
    bool importCalibrationFile(const QString &path) override
    {
        importedFiles << path;
        return importAnswer;
    }
    void showTip(const QString &text, int) override { tips << text; }
    int runningMode() const override { return mode; }
    bool laserSetOff() const override { return laserOff; }
    void singleCollect() override
    {
        ++collects;
        if (!acquisition)
            return;
        QTimer::singleShot(0, [this] {
            latest = acquisition();
            latestAxis = acquisitionWavelengths;
        });
    }
    void clearLatestSpectrum() override { latest.clear(); }
    QVector<double> latestSpectrum() const override { return latest; }
    QVector<double> latestWavelengths() const override { return latestAxis; }
    void setAutoIntegration(bool on, unsigned target) override { autoIntegration.append({on, target}); }
    int expectedAcquisitionMs() const override { return acquisitionMs; }
    void setPlotYLabel(const QString &label) override { yLabel = label; }

    QVector<double> latest;
    QVector<double> latestAxis;
};

// A smooth model of the two standard lamps and of a spectrometer's response, so a test knows the
// coefficients and the irradiance the calibration must give.
namespace LampModel {
// Deuterium: strong in the ultraviolet.
inline double deuterium(double nm)
{
    return 0.5 + 2.0 * std::exp(-(nm - 230.0) * (nm - 230.0) / (2.0 * 40.0 * 40.0));
}
// Tungsten: broad, flat at 600 nm.
inline double tungsten(double nm)
{
    return 0.2 + 2.8 * std::exp(-(nm - 600.0) * (nm - 600.0) / (2.0 * 350.0 * 350.0));
}
// Counts per microsecond per unit of certified value.
inline double response(double nm)
{
    return 0.5 + 1.5 * std::exp(-(nm - 550.0) * (nm - 550.0) / (2.0 * 250.0 * 250.0));
}
// A dark that is not flat (a flat frame is read twice by the spectrometer layer).
inline double dark(int pixel)
{
    return 1000.0 + 0.01 * pixel;
}
// A certified table from..to in steps.
inline void table(double from, double to, double step, double (*lamp)(double), QVector<double> &wl,
                  QVector<double> &values)
{
    wl.clear();
    values.clear();
    for (double x = from; x <= to + 1e-9; x += step) {
        wl << x;
        values << lamp(x);
    }
}
// The lamp file: two free lines, the unit label, then one point a line.
inline QByteArray lampFile(const QString &label, const QVector<double> &wl, const QVector<double> &values,
                           char separator = ',', const QByteArray &lineEnd = "\n")
{
    QByteArray text = "Certified lamp" + lineEnd + "serial 1" + lineEnd + label.toUtf8() + lineEnd;
    for (int i = 0; i < wl.size(); ++i)
        text += QByteArray::number(wl[i], 'g', 17) + separator + QByteArray::number(values[i], 'g', 17) + lineEnd;
    return text;
}
// The light counts of a lamp on a device axis at an integration time.
inline QVector<double> lightFrame(const QVector<double> &axis, double (*lamp)(double), double us)
{
    QVector<double> frame(axis.size());
    for (int i = 0; i < axis.size(); ++i)
        frame[i] = dark(i) + response(axis[i]) * lamp(axis[i]) * us;
    return frame;
}
inline QVector<double> darkFrame(int n)
{
    QVector<double> frame(n);
    for (int i = 0; i < n; ++i)
        frame[i] = dark(i);
    return frame;
}
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}
