#pragma once

// The window's collect actions as a periodic run switches them: off while the run holds the
// device, back with the collect controls when it ends.
class PeriodCollectActions
{
public:
    virtual ~PeriodCollectActions() = default;
    // Off: the continuous, dark, signal-dark and light collect actions and the collect controls.
    // On: the collect controls come back.
    virtual void setPeriodCollectActionsEnabled(bool on) = 0;
};
