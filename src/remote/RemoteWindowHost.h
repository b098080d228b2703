#pragma once

#include <QString>

// The window's frame as the remote link reaches it: the status bar, its message boxes and tips,
// and the controls it switches on once a controlled instance is ready. Every member has a default
// that stands for "window absent": nothing is shown, nothing changes.
class RemoteWindowHost
{
public:
    virtual ~RemoteWindowHost();

    // The status bar's remote-status text.
    virtual void showRemoteStatus(const QString &text) { Q_UNUSED(text); }
    // A critical box with no parent window.
    virtual void showCritical(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
    // An information box over the main window.
    virtual void showInformation(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
    // A passing note over the window.
    virtual void showToast(const QString &text) { Q_UNUSED(text); }
    // The periodic-collection page's start button "开始周期采集".
    virtual void enablePeriodicCollectStart() {}
    // The controlled spectrometer is ready: the actions "单次", "连续", "保存明光谱", "保存背景", the
    // device panel's laser group "激光器", and its laser-auto button switched on.
    virtual void enableRemoteAcquisition() {}

    // The host of an absent window.
    static RemoteWindowHost *none();
};
