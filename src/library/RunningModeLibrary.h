#pragma once

class DbManager;

// Where the login, the library page and the synchronisation find the library of the running
// mode (the Raman library in Raman mode, the near-infrared one otherwise): the window answers
// from the two libraries it owns, so the answer follows the mode. The default knows no library.
class RunningModeLibrary
{
public:
    virtual ~RunningModeLibrary() = default;
    // Null while there is none.
    virtual DbManager *runningModeLibrary() const { return nullptr; }

    // The answer without a window.
    static const RunningModeLibrary &none()
    {
        static const RunningModeLibrary absent;
        return absent;
    }
};
