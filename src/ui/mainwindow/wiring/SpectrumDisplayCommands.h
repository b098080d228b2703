#pragma once

// The window's display of the spectra as the stage and concentration pages drive it: the display
// mode its buttons switch, and its plot-scale commands, which a scan's result view holds still.
// The window implements it; tests give their own.
class SpectrumDisplayCommands
{
public:
    virtual ~SpectrumDisplayCommands() = default;
    // The window's display commands themselves: the raw spectra, as the display mode's first
    // button shows them, and the processed spectra, as its third shows them.
    virtual void originalMode() = 0;
    virtual void currentReduceDarkMode() = 0;
    // Enables or disables the maximise, fit and custom scale commands.
    virtual void setScaleCommandsEnabled(bool on) = 0;
};
