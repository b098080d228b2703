#pragma once

// The export settings as the window keeps them, which the record page's saving and export apply.
class RecordExportHost
{
public:
    virtual ~RecordExportHost();

    // The window's copy of the export settings' y rounding.
    virtual bool exportRounding(int *mode) const = 0;
    // The window's copy of the export settings' x clip: true when enabled, with its bounds.
    // Without a window of its own the stored export settings hold.
    virtual bool exportClip(double *start, double *end) const;
};
