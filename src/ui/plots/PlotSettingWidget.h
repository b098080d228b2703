#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QRadioButton;

// "视图范围": fixed or automatic x and y ranges of the spectrum plots. The values
// live in the settings store ([Plot] x/yaxis_autorange, _min, _max); the dialog
// loads them once when built and stores them only on a valid OK.
class PlotSettingWidget : public QDialog
{
    Q_OBJECT
public:
    explicit PlotSettingWidget(QWidget *parent = nullptr);

    // Shown the first time: the dialog's controls are made then (see ensureControls).
    void setVisible(bool visible) override;

private:
    friend struct PlotSettingWidgetProbe;
    // The dialog's controls, made on its first showing or first use, with the values it loaded
    // when built: a dialog the operator has not opened costs the window's start nothing but its
    // frame.
    void ensureControls() const;
    void createControls();
    struct StartValues
    {
        bool xAuto = false;
        bool yAuto = false;
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
    } start;
    QRadioButton *xFixedButton = nullptr;
    QRadioButton *xAutoButton = nullptr;
    QDoubleSpinBox *xMinSpin = nullptr;
    QDoubleSpinBox *xMaxSpin = nullptr;
    QRadioButton *yFixedButton = nullptr;
    QRadioButton *yAutoButton = nullptr;
    QDoubleSpinBox *yMinSpin = nullptr;
    QDoubleSpinBox *yMaxSpin = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public Q_SLOTS:
    void onXAxisFixedToggled(bool fixed);
    void onYAxisFixedToggled(bool fixed);
    // Refuses a fixed range whose minimum is not below its maximum; otherwise stores and accepts.
    void okFunc();
};
