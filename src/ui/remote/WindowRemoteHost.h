#pragma once

#include "remote/RemoteHosts.h"

#include <QPointer>

class AcquisitionCommands;
class CollectSettingWidget;
class DeviceSession;
class DevicePanel;
class MicroscopeWidget;
class MovingPlatform;
class PeriodCollectWidget;
class QWidget;
class RecordStoreHost;
class RemoteWindowActions;
class RunningModeLibrary;
class SearchResultWidget;
class SpectrumPlotterHost;
class WidgetGray;
class WorkbenchState;

// The pages a controller's requests work as the operator would; any of them may go first.
struct RemotePages
{
    QPointer<DevicePanel> device;
    QPointer<CollectSettingWidget> processing;
    QPointer<PeriodCollectWidget> period;
    QPointer<MicroscopeWidget> stage;
    QPointer<SearchResultWidget> identification;
    QPointer<WidgetGray> map;
};

// The window, its pages and the stage as a remote controller's requests reach them, and as the
// client role reads and drives them: the stage panel's jog buttons and scan are worked as the
// operator would work them. One object answers for every neighbour of the remote manager
// (RemoteHosts::of).
class WindowRemoteHost : public RemoteWindowHost,
                         public RemoteAcquisitionHost,
                         public RemoteDevicePanelHost,
                         public RemoteSettingsHost,
                         public RemoteRecordHost,
                         public RemoteIdentificationHost,
                         public RemoteStageHost
{
public:
    // window: what the dialogs and toasts stand over; commands and actions: what the window itself
    // runs; records and plots: the record store, its page and the plot of the current display.
    WindowRemoteHost(WorkbenchState &state, AcquisitionCommands &commands, RemoteWindowActions &actions,
                     RecordStoreHost &records, const SpectrumPlotterHost &plots,
                     const RunningModeLibrary &libraries, const RemotePages &pages, MovingPlatform &stage,
                     QWidget &window);
    // From here on every request finds an absent workbench (the window is going away).
    void detach() { window = nullptr; }

    // RemoteWindowHost
    void showRemoteStatus(const QString &text) override;
    void showCritical(const QString &title, const QString &text) override;
    void showInformation(const QString &title, const QString &text) override;
    void showToast(const QString &text) override;
    void enablePeriodicCollectStart() override;
    void enableRemoteAcquisition() override;

    // RemoteAcquisitionHost
    int collectState() const override;
    int runningMode() const override;
    void setCollectState(int state) override;
    bool lightSaveShown() const override;
    RemoteStart singleCollect() override;
    RemoteStart continueCollect() override;
    void stopContinueCollect() override;
    void changeRunningMode(int mode) override;
    void saveDarkReference() override;
    void saveLightReference() override;
    void collectFinished() override;

    // RemoteDevicePanelHost
    void setIntegrationTimeUs(quint64 us) override;
    void setLaserPower(int power) override;
    void pressLaserButton(int mode) override;
    void setHardwareAverage(int count) override;
    void setSoftwareAverage(int count) override;
    void setBoxcar(int width) override;
    void switchLamp(bool open) override;
    void setSegmentedIntegration(bool open, uint slice) override;
    QString laserWavelengthText() const override;
    int pixelCount() const override;
    bool spectrometerReady() const override;
    QVector<double> readWavelengths() override;

    // RemoteSettingsHost
    void applyPrehandling(const RemotePrehandling &settings) override;
    RemoteSettingSources settingSources() const override;

    // RemoteRecordHost
    RemoteAcquisition newestAcquisition() const override;
    QVector<double> lastProcessedSpectrum() const override;
    void selectFirstRecordOnly() override;
    void removeRecordsAsking() override;
    void makeNewestScanCurrent() override;
    DbManager *runningModeLibrary() override;

    // RemoteIdentificationHost
    void switchPlotAxis(int unit) override;
    void setDetectionParameters(const RemoteDetectionParameters &parameters) override;
    void showProcessedSpectra() override;
    bool startDetection() override;

    // RemoteStageHost
    void startStageInit() override;
    bool homeStageAxis(int axis) override;
    bool stopStageAxis(int axis) override;
    void setStageFixedDistance(const QString &micrometres) override;
    bool pressStageJog(const QString &button) override;
    void setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY) override;
    RemoteStart startHyperScan() override;
    void stopHyperScan() override;
    void scanPointCollected(int indexX, int indexY) override;
    void finishHyperCollect() override;
    void scanPointIndices(int *indexX, int *indexY) const override;
    QImage renderMap(const MapRenderRequest &request) override;

private:
    // The session whose thread reads the selected spectrometer; null when none is listed.
    DeviceSession *listedSource() const;

    WorkbenchState &workbench;
    AcquisitionCommands &commands;
    RemoteWindowActions &actions;
    RecordStoreHost &records;
    const SpectrumPlotterHost &plots;
    const RunningModeLibrary &libraries;
    RemotePages pages;
    MovingPlatform &stage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    QPointer<QWidget> window;
};
