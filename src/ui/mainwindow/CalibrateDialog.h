#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

// What the medium dialog of the Raman X-axis calibration needs of the window.
struct CalibrateDialogHost
{
    // The plot's x unit (the setting "xaxis_type"; 2 is the Raman shift).
    std::function<int()> xAxisType;
    // The window's pending calibration substance (0 none).
    std::function<void(int code)> setCalibrationStandard;
    // The in-memory per-pixel offsets are dropped; the table itself stays until a new one is
    // written.
    std::function<void()> forgetAxisOffsets;
    // One single acquisition for the calibration; false when it could not start.
    std::function<bool()> startAcquisition;
};

// The medium dialog "拉曼X轴校正" in its least form: the medium combo and the two buttons. OK
// refuses unless the plot shows the Raman shift; otherwise it sets the pending substance, starts
// one acquisition and closes. Cancel only closes.
class CalibrateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrateDialog(const CalibrateDialogHost &host, QWidget *parent = nullptr);

    // The substance code of a combo entry: "聚苯乙烯" 2, "硅片" 1, "乙腈" 3, "乙醇" 4 (0 otherwise).
    static int standardForMedium(int comboIndex);

    QComboBox *mediumCombo = nullptr; // "校准介质:"
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public Q_SLOTS:
    void okFunc();
    void cancelFunc();

private:
    CalibrateDialogHost host;
};
