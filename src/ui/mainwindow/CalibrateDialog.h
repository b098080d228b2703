#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// What the medium dialog of the Raman X-axis calibration needs of the window. The defaults are a
// window with no plot in Raman shift and no acquisition to start: OK refuses.
class CalibrateDialogHost
{
public:
    virtual ~CalibrateDialogHost() = default;
    // The plot's x unit (the setting "xaxis_type"; 2 is the Raman shift).
    virtual int xAxisType() const { return 0; }
    // The window's pending calibration substance (0 none).
    virtual void setCalibrationStandard(int code) { Q_UNUSED(code); }
    // The in-memory per-pixel offsets are dropped; the table itself stays until a new one is
    // written.
    virtual void forgetAxisOffsets() {}
    // One single acquisition for the calibration; false when it could not start.
    virtual bool startAcquisition() { return false; }
};

// The medium dialog "拉曼X轴校正": the medium combo beside its label and the two buttons. OK
// refuses unless the plot shows the Raman shift; otherwise it sets the pending substance, starts
// one acquisition and closes. Cancel only closes.
class CalibrateDialog : public QDialog
{
    Q_OBJECT
public:
    // The host outlives the dialog.
    explicit CalibrateDialog(CalibrateDialogHost &host, QWidget *parent = nullptr);

    // The substance code of a combo entry: "聚苯乙烯" 2, "硅片" 1, "乙腈" 3, "乙醇" 4 (0 otherwise).
    static int standardForMedium(int comboIndex);

public Q_SLOTS:
    void okFunc();
    void cancelFunc();

private:
    QComboBox *mediumCombo = nullptr; // "校准介质:"
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    CalibrateDialogHost &host;
};
