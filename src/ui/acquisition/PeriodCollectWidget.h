#pragma once

#include "SuperSpeedStore.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimerEvent;

// What the period page needs of the main window and the device panel (installed by the window;
// a missing hook answers as an idle window without devices would).
struct PeriodCollectHost
{
    std::function<int()> collectState;
    std::function<void(int)> setCollectState;
    std::function<QString()> excitationText;     // the device panel's excitation wavelength
    std::function<int()> deviceCount;            // entries of the spectrometer combo
    std::function<int()> acquisitionMode;        // the data of the acquisition-mode combo
    std::function<int()> sourceKind;             // 1 SDK, 2 serial, 3 simulated
    std::function<QString()> selectedKey;
    std::function<bool()> periodCollecting;      // the device panel's periodic flag
    std::function<void(bool)> setPeriodCollecting;
    std::function<void(bool singleFile, int skip)> setPeriodLayout;
    std::function<int()> periodSkipCount;
    std::function<void(const QString &)> setPeriodSavePath;
    std::function<bool(const QString &path, int mode)> periodCollect;
    std::function<void()> continueCollect;
    std::function<void()> collectFinished;
    std::function<void(bool)> setCollectActionsEnabled;
    std::function<void(bool)> setIntegrationControlsEnabled;
    // The acquisition thread is still in a run (its end will be reported).
    std::function<bool()> acquisitionActive;
    std::function<void(const QString &, int)> showTip;
    std::function<void(const QString &, int)> statusText;
};

// The "周期" page: periodic collection (one acquisition per interval, each saved by the device
// panel, until a count is reached) and ultra-fast continuous collection into the frame store,
// written to one CSV file after the run.
class PeriodCollectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PeriodCollectWidget(QWidget *parent = nullptr);
    ~PeriodCollectWidget() override;
    void setHost(const PeriodCollectHost &h) { host = h; }

    // ---- widgets --------------------------------------------------------------------------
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

    Q_INVOKABLE void superSpeedStart();
    Q_INVOKABLE void superSpeedFinish(qint64 endMs);
    Q_INVOKABLE void saveHightCollectData();

public Q_SLOTS:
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
    PeriodCollectHost host;
    // The operator stopped the ultra-fast run: the file is written once its end is reported.
    bool writeWhenFinished = false;
    bool finishReported = false;
};
