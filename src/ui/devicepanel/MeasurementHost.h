#pragma once

#include <QString>
#include <QUuid>
#include <QVector>

class DataSource;
class DataSourcePanel;
class SpectrumPlotter;
class QTreeWidgetItem;

// The position of the microscope scan that is collecting a point.
struct ScanPointInfo
{
    int indexX = 0;        // column index, 0 first
    int indexY = 0;        // row index, 1 first
    QString scanName;
    QUuid groupId;
    QTreeWidgetItem *groupItem = nullptr; // the scan's group item in the record tree
    QString folder;        // where each point's file goes
};

// What the measurement processing of the device panel needs of the window and its pages. Every
// member has a default that stands for "page not present": nothing stored, nothing drawn, no
// follow-up. The window installs its own implementation.
class MeasurementHost
{
public:
    virtual ~MeasurementHost();

    // ---- window state ---------------------------------------------------------------------
    // How the plots show a spectrum (SpectrumDisplayMode).
    virtual int displayMode() const { return 3; }
    // The id the live record carries.
    virtual QUuid lastAcquisitionId() const { return QUuid(); }
    // The operations page's "吸光度" radio button is checked.
    virtual bool absorbanceChecked() const { return false; }
    // The radiometric data range in nm (0 start: no lower bound, 0 end: no upper bound).
    virtual void radiationRange(double *start, double *end) const
    {
        *start = 0.0;
        *end = 0.0;
    }
    // The file of the period and time-sequence measurements.
    virtual QString periodSavePath() const { return QString(); }

    // ---- records and plot -----------------------------------------------------------------
    virtual DataSource *recordStore() { return nullptr; }
    virtual DataSourcePanel *recordPanel() { return nullptr; }
    // The plotter that draws the live acquisition on the plot of the current display mode (none:
    // nothing is drawn).
    virtual SpectrumPlotter *spectrumPlotter() { return nullptr; }

    // ---- pages that follow an acquisition ---------------------------------------------------
    // The time-series page records and has at least one channel; the sample from the live record.
    virtual bool timeSeriesRecording() const { return false; }
    virtual void appendTimeSeriesSample() {}
    // The peak table's "标峰" and "动态标峰" groups.
    virtual bool peakMarkingChecked() const { return false; }
    virtual bool dynamicPeakChecked() const { return false; }
    // The period panel: its run counter and the next tick (immediate when frames are skipped).
    virtual int periodRunCounter() const { return 0; }
    virtual void restartPeriodTimer(bool immediate) { Q_UNUSED(immediate); }
    // A time-sequence dialog (state 10 intensity, 11 peak position): whether it keeps the
    // spectra in memory, takes one, whether its first series holds exactly one sample, and its
    // next sample.
    virtual bool sequenceAccumulates(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    virtual void appendSequenceSpectrum(int state, const QVector<double> &spectrum)
    {
        Q_UNUSED(state);
        Q_UNUSED(spectrum);
    }
    virtual bool sequenceFirstSample(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    virtual void scheduleNextSequenceSample(int state) { Q_UNUSED(state); }
    // The dialog of that state takes its sample (one value per entry) from the stored record,
    // before the device panel appends the sample's line to the run file.
    virtual void sampleSequenceSpectrum(int state) { Q_UNUSED(state); }
    // The microscope scan point being collected, and the scan moving on.
    virtual ScanPointInfo scanPoint() const { return ScanPointInfo(); }
    virtual bool remoteClient() const { return false; }
    virtual void hyperPointCollected() {}

    // The Raman X-axis calibration waiting for this spectrum (the substance code; 0 none), the
    // calibration run on the newest record (the pending code is then cleared), and the
    // calibration spectrum shown alone on the plot of the display mode as "校准数据".
    virtual int ramanCalibrationStandard() const { return 0; }
    virtual void runRamanCalibration() {}
    virtual void showCalibrationData(const QVector<double> &x, const QVector<double> &y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }

    // The hook used while none is installed.
    static MeasurementHost *none();
};
