#pragma once

#include "app/MapRenderRequest.h"

#include <QImage>
#include <QString>
#include <QVector>

class DbManager;

// The automatic-processing settings a controller sends (one request sets all of them).
struct RemotePrehandling
{
    bool interpEnable = false;
    int interpBegin = 0;
    int interpEnd = 0;
    bool baselineEnable = false;
    int baselineLamda = 0;
    double baselineOrder = 0.0;
    bool smoothEnable = false;
    int smoothLamda = 0;
    double smoothOrder = 0.0;
};

// The identification page's parameters a controller asks for (algorithm: 0 HQI, 1 reverse peak
// match, 2 mixture, 3 CNN).
struct RemoteDetectionParameters
{
    int algorithm = 0;
    uint thresholdValue = 0;
    uint maxResultCount = 0;
    uint toleranceRange = 0;
    uint mixtureCount = 0;
};

// Where each setting the client role keeps in step with the controlled instance is read on this
// workbench, as the controls show it: the spin boxes' and fields' texts are read as integers by the
// remote manager (0 when a text holds none).
struct RemoteSettingSources
{
    quint64 integrationTimeUs = 0;
    bool laserAutoOn = true;
    bool laserOpenOn = false;
    int laserPower = 0;
    QString softwareAverageText;
    QString hardwareAverageText;
    QString boxcarText;
    // The processing panel's master switch "数据处理[采集数据后自动数据处理]" and its groups.
    bool autoProcessing = false;
    bool interpGroupOn = false;
    QString interpBeginText;
    QString interpEndText;
    bool baselineGroupOn = false;
    QString baselineLambdaText;
    double baselineOrder = 0.0;
    bool smoothGroupOn = false;
    QString smoothLambdaText;
    double smoothOrder = 0.0;
};

// What a command of the workbench did when a controller asked for it: started (the answer comes
// when the work is done), or refused with the text the workbench gives (may be empty).
struct RemoteStart
{
    bool started = false;
    QString refusal;
};

// The newest acquisition of the record store, as the library stores it.
struct RemoteAcquisition
{
    // The x values of the first record on the axis shown; empty: nothing acquired.
    QVector<double> shownAxis;
    QVector<double> wavelengths;        // the acquisition axis (nm)
    QVector<double> rawIntensity;
    QVector<double> ramanShift;         // the processed axis
    QVector<double> processedIntensity;
};

// What the remote manager needs of the workbench to carry out a controller's requests. Every
// member has a default that stands for "neighbour absent": nothing changes, nothing starts, a
// state question answers "not ready". The window installs its adapter; tests a recording fake.
class RemoteHost
{
public:
    virtual ~RemoteHost();

    // ---- the window -----------------------------------------------------------------------
    // The status bar's remote-status text.
    virtual void showRemoteStatus(const QString &text) { Q_UNUSED(text); }
    // A critical box with no parent window.
    virtual void showCritical(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
    // CollectState and RUNNING_MODE of the window.
    virtual int collectState() const { return 0; }
    virtual int runningMode() const { return 1; }
    // The action "保存明光谱" is shown in the running mode.
    virtual bool lightSaveShown() const { return false; }
    // The window's commands, as the operator gives them.
    virtual RemoteStart singleCollect() { return {}; }
    virtual RemoteStart continueCollect() { return {}; }
    // Toggles a running continuous acquisition off.
    virtual void stopContinueCollect() {}
    // The window's and the device panel's parts of a running-mode switch.
    virtual void changeRunningMode(int mode) { Q_UNUSED(mode); }
    virtual void saveDarkReference() {}
    virtual void saveLightReference() {}

    // ---- the device panel -----------------------------------------------------------------
    virtual void setIntegrationTimeUs(quint64 us) { Q_UNUSED(us); }
    virtual void setLaserPower(int power) { Q_UNUSED(power); }
    // Presses "激光常亮" (1), "激光自动" (2) or "激光关闭" (any other).
    virtual void pressLaserButton(int mode) { Q_UNUSED(mode); }
    virtual void setHardwareAverage(int count) { Q_UNUSED(count); }
    virtual void setSoftwareAverage(int count) { Q_UNUSED(count); }
    virtual void setBoxcar(int width) { Q_UNUSED(width); }
    // Toggles "钨灯开启" (open) or "钨灯关闭".
    virtual void switchLamp(bool open) { Q_UNUSED(open); }
    // "累计积分" and, when open, "检测器曝光时间(ms):".
    virtual void setSegmentedIntegration(bool open, uint slice)
    {
        Q_UNUSED(open);
        Q_UNUSED(slice);
    }
    // The text of "中心波长(nm):".
    virtual QString laserWavelengthText() const { return QString(); }
    // The selected spectrometer: its pixel count (0: none), whether it is ready, and its
    // wavelength axis read now (empty: none answered).
    virtual int pixelCount() const { return 0; }
    virtual bool spectrometerReady() const { return false; }
    virtual QVector<double> readWavelengths() { return {}; }

    // ---- the automatic-processing panel ---------------------------------------------------
    virtual void applyPrehandling(const RemotePrehandling &settings) { Q_UNUSED(settings); }

    // ---- records and library --------------------------------------------------------------
    virtual RemoteAcquisition newestAcquisition() const { return {}; }
    // The processed intensity of the last acquisition (empty: none).
    virtual QVector<double> lastProcessedSpectrum() const { return {}; }
    // Only the first record selected, ticked and drawn.
    virtual void selectFirstRecordOnly() {}
    // Every record removed after the operator's confirmation.
    virtual void removeRecordsAsking() {}
    // The newest microscope scan group becomes the current record.
    virtual void makeNewestScanCurrent() {}
    // The library of the running mode (none: no library).
    virtual DbManager *runningModeLibrary() { return nullptr; }

    // ---- identification -------------------------------------------------------------------
    // The current plot's x axis switched to Raman shift (2) or wavelength (1).
    virtual void switchPlotAxis(int unit) { Q_UNUSED(unit); }
    virtual void setDetectionParameters(const RemoteDetectionParameters &parameters) { Q_UNUSED(parameters); }
    // The processed spectra shown.
    virtual void showProcessedSpectra() {}
    // Starts the identification; false when it did not start (its answer will never come).
    virtual bool startDetection() { return false; }

    // ---- the client role: this workbench drives another instance ------------------------------
    // The settings to keep in step, read now.
    virtual RemoteSettingSources settingSources() const { return {}; }
    // The periodic-collection page's start button "开始周期采集".
    virtual void enablePeriodicCollectStart() {}
    // The controlled spectrometer is ready: the actions "单次", "连续", "保存明光谱", "保存背景", the
    // device panel's laser group "激光器", and its laser-auto button switched on.
    virtual void enableRemoteAcquisition() {}
    // An information box over the main window.
    virtual void showInformation(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
    // A passing note over the window.
    virtual void showToast(const QString &text) { Q_UNUSED(text); }
    // The window's CollectState.
    virtual void setCollectState(int state) { Q_UNUSED(state); }
    // The window's end of a single acquisition that will bring no spectrum.
    virtual void collectFinished() {}
    // The stage panel's scan: a point collected by the controlled instance (its indices, one more
    // point counted), and the end of the scan.
    virtual void scanPointCollected(int indexX, int indexY)
    {
        Q_UNUSED(indexX);
        Q_UNUSED(indexY);
    }
    virtual void finishHyperCollect() {}

    // ---- stage, scan and map ---------------------------------------------------------------
    // The stage panel's initialisation of a controlled instance's stage (client role).
    virtual void startStageInit() {}
    // MovingPlatform's home and cancel of an axis (0 X, 1 Y, 2 Z); false when refused.
    virtual bool homeStageAxis(int axis)
    {
        Q_UNUSED(axis);
        return false;
    }
    virtual bool stopStageAxis(int axis)
    {
        Q_UNUSED(axis);
        return false;
    }
    // The stage panel's "固定距离" field and the press of a jog button ("X左", "Y前", ...).
    virtual void setStageFixedDistance(const QString &micrometres) { Q_UNUSED(micrometres); }
    virtual bool pressStageJog(const QString &button)
    {
        Q_UNUSED(button);
        return false;
    }
    virtual void setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY)
    {
        Q_UNUSED(areaX);
        Q_UNUSED(areaY);
        Q_UNUSED(pointsX);
        Q_UNUSED(pointsY);
    }
    // The stage panel's scan toggle: starts a scan, or stops the running one.
    virtual RemoteStart startHyperScan() { return {}; }
    virtual void stopHyperScan() {}
    // The X and Y point indices of the scan point being collected.
    virtual void scanPointIndices(int *indexX, int *indexY) const
    {
        *indexX = 0;
        *indexY = 0;
    }
    // The hyperspectral map of the current scan group (null: none).
    virtual QImage renderMap(const MapRenderRequest &request)
    {
        Q_UNUSED(request);
        return QImage();
    }

    // The host of an absent workbench.
    static RemoteHost *none();
};
