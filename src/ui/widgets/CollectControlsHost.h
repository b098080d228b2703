#pragma once

// The window's collection controls and its progress bar, as the pages that block the window
// while they run (a model run, a judge, a sequence) switch them.
class CollectControlsHost
{
public:
    virtual ~CollectControlsHost() = default;
    virtual void disableCollectControls() = 0;
    virtual void enableCollectControls() = 0;
    virtual void updateProgress(int value) = 0;
};
