#pragma once

#include "ui/devicepanel/MeasurementHosts.h"

#include <QPointer>

class CalibrationCommand;
class PeriodCollectWidget;
class RecordPageHost;
class RemoteManager;
class ScanPointSource;
class SequenceSamplingPages;
class WorkbenchState;

// The window and its pages as the device panel's measurement processing reaches them: the
// state, the record page's store, tree, plotter and switches, the period page (handed over once
// it is made), the time-series pages, the stage panel's scan, the window's calibration command
// and the remote-control endpoint.
// One object answers for every measurement neighbour of the device panel (MeasurementHosts::of).
class WindowMeasurementHost : public MeasurementRecordHost,
                              public MeasurementViewHost,
                              public MeasurementSequenceHost,
                              public MeasurementScanHost,
                              public MeasurementCalibrationHost
{
public:
    WindowMeasurementHost(WorkbenchState &state, RecordPageHost &records, SequenceSamplingPages &sequences,
                          ScanPointSource &scan, CalibrationCommand &commands, RemoteManager &remote);

    // The period page, made after the host.
    void setPeriodPage(PeriodCollectWidget &page);

    // MeasurementRecordHost
    DataSource *recordStore() override;
    DataSourcePanel *recordPanel() override;

    // MeasurementViewHost
    int displayMode() const override;
    bool absorbanceChecked() const override;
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
    WorkbenchState &state;
    RecordPageHost &records;
    SequenceSamplingPages &sequences;
    ScanPointSource &scan;
    CalibrationCommand &commands;
    RemoteManager &link;
    QPointer<PeriodCollectWidget> periodPage;
};
