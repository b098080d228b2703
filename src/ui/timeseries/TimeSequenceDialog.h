#pragma once

#include "ui/timeseries/SequenceSeries.h"
#include "app/WorkbenchCodes.h"
#include "ui/timeseries/SequenceDeviceHost.h"
#include "ui/timeseries/SequencePeriodPageHost.h"
#include "ui/timeseries/SequenceWindowHost.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class DataSource;
class QCheckBox;
class QComboBox;
class QCPAxisTickerDateTime;
class QCPGraph;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimerEvent;
class SequencePlot;
class WorkbenchState;

// The neighbours of a time-sequence dialog, each outliving it. A missing one answers as its
// default; without a state, the run's end leaves the collect state and periodic run untold.
struct TimeSequenceNeighbours
{
    WorkbenchState *state = nullptr;
    SequenceDeviceHost *device = nullptr;
    SequenceWindowHost *window = nullptr;
    SequencePeriodPageHost *periodPage = nullptr;
};

// What distinguishes the two dialogs.
struct TimeSequenceStyle
{
    SequenceQuantity quantity = SequenceQuantity::Intensity;
    int collectMode = 10;
    QString windowTitle;
    QString intervalGroupTitle;
    QString wavelengthGroupTitle;
    QString startLabel;
    QString endLabel;
    bool singleButton = true;     // "添加波长" exists
    QString rangeRowLabel;
    QString rangeButtonText;
    QString deleteRowLabel;
};

// A timed series of single acquisitions for a list of wavelengths or ranges: each sample gives one
// value per entry, drawn on the time-series plot, appended to the run file by the device panel
// and exported per entry. The run's state is the device panel's, shared by both dialogs.
class TimeSequenceDialog : public QDialog
{
    Q_OBJECT
public:
    // Sample times come from this clock (ms since the epoch); the computer's unless a test sets one.
    void setClock(std::function<qint64()> c) { clock = std::move(c); }

    // Arms the timer of the next sample while the run is on (called after each processed spectrum).
    void scheduleNextSample();
    // One value per entry from record 0 of the current display, drawn on the time-series page.
    void sampleSpectrum();
    // The collect mode of its acquisitions (10 intensity, 11 peak position).
    int collectMode() const { return style.collectMode; }
    // "超高速连续采集" is checked: the run accumulates frames back to back instead of sampling
    // at the slow interval.
    bool ultraFast() const;

    SequenceSeries series;
    QString runFile;
    int sampleCounter = 0;
    quint32 startTime = 0;
    int interval = 0;
    int timerId = 0;
    bool runStarted = false;
    // The graphs this dialog draws its series into, one per key position.
    QList<QPointer<QCPGraph>> graphs;
    QSharedPointer<QCPAxisTickerDateTime> dateTicker;

public Q_SLOTS:
    void startSequence();
    void pauseSequence();
    void resumeSequence();
    void stopSequence();
    void showSequence();
    void delWave();
    void addSingleWave();
    void addRangeWave();
    void exportClick();

protected:
    // plot: the time-series plot page the series are drawn on (none: nothing is drawn).
    TimeSequenceDialog(const TimeSequenceStyle &style, const TimeSequenceNeighbours &neighbours, SequencePlot *plot,
                       QWidget *parent);
    void timerEvent(QTimerEvent *event) override;

private:
    int state() const;
    void startTimerNow();
    void killSampleTimer();
    void setEntryControlsEnabled(bool on);
    bool readWavelength(QLineEdit *edit, double *value);
    // The curve of series i, in its palette colour under its key.
    QCPGraph *newCurve(int index) const;
    QCPGraph *graphFor(int index);
    qint64 nowMs() const;

    QGroupBox *intervalGroup = nullptr;
    QCheckBox *ultraFastCheck = nullptr;
    QLineEdit *intervalEdit = nullptr;
    QGroupBox *wavelengthGroup = nullptr;
    QLineEdit *startEdit = nullptr;
    QLineEdit *endEdit = nullptr;
    QPushButton *addSingleButton = nullptr;
    QPushButton *addRangeButton = nullptr;
    QGroupBox *listGroup = nullptr;
    QComboBox *rangeCombo = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *resumeButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *showButton = nullptr;
    QPushButton *exportButton = nullptr;

    TimeSequenceStyle style;
    WorkbenchState *workbench;
    SequenceDeviceHost &deviceHost;
    SequenceWindowHost &windowHost;
    SequencePeriodPageHost &periodPageHost;
    QPointer<SequencePlot> plotPage;
    std::function<qint64()> clock;
};

// "Y轴幅值 时序测量": the mean intensity of each wavelength or range over time.
class SequenceIntensityDialog : public TimeSequenceDialog
{
    Q_OBJECT
public:
    explicit SequenceIntensityDialog(const TimeSequenceNeighbours &neighbours = {}, SequencePlot *plot = nullptr,
                                     QWidget *parent = nullptr);
};

// "最大强度对应X轴波长 时序测量": the wavelength of the largest intensity inside each range over time.
class SequenceXOffsetDialog : public TimeSequenceDialog
{
    Q_OBJECT
public:
    explicit SequenceXOffsetDialog(const TimeSequenceNeighbours &neighbours = {}, SequencePlot *plot = nullptr,
                                   QWidget *parent = nullptr);
};
