/*
 * Builds the adapters that a remote manager talks to and ties them to one window pointer owned by
 * the bundle. The pages arrive as watched pointers in RemotePages and are handed on to the
 * adapters that need them. hosts() then lends the adapters out as plain pointers, and detach()
 * clears the shared pointer when the window is about to go.
 */
#include "ui/mainwindow/wiring/WindowRemoteHosts.h"

#include "ui/mainwindow/wiring/WindowRemoteAcquisitionHost.h"
#include "ui/mainwindow/wiring/WindowRemoteDeviceHost.h"
#include "ui/mainwindow/wiring/WindowRemoteIdentificationHost.h"
#include "ui/mainwindow/wiring/WindowRemoteRecordHost.h"
#include "ui/mainwindow/wiring/WindowRemoteStageHost.h"
#include "ui/mainwindow/wiring/WindowRemoteStatusHost.h"

#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/processing/CollectSettingWidget.h"

#include <QWidget>

RemotePages::RemotePages() = default;

// Making a QPointer from a page converts it to QObject, which needs the page's full type. The
// header only forward-declares the pages, so this constructor has to stand here.
RemotePages::RemotePages(DevicePanel *device, CollectSettingWidget *processing, PeriodCollectWidget *period,
                         MicroscopeWidget *stage, SearchResultWidget *identification, WidgetGray *map)
    : device(device), processing(processing), period(period), stage(stage), identification(identification), map(map)
{
}

RemotePages::RemotePages(const RemotePages &) = default;
RemotePages::~RemotePages() = default;

DevicePanel *RemotePages::devicePanel() const { return device.data(); }
CollectSettingWidget *RemotePages::processingPage() const { return processing.data(); }
PeriodCollectWidget *RemotePages::periodPage() const { return period.data(); }
MicroscopeWidget *RemotePages::stagePanel() const { return stage.data(); }
SearchResultWidget *RemotePages::identificationPage() const { return identification.data(); }
WidgetGray *RemotePages::hyperspectralMap() const { return map.data(); }

// The adapters get this->window, the member, because the parameter of the same name hides it.
// Passing &window instead would build a temporary QPointer, and a reference kept to it would
// dangle. The member is declared before the adapters, so it is set before they bind to it and
// destroyed after them.
WindowRemoteHosts::WindowRemoteHosts(WorkbenchState &state, AcquisitionCommands &commands,
                                     RemoteWindowActions &actions, RecordStoreHost &records,
                                     const SpectrumPlotterHost &plots, const RunningModeLibrary &libraries,
                                     const RemotePages &pages, MovingPlatform &stage, QWidget &window)
    : window(&window),
      statusHost(std::make_unique<WindowRemoteStatusHost>(actions, pages.periodPage(), pages.devicePanel(), this->window)),
      acquisitionHost(
          std::make_unique<WindowRemoteAcquisitionHost>(state, commands, actions, pages.devicePanel(), this->window)),
      deviceHost(std::make_unique<WindowRemoteDeviceHost>(pages.devicePanel(), pages.processingPage(), this->window)),
      recordHost(std::make_unique<WindowRemoteRecordHost>(records, libraries, this->window)),
      identificationHost(
          std::make_unique<WindowRemoteIdentificationHost>(plots, actions, pages.identificationPage(), this->window)),
      stageHost(std::make_unique<WindowRemoteStageHost>(pages.stagePanel(), pages.hyperspectralMap(), stage, this->window))
{
}

// Defined here because deleting through unique_ptr needs the adapters' full types, which the
// header only forward-declares.
WindowRemoteHosts::~WindowRemoteHosts() = default;

// Neither the window nor the adapters are deleted, so pointers already handed out by hosts() stay
// valid.
void WindowRemoteHosts::detach()
{
    window = nullptr;
}

RemoteHosts WindowRemoteHosts::hosts() const
{
    RemoteHosts hosts;
    hosts.window = statusHost.get();
    hosts.acquisition = acquisitionHost.get();
    hosts.device = deviceHost.get();
    // The same object as hosts.device, taken through its other base class; the two pointers may
    // differ in address.
    hosts.settings = deviceHost.get();
    hosts.records = recordHost.get();
    hosts.identification = identificationHost.get();
    hosts.stage = stageHost.get();
    return hosts;
}
