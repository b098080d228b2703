#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class SessionSpectrometers;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QVBoxLayout;

// One spectrometer of the synchronised set as the dialog shows it.
struct SpliceDeviceInfo
{
    QString serialNumber;
    double firstWavelength = 0; // nm, first value of the device's axis
    double lastWavelength = 0;  // nm, last value of the device's axis
};

// "光谱拼接点设置": where the spliced spectrum passes from one spectrometer of the
// synchronised set to the next, and whether the steps at the joins are corrected.
// Applying stores the points and the switch, rebuilds the synchronised set and then
// tells the owner, which re-joins what depends on the splice points.
class SplicePointsSettingDlg : public QDialog
{
    Q_OBJECT
public:
    // The parent is not passed on: the dialog stands alone.
    SplicePointsSettingDlg(SessionSpectrometers &spectrometers, QWidget *parent = nullptr);

private:
    friend struct SplicePointsSettingDlgProbe;
    QPushButton *applyButton = nullptr;
    QPushButton *closeButton = nullptr;
    QCheckBox *correctionCheck = nullptr;
    QVector<QDoubleSpinBox *> spliceSpins;    // one per neighbouring pair, in device order

public:
    QVector<SpliceDeviceInfo> devices;        // synchronised order (ascending first wavelength)

signals:
    // The step correction switch as stored by apply (before the set is rebuilt).
    void baseLineAlignmentApplied(bool on);
    // Apply has stored the points, rebuilt the set and shown its tip.
    void splicePointsApplied();

public slots:
    void onApplyBtnClicked(bool checked = false);

private:
    void fillDeviceList(QVBoxLayout *layout, QVector<SpliceDeviceInfo> &list);

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
