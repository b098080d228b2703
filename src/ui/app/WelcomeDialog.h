#pragma once

#include "WorkbenchCodes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The running-mode chooser shown at start while the registry value
// "show_notice" is 1. Process-wide, created on first use with no parent and
// kept for the life of the process, so it shows the last choice again.
class WelcomeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget *parent = nullptr);

    static WelcomeDialog *getInstance();
    // Deletes the instance (tests).
    static void resetInstance();

    // The main window's part of a mode switch. The window installs it, since
    // this library sits below the window; without it only the code is stored.
    using ModeSwitcher = std::function<void(RUNNING_MODE)>;
    static void setModeSwitcher(ModeSwitcher switcher);

    QRadioButton *normalRadio = nullptr;
    QRadioButton *ramanRadio = nullptr;
    QRadioButton *transRadio = nullptr;
    QRadioButton *reflexRadio = nullptr;
    QRadioButton *radiaRadio = nullptr;
    QRadioButton *laserGaugeRadio = nullptr;
    QPushButton *okButton = nullptr;
    QLabel *titleLabel = nullptr;
    QCheckBox *noticeCheck = nullptr;

public slots:
    // Stores the checked mode, switches the window to it, turns the chooser
    // off for later starts when asked, and hides.
    void accept() override;
};
