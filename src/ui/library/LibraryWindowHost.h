#pragma once

#include <QString>

class QWidget;

// What the library browser needs of the window: the device panel's busy spinner, the library
// actions and tab, the network login, the status bar and the parent of its message boxes. The
// window implements it; tests give their own. Every default answers "nothing there".
class LibraryWindowHost
{
public:
    virtual ~LibraryWindowHost() = default;

    // The device panel's waiting spinner.
    virtual void setBusy(bool on) { Q_UNUSED(on) }
    // The window's detection and add-to-library actions renamed and the library tab's icon
    // (an empty path: none) for the local or the cloud library.
    virtual void showLibraryType(const QString &detectionText, const QString &addText, const QString &iconPath)
    {
        Q_UNUSED(detectionText)
        Q_UNUSED(addText)
        Q_UNUSED(iconPath)
    }
    // Runs the login dialog; 1 when the library of the running mode is logged in to the network.
    virtual int loginNetworkDB() { return 0; }
    // The status bar's synchronisation label and bar: shown (from 0) or hidden, and the progress.
    virtual void showSyncProgress(bool shown) { Q_UNUSED(shown) }
    virtual void setSyncProgress(int value) { Q_UNUSED(value) }
    // The status bar's operation progress, in percent.
    virtual void updateProgress(int value) { Q_UNUSED(value) }
    // A passing note over the window.
    virtual void showToast(const QString &text, int ms)
    {
        Q_UNUSED(text)
        Q_UNUSED(ms)
    }
    // The parent of the browser's message boxes.
    virtual QWidget *dialogParent() const { return nullptr; }
};
