#pragma once

#include "ui/acquisition/PeriodCollectHost.h"
#include "acquisition/SuperSpeedReceiver.h"
#include "acquisition/SuperSpeedStore.h"
#include "ui/acquisition/PeriodDeviceHost.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class SessionSpectrometers;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimerEvent;

// The "周期" page: periodic collection (one acquisition per interval, each saved by the device
// panel, until a count is reached) and ultra-fast continuous collection into the frame store,
// written to one CSV file after the run. The acquisition side reports an ultra-fast run to it as
// its receiver, in the page's thread.
class PeriodCollectWidget : public QWidget, public SuperSpeedReceiver
{
    Q_OBJECT
public:
    PeriodCollectWidget(SessionSpectrometers &spectrometers, PeriodCollectHost &window, PeriodDeviceHost &device, QWidget *parent = nullptr);
    ~PeriodCollectWidget() override;

    // The count "当前保存帧数" shows.
    QString savedFramesText() const;
    // The run's status as the window reports it: the frames saved so far, a run's start (its clock
    // time, nothing saved yet) and each save with its time.
    void showSavedFrames(int count);
    void showRunStarted(const QString &clockText);
    void showSave(int count, const QString &timeText);
    // The interval, the count and the start of a periodic run, off while another run owns them.
    void setRunControlsEnabled(bool on);

private:
    // ---- widgets --------------------------------------------------------------------------
    // The controls; tests reach them through PeriodCollectWidgetProbe.
    friend struct PeriodCollectWidgetProbe;
    QGroupBox *periodGroup = nullptr;    // "周期采集参数"
    QLineEdit *intervalEdit = nullptr;   // "间隔时间(s)："
    QLineEdit *countEdit = nullptr;      // "采集次数："
    QComboBox *saveModeCombo = nullptr;  // "保存方式："
    QSpinBox *skipSpin = nullptr;        // hidden frames to skip
    QPushButton *periodButton = nullptr; // "开始周期采集"
    QGroupBox *batchGroup = nullptr;     // "超高速连续采集【最多支持30000帧】"
    QLineEdit *totalFramesEdit = nullptr; // "总计帧数    "
    QComboBox *efficiencyUpdateBox = nullptr; // "显示采集效率"
    QPushButton *batchButton = nullptr;  // "开始超高速连续采集"
    QLineEdit *savedFramesEdit = nullptr; // "当前保存帧数"
    QLineEdit *startTimeEdit = nullptr;  // "开始时间"
    QLineEdit *lastSaveEdit = nullptr;   // "末次保存时间"
    QLabel *elapsedLabel = nullptr;      // "采集耗时:"

public:
    // ---- state ----------------------------------------------------------------------------
    QString periodFilePath;
    int interval = 0;       // ms
    int targetCount = 0;
    int periodCounter = 0;
    int collectMode = 0;    // 9 while a run is active
    int timerId = 0;
    bool acquisitionRunning = false;
    bool started = false;
    bool frameNumbersPresent = false;
    qint64 startMs = 0;
    qint64 finishMs = 0;
    QString batchFilePath;
    QStringList xLabels;
    QVector<double> wavelengths;
    QString xCaption;
    // The frames of an ultra-fast run (the acquisition host forwards the thread's batch calls here).
    SuperSpeedStore store;

    bool checkCollectPreconditions(bool ultraFast);
    bool allocateSuperSpeedBuffers();
    int prepareSuperSpeedAxis();
    // Writes the run's file; false when it could not be written and the operator gave up.
    bool writeSuperSpeedFile();
    void restartPeriodTimer(bool immediate);
    // The device panel's frame-number flag of the selected spectrometer.
    void setFrameNumbersPresent(bool on) { frameNumbersPresent = on; }

public Q_SLOTS:
    void superSpeedStart() override;
    void superSpeedFinish(qint64 endMs) override;
    void saveHightCollectData() override;
    void startPeriod();
    void startBatch();
    void periodClick(bool on);
    void batchClick(bool on);
    // The device panel has the spectrometer list: the periodic start may be pressed.
    void enablePeriodStart() ;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void endPeriodRun();
    void startTimerMs(int ms);
    void stopTimer();
    void releaseRun();
    PeriodCollectHost &windowHost;
    PeriodDeviceHost &deviceHost;
    // The operator stopped the ultra-fast run: the file is written once its end is reported.
    bool writeWhenFinished = false;
    bool finishReported = false;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
