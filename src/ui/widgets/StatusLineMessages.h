#pragma once

class QString;

// The window's status line as the dialogs and pages write to it: a passing message on the
// status bar and the device temperature beside the operation text.
class StatusLineMessages
{
public:
    virtual ~StatusLineMessages() = default;
    // A message on the status bar, held for ms milliseconds (0: until the next one).
    virtual void showStatusMessage(const QString &text, int ms) = 0;
    virtual void showTemperatureText(const QString &text) = 0;
};
