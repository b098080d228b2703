/*
 * Lets a test stand in for the surroundings a device panel talks to, with a struct of optional
 * callables in place of real pages. One PanelHookHosts object implements the seven neighbour
 * interfaces and holds a reference to the test's PanelHooks, so it looks the callable up afresh at
 * each request and a test may set, replace or clear one after install(). Where a callable is
 * unset, the request is dropped, answered with false or an empty value, or passed to the base
 * class. install() has to come before the requests a test wants to see, and the destructor takes
 * the object off a panel that still exists.
 */
#pragma once

// The device panel's neighbours played by callables a test sets, one per request; an unset one
// keeps the neighbour's default (absent page).
#include "colour/ColourResultPanel.h"
#include "ui/devicepanel/DevicePanel.h"

#include <QPointer>

#include <functional>

// The callables, one per request, named as the requests.
struct PanelHooks
{
    // chrome
    std::function<void(const QString &text, int ms)> windowShowTip;
    std::function<void(int percent)> windowUpdateProgress;
    std::function<void()> windowCollectFinished;
    std::function<void(const QString &text, bool on)> setWindowActionEnabled;
    std::function<void(const QString &text, bool on)> setWindowActionVisible;
    std::function<void(const QString &text)> setSerialActionText;
    // mode pages
    std::function<void(int mode)> applyWindowModePages;
    std::function<void(int preset)> applyWindowLightPreset;
    std::function<void(int mode, bool on)> setOperationWidgetsEnabled;
    std::function<void()> cancelExternalTriggers;
    std::function<void()> reimportBlackbodyCalibration;
    // remote link
    std::function<bool()> remoteServerConnected;
    std::function<void(int command, int code, const QString &text)> remoteReply;
    // Takes its vectors by value although sendSpectrum() receives references, so a callable can
    // keep or move them after the request has returned.
    std::function<void(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum)> remoteSpectrumReply;
    std::function<bool()> remoteClientConnected;
    // The returned bool ends here: sendLampSwitch() is void and drops it, so a callable cannot
    // report a failed send to the panel this way.
    std::function<bool(bool open)> remoteSendLampSwitch;
    std::function<bool(bool open, uint sliceUs)> remoteSendSubsectionIntegral;
    // records
    std::function<void()> countSavedFrame;
    // Returns nothing because being set is itself the answer: lastAcquisitionAxes() reports true
    // after calling it, whatever it wrote to the three vectors.
    std::function<void(QVector<double> *wavelengths, QVector<double> *ramanShifts, QVector<double> *wavenumbers)>
        lastAcquisitionAxes;
    std::function<QVector<double>()> lastRawSpectrum;
    // export side
    std::function<bool(double *start, double *end)> exportXClip;
    std::function<LiveFilterSwitches()> liveFilterSwitches;
    std::function<void(double ms)> addReadTime;
    // May return null, which counts the same as an unset callable: the base class then supplies
    // the panel.
    std::function<ColourResultPanel *()> colourPanel;
    // An empty map still counts as results; only leaving the callable unset makes colourResults()
    // answer false.
    std::function<QVariantMap()> colourResults;
    std::function<QList<FollowUpFileText::TimedSeries>(int collectState)> timeSeriesSource;
    // period page
    std::function<QString()> periodSavePath;
    std::function<QString()> periodCounterText;
    std::function<int()> ultraFastState;
    std::function<void(bool)> setPeriodFrameNumbers;
    // light hardware
    std::function<bool(const QString &key)> deviceHasOnboardLed;
    std::function<void(double nm)> setSerialLaserExcitation;

};

// The neighbours that hand each request to its callable.
struct PanelHookHosts : DeviceChromeHost,
                        DeviceModeHost,
                        DeviceRemoteHost,
                        DeviceRecordHost,
                        DeviceExportHost,
                        DevicePeriodHost,
                        DeviceLightHost
{
    // Keeps a reference, not a copy, so the PanelHooks must outlive this object; an owner holding
    // both declares the hooks first.
    explicit PanelHookHosts(PanelHooks &hooks) : hooks(hooks) {}
    // A panel that outlives the hosts falls back to its absent neighbours.
    ~PanelHookHosts() override
    {
        // The QPointer turns null when the panel is destroyed, so panel and hosts may go in either
        // order; a raw pointer would dangle if the panel went first. The commas join the seven
        // resets into one statement under the if.
        if (installedOn)
            installedOn->setChromeHost(nullptr), installedOn->setModeHost(nullptr), installedOn->setRemoteHost(nullptr),
                installedOn->setRecordHost(nullptr), installedOn->setExportHost(nullptr),
                installedOn->setPeriodHost(nullptr), installedOn->setLightHost(nullptr);
    }
    PanelHooks &hooks;
    // Remembers a single panel, the one last given to install(), and the destructor detaches that
    // one only; use one PanelHookHosts per panel.
    QPointer<DevicePanel> installedOn;

    // The same object is passed seven times, converted to a different base class each time. The
    // panel receives plain pointers into this object, which is why the destructor has to take them
    // back.
    void install(DevicePanel &panel)
    {
        installedOn = &panel;
        panel.setChromeHost(this);
        panel.setModeHost(this);
        panel.setRemoteHost(this);
        panel.setRecordHost(this);
        panel.setExportHost(this);
        panel.setPeriodHost(this);
        panel.setLightHost(this);
    }

    // Falls back to the base class instead of dropping the tip, so a test without this callable
    // gets the neighbour's own handling.
    void showTip(const QString &text, int ms) override
    {
        if (hooks.windowShowTip)
            hooks.windowShowTip(text, ms);
        else
            DeviceChromeHost::showTip(text, ms);
    }
    // Without a callable the percentage is dropped, with no call to the base class; the other void
    // requests work the same way, except showTip() and setSerialLaserExcitation().
    void updateProgress(int percent) override
    {
        if (hooks.windowUpdateProgress)
            hooks.windowUpdateProgress(percent);
    }
    void collectFinished() override
    {
        if (hooks.windowCollectFinished)
            hooks.windowCollectFinished();
    }
    void setActionEnabled(const QString &text, bool on) override
    {
        if (hooks.setWindowActionEnabled)
            hooks.setWindowActionEnabled(text, on);
    }
    void setActionVisible(const QString &text, bool on) override
    {
        if (hooks.setWindowActionVisible)
            hooks.setWindowActionVisible(text, on);
    }
    void setSerialActionText(const QString &text) override
    {
        if (hooks.setSerialActionText)
            hooks.setSerialActionText(text);
    }

    void applyModePages(int mode) override
    {
        if (hooks.applyWindowModePages)
            hooks.applyWindowModePages(mode);
    }
    void applyLightPreset(int preset) override
    {
        if (hooks.applyWindowLightPreset)
            hooks.applyWindowLightPreset(preset);
    }
    void setOperationWidgetsEnabled(int mode, bool on) override
    {
        if (hooks.setOperationWidgetsEnabled)
            hooks.setOperationWidgetsEnabled(mode, on);
    }
    void cancelExternalTriggers() override
    {
        if (hooks.cancelExternalTriggers)
            hooks.cancelExternalTriggers();
    }
    void reimportBlackbodyCalibration() override
    {
        if (hooks.reimportBlackbodyCalibration)
            hooks.reimportBlackbodyCalibration();
    }

    // The first operand asks whether a callable is set and the second calls it. The order matters,
    // since calling an empty std::function throws std::bad_function_call.
    bool serverConnected() const override { return hooks.remoteServerConnected && hooks.remoteServerConnected(); }
    void reply(int command, int code, const QString &text) override
    {
        if (hooks.remoteReply)
            hooks.remoteReply(command, code, text);
    }
    void sendSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                      const QVector<double> &spectrum) override
    {
        if (hooks.remoteSpectrumReply)
            hooks.remoteSpectrumReply(wavelengths, dark, spectrum);
    }
    bool clientConnected() const override { return hooks.remoteClientConnected && hooks.remoteClientConnected(); }
    void sendLampSwitch(bool open) override
    {
        if (hooks.remoteSendLampSwitch)
            hooks.remoteSendLampSwitch(open);
    }
    void sendSubsectionIntegral(bool open, uint sliceUs) override
    {
        if (hooks.remoteSendSubsectionIntegral)
            hooks.remoteSendSubsectionIntegral(open, sliceUs);
    }

    void countSavedFrame() override
    {
        if (hooks.countSavedFrame)
            hooks.countSavedFrame();
    }
    // False means that no axes are known, and the three vectors are then left as the caller passed
    // them.
    bool lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                             QVector<double> *wavenumbers) const override
    {
        if (!hooks.lastAcquisitionAxes)
            return false;
        hooks.lastAcquisitionAxes(wavelengths, ramanShifts, wavenumbers);
        return true;
    }
    QVector<double> lastRawSpectrum() const override { return hooks.lastRawSpectrum ? hooks.lastRawSpectrum() : QVector<double>(); }

    // With no callable the answer is false and neither limit is written, so a caller has to look
    // at the result before using start and end.
    bool xClip(double *start, double *end) const override { return hooks.exportXClip && hooks.exportXClip(start, end); }
    LiveFilterSwitches liveFilterSwitches() const override
    {
        return hooks.liveFilterSwitches ? hooks.liveFilterSwitches() : LiveFilterSwitches();
    }
    void addReadTime(double ms) override
    {
        if (hooks.addReadTime)
            hooks.addReadTime(ms);
    }
    // Has to return a reference, so a null pointer cannot be passed on: both an unset callable and
    // one that returns null end at the base class's panel.
    ColourResultPanel &colourPanel() const override
    {
        ColourResultPanel *panel = hooks.colourPanel ? hooks.colourPanel() : nullptr;
        return panel ? *panel : DeviceExportHost::colourPanel();
    }
    // Without a callable the caller's map stays untouched; with one it is replaced as a whole, not
    // merged.
    bool colourResults(QVariantMap *results) const override
    {
        if (!hooks.colourResults)
            return false;
        *results = hooks.colourResults();
        return true;
    }
    QList<FollowUpFileText::TimedSeries> timeSeries(int collectState) const override
    {
        return hooks.timeSeriesSource ? hooks.timeSeriesSource(collectState) : QList<FollowUpFileText::TimedSeries>();
    }

    QString savePath() const override { return hooks.periodSavePath ? hooks.periodSavePath() : QString(); }
    QString counterText() const override { return hooks.periodCounterText ? hooks.periodCounterText() : QStringLiteral(""); }
    // Without a callable the state is 0, so a test that needs another state has to set one.
    int ultraFastState() const override { return hooks.ultraFastState ? hooks.ultraFastState() : 0; }
    void setFrameNumbers(bool on) override
    {
        if (hooks.setPeriodFrameNumbers)
            hooks.setPeriodFrameNumbers(on);
    }

    bool hasOnboardLed(const QString &key) const override { return hooks.deviceHasOnboardLed && hooks.deviceHasOnboardLed(key); }
    // Like showTip(), hands the value to the base class when no callable is set.
    void setSerialLaserExcitation(double nm) override
    {
        if (hooks.setSerialLaserExcitation)
            hooks.setSerialLaserExcitation(nm);
        else
            DeviceLightHost::setSerialLaserExcitation(nm);
    }
};
