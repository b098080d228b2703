#pragma once

#include "imaging/scan/GridScanControl.h"
#include "ui/imaging/MicroscopeHosts.h"

#include <QDateTime>
#include <QString>
#include <QTabWidget>
#include <QUuid>

#include <functional>
#include <memory>

class GridScanRun;
class MovingPlatform;
class PlatformScanStage;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimerEvent;
class QTreeWidgetItem;
class ScanPointCollector;

// The "显微镜" tab: the motorised stage's jogs, saved position, reset and autofocus, the stage's
// start-up, and the controls of the hyperspectral grid scan, whose sequence is GridScanRun's. It
// binds its widgets to the stage (MovingPlatform) and to its neighbours through MicroscopeHosts;
// the camera group is left for the live preview and its rulers. Neighbours set its grid and
// start its scan through GridScanControl.
class MicroscopeWidget : public QTabWidget, public GridScanControl
{
    Q_OBJECT
public:
    // The hosts are not owned and must outlive the panel.
    MicroscopeWidget(const MicroscopeHosts &hosts, MovingPlatform &stage, QWidget *parent = nullptr);
    ~MicroscopeWidget() override;

    // Builds the widgets once and starts the camera and stage-init timers.
    void initUi();
    // The window's camera group (the small preview and its rulers) takes the camera box's place,
    // now or when the panel's controls are built.
    void placeCameraGroup(QGroupBox *group);
    // The stage's start-up from the beginning: controls off, "移动平台初始化", 3 s to the first try.
    void startPlatformInit();
    void setStageControlsEnabled(bool on);
    // The Z-limit guard for a Z move by delta (stage units) from the current Z: false, with the
    // operator warned, when no maximum is stored or the target passes it.
    bool checkZMaxPosition(int delta);

    // The scan's fields as a remote controller sets them.
    void setHyperScanParams(float areaX, float areaY, int countX, int countY);
    // The fixed jog distance in micrometres, as a remote controller sets it.
    void setFixedDistanceText(const QString &micrometres);
    // A jog button, named by its text or object name, pressed and released as the operator would;
    // false when the controls are not built or no button bears that name.
    bool pressJogButton(const QString &button);
    // The scan's fields as texts, and a scan started as by the scan button (the slope measurement).
    void setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                     const QString &yLength) override;
    bool startGridScan() override;
    // The device panel has stored and written the scan point.
    void onHyperPointCollected();
    // A complete scan: the stage back at the start, the button back, the result shown.
    void finishHyperCollect();
    // As a remote client: the peer has delivered a point of the scan it runs for us; the point's
    // record and files are then made for these indices.
    void remotePointArrived(int indexX, int indexY);
    // As a remote client: the peer ended the scan (our stop, or its own refusal).
    void remoteScanStopped();

    // The point being collected (X from 0, Y from 1), the scan's group and its folder.
    int scanX() const;
    int scanY() const;
    QUuid scanGroupId() const { return groupId; }
    QTreeWidgetItem *scanGroupItem() const { return groupItem; }
    void setScanGroupItem(QTreeWidgetItem *item) { groupItem = item; }
    QString scanFolder() const { return folder; }
    QString scanTime() const { return time; }
    bool isScanning() const { return scanning; }
    bool isStopRequested() const { return stopRequested; }
    // The scan runs on the controlled instance (this one is its client).
    bool isRemoteScan() const { return remoteScan; }
    int progress() const;
    // The progress bar's value, for work that runs beside the scan (the panorama).
    void setProgress(int percent);
    double savedStartX() const { return startX; }
    double savedStartY() const { return startY; }
    float savedFocusZ() const { return focusZ; }
    bool isUiBuilt() const { return uiBuilt; }
    // Why the last start did not begin a scan (empty: it began, or the operator cancelled).
    QString lastStartRefusal() const override { return lastRefusal; }
    bool lastStartCancelled() const override { return startCancelled; }

    // Tests: the scan's collection tick and the stage-init pauses (ms).
    void setScanTickInterval(int ms) { tickInterval = ms; }
    int scanTickInterval() const { return tickInterval; }
    // Tests: the clock a scan's time and a served scan's folder are read from.
    void setClock(std::function<QDateTime()> now) { clock = std::move(now); }

private:
    // The controls; tests reach them through MicroscopeWidgetProbe.
    friend struct MicroscopeWidgetProbe;
    QGroupBox *cameraGroup = nullptr;
    QGroupBox *placedCameraGroup = nullptr;
    QGroupBox *scanGroup = nullptr;
    QGroupBox *stageGroup = nullptr;
    QPushButton *scanButton = nullptr;
    QPushButton *leftButton = nullptr;
    QPushButton *rightButton = nullptr;
    QPushButton *frontButton = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QLineEdit *countXEdit = nullptr;
    QLineEdit *countYEdit = nullptr;
    QLineEdit *areaXEdit = nullptr;
    QLineEdit *areaYEdit = nullptr;
    QProgressBar *progressBar = nullptr;
    QRadioButton *fixedRadio = nullptr;
    QRadioButton *continuousRadio = nullptr;
    QLineEdit *distanceEdit = nullptr;

public Q_SLOTS:
    void buttonStartHyperCollect();
    void fixMoveFunc(bool checked);
    void continueMoveFunc(bool checked);
    void buttonResetClicked();
    void buttonSavefocusClicked(int n);
    void buttonComeBackSaveClicked(int n);
    void buttonAutofocusClicked();
    void buttonOpenCameraClicked();
    void buttonLeftPressed();
    void buttonLeftReleased();
    void buttonRightPressed();
    void buttonRightReleased();
    void buttonFrontPressed();
    void buttonFrontReleased();
    void buttonAfterPressed();
    void buttonAfterReleased();
    void buttonUpPressed();
    void buttonUpReleased();
    void buttonDownPressed();
    void buttonDownReleased();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildCameraGroup();
    void buildScanGroup();
    void buildStageGroup();
    void prefillSlopeScan();
    void cameraTick();
    void stageInitTick();
    bool openLocalStage();
    void stageReadyNow();
    void remoteProgressTick();

    // One jog button: continuous (axis, direction) or a fixed step of sign × d µm.
    void jogPressed(int axis, int direction, int sign);
    void jogReleased(int axis);
    bool zMoveAllowed(double deltaUnits, bool jog);
    // Whether a move can be asked of the local stage: a kind chosen and its port connected;
    // otherwise the operator is told why not.
    bool stageReachable();
    // Tells a move the stage did not make (no axis, no answer, beyond the travel); true when made.
    bool tellStageMove(int code);
    int distanceMicrometres() const;

    void startScan();
    void stopScan();
    void scanStopped();
    void scanMoveFailed();
    void resetScanButton(const QString &text);

    MovingPlatform *stage() const { return &platform; }

    MicroscopeHosts hosts;
    MovingPlatform &platform;
    std::unique_ptr<PlatformScanStage> scanStage;
    std::unique_ptr<ScanPointCollector> collector;
    std::unique_ptr<GridScanRun> run;

    QUuid groupId;
    QTreeWidgetItem *groupItem = nullptr;
    QString folder;
    QString time;
    QString lastRefusal;
    bool startCancelled = false;
    double startX = 0.0;
    double startY = 0.0;
    float focusZ = -1e8f;
    bool focusZSet = false;
    int retryPending = 0;
    bool cameraStarted = false;
    bool uiBuilt = false;
    bool scanning = false;
    bool stopRequested = true;
    bool remoteScan = false;
    // The stop came while a point was being collected (it ends with that point).
    bool stopAtPoint = false;
    int remoteCountX = 0;
    int remoteCountY = 0;
    int remotePoints = 0;
    // The point the controlled instance delivered last (X from 0, Y from 1).
    int remoteX = 0;
    int remoteY = 1;
    int tickInterval = 100;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    int cameraTimer = 0;
    int stageInitTimer = 0;
    int progressTimer = 0;
};
