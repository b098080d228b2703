#pragma once

#include "processing/LiveFilterSwitches.h"
#include "measurement/FollowUpFileText.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

class ColourResultPanel;

// What the device panel needs of its neighbours, one small interface per neighbour. Every method
// has a default that stands for "neighbour not present" (nothing shown, nothing stored, nothing
// sent); the window installs its own implementations once its pages exist, and tests give theirs.
// None is owned by the panel.

// The window's frame: tips, the progress bar, the tool-bar actions the panel switches and the
// window's end of an acquisition.
class DeviceChromeHost
{
public:
    virtual ~DeviceChromeHost();
    // Without a window the tip is a toast of its own.
    virtual void showTip(const QString &text, int ms);
    virtual void updateProgress(int percent) { Q_UNUSED(percent); }
    // The window's part of a finished or lost acquisition: collect state idle, its controls back.
    virtual void collectFinished() {}
    // Enables or shows a window action by its text ("串口光谱仪扫描", "保存背景", "单次", "保存明光谱",
    // "复位").
    virtual void setActionEnabled(const QString &text, bool on)
    {
        Q_UNUSED(text);
        Q_UNUSED(on);
    }
    virtual void setActionVisible(const QString &text, bool on)
    {
        Q_UNUSED(text);
        Q_UNUSED(on);
    }
    // The serial spectrometer action's text ("打开串口光谱仪" / "关闭串口光谱仪").
    virtual void setSerialActionText(const QString &text) { Q_UNUSED(text); }

    static DeviceChromeHost *none();
};

// The window's pages of the running modes: their layout, the light presets' window half, the
// operation widgets and the external triggers.
class DeviceModeHost
{
public:
    virtual ~DeviceModeHost();
    // The window's part of a mode switch on its pages (operations page, search type, peak table,
    // library reload).
    virtual void applyModePages(int mode) { Q_UNUSED(mode); }
    // The window's half of a light preset (LightPreset).
    virtual void applyLightPreset(int preset) { Q_UNUSED(preset); }
    // Enables the operation widgets of a mode (11, 21, 31) on the operations page.
    virtual void setOperationWidgetsEnabled(int mode, bool on)
    {
        Q_UNUSED(mode);
        Q_UNUSED(on);
    }
    // Ends the external-trigger waits of every spectrometer.
    virtual void cancelExternalTriggers() {}
    // The operations page imports its blackbody calibration again for a newly selected device.
    virtual void reimportBlackbodyCalibration() {}

    static DeviceModeHost *none();
};

// The remote link: a controller connected to this instance (server side), or this instance
// driving another one (client side).
class DeviceRemoteHost
{
public:
    virtual ~DeviceRemoteHost();
    virtual bool serverConnected() const { return false; }
    // The reply to a controller's save request (command 9 dark, 10 light).
    virtual void reply(int command, int code, const QString &text)
    {
        Q_UNUSED(command);
        Q_UNUSED(code);
        Q_UNUSED(text);
    }
    // A finished spectrum as it arrived, for the connected controller.
    virtual void sendSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                              const QVector<double> &spectrum)
    {
        Q_UNUSED(wavelengths);
        Q_UNUSED(dark);
        Q_UNUSED(spectrum);
    }
    virtual bool clientConnected() const { return false; }
    // The lamp and the segmented integration, switched on the remote instance.
    virtual void sendLampSwitch(bool open) { Q_UNUSED(open); }
    virtual void sendSubsectionIntegral(bool open, uint sliceUs)
    {
        Q_UNUSED(open);
        Q_UNUSED(sliceUs);
    }

    static DeviceRemoteHost *none();
};

// The record panel's saved-frame count and the record store's last acquisition, as the automatic
// files reach them (the saving choices reach the follow-up runner as values).
class DeviceRecordHost
{
public:
    virtual ~DeviceRecordHost();
    // One more written file for the record panel's "保存帧数:".
    virtual void countSavedFrame() {}
    // The wavelength, Raman-shift and wavenumber axes of the last acquisition; false without a store.
    virtual bool lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                     QVector<double> *wavenumbers) const
    {
        Q_UNUSED(wavelengths);
        Q_UNUSED(ramanShifts);
        Q_UNUSED(wavenumbers);
        return false;
    }
    // The raw intensities of the last acquisition (empty: none yet).
    virtual QVector<double> lastRawSpectrum() const { return QVector<double>(); }
    // The last acquisition was taken with a light on.
    virtual bool lastAcquisitionLit() const { return false; }

    static DeviceRecordHost *none();
};

// The export settings, the filter dialog, the efficiency plot, the colour panel and the sequence
// dialogs as a finished spectrum and its files read them.
class DeviceExportHost
{
public:
    virtual ~DeviceExportHost();
    // The export x clip: true when on, with the range.
    virtual bool xClip(double *start, double *end) const
    {
        Q_UNUSED(start);
        Q_UNUSED(end);
        return false;
    }
    // The filter dialog's switches, read afresh for every spectrum.
    virtual LiveFilterSwitches liveFilterSwitches() const { return LiveFilterSwitches(); }
    // The read time of the last frame for the efficiency plot (ms).
    virtual void addReadTime(double ms) { Q_UNUSED(ms); }
    // The colour panel a finished spectrum's colour is shown on; none (nothing computed or shown)
    // by default.
    virtual ColourResultPanel &colourPanel() const;
    // The colour panel's copy of its result map (quantity name -> list of values); false without
    // a colour panel.
    virtual bool colourResults(QVariantMap *results) const
    {
        Q_UNUSED(results);
        return false;
    }
    // The series of the time-sequence dialog of a collect state (10 intensity, 11 peak position).
    virtual QList<FollowUpFileText::TimedSeries> timeSeries(int collectState) const
    {
        Q_UNUSED(collectState);
        return QList<FollowUpFileText::TimedSeries>();
    }

    static DeviceExportHost *none();
};

// The period page as the panel's files and commands read it.
class DevicePeriodHost
{
public:
    virtual ~DevicePeriodHost();
    // The path of the running periodic collection and the page's sample-counter text.
    virtual QString savePath() const { return QString(); }
    virtual QString counterText() const { return QStringLiteral(""); }
    // The page's ultra-fast state (BatchRunning: an ultra-fast run was asked for).
    virtual int ultraFastState() const { return 0; }
    // The page's frame-number flag.
    virtual void setFrameNumbers(bool on) { Q_UNUSED(on); }

    static DevicePeriodHost *none();
};

// The light hardware besides the device session: which spectrometer carries an LED the program
// drives, and the serial laser port that scales its power for the excitation wavelength.
class DeviceLightHost
{
public:
    virtual ~DeviceLightHost();
    // The device record holds no such flag yet, so no device has one until a probe is installed.
    virtual bool hasOnboardLed(const QString &key) const
    {
        Q_UNUSED(key);
        return false;
    }
    // Default: the process-wide serial laser port.
    virtual void setSerialLaserExcitation(double nm);

    static DeviceLightHost *none();
};
