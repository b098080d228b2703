#pragma once

#include "ui/devicepanel/DevicePanelHosts.h"

#include <QPointer>

class AcquisitionCommands;
class CollectControlsHost;
class CollectSettingWidget;
class DeviceExportPages;
class DeviceModePages;
class FilterDialog;
class PanelActionSwitches;
class RecordStoreHost;
class RemoteManager;
class TipSink;
class WorkbenchState;
class colorWidget;

// The window and its pages as the device panel reaches them, one host per neighbour. A page that
// may go first is held by a QPointer; a page not present keeps the default.

// The window's tips, progress bar, end of an acquisition and the actions the panel names by
// their text.
class WindowDeviceChromeHost : public DeviceChromeHost
{
public:
    WindowDeviceChromeHost(TipSink &tips, CollectControlsHost &controls, AcquisitionCommands &commands,
                           PanelActionSwitches &actions);
    void showTip(const QString &text, int ms) override;
    void updateProgress(int percent) override;
    void collectFinished() override;
    void setActionEnabled(const QString &text, bool on) override;
    void setActionVisible(const QString &text, bool on) override;
    void setSerialActionText(const QString &text) override;

private:
    TipSink &tips;
    CollectControlsHost &controls;
    AcquisitionCommands &commands;
    PanelActionSwitches &actions;
};

// The window's half of the light presets and mode switches, the processing settings' method of
// a preset without normalisation, and the external triggers.
class WindowDeviceModeHost : public DeviceModeHost
{
public:
    WindowDeviceModeHost(DeviceModePages &pages, CollectSettingWidget *settings);
    void applyModePages(int mode) override;
    void applyLightPreset(int preset) override;
    void setOperationWidgetsEnabled(int mode, bool on) override;
    void reimportBlackbodyCalibration() override;
    void cancelExternalTriggers() override;

private:
    DeviceModePages &pages;
    QPointer<CollectSettingWidget> settings;
};

// The process's remote manager: the server replies and the client's connection.
class WindowDeviceRemoteHost : public DeviceRemoteHost
{
public:
    explicit WindowDeviceRemoteHost(RemoteManager &remote) : link(remote) {}
    bool serverConnected() const override;
    void reply(int command, int code, const QString &text) override;
    void sendSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                      const QVector<double> &spectrum) override;
    bool clientConnected() const override;
    void sendLampSwitch(bool open) override;
    void sendSubsectionIntegral(bool open, uint sliceUs) override;

private:
    RemoteManager &link;
};

// The record panel's saving choices and the record store's last acquisition, read from the
// window's records when asked.
class WindowDeviceRecordHost : public DeviceRecordHost
{
public:
    explicit WindowDeviceRecordHost(RecordStoreHost &records);
    void countSavedFrame() override;
    bool lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                             QVector<double> *wavenumbers) const override;
    QVector<double> lastRawSpectrum() const override;
    bool lastAcquisitionLit() const override;

private:
    RecordStoreHost &records;
};

// The export settings of the workbench, the filter dialog, the colour panel, and the window's
// efficiency plot and time-sequence dialogs.
class WindowDeviceExportHost : public DeviceExportHost
{
public:
    WindowDeviceExportHost(WorkbenchState &state, FilterDialog *filters, colorWidget *colours,
                           DeviceExportPages &pages);
    bool xClip(double *start, double *end) const override;
    LiveFilterSwitches liveFilterSwitches() const override;
    void addReadTime(double ms) override;
    ColourResultPanel &colourPanel() const override;
    bool colourResults(QVariantMap *results) const override;
    QList<FollowUpFileText::TimedSeries> timeSeries(int collectState) const override;

private:
    WorkbenchState &state;
    QPointer<FilterDialog> filters;
    QPointer<colorWidget> colours;
    DeviceExportPages &pages;
};
