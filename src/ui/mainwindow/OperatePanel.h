#pragma once

#include <QTabWidget>
#include <QVector>

class DevicePanel;
class QWidget;
class RadiometryHost;
class RecordPageHost;
class SpectrumDisplayCommands;
class NewRadioCalibration;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class WorkbenchState;

// The window's page for transmission, reflection and radiometric work: the standard-file imports,
// the transmittance/absorbance display, the two-lamp calibration panel and the blackbody
// calibration. The computation lives in BlackbodyCalibration and StdFileReader; this page wires
// them to the window, the device panel and the settings.
class OperatePanel : public QTabWidget
{
    Q_OBJECT
public:
    // device: the panel whose references and session the page's imports fill; radiometry: what
    // the calibration widgets use of the window; records and display: the record store, the plot
    // of the current display and the switch to the processed one.
    OperatePanel(DevicePanel &device, RadiometryHost *radiometry, RecordPageHost &records,
                 SpectrumDisplayCommands &display, const WorkbenchState &state, QWidget *parent);

    // The reference sub-code the window stores a dark (kind 2), dark-of-white (kind 1) or bright
    // (any other kind) reference under, in the workbench's running mode.
    int referenceCode(int kind) const;
    // The same for a given running mode.
    static int referenceCodeFor(int runningMode, int kind);
    // The lamp's Planck curve over the axis (nm), summing to the power in the page.
    QVector<double> planckCurve(const QVector<double> &wavelengths) const;

    // The standard-file import buttons, as the running mode and the light preset allow them.
    enum StandardFile { TransStandardFile, ReflexStandardFile, RadiaStandardFile };
    void setStandardFileEnabled(StandardFile file, bool on);
    // The groups a running mode shows or hides.
    enum Section { DisplayModeSection, RadiationSection, RadiationCalcSection };
    void setSectionVisible(Section section, bool on);
    // Whether the display mode shows absorbance (otherwise transmittance).
    bool absorbanceShown() const;

    // The splice points changed: the two-lamp calibration inside the radiation group is joined
    // again at the new ones.
    void rejoinTwoLampCalibration();

    // The files the page writes and reads, in the current device's reference folder.
    static QString blackbodyFilePath();
    static QString twoLampFilePath();

signals:
    // The display mode switched between absorbance (true) and transmittance.
    void absorbanceShownChanged(bool shown);

public slots:
    void signalDarkFunc();
    void transFileFunc();
    void reflexFileFunc();
    void radiaFileFunc();
    void newRadiaFileFunc();
    void onPreviewBlackbodyRadiationBtnClicked();
    void onBlackbodyAdjustBtnClicked();
    void onImportBlackbodyAdjustFileClicked();
    void transDisplay(bool on);
    void absorbDisplay(bool on);

private:
    friend struct OperatePanelProbe;
    // The two-lamp calibration panel inside the radiation group.
    NewRadioCalibration *radioCalibration = nullptr;
    QPushButton *transFileButton = nullptr;      // "导入透射标准文件"
    QPushButton *reflexFileButton = nullptr;     // "导入反射标准文件"
    QPushButton *radiaFileButton = nullptr;      // "导入指定游标辐射标准文件"
    QGroupBox *standardFileBox = nullptr;        // "透射反射[标准文件]"
    QGroupBox *radiationBox = nullptr;           // "辐射测量"
    QGroupBox *displayModeBox = nullptr;         // "显示模式"
    QRadioButton *transmittanceRadio = nullptr;  // "透射率"
    QRadioButton *absorbanceRadio = nullptr;     // "吸光度"
    QGroupBox *advancedBox = nullptr;            // "高级设置"
    QComboBox *calibrationIntervalCombo = nullptr; // "标定文件间隔:" (read by nothing)
    QGroupBox *radiationCalcBox = nullptr;       // "计算辐射测量"
    QSpinBox *lampPowerSpin = nullptr;           // "光源功率(μW)"
    QDoubleSpinBox *lampTemperatureSpin = nullptr; // "光源温度(K)"
    QPushButton *previewButton = nullptr;        // "预览计算辐射曲线"
    QPushButton *blackbodyAdjustButton = nullptr; // "生成校准文件"
    QPushButton *importBlackbodyButton = nullptr; // "导入计算校准文件"
    QLabel *statusLabel = nullptr;

    void importStandardFiles(int kind);
    void showDisplay(int ritMode);
    QVector<double> currentWavelengths() const;

    DevicePanel &devicePanel;
    RadiometryHost *radiometry;
    RecordPageHost &records;
    SpectrumDisplayCommands &display;
    const WorkbenchState &state;
};
