/*
 * Passes the device panel's requests on to the window's chrome, mode pages, remote link, records
 * and export parts, with one small class for each. Record data, settings and link status are
 * looked up on each call, so an answer holds only for that moment. Pages held by QPointer may be
 * destroyed first, and the method then skips its step or returns a default. Neighbours held by
 * reference are not checked and must outlive their host.
 */
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"

#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "remote/RemoteManager.h"
#include "remote/TcpClient.h"
#include "ui/colour/colorWidget.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "ui/mainwindow/wiring/DeviceExportPages.h"
#include "ui/mainwindow/wiring/DeviceModePages.h"
#include "ui/mainwindow/wiring/PanelActionSwitches.h"
#include "ui/filters/FilterDialog.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "ui/widgets/CollectControlsHost.h"

// ---- chrome ------------------------------------------------------------------------------------

WindowDeviceChromeHost::WindowDeviceChromeHost(TipSink &tips, CollectControlsHost &controls,
                                               AcquisitionCommands &commands, PanelActionSwitches &actions)
    : tips(tips), controls(controls), commands(commands), actions(actions)
{
}

void WindowDeviceChromeHost::showTip(const QString &text, int ms)
{
    tips.showTip(text, ms);
}

void WindowDeviceChromeHost::updateProgress(int percent)
{
    controls.updateProgress(percent);
}

void WindowDeviceChromeHost::collectFinished()
{
    commands.collectFinished();
}

void WindowDeviceChromeHost::setActionEnabled(const QString &text, bool on)
{
    actions.setPanelActionEnabled(text, on);
}

void WindowDeviceChromeHost::setActionVisible(const QString &text, bool on)
{
    actions.setPanelActionVisible(text, on);
}

void WindowDeviceChromeHost::setSerialActionText(const QString &text)
{
    actions.setSerialScanActionText(text);
}

// ---- mode pages --------------------------------------------------------------------------------

WindowDeviceModeHost::WindowDeviceModeHost(DeviceModePages &pages, CollectSettingWidget *settings)
    : pages(pages), settings(settings)
{
}

void WindowDeviceModeHost::applyModePages(int mode)
{
    pages.applyModeToPages(mode);
}

// The normalisation type is set on the processing settings first, then the window applies its own
// half of the preset. That second step runs for each preset, with or without a settings page. The
// number is cast to LightPreset without a range check, so callers must pass one of its values.
void WindowDeviceModeHost::applyLightPreset(int preset)
{
    // A preset without normalisation sets the method the chain works with.
    if (settings && panelPresetRows(LightPreset(preset)).noNormalisation)
        settings->setNormalizationType(5);
    pages.applyLightPresetToWindow(preset);
}

void WindowDeviceModeHost::setOperationWidgetsEnabled(int mode, bool on)
{
    pages.setStandardFileImportEnabled(mode, on);
}

void WindowDeviceModeHost::reimportBlackbodyCalibration()
{
    pages.reimportBlackbodyCalibration();
}

void WindowDeviceModeHost::cancelExternalTriggers()
{
    pages.cancelExternalTriggers();
}

// ---- remote link -------------------------------------------------------------------------------

bool WindowDeviceRemoteHost::serverConnected() const
{
    // A const method does not make the object behind a reference member const, so a plain pointer
    // can be taken here and the manager's non-const methods stay callable.
    RemoteManager *remote = &link;
    return remote->isServer() && remote->isConnected();
}

void WindowDeviceRemoteHost::reply(int command, int code, const QString &text)
{
    RemoteManager *remote = &link;
    // Command 9 gets the dark-spectrum reply and any other number the light-spectrum reply, so a
    // further command with its own answer needs its own branch here.
    if (command == 9)
        remote->replySaveDarkSpectrum(code, text);
    else
        remote->replySaveLightSpectrum(code, text);
}

void WindowDeviceRemoteHost::sendSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                          const QVector<double> &spectrum)
{
    link.onSingleCollectFinish(wavelengths, dark, spectrum);
}

// True only in the client role with a live connection; a connected server gives false here and
// true from serverConnected().
bool WindowDeviceRemoteHost::clientConnected() const
{
    RemoteManager *remote = &link;
    return remote->isClient() && remote->isConnected();
}

void WindowDeviceRemoteHost::sendLampSwitch(bool open)
{
    RemoteManager *remote = &link;
    // Tests the role and that a TCP client object exists, not that it is connected. In the server
    // role the request is dropped without a notice to the caller.
    if (remote->isClient() && remote->tcpClient())
        remote->tcpClient()->sendSetLampSwitch(open);
}

void WindowDeviceRemoteHost::sendSubsectionIntegral(bool open, uint sliceUs)
{
    RemoteManager *remote = &link;
    if (remote->isClient() && remote->tcpClient())
        remote->tcpClient()->sendSubsectionIntegral(open, sliceUs);
}

// ---- records -----------------------------------------------------------------------------------

WindowDeviceRecordHost::WindowDeviceRecordHost(RecordStoreHost &records)
    : records(records)
{
}

void WindowDeviceRecordHost::countSavedFrame()
{
    // The panel is asked for on each call and may be null, in which case the frame is not counted.
    if (DataSourcePanel *panel = records.recordPanel())
        panel->countSavedFrame();
}

// Copies the three axes of the last acquisition into the caller's vectors. The pointers must not
// be null, since they are written without a test.
bool WindowDeviceRecordHost::lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                                 QVector<double> *wavenumbers) const
{
    // Without a store the writer is handed empty axes.
    const DataSource *store = records.recordStore();
    // The vectors are not touched on this path, so they are empty only if the caller passed them
    // in empty. The result is still true and does not tell the two cases apart.
    if (!store)
        return true;
    *wavelengths = store->lastAcquisitionArrays().wavelengths;
    *ramanShifts = store->lastAcquisitionArrays().ramanShifts;
    *wavenumbers = store->lastAcquisitionArrays().wavenumbers;
    return true;
}

QVector<double> WindowDeviceRecordHost::lastRawSpectrum() const
{
    const DataSource *store = records.recordStore();
    return store ? store->lastAcquisitionArrays().rawSpectra : QVector<double>();
}

bool WindowDeviceRecordHost::lastAcquisitionLit() const
{
    const DataSource *store = records.recordStore();
    // Without a store the last acquisition counts as unlit.
    return store && store->lastAcquisitionLit();
}

// ---- export, filters, colour, sequences ----------------------------------------------------------

WindowDeviceExportHost::WindowDeviceExportHost(WorkbenchState &state, FilterDialog *filters, colorWidget *colours,
                                               DeviceExportPages &pages)
    : state(state), filters(filters), colours(colours), pages(pages)
{
}

// Either pointer may be null when the caller wants only the other bound or just the switch. The
// bounds are written even when clipping is off, so the return value decides whether they apply.
bool WindowDeviceExportHost::xClip(double *start, double *end) const
{
    const WriterSettings writers = state.writerSettings();
    if (start)
        *start = writers.exportXClipStart;
    if (end)
        *end = writers.exportXClipEnd;
    return writers.exportXClipEnabled;
}

LiveFilterSwitches WindowDeviceExportHost::liveFilterSwitches() const
{
    return filters ? filters->liveFilterSwitches() : LiveFilterSwitches();
}

void WindowDeviceExportHost::addReadTime(double ms)
{
    pages.addReadTime(ms);
}

ColourResultPanel &WindowDeviceExportHost::colourPanel() const
{
    // A reference cannot be null, so a destroyed or absent colour widget is replaced by the shared
    // none() panel and callers need no test.
    return colours ? static_cast<ColourResultPanel &>(*colours) : ColourResultPanel::none();
}

// Overwrites the caller's map, with an empty one if the colour panel is gone. The result is true
// in both cases, so a caller has to look at the map itself to see whether there are results.
bool WindowDeviceExportHost::colourResults(QVariantMap *results) const
{
    // The colour panel holds the results the colour file needs.
    *results = colours ? colours->resultMapCopy() : QVariantMap();
    return true;
}

QList<FollowUpFileText::TimedSeries> WindowDeviceExportHost::timeSeries(int collectState) const
{
    return pages.sequenceSeries(collectState);
}
