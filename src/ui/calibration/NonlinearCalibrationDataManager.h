#pragma once

#include "calibration/nonlinear/NonlinearCalibration.h"

#include <QWidget>

#include <functional>
#include <memory>

class SessionSpectrometers;
class NonlinearCalibrationHost;
class QCustomPlot;
class SpectrumPlotter;
class QDoubleSpinBox;
class QMenu;
class QPoint;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class WaitingSpinner;

// The plot-tab page "非线性校准": sweeps the integration time over a deuterium and a tungsten lamp
// on the spectrometer selected in the device panel, fits every pixel's non-linearity polynomial,
// verifies it on the recorded steps and stores it in the device folder or, for one pixel row, in
// the spectrometer's memory. The data and every computation are NonlinearCalibration's; the page
// reads its controls, calls it and shows the answer.
class NonlinearCalibrationDataManager : public QWidget
{
    Q_OBJECT
public:
    // host: the window's services (not owned, outlives the page).
    NonlinearCalibrationDataManager(SessionSpectrometers &spectrometers, NonlinearCalibrationHost &host, QWidget *parent = nullptr);
    ~NonlinearCalibrationDataManager() override;

    // Table columns.
    enum Column { WavelengthColumn = 0, FirstCoefficientColumn = 1, LastCoefficientColumn = 8,
                  UncorrectedColumn = 9, CorrectedColumn = 10, ColumnCount = 11 };

private:
    // The controls; tests reach them through NonlinearCalibrationDataManagerProbe.
    friend struct NonlinearCalibrationDataManagerProbe;
    // ---- widgets ----------------------------------------------------------------------------
    QDoubleSpinBox *splitSpin = nullptr;   // "分割波长nm:"
    QDoubleSpinBox *startSpin = nullptr;   // "起始积分时间ms:"
    QDoubleSpinBox *endSpin = nullptr;     // "结束积分时间ms:"
    QDoubleSpinBox *stepSpin = nullptr;    // "时间增量ms:"
    QSpinBox *averageSpin = nullptr;       // "平均次数:"
    QPushButton *deuteriumButton = nullptr;
    QPushButton *tungstenButton = nullptr;
    QPushButton *calibrateButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *verifyButton = nullptr;
    QPushButton *clearButton = nullptr;
    QDoubleSpinBox *querySpin = nullptr;   // "输入波长:"
    QPushButton *queryButton = nullptr;
    QTableWidget *coefficientTable = nullptr;
    QCustomPlot *verificationPlot = nullptr;
    QCustomPlot *linearityPlot = nullptr;
    QCustomPlot *responsePlot = nullptr;
    QSplitter *mainSplitter = nullptr;
    QSplitter *lowerSplitter = nullptr;
    WaitingSpinner *spinner = nullptr;
    // Shown while the fit runs: pixels fitted of the pixel count.
    QProgressBar *fitProgress = nullptr;
    // What the last fit left: the pixels corrected, and those that stay uncorrected and why.
    QLabel *fitSummary = nullptr;

public:
    // The recorded sweeps and the fit.
    NonlinearCalibration data;

    // The context menu of the coefficient table: the one action "写入设备".
    static QMenu *makeWriteMenu(QWidget *parent);
    // Writes the coefficients of the table row into memory slots 13 … 6 of the device and tells
    // the operator how it went; false when nothing or not all was written.
    bool writeRowToDevice(int row, const QString &key);
    // Replaces the pause after each slot write (tests record it); by default the writer's own.
    void setSlotPause(std::function<void(int nominalMs)> pause) { slotPause = std::move(pause); }

public Q_SLOTS:
    void dataCollect();
    void clearDataF();
    void Calibrations();
    void Verification();
    void checkWaveforData();
    void SaveDataTotxt();
    void ondataCablibContextMenuRequested(const QPoint &point);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void drawVerification();
    void drawLinearity();
    void drawResponse(int pixel);
    void placeSpinner();

    NonlinearCalibrationHost &host;
    // Draws the page's curves on its three plots as overlays (no store, no host).
    std::unique_ptr<SpectrumPlotter> curves;
    std::function<void(int)> slotPause;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
