#pragma once

#include "remote/RemoteHosts.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AcquisitionCommands;
class CollectSettingWidget;
class DevicePanel;
class MicroscopeWidget;
class MovingPlatform;
class PeriodCollectWidget;
class RecordStoreHost;
class RemoteWindowActions;
class RunningModeLibrary;
class SearchResultWidget;
class SpectrumPlotterHost;
class WidgetGray;
class WindowRemoteAcquisitionHost;
class WindowRemoteDeviceHost;
class WindowRemoteIdentificationHost;
class WindowRemoteRecordHost;
class WindowRemoteStageHost;
class WindowRemoteStatusHost;
class WorkbenchState;

// The pages a controller's requests work as the operator would; any of them may be missing or go
// first. Only the hosts below read them.
class RemotePages
{
public:
    RemotePages();
    RemotePages(DevicePanel *device, CollectSettingWidget *processing, PeriodCollectWidget *period,
                MicroscopeWidget *stage, SearchResultWidget *identification, WidgetGray *map);
    RemotePages(const RemotePages &);
    ~RemotePages();

    // Each page as it stands: null once it has gone (or when it was never there).
    DevicePanel *devicePanel() const;
    CollectSettingWidget *processingPage() const;
    PeriodCollectWidget *periodPage() const;
    MicroscopeWidget *stagePanel() const;
    SearchResultWidget *identificationPage() const;
    WidgetGray *hyperspectralMap() const;

private:
    QPointer<DevicePanel> device;
    QPointer<CollectSettingWidget> processing;
    QPointer<PeriodCollectWidget> period;
    QPointer<MicroscopeWidget> stage;
    QPointer<SearchResultWidget> identification;
    QPointer<WidgetGray> map;
};

// The window, its pages and the stage as a remote controller's requests reach them, and as the
// client role reads and drives them: one adapter for each neighbour of the remote manager (the
// device panel's controls and the processing settings share one), all of them asking the same
// window whether it still stands.
class WindowRemoteHosts
{
public:
    // window: what the dialogs and toasts stand over; commands and actions: what the window itself
    // runs; records and plots: the record store, its page and the plot of the current display.
    WindowRemoteHosts(WorkbenchState &state, AcquisitionCommands &commands, RemoteWindowActions &actions,
                      RecordStoreHost &records, const SpectrumPlotterHost &plots,
                      const RunningModeLibrary &libraries, const RemotePages &pages, MovingPlatform &stage,
                      QWidget &window);
    ~WindowRemoteHosts();
    // From here on every request finds an absent workbench (the window is going away).
    void detach();

    // The neighbours as the remote manager takes them.
    RemoteHosts hosts() const;

    WindowRemoteStatusHost &status() const { return *statusHost; }
    WindowRemoteAcquisitionHost &acquisition() const { return *acquisitionHost; }
    WindowRemoteDeviceHost &device() const { return *deviceHost; }
    WindowRemoteRecordHost &records() const { return *recordHost; }
    WindowRemoteIdentificationHost &identification() const { return *identificationHost; }
    WindowRemoteStageHost &stage() const { return *stageHost; }

private:
    // Null once detached, or once the window is gone: every request then finds no workbench.
    QPointer<QWidget> window;
    std::unique_ptr<WindowRemoteStatusHost> statusHost;
    std::unique_ptr<WindowRemoteAcquisitionHost> acquisitionHost;
    std::unique_ptr<WindowRemoteDeviceHost> deviceHost;
    std::unique_ptr<WindowRemoteRecordHost> recordHost;
    std::unique_ptr<WindowRemoteIdentificationHost> identificationHost;
    std::unique_ptr<WindowRemoteStageHost> stageHost;
};
