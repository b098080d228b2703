#pragma once

// The running and display mode the record page's commands follow.
class RecordModeHost
{
public:
    virtual ~RecordModeHost();

    // 1 raw, 2 dark-subtracted, 3 processed spectra shown.
    virtual int currentDisplayMode() const = 0;
    virtual int currentRunningMode() const = 0;
    // The mode chosen, never a reference sub-code waiting for its spectrum.
    virtual int chosenRunningMode() const = 0;
};
