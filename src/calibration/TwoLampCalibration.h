#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class SpectrometerManager;

// The certified data of one standard lamp as read from its file.
struct LampData
{
    QString unitLabel;              // the file's third line with its line end
    QVector<double> wavelengths;    // nm, file order
    QVector<double> values;         // certified values, same length
};

// Radiometric calibration from one or two certified standard lamps: the lamp data, the light and
// dark spectra every spectrometer measured of each lamp, and the coefficient files computed from
// them (one per spectrometer, "<device key>.csv" in the calibration's folder). A coefficient turns
// a pixel's dark-corrected count rate into the lamp's certified quantity:
//   value = (counts - dark) / integration time (µs) * coefficient.
// Lamp 1 serves wavelengths up to 350 nm, lamp 2 everything above. No widgets.
class TwoLampCalibration
{
public:
    // Which spectrum of which lamp a measurement stores.
    enum Measurement { Lamp1Light, Lamp1Dark, Lamp2Light, Lamp2Dark };
    // Why a lamp cannot be calibrated.
    enum Check { Passed, LampDataMissing, LightSpectrumMissing, SpectrumMismatch };

    struct CheckResult
    {
        Check check = Passed;
        QString deviceKey; // the first device that failed
    };

    // What a generation wrote.
    struct WriteReport
    {
        QStringList written;
        QStringList failed;
        bool ok() const { return failed.isEmpty(); }
    };

    QString lampKey1, lampKey2;
    QMap<QString, QVector<double>> lampWavelengths;
    QMap<QString, QVector<double>> lampValues;
    QMap<QString, QString> lampUnitLabel;
    QMap<QString, QVector<double>> deviceWavelengths;
    QMap<QString, QVector<double>> brightSpectra1, darkSpectra1;
    QMap<QString, QVector<double>> brightSpectra2, darkSpectra2;
    QMap<QString, double> integrationTimes1, integrationTimes2;
    QString calibrationName;
    QString calibrationFolder;

    // ---- lamp data files ---------------------------------------------------------------------
    // Parses a certified lamp file: lines 1 and 2 ignored, line 3 the unit label (its line end
    // kept, "\n" added when the file ends there), then one point per line of exactly two parts
    // (split at tabs when the line holds one, else at commas; a part that is no number reads 0).
    static LampData parseLampData(const QByteArray &content);
    // The lamp-data key of a path: the text after its last "/".
    static QString lampKeyOf(const QString &path);
    // Reads the file into the maps under key and makes it lamp 1's or lamp 2's; false when the
    // file is missing, not a regular file or cannot be opened (nothing changed then).
    bool loadLampFile(int lamp, const QString &path, const QString &key);

    // The downloadable template of a lamp file.
    static QByteArray templateText();
    static QString templateFileName();

    // ---- measurement -------------------------------------------------------------------------
    // Reads wavelengths and one spectrum of every device and stores them as the measurement;
    // a light measurement also records the effective integration time of every open device.
    // False when a read failed (failedKey names the device): nothing is stored then.
    bool measure(Measurement which, const QStringList &devices, SpectrometerManager *manager,
                 QString *failedKey = nullptr);

    // ---- generation ---------------------------------------------------------------------------
    // Whether lamp 1 or 2 can be calibrated on the devices: its data present, of equal length and
    // strictly ascending; light and dark spectra of every device of equal length and as long as
    // the device's wavelength axis.
    CheckResult checkLampInputs(int lamp, const QStringList &deviceKeys) const;
    // The operator's text of a refused check (titled "问题").
    static QString checkText(Check check);

    WriteReport calibrateSingleLamp(int lamp, const QStringList &deviceKeys);
    WriteReport calibrateTwoLamps(const QStringList &deviceKeys);

    // (light - dark) / time element by element; {0} when the lengths differ.
    static QVector<double> netCountRate(const QVector<double> &light, const QVector<double> &dark, double time);
    // The lamp table at the target wavelengths (linear between points, the last value above the
    // table); 0 for targets below the first lamp wavelength; {0} when the lamp columns differ.
    static QVector<double> resampleLampData(const QVector<double> &lampWavelengths, const QVector<double> &lampValues,
                                            const QVector<double> &targetWavelengths);
    // numerator / denominator element by element, 0 where not finite; {0} when the lengths differ.
    static QVector<double> ratioOrZero(const QVector<double> &denominator, const QVector<double> &numerator);
    // lamp1 at wavelengths <= 350 nm, lamp2 above; a position a vector lacks gives 0.
    static QVector<double> spliceAt350(const QVector<double> &wavelengths, const QVector<double> &lamp1,
                                       const QVector<double> &lamp2);
    // The text of a coefficient file: "wave," + unit label, then "wavelength,coefficient\n"
    // (6 significant digits) for the pixels that have both.
    static QByteArray coefficientFileText(const QVector<double> &wavelengths, const QVector<double> &coefficients,
                                          const QString &unitLabel);
    // The coefficient file of a device in the calibration folder (the key made a safe name).
    QString coefficientFilePath(const QString &deviceKey) const;
    static QString coefficientFileName(const QString &deviceKey);
    // Writes one coefficient file (temporary file, then rename); false when it was not written.
    bool writeCalibrationFile(const QString &deviceKey, const QVector<double> &wavelengths,
                              const QVector<double> &coefficients, const QString &unitLabel);

private:
    // The single-lamp coefficients of one device.
    QVector<double> lampCoefficients(int lamp, const QString &deviceKey) const;
    void writeDevice(const QString &deviceKey, const QVector<double> &wave, const QVector<double> &coefficients,
                     const QString &unitLabel, WriteReport &report);
};
