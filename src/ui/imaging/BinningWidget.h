#pragma once

#include <QVector>
#include <QWidget>

class SessionSpectrometers;
class AreaScanHost;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTextEdit;
class WT3DPlotBase;

// The area-sensor window "面阵Binning": starts a column readout of the selected spectrometer,
// collects the 64 column spectra and shows them binned vertically into 2 .. 64 lines on the
// 3-D line plot. The host must outlive the window.
class BinningWidget : public QWidget
{
    Q_OBJECT
public:
    BinningWidget(SessionSpectrometers &spectrometers, AreaScanHost &host, QWidget *parent = nullptr);
    ~BinningWidget() override;

    WT3DPlotBase *plot() const { return surfacePlot; }
    QString logText() const;
    int progressValue() const;
    QString startButtonText() const;
    const QVector<QVector<double>> &columnSpectra() const { return columns; }

public slots:
    void onFrame(uint column, QVector<double> wavelengths, QVector<double> intensities);
    void onCollectError(QString text);
    void onBinningCountIndexChanged(int index);
    void onCollectBinningClicked(bool checked);
    void onCollectBinningClicked();

protected:
    // A readout in progress keeps the window open: its slot is still running on the window.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSurface();
    void log(const QString &line);

    AreaScanHost &host;
    bool acquisitionOk = false;
    bool reading = false;
    bool firstColumnPending = false;
    quint16 lineCount = 64;
    QPushButton *startButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QComboBox *lineCountCombo = nullptr;
    QTextEdit *logView = nullptr;
    WT3DPlotBase *surfacePlot = nullptr;
    QVector<double> wavelengths;
    QVector<QVector<double>> columns;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
