#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QRadioButton;

// "视图范围": fixed or automatic x and y ranges of the spectrum plots. The values
// live in the settings store ([Plot] x/yaxis_autorange, _min, _max); the dialog
// loads them when built (and again at each later showing) and stores them only on a valid
// OK. The window keeps one instance: a showing that ends without OK puts back the values it
// was opened with.
class PlotSettingWidget : public QDialog
{
    Q_OBJECT
public:
    explicit PlotSettingWidget(QWidget *parent = nullptr);

    // Shown the first time: the dialog's controls are made then (see ensureControls).
    void setVisible(bool visible) override;
    // Cancel, Escape or the title bar's close: the controls go back to what they showed when
    // opened, so the next showing offers the stored ranges, not the ones given up.
    void done(int result) override;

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
    // What the controls showed when the dialog was last opened.
    StartValues opened;
    void showValues(const StartValues &values);
    StartValues shownValues() const;
    static StartValues storedValues();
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
