#pragma once

#include <QDialog>

// The running-mode chooser shown at start while the registry value
// "show_notice" is 1. Process-wide, created on first use with no parent.
// This form only carries the window; the mode choices arrive with the chooser itself.
class WelcomeDialog : public QDialog
{
    Q_OBJECT
public:
    static WelcomeDialog *getInstance();
    // Deletes the instance (tests).
    static void resetInstance();

private:
    WelcomeDialog();
};
