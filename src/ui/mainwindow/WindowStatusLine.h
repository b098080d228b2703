#pragma once

#include "ui/widgets/StatusLineMessages.h"

#include <QPointer>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;
class QToolBar;
class QWidget;

// The window's progress and status widgets: the progress of long operations at the right end of
// the "About" tool bar, the operation and temperature texts on the left of the status bar, and at
// its right end the remote-control state and the library synchronisation. The window's start-up
// makes them in three steps and their bars own them; what a widget not made yet would show is
// dropped.
class WindowStatusLine : public StatusLineMessages
{
public:
    // "进度：" and its bar (0 to 100) after the tool bar's last entry.
    void buildProgress(QToolBar &bar);
    // The permanent widgets: the remote-control state and "同步进度：" with its bar, hidden.
    void buildPermanentWidgets(QStatusBar &bar);
    // The operation text (object name "statusTextLabel") and the temperature text, each at least
    // 250 wide, children of the window.
    void buildTexts(QWidget &window, QStatusBar &bar);

    // The tool-bar progress; at its maximum the operation text says "操作完成".
    void showProgress(int value);
    // The progress at 100 at the end of an acquisition; true when that is the bar's end.
    bool completeProgress();
    // A command's report as the operation text (the empty text leaves the line as it is).
    void showStatus(const QString &text);
    void showTemperature(const QString &text);
    // The operation text with the seconds an acquisition has still to run, in the temperature's
    // place.
    void showSecondsLeft(int seconds);
    // The end of an acquisition the operator stopped: "采集已停止" in the countdown's place.
    void showStopped();
    void showRemoteState(const QString &text);
    // The synchronisation's label and bar shown (the bar from 0) or hidden.
    void showSync(bool shown);
    // The synchronisation's progress; the bar only rises.
    void advanceSync(int value);
    // StatusLineMessages: the status bar's passing message (none before the bar is made) and the
    // temperature text.
    void showStatusMessage(const QString &text, int ms) override;
    void showTemperatureText(const QString &text) override { showTemperature(text); }

    QLabel *progressLabel() const { return progressText; }
    QProgressBar *progressBar() const { return progress; }
    QLabel *statusTextLabel() const { return statusText; }
    QLabel *temperatureLabel() const { return temperatureText; }
    QLabel *remoteStatusLabel() const { return remoteText; }
    QLabel *syncProgressLabel() const { return syncText; }
    QProgressBar *syncProgressBar() const { return syncProgress; }

private:
    // The window's status bar, once the permanent widgets are on it (the window owns it).
    QPointer<QStatusBar> statusBar;
    QLabel *progressText = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *statusText = nullptr;
    QLabel *temperatureText = nullptr;
    QLabel *remoteText = nullptr;
    QLabel *syncText = nullptr;
    QProgressBar *syncProgress = nullptr;
};
