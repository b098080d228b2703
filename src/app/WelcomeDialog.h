#pragma once

#include <QDialog>

// The running-mode chooser shown at start while the registry value
// "show_notice" is 1. Process-wide, created on first use with no parent.
// This form carries the window but no mode choices, and says so: the main
// window does not show an empty box.
class WelcomeDialog : public QDialog
{
    Q_OBJECT
public:
    static WelcomeDialog *getInstance();
    // Whether the chooser has running modes to offer.
    bool offersModes() const { return false; }
    // Deletes the instance (tests).
    static void resetInstance();

private:
    WelcomeDialog();
};
