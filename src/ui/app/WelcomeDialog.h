#pragma once

#include "app/WorkbenchCodes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class WorkbenchState;

// The running-mode chooser shown at start while the registry value
// "show_notice" is 1. The window makes it once, with no parent, and keeps it,
// so it shows the last choice again; the choice goes to the workbench state (which the settings
// store keeps) and the window switches modes on its signal.
class WelcomeDialog : public QDialog
{
    Q_OBJECT
public:
    // The state outlives the dialog.
    explicit WelcomeDialog(WorkbenchState &state, QWidget *parent = nullptr);

private:
    friend struct WelcomeDialogProbe;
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
    // A mode was confirmed and chosen in the state; the window switches to it.
    void runningModeChosen(RUNNING_MODE mode);

public slots:
    // Chooses the checked mode, announces it, turns the chooser off for later
    // starts when asked, and hides.
    void accept() override;

private:
    WorkbenchState &workbench;
};
