#pragma once

#include "ui/imaging/MicroscopeHosts.h"

#include <QPointer>

class AcquisitionCommands;
class BigCameraWidget;
class CameraGroup;
class DevicePanel;
class MicroscopeWidget;
class MovingPlatform;
class PeriodCollectWidget;
class PlatformThread;
class RecordPageHost;
class RemoteManager;
class SlopeGraphWidget;
class SpectrumDisplayCommands;
class ToupCameraThread;
class WorkbenchState;

// The window, the device panel and the remote link as the stage panel reaches them. The pages are
// handed in as the window makes them (the stage panel after this host, the big camera window with
// the start-up timer); each may be missing and is then skipped.
class WindowMicroscopeHost : public MicroscopeRemoteHost,
                             public MicroscopeAcquisitionHost,
                             public MicroscopeViewHost,
                             public MicroscopeSlopeHost,
                             public MicroscopeCameraHost
{
public:
    WindowMicroscopeHost(WorkbenchState &state, AcquisitionCommands &commands, SpectrumDisplayCommands &display,
                         RecordPageHost &records, RemoteManager &remote, MovingPlatform &stage,
                         ToupCameraThread &camera);

    // The pages as the window makes them.
    void setDevicePanel(DevicePanel *panel);
    void setPeriodPage(PeriodCollectWidget *page);
    void setStagePanel(MicroscopeWidget *panel);
    void setSlopePage(SlopeGraphWidget *page);
    void setCameraGroup(CameraGroup *group);
    void setBigCamera(BigCameraWidget *window);

    // Every neighbour of the stage panel, answered by this one host.
    MicroscopeHosts hosts() { return {*this, *this, *this, *this, *this}; }

    bool remoteClientConnected() const override;
    bool remoteServerConnected() const override;
    bool stageReady() const override;
    void setStageReady(bool ready) override;
    bool forwardJog(int axis, int micrometres) override;
    bool askRemoteStageStatus() override;
    bool startRemoteScan(float areaX, float areaY, int countX, int countY) override;
    bool stopRemoteScan() override;
    void servedScanFinished() override;
    void servedScanStopped() override;

    QString applicationFolder() const override;
    int chosenRunningMode() const override;
    int laserLevel() const override;
    quint64 integrationUs() const override;
    void scanStarted(const SpectrumRecord &group, const QString &scanFile, const QString &folder) override;
    bool collectScanPoint(const QString &folder) override;
    void scanEnded() override;
    void setSavedFrames(int frames) override;

    void setDisplayActionsEnabled(bool on) override;
    void showScanResult() override;

    void hyperCollectFinished(bool completed) override;
    void stageConnected() override;

    bool startCamera() override;
    bool autoFocus() override;

    // Waits for a camera start handed to the stage's thread to be made (the window's shutdown,
    // before it ends the camera's start), so no start reaches the camera after its close.
    void endCameraStart();

private:
    QPointer<DevicePanel> devicePanel;
    QPointer<PeriodCollectWidget> periodPage;
    QPointer<MicroscopeWidget> stagePanel;
    QPointer<SlopeGraphWidget> slopePage;
    QPointer<CameraGroup> cameraGroup;
    QPointer<BigCameraWidget> bigCamera;

    WorkbenchState &state;
    AcquisitionCommands &commands;
    SpectrumDisplayCommands &display;
    RecordPageHost &records;
    RemoteManager &link;
    MovingPlatform &stage;
    ToupCameraThread &camera;
    // The stage's thread while it runs the camera start this host gave it.
    QPointer<PlatformThread> cameraStarter;
};
