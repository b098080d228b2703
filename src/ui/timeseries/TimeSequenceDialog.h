#pragma once

#include "SequenceSeries.h"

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
class QCustomPlot;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimerEvent;
class SequencePlot;

// What the time-sequence dialogs use of the window, the device panel and the period page
// (installed by the window). A missing hook answers as a window without devices or pages would.
struct TimeSequenceHost
{
    // The device panel's run state shared by both dialogs (0 running, 5 paused, 2 stopped).
    std::function<int()> sequenceState;
    std::function<void(int)> setSequenceState;
    // Entries of the device panel's spectrometer and laser lists.
    std::function<int()> deviceCount;
    std::function<int()> laserCount;
    // One acquisition of the run (the window's periodic command with collect mode 10 or 11).
    std::function<bool(const QString &path, int mode)> periodCollect;
    std::function<void()> collectFinished;
    std::function<void(int)> setCollectState;
    // The collection path the device panel appends each sample's line to.
    std::function<void(const QString &)> setPeriodSavePath;
    // The device panel's periodic-collection flag.
    std::function<void(bool)> setPeriodCollecting;
    // The window's "单次", "连续" and "保存背景" (and, enabled, what the run's acquisitions took away).
    std::function<void(bool)> setCollectActionsEnabled;
    // Shows and selects the plot page "时序图".
    std::function<void(bool)> setTimeSeriesTabVisible;
    // Removes the marker items of the spectrum plot of the current display.
    std::function<void()> resetPlotItems;
    // The records: record 0 is the newest acquisition.
    std::function<DataSource *()> recordStore;
    // The period page's status fields and the controls a run takes away from it.
    QPointer<QLineEdit> periodCountField;
    QPointer<QLineEdit> periodStartField;
    QPointer<QLineEdit> periodLastField;
    QList<QPointer<QWidget>> periodControls;
    // The time-series plot page the series are drawn on.
    QPointer<SequencePlot> plot;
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
    void setHost(const TimeSequenceHost &h) { host = h; }
    // Sample times come from this clock (ms since the epoch); the computer's unless a test sets one.
    void setClock(std::function<qint64()> c) { clock = std::move(c); }

    // Arms the timer of the next sample while the run is on (called after each processed spectrum).
    void scheduleNextSample();
    // One value per entry from record 0 of the current display, drawn on plot.
    void sampleSpectrum(QCustomPlot *plot);
    // The collect mode of its acquisitions (10 intensity, 11 peak position).
    int collectMode() const { return style.collectMode; }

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
    TimeSequenceDialog(const TimeSequenceStyle &style, QWidget *parent);
    void timerEvent(QTimerEvent *event) override;

private:
    int state() const;
    void startTimerNow();
    void killSampleTimer();
    void setEntryControlsEnabled(bool on);
    bool readWavelength(QLineEdit *edit, double *value);
    // The curve of series i, in its palette colour under its key.
    QCPGraph *newCurve(QCustomPlot *plot, int index) const;
    QCPGraph *graphFor(QCustomPlot *plot, int index);
    qint64 nowMs() const;

    TimeSequenceStyle style;
    TimeSequenceHost host;
    std::function<qint64()> clock;
};

// "Y轴幅值 时序测量": the mean intensity of each wavelength or range over time.
class SequenceIntensityDialog : public TimeSequenceDialog
{
    Q_OBJECT
public:
    explicit SequenceIntensityDialog(QWidget *parent = nullptr);
};

// "最大强度对应X轴波长 时序测量": the wavelength of the largest intensity inside each range over time.
class SequenceXOffsetDialog : public TimeSequenceDialog
{
    Q_OBJECT
public:
    explicit SequenceXOffsetDialog(QWidget *parent = nullptr);
};
