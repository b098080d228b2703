#pragma once

class QString;

// What the library page's host asks of the window itself: the names of its detection and
// add-to-library commands, the network login and the status bar's synchronisation bar. The
// window implements it.
class LibraryWindowCommands
{
public:
    virtual ~LibraryWindowCommands() = default;

    // The detection and add-to-library commands renamed for the local or the cloud library.
    virtual void renameLibraryCommands(const QString &detectionText, const QString &addText) = 0;
    // Runs the login dialog; 1 when the library of the running mode is logged in to the network.
    virtual int loginNetworkDB() = 0;
    // The synchronisation label and bar: shown (from 0) or hidden, and the progress.
    virtual void showSyncProgress(bool shown) = 0;
    virtual void setUploadvalue(int value) = 0;
};
