#pragma once

#include "ui/devicepanel/DevicePanelHosts.h"

class RemoteManager;
class MainWindow;

// The window and its pages as the device panel reaches them, one host per neighbour. Each reads
// the window when asked, so a page made later is found; a page not present keeps the default.

// The window's tips, progress bar and the actions the panel names by their text.
class WindowDeviceChromeHost : public DeviceChromeHost
{
public:
    explicit WindowDeviceChromeHost(MainWindow *window);
    void showTip(const QString &text, int ms) override;
    void updateProgress(int percent) override;
    void collectFinished() override;
    void setActionEnabled(const QString &text, bool on) override;
    void setActionVisible(const QString &text, bool on) override;
    void setSerialActionText(const QString &text) override;

private:
    MainWindow *window;
};

// The window's half of the light presets and mode switches, and the external triggers.
class WindowDeviceModeHost : public DeviceModeHost
{
public:
    explicit WindowDeviceModeHost(MainWindow *window);
    void applyModePages(int mode) override;
    void applyLightPreset(int preset) override;
    void setOperationWidgetsEnabled(int mode, bool on) override;
    void reimportBlackbodyCalibration() override;
    void cancelExternalTriggers() override;

private:
    MainWindow *window;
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

// The record panel's saving choices and the record store's last acquisition.
class WindowDeviceRecordHost : public DeviceRecordHost
{
public:
    explicit WindowDeviceRecordHost(MainWindow *window);
    int saveFileMode() const override;
    bool autoSaving() const override;
    void countSavedFrame() override;
    bool liveSpectrum(QVector<double> *x, QVector<double> *y) const override;
    bool lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                             QVector<double> *wavenumbers) const override;
    QVector<double> lastRawSpectrum() const override;

private:
    MainWindow *window;
};

// The export settings cached by the window, the filter dialog, the efficiency plot, the colour
// panel and the time-sequence dialogs.
class WindowDeviceExportHost : public DeviceExportHost
{
public:
    explicit WindowDeviceExportHost(MainWindow *window);
    bool xClip(double *start, double *end) const override;
    bool yRounding(int *mode) const override;
    LiveFilterSwitches liveFilterSwitches() const override;
    void addReadTime(double ms) override;
    ColourResultPanel &colourPanel() const override;
    bool colourResults(QVariantMap *results) const override;
    QList<PanelCsvText::TimedSeries> timeSeries(int collectState) const override;

private:
    MainWindow *window;
};

// The period page and the window's periodic file path.
class WindowDevicePeriodHost : public DevicePeriodHost
{
public:
    explicit WindowDevicePeriodHost(MainWindow *window);
    QString savePath() const override;
    QString counterText() const override;
    int ultraFastState() const override;
    void setFrameNumbers(bool on) override;

private:
    MainWindow *window;
};
