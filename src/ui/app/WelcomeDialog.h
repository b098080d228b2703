#pragma once

#include "WorkbenchCodes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The running-mode chooser shown at start while the registry value
// "show_notice" is 1. The window makes it once, with no parent, and keeps it,
// so it shows the last choice again; the window switches modes on its signal.
class WelcomeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget *parent = nullptr);

    QRadioButton *normalRadio = nullptr;
    QRadioButton *ramanRadio = nullptr;
    QRadioButton *transRadio = nullptr;
    QRadioButton *reflexRadio = nullptr;
    QRadioButton *radiaRadio = nullptr;
    QRadioButton *laserGaugeRadio = nullptr;
    QPushButton *okButton = nullptr;
    QLabel *titleLabel = nullptr;
    QCheckBox *noticeCheck = nullptr;

signals:
    // A mode was confirmed and stored; the window switches to it.
    void runningModeChosen(RUNNING_MODE mode);

public slots:
    // Stores the checked mode, announces it, turns the chooser off for later
    // starts when asked, and hides.
    void accept() override;
};
