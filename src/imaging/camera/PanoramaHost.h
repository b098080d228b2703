#pragma once

#include <QString>

// What the panorama window needs of its neighbours: whether the field of view was set in the
// standardisation window, the small preview's field of view, a file name (through the window's
// prompter) and the stage panel's progress bar. The default has no field of view, so a panorama
// without a window is refused.
class PanoramaHost
{
public:
    virtual ~PanoramaHost() = default;
    // The field of view was applied and stored at least once.
    virtual bool rulerSet() { return false; }
    // The small preview's field of view in mm.
    virtual double fieldOfViewX() { return 0; }
    virtual double fieldOfViewY() { return 0; }
    // The file to write; empty: cancelled.
    virtual QString askFileName() { return QString(); }
    // Percent of the tiles taken, for the stage panel's progress bar.
    virtual void showCollectProgress(int /*percent*/) {}
};
