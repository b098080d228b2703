#pragma once

#include "measurement/FrameViewHost.h"

#include <QByteArray>
#include <QString>

class DevicePanel;

// The device panel as the frame conductor sees it: its controls read into the frame and its
// settings, its read-outs, spinner, notices and prompts, and the window's pages (through the
// panel's measurement hosts) for what the acquisition starts next.
class PanelFrameView : public FrameViewHost
{
public:
    explicit PanelFrameView(DevicePanel &panel);

    ProcessingSettings frameSettings(const ProcessingSettings &pending) const override;
    MeasurementFrame describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                   const QVector<double> &spectrum, int code, bool raman) const override;
    int collectState() const override;
    int triggerMode() const override;
    DataSource *recordStore() const override;

    void frameArrived(int code) override;
    void setProcessing(bool busy) override;
    void frameFinished() override;
    void showNotices(const MeasurementResult &result, const QVector<double> &wavelengths) override;
    void recollect(const MeasurementResult &result) override;
    void showAcquisition() override;
    void openRamanView(const QVector<double> &ramanShifts) override;
    bool dynamicPeakMarking() const override;
    void showDynamicPeak(const QVector<double> &x, const QVector<double> &y) override;

    bool timeSeriesRecording() const override;
    void appendTimeSeriesSample() override;
    bool autoSaving() const override;
    void saveAcquisitionAutomatically() override;
    void fillFollowUpRequest(FollowUpRequest &request) const override;
    void takeFollowUpDetail(const FollowUpDetail &detail) override;
    void restartPeriodTimer(bool immediate) override;
    void appendSequenceSpectrum(int state, const QVector<double> &spectrum) override;
    void scheduleNextSequenceSample(int state) override;
    void nextScanPoint() override;
    bool peakMarking() const override;
    void markPeaks(const QVector<double> &x, const QVector<double> &y, bool raman) override;
    void showKeptRecord(const SpectrumRecord &item) override;
    void restartProgress() override;
    bool ramanCalibrationPending() const override;
    void runRamanCalibration() override;

private:
    // The X-axis table of the program folder and the spectrometer's intensity calibration.
    struct CalibrationPaths
    {
        bool known = false;
        QByteArray appDirSetting;
        QString device;
        QString axisTable;
        QString intensity;
    };
    const CalibrationPaths &calibrationPaths(const QString &device) const;

    DevicePanel &panel;
    mutable CalibrationPaths paths;
};
