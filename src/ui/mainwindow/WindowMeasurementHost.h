#pragma once

#include "ui/devicepanel/MeasurementHost.h"

class RemoteManager;
class MainWindow;
class WorkbenchState;

// The window and its pages as the device panel's measurement processing reaches them. Pages
// that are still stand-ins (microscope) keep the defaults: nothing to follow up.
class WindowMeasurementHost : public MeasurementHost
{
public:
    WindowMeasurementHost(MainWindow *window, const WorkbenchState &state, RemoteManager &remote);

    int displayMode() const override;
    QUuid lastAcquisitionId() const override;
    bool absorbanceChecked() const override;
    void radiationRange(double *start, double *end) const override;
    QString periodSavePath() const override;
    DataSource *recordStore() override;
    DataSourcePanel *recordPanel() override;
    SpectrumPlotter *spectrumPlotter() override;
    bool timeSeriesRecording() const override;
    void appendTimeSeriesSample() override;
    bool peakMarkingChecked() const override;
    bool dynamicPeakChecked() const override;
    bool remoteClient() const override;
    ScanPointInfo scanPoint() const override;
    void hyperPointCollected() override;
    int ramanCalibrationStandard() const override;
    void runRamanCalibration() override;
    void showCalibrationData(const QVector<double> &x, const QVector<double> &y) override;
    int periodRunCounter() const override;
    void restartPeriodTimer(bool immediate) override;
    bool sequenceAccumulates(int state) const override;
    bool sequenceFirstSample(int state) const override;
    void scheduleNextSequenceSample(int state) override;
    void sampleSequenceSpectrum(int state) override;

private:
    MainWindow *window;
    RemoteManager &link;
    const WorkbenchState &state;
};
