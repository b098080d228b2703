#pragma once

#include "calibration/LineLampCalibration.h"

#include <QVector>
#include <QWidget>

#include <functional>

class SessionSpectrometers;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class WavelengthCalibrationHost;

// The line-lamp wavelength calibration page: measures a reference lamp on the spectrometer
// selected in the device panel, pairs the lamp's standard lines with the peaks found, fits the
// cubic pixel -> wavelength polynomial, writes its four coefficients into memory slots 1 to 4 of
// the spectrometer (in force after the device's next restart) and shows what the device holds.
// The computation is LineLampCalibration's; the page reads its controls, calls it and shows the
// answer. Nothing of the page is kept in the settings.
class WavelengthCalibration : public QWidget
{
    Q_OBJECT
public:
    // host: the window's services (not owned, outlives the page).
    WavelengthCalibration(SessionSpectrometers &spectrometers, WavelengthCalibrationHost &host, QWidget *parent = nullptr);
    ~WavelengthCalibration() override;

    // The coefficient rows: BASE, X … X^6.
    static constexpr int CoefficientRows = 7;

private:
    // ---- widgets ----------------------------------------------------------------------------
    // The controls; tests reach them through WavelengthCalibrationProbe.
    friend struct WavelengthCalibrationProbe;
    QLineEdit *thresholdEdit = nullptr;     // the peak threshold, "1500"
    QComboBox *lampCombo = nullptr;         // "汞氩灯", "Argon", "Neon", "Xenon", "Krypton"
    QPushButton *measureButton = nullptr;   // "点击测量"
    QPushButton *generateButton = nullptr;  // "生成校准参数"
    QGroupBox *calibrationGroup = nullptr;  // "波长校准"
    QTableWidget *calibrationTable = nullptr;
    QLineEdit *coefficientEdits[CoefficientRows] = {};
    QLabel *deviceValueLabels[CoefficientRows] = {};
    QPushButton *writeButton = nullptr;     // "将参数写入设备"
    QPushButton *readButton = nullptr;      // "读取当前光谱仪系数"

public:
    // ---- the last measurement ---------------------------------------------------------------
    LineLampCalibration::LampMeasurement measurement;
    QVector<PeakRecord> peaks;

    // Replaces the pause between two slot writes (tests record it); by default the writer's own.
    void setSlotPause(std::function<void(int nominalMs)> pause) { slotPause = std::move(pause); }

public Q_SLOTS:
    void pbAutoCaliSingle_clicked();
    void pbAutoCaliGenerateCoef_clicked();
    void writeDevice();
    void readDevice();

private:
    void buildWidgets();
    // The caption of the standard column for the lamp at index.
    QString lampCaption(int lamp) const;
    void showMatches(const QVector<LineLampCalibration::LineMatch> &lines, bool withPeaks);
    void plotMeasurement();

    WavelengthCalibrationHost &host;
    std::function<void(int)> slotPause;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
