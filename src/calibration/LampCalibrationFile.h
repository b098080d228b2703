#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <chrono>
#include <functional>

// A radiometric calibration file made from one standard lamp (deuterium or tungsten) on the
// current spectrometer or the spliced set: "<name>.txt" directly in the radiometric calibration
// directory, a line "#area <collecting area>" and then "wavelength<TAB>coefficient" per pixel.
// The coefficient turns dark-subtracted counts per microsecond into the lamp's unit. No widgets.
class LampCalibrationFile
{
public:
    // Why the coefficients could not be computed.
    enum Outcome { Computed, RangesOverflow, NoSegments };

    // Reads a lamp standard data file: per line tabs become blanks, split at "," when the line
    // holds one and then at " " when it holds one (the blank split replaces the comma split);
    // only lines of exactly two parts count. False when the file cannot be opened.
    static bool readLampDataFile(const QString &path, QVector<double> &wavelengths, QVector<double> &values);
    static void parseLampData(const QByteArray &content, QVector<double> &wavelengths, QVector<double> &values);
    // The lamp values at the given wavelengths: the first value below the table, the last above
    // it, linear in between.
    static QVector<double> interpolateLampData(const QVector<double> &lampWavelengths,
                                               const QVector<double> &lampValues,
                                               const QVector<double> &wavelengths);

    // The integration time a segment counts: in segmented integration whole slices only.
    static double segmentTime(quint64 integrationUs, int subsectionState, unsigned sliceMs);

    // Dark-subtracted counts per microsecond of the pixels inside the splice ranges (values > 0),
    // range after range over the spliced spectrum, each segment smoothed first when smooth is
    // set (Whittaker, lambda 500, order 2) and divided by its segment time; then
    // coefficient[b] = lamp value[b] / total[b] for the pixels both have (0 where not finite).
    static Outcome computeRadiometricCoefficients(const QVector<double> &lampValues, const QVector<double> &dark,
                                                  const QVector<double> &bright,
                                                  const QList<QVector<double>> &spliceRanges,
                                                  const QVector<double> &segmentTimes, bool smooth,
                                                  QVector<double> &coefficients);

    // The file's bytes: "#area <areaText>\n", then "wavelength\tcoefficient\n" ('g', 6 digits).
    static QByteArray fileText(const QString &areaText, const QVector<double> &wavelengths,
                               const QVector<double> &coefficients);
    // Writes the file through a temporary file and a rename; false when it was not written.
    static bool write(const QString &path, const QByteArray &text);

    // The calibration files of the directory: regular files directly in it whose name's last
    // "."-separated part is exactly "txt", sorted by name.
    static QStringList listCalibrationFiles(const QString &dir);

    // The status text of the bright-spectrum delay: "[mm:ss]" of the remaining seconds.
    static QString remainingText(int remainingSeconds);
};

// The countdown before a delayed tungsten bright acquisition: total = minutes × 60 s; every
// second (one FixedWaits second) it reports the whole seconds remaining, from total - 1 down to 1,
// measured on a steady clock so a late wake-up never stretches the delay. Runs on the calling
// (worker) thread; the clock and the pause can be replaced by tests.
class BrightDelayCountdown
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using Pause = std::function<void(int ms)>;

    BrightDelayCountdown();
    void setClock(Clock clock, Pause pause);
    // Blocks for the delay; report receives the remaining seconds.
    void run(int minutes, const std::function<void(int remaining)> &report) const;

private:
    Clock clock;
    Pause pause;
};
