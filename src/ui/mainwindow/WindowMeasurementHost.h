#pragma once

#include "ui/devicepanel/MeasurementHosts.h"

class RemoteManager;
class MainWindow;
class WorkbenchState;

// The window and its pages as the device panel's measurement processing reaches them. Pages
// that are still stand-ins (microscope) keep the defaults: nothing to follow up.
// One object answers for every measurement neighbour of the device panel (MeasurementHosts::of).
class WindowMeasurementHost : public MeasurementRecordHost,
                              public MeasurementViewHost,
                              public MeasurementSequenceHost,
                              public MeasurementScanHost,
                              public MeasurementCalibrationHost
{
public:
    WindowMeasurementHost(MainWindow *window, const WorkbenchState &state, RemoteManager &remote);

    // MeasurementRecordHost
    QUuid lastAcquisitionId() const override;
    DataSource *recordStore() override;
    DataSourcePanel *recordPanel() override;

    // MeasurementViewHost
    int displayMode() const override;
    bool absorbanceChecked() const override;
    void radiationRange(double *start, double *end) const override;
    SpectrumPlotter *spectrumPlotter() override;
    bool peakMarkingChecked() const override;
    bool dynamicPeakChecked() const override;

    // MeasurementSequenceHost
    QString periodSavePath() const override;
    bool timeSeriesRecording() const override;
    void appendTimeSeriesSample() override;
    int periodRunCounter() const override;
    void restartPeriodTimer(bool immediate) override;
    bool sequenceAccumulates(int state) const override;
    bool sequenceFirstSample(int state) const override;
    void scheduleNextSequenceSample(int state) override;
    void sampleSequenceSpectrum(int state) override;

    // MeasurementScanHost
    bool remoteClient() const override;
    ScanPointInfo scanPoint() const override;
    void hyperPointCollected() override;

    // MeasurementCalibrationHost
    int ramanCalibrationStandard() const override;
    void runRamanCalibration() override;
    void showCalibrationData(const QVector<double> &x, const QVector<double> &y) override;

private:
    MainWindow *window;
    RemoteManager &link;
    const WorkbenchState &state;
};
