#pragma once

#include "imaging/slope/SlopeHosts.h"

#include <QPointer>

class AcquisitionCommands;
class DevicePanel;
class GridScanControl;
class MicroscopeWidget;
class MovingPlatform;
class RecordPageHost;
class SpectrumDisplayCommands;
class WorkbenchState;

// The concentration tab's view of the window: the device panel's settings and concentration
// references, the window's acquisitions and display, the record page and store, the one-axis
// stage, and the stage panel's scan grid and scan (through its GridScanControl). The device panel
// and the stage panel are made after this host: the window hands them in once they exist.
class WindowSlopeHost : public SlopeDeviceHost,
                        public SlopeAcquisitionHost,
                        public SlopeViewHost,
                        public SlopeRecordsHost,
                        public SlopeStageHost
{
public:
    WindowSlopeHost(WorkbenchState &state, AcquisitionCommands &commands, SpectrumDisplayCommands &display,
                    RecordPageHost &records, MovingPlatform &stage)
        : state(state), commands(commands), display(display), records(records), stage(stage)
    {
    }

    // The panels as the window makes them.
    void setDevicePanel(DevicePanel *panel);
    void setStagePanel(MicroscopeWidget *panel);

    // Every neighbour of the slope measurement, answered by this one host.
    SlopeHosts hosts() { return {*this, *this, *this, *this, *this}; }

    void setIntegrationTimeUs(qint64 us) override;
    qint64 integrationTimeUs() const override;
    int averageCount() const override;
    void setAverageCount(int count) override;
    void setXenonFlashCount(int count) override;
    int xenonFlashCount() const override;
    bool xenonChecked() const override;
    void setXenonTrigger(bool on) override;
    void setXenonChecked(bool on) override;
    void setNormalTrigger(bool on) override;
    void setConcentrationDark(const QVector<double> &intensities) override;
    void setConcentrationBright(const QVector<double> &intensities) override;
    QVector<double> wavelengths() const override;

    void singleCollect() override;
    bool acquisitionRunning() const override;
    void pause(int ms) override;

    void showProcessedSpectra() override;
    void showRawSpectra() override;
    void setPlotRanges(double x0, double x1, double y0, double y1) override;
    void showFitPoints(const QVector<double> &x, const QVector<double> &y, const QString &legend, double x0,
                       double x1, double y0, double y1) override;

    QVector<double> newestRawIntensities() const override;
    QVector<double> newestProcessedValues() const override;
    bool newestScanGroup(QVector<SlopeScanMember> *members) override;
    void uncheckRecordsExceptFirst() override;

    bool moveStageX(double mm) override;
    bool homeStageX() override;
    QString lastMoveFailure() const override;
    void setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                     const QString &yLength) override;
    ScanStart startScan(QString *why = nullptr) override;

private:
    QPointer<DevicePanel> devicePanel;
    QPointer<MicroscopeWidget> stagePanelWidget;

    GridScanControl *stagePanel() const;
    // Records why a stage operation failed: true when it did not.
    bool stageMoved(int code);

    WorkbenchState &state;
    AcquisitionCommands &commands;
    SpectrumDisplayCommands &display;
    RecordPageHost &records;
    MovingPlatform &stage;
    // The wavelengths the measured spectra were last shown over (none yet: a window within the
    // device's axis).
    QString moveFailure;
    bool spectrumRangeSet = false;
    double spectrumFrom = 200, spectrumTo = 320;
};
