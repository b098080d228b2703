#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The stored two-lamp calibrations: one folder per calibration under the radiometric calibration
// directory, one coefficient file per spectrometer in it. Names, listing, removal, reading and the
// join of several spectrometers at their splice points. No widgets.
class RadiometricCalibrationStore
{
public:
    // The joined calibration of the devices in use.
    struct Joined
    {
        QVector<double> wavelengths;
        QVector<double> coefficients;
    };

    // How an import ended.
    enum Outcome { Imported, NoDevices, FileMissing, FileUnreadable };
    struct ImportResult
    {
        Outcome outcome = NoDevices;
        QStringList failedDevices;
        Joined joined;
    };

    QMap<QString, QVector<double>> loadedWavelengths;
    QMap<QString, QVector<double>> loadedCoefficients;

    // A calibration name from the operator: a valid file name, not "." or "..", without control
    // characters, naming an entry directly inside dir (dir itself ends with "/").
    static bool isAcceptableName(const QString &name, const QString &dir);
    // The sub-folders of dir, sorted by name (files are not calibrations of this kind).
    static QStringList listCalibrations(const QString &dir);
    // Removes one calibration folder; only a folder directly inside dir, else false.
    static bool removeCalibration(const QString &dir, const QString &name);

    // Reads a coefficient file (header line dropped, "wavelength,coefficient" lines) and appends
    // to the vectors; false when it cannot be opened or is not a regular file.
    static bool readCoefficientFile(const QString &path, QVector<double> &wavelengths, QVector<double> &coefficients);

    // The loaded points of the devices in list order: one device whole; several devices each
    // between its bounds, bound i = splicePoints[i] (0 when absent) for i < n and bound n = 3000,
    // both strictly. A device not loaded contributes nothing.
    Joined joinLoadedCalibration(const QStringList &deviceKeys, const QVector<double> &splicePoints) const;
    // The splice points the join uses for n devices: SplicePoints_0 … SplicePoints_(n-1) of the settings.
    static QVector<double> storedBounds(int deviceCount);

    // Loads the calibration folder's file of every device in use and joins them. The loaded maps
    // are emptied first and hold what was read; nothing is joined unless every file was read.
    ImportResult importCalibration(const QString &folder, const QStringList &deviceKeys,
                                   const QVector<double> &splicePoints);

    // The devices a measurement or an import covers: the synchronised group's keys (ordered by
    // first wavelength) when there is one and the spectrometers work in step, else the selected
    // device alone (none when empty). synchronisedKeys: the keys of the group the device session
    // built (null while none was built).
    static QStringList devicesInUse(const QString &selectedDevice, const QStringList *synchronisedKeys);
};
