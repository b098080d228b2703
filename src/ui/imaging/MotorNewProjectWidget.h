#pragma once

#include "imaging/slope/SlopeProject.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SlopeDeviceHost;
class SlopeStageHost;

// The slope project "设置测试参数": sample, acquisition settings, wavelength, absorbance window
// and point count. Confirming stores the form under "concentrationparam", applies the
// acquisition settings to the device panel and prepares the stage panel's one-row scan grid.
// The slope panel owns it and reads and changes its values.
class MotorNewProjectWidget : public QDialog
{
    Q_OBJECT
public:
    MotorNewProjectWidget(SlopeDeviceHost &device, SlopeStageHost &stage);

    SlopeProject &values() { return project; }
    const SlopeProject &values() const { return project; }

    // Shown the first time: the form's controls are made then (see ensureControls).
    void setVisible(bool visible) override;
    // Cancel, Escape or the title bar's close: the form goes back to what it showed when
    // opened; the project in force and the stored one were never changed.
    void done(int result) override;

public slots:
    void okButtonChecked();
    void cancelButtonChecked();

private:
    // The form's controls, made on its first showing or first use: a dialog the operator has not
    // opened costs the window's start nothing but its frame. The project starts on the stored
    // one either way.
    void ensureControls() const;
    void createControls();
    SlopeProjectForm form() const;
    void showForm(const SlopeProjectForm &f);
    // What the form starts with: the stored project's fields.
    SlopeProjectForm startForm;
    // What the form showed when the dialog was last opened.
    SlopeProjectForm openedForm;

    SlopeDeviceHost &device;
    SlopeStageHost &stage;
    SlopeProject project;
    QLineEdit *sampleNameEdit = nullptr;
    QLineEdit *integrationEdit = nullptr;
    QLineEdit *averageEdit = nullptr;
    QLineEdit *wavelengthEdit = nullptr;
    QLineEdit *beginAbsEdit = nullptr;
    QLineEdit *endAbsEdit = nullptr;
    QLineEdit *pointCountEdit = nullptr;
    QCheckBox *flashCheck = nullptr;
    QLineEdit *flashEdit = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
