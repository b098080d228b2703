#pragma once

#include "calibration/LampCalibrationFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>

class SessionSpectrometers;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RadiometryHost;

// Makes a radiometric calibration file from one standard lamp, deuterium or tungsten: its
// certified data file, its bright and dark spectra on the current spectrometer (or the spliced
// set) and the collecting area give "<name>.txt" in the radiometric calibration directory; the
// widget lists, deletes and imports those files. The computation and the file format live in
// LampCalibrationFile; the widget wires them to its controls and to the window's acquisition.
class NewRadiaFileWidget : public QWidget
{
    Q_OBJECT
public:
    // host: the window's services (not owned); without one nothing can be acquired or imported.
    NewRadiaFileWidget(SessionSpectrometers &spectrometers, RadiometryHost *host = nullptr, QWidget *parent = nullptr);
    ~NewRadiaFileWidget() override;

private:
    // The controls; tests reach them through NewRadiaFileWidgetProbe.
    friend struct NewRadiaFileWidgetProbe;
    // ---- widgets ----------------------------------------------------------------------------
    QGroupBox *deuteriumGroup = nullptr;          // "标准光源(一)[氘灯]"
    QPushButton *deuteriumBrightButton = nullptr; // "氘灯明光谱"
    QPushButton *deuteriumDarkButton = nullptr;   // "暗光谱"
    QLineEdit *deuteriumPathEdit = nullptr;
    QPushButton *deuteriumImportButton = nullptr; // "导入标定文件"
    QGroupBox *tungstenGroup = nullptr;           // "标准光源(二)[钨灯]"
    QSpinBox *delaySpin = nullptr;                // "明光谱延时" in minutes
    QLabel *tungstenStatusLabel = nullptr;        // "未采集"
    QPushButton *tungstenBrightButton = nullptr;  // "钨灯明光谱"
    QPushButton *tungstenDarkButton = nullptr;    // "暗光谱"
    QLineEdit *tungstenPathEdit = nullptr;
    QPushButton *tungstenImportButton = nullptr;  // "导入标定文件"
    QLineEdit *areaEdit = nullptr;                // "采光面积:" in mm^2
    QPushButton *calibrateButton = nullptr;       // "校准并生成文件"
    QLabel *statusLabel = nullptr;                // "当前校准文件未导入"
    QComboBox *calibrationCombo = nullptr;
    QPushButton *deleteButton = nullptr;          // "删除当前校准文件"
    QPushButton *importButton = nullptr;          // "导入校准文件"

public:
    // ---- state --------------------------------------------------------------------------------
    QVector<double> deuteriumBright, deuteriumDark, tungstenBright, tungstenDark;
    QVector<double> wavelengths;
    QList<QVector<double>> spliceRanges;
    QVector<double> segmentTimes;
    QVector<double> coefficients;
    QMap<QString, QString> calibrationFiles;
    int deviceCount = 0;

    // ---- operations -----------------------------------------------------------------------------
    void refreshCalibrationList();
    // Wavelengths, splice ranges, segment times and device count of the present acquisition;
    // false (after telling why) when several devices are listed but no synchronised set exists.
    bool prepareSpliceSegments();
    bool readLampDataFile(const QString &path, QVector<double> &lampWavelengths, QVector<double> &lampValues);
    void interpolateLampData(QVector<double> &lampWavelengths, QVector<double> &lampValues);
    bool computeRadiometricCoefficients(const QVector<double> &lampWavelengths, const QVector<double> &dark,
                                        const QVector<double> &bright, const QVector<double> &lampValues);
    void saveRadiometricCalibration();
    // The countdown of a delayed tungsten bright acquisition (worker thread); the status label
    // follows through queued calls.
    void runBrightDelay(int minutes);
    // The countdown's clock and pause (tests).
    BrightDelayCountdown countdown;

Q_SIGNALS:
    void CalibrationImported();

public Q_SLOTS:
    void importCalibration();
    void dealCalibration();
    void Collect();
    void ImportFile();
    void Calibration();

private:
    void buildWidgets();
    void storeLampStates();
    // Runs one acquisition and waits for the latest spectrum; false after a time-out.
    bool acquire(QVector<double> &spectrum);

    RadiometryHost *host;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
