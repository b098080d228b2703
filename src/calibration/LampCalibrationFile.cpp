/*
 * Makes radiometric calibration files from a lamp's data table and measured spectra, and times the
 * delay before a bright acquisition. The table is parsed and interpolated onto the pixel
 * wavelengths, divided by the dark-subtracted counts per microsecond, then formatted and written.
 * These steps are static and share no state, so their vectors must agree in pixel order when
 * passed from one to the next. The countdown is separate and blocks its calling thread.
 */
#include "calibration/LampCalibrationFile.h"
#include "app/RegularFileReading.h"

#include "processing/Baselines.h"
#include "app/FixedWaits.h"
#include "processing/LinearInterpolation.h"
#include "app/ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <thread>

namespace {
constexpr qint64 LampFileLimit = 64 * 1024 * 1024;
// The smoothing of the lamp counts outside Raman mode.
constexpr double SmoothLambda = 500.0;
constexpr int SmoothOrder = 2;
constexpr int SecondMs = 1000;
}

// The outputs are cleared first, so a failed read leaves them empty instead of holding an earlier
// lamp. True means only that the file was opened: one without usable lines also gives true, with
// empty vectors.
bool LampCalibrationFile::readLampDataFile(const QString &path, QVector<double> &wavelengths,
                                           QVector<double> &values)
{
    wavelengths.clear();
    values.clear();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    parseLampData(readAtMost(file, LampFileLimit), wavelengths, values);
    return true;
}

// Appends to the outputs without clearing them. Both grow together, so they stay equally long if
// they were before.
void LampCalibrationFile::parseLampData(const QByteArray &content, QVector<double> &wavelengths,
                                        QVector<double> &values)
{
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray &raw : lines) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith('\r'))
            line.chop(1);
        line.replace('\t', ' ');
        QStringList parts;
        if (line.contains(','))
            parts = line.split(',');
        if (line.contains(' '))
            parts = line.split(' ');
        // A line without a separator leaves parts empty and is skipped here. So is "500  1" with
        // two blanks, because split keeps the empty part between them and gives three.
        if (parts.size() != 2)
            continue;
        wavelengths.append(parts[0].trimmed().toDouble());
        values.append(parts[1].trimmed().toDouble());
    }
}

QVector<double> LampCalibrationFile::interpolateLampData(const QVector<double> &lampWavelengths,
                                                         const QVector<double> &lampValues,
                                                         const QVector<double> &wavelengths)
{
    return interpolateLinear(lampWavelengths, lampValues, wavelengths);
}

// With 1000 ms slices, 2500000 us counts as 2000000, and a time shorter than one slice counts as
// 0. State 0 keeps the full time, and the test for a slice above 0 prevents a modulo by zero.
double LampCalibrationFile::segmentTime(quint64 integrationUs, int subsectionState, unsigned sliceMs)
{
    quint64 t = integrationUs;
    const quint64 slice = quint64(sliceMs) * 1000;
    if (subsectionState != 0 && slice > 0)
        t -= t % slice;
    return double(t);
}

// The outputs are assigned only at the end, so any outcome but Computed leaves the coefficients as
// they were.
LampCalibrationFile::Outcome
LampCalibrationFile::computeRadiometricCoefficients(const QVector<double> &lampValues, const QVector<double> &dark,
                                                    const QVector<double> &bright,
                                                    const QList<QVector<double>> &spliceRanges,
                                                    const QVector<double> &segmentTimes, bool smooth,
                                                    QVector<double> &coefficients)
{
    if (spliceRanges.isEmpty())
        return NoSegments;
    QVector<double> total;
    // Counts the pixels taken so far and runs on across the segments. Marks that are skipped do
    // not advance it, so two segments of 3 and 2 positive marks read pixels 0 to 2 and 3 to 4.
    int i = 0;
    for (int j = 0; j < spliceRanges.size(); ++j) {
        QVector<double> segment;
        for (double mark : spliceRanges[j]) {
            if (!(mark > 0.0))
                continue;
            if (i >= bright.size() || i >= dark.size())
                return RangesOverflow;
            segment.append(bright[i] - dark[i]);
            ++i;
        }
        // Each segment is smoothed on its own, before the division by its time, so a step in
        // counts at a splice does not bleed into the neighbouring segment.
        if (smooth && !segment.isEmpty()) {
            const Eigen::VectorXd smoothed =
                whittakerSmooth(Eigen::Map<const Eigen::VectorXd>(segment.constData(), segment.size()),
                                SmoothLambda, SmoothOrder);
            for (int k = 0; k < segment.size(); ++k)
                segment[k] = smoothed[k];
        }
        // A segment without a time gets 0. Its counts then become infinite or NaN, and the finite
        // check below turns them into coefficient 0.
        const double t = segmentTimes.value(j, 0.0);
        for (double &v : segment)
            v /= t;
        total += segment;
    }
    const int n = std::min(lampValues.size(), total.size());
    QVector<double> out(n);
    for (int b = 0; b < n; ++b) {
        const double q = lampValues[b] / total[b];
        out[b] = std::isfinite(q) ? q : 0.0;
    }
    coefficients = out;
    return Computed;
}

QByteArray LampCalibrationFile::fileText(const QString &areaText, const QVector<double> &wavelengths,
                                         const QVector<double> &coefficients)
{
    QByteArray text = "#area " + areaText.toUtf8() + '\n';
    const int n = std::min(wavelengths.size(), coefficients.size());
    for (int i = 0; i < n; ++i) {
        text += QString::number(wavelengths[i], 'g', 6).toLatin1() + '\t'
                + QString::number(coefficients[i], 'g', 6).toLatin1() + '\n';
    }
    return text;
}

bool LampCalibrationFile::write(const QString &path, const QByteArray &text)
{
    return ReplacementFile::writeWhole(QFile::encodeName(path).toStdString(), text.constData(), size_t(text.size()));
}

QStringList LampCalibrationFile::listCalibrationFiles(const QString &dir)
{
    QStringList names;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // A name without a dot is its own last part, so a file called just "txt" is listed, while
        // "lamp.TXT" is not.
        if (name.section('.', -1) == "txt")
            names << name;
    }
    return names;
}

// Minutes are not carried into hours: 125 gives "[02:05]" and 3725 gives "[62:05]".
QString LampCalibrationFile::remainingText(int remainingSeconds)
{
    return QString::asprintf("[%02d:%02d]", remainingSeconds / 60, remainingSeconds % 60);
}

BrightDelayCountdown::BrightDelayCountdown()
{
    clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
    pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// Both functions must be callable, since run calls them unchecked and an empty std::function
// throws.
void BrightDelayCountdown::setClock(Clock c, Pause p)
{
    clock = std::move(c);
    pause = std::move(p);
}

// The remaining time comes from the clock, not from counting pauses. With one minute, a wake-up
// after 1.0 s reports 59, and one after 3.2 s reports 57 even if 58 was never reported. Zero or
// negative minutes still pause once, then return without a report.
void BrightDelayCountdown::run(int minutes, const std::function<void(int remaining)> &report) const
{
    // One second of the countdown is one fixed wait of a second, so tests can shorten it.
    const int second = FixedWaits::ms(SecondMs);
    const long long total = (long long)(minutes) * 60;
    const std::chrono::milliseconds start = clock();
    for (;;) {
        pause(second);
        const long long elapsed = (clock() - start).count() / second;
        if (elapsed >= total)
            return;
        report(int(total - elapsed));
    }
}
