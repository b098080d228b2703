#pragma once

#include "calibration/RadiometricCalibrationStore.h"
#include "calibration/TwoLampCalibration.h"

#include <QWidget>

class SessionSpectrometers;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadiometryHost;

// The two-lamp radiometric calibration panel: certified lamp files, light and dark spectra of
// each lamp on the spectrometers in use, generation of a named calibration (one coefficient file
// per spectrometer under "RadiometricCalibration/<name>/"), and the import that joins the
// coefficients at the splice points and installs them in the device panel. The computation lives
// in TwoLampCalibration and RadiometricCalibrationStore; the panel wires them to its controls.
class NewRadioCalibration : public QWidget
{
    Q_OBJECT
public:
    // host: the window's services (not owned); without one nothing can be measured or installed.
    NewRadioCalibration(SessionSpectrometers &spectrometers, RadiometryHost *host = nullptr, QWidget *parent = nullptr);
    ~NewRadioCalibration() override;

private:
    // ---- widgets ----------------------------------------------------------------------------
    // The controls; tests reach them through NewRadioCalibrationProbe.
    friend struct NewRadioCalibrationProbe;
    QPushButton *downloadButton = nullptr;        // "下载定标文件格式"
    QGroupBox *lamp1Group = nullptr;              // "标准灯源一：采集模块"
    QLineEdit *lamp1PathEdit = nullptr;
    QPushButton *lamp1ImportButton = nullptr;     // "导入定标文件"
    QPushButton *lamp1LightButton = nullptr;      // "灯源一明光谱"
    QPushButton *lamp1DarkButton = nullptr;       // "灯源一暗光谱"
    QGroupBox *lamp2Group = nullptr;              // "标准灯源二：采集模块"
    QLineEdit *lamp2PathEdit = nullptr;
    QPushButton *lamp2ImportButton = nullptr;
    QPushButton *lamp2LightButton = nullptr;      // "灯源二明光谱"
    QPushButton *lamp2DarkButton = nullptr;       // "灯源二暗光谱"
    QPushButton *generateButton = nullptr;        // "生成校准文件"
    QLabel *importStateLabel = nullptr;           // "未导入"
    QComboBox *calibrationList = nullptr;
    QPushButton *deleteButton = nullptr;          // "删除校准文件"
    QPushButton *importButton = nullptr;          // "导入校准文件"

public:
    // ---- state --------------------------------------------------------------------------------
    // The lamp data, spectra, times, name and folder of a generation.
    TwoLampCalibration calibration;
    // The loaded coefficient files of the last import.
    RadiometricCalibrationStore store;
    bool calibrationLoaded = false;

    // ---- operations -----------------------------------------------------------------------------
    // Reads lamp 1's or lamp 2's certified file (the path in its field) under key.
    bool loadLampFile(int lamp, const QString &lampDataKey);
    bool loadLampFile(QObject *sendingButton, const QString &lampDataKey);
    bool askCalibrationName();
    bool prepareCalibrationFolder();
    void fillCalibrationList();
    // Removes a calibration folder inside the radiometric calibration directory.
    bool removeCalibrationFolder(const QString &path);
    // True when lamp 1 or 2 can be calibrated on every open spectrometer; tells why not.
    bool checkLampInputs(int lamp);
    void calibrateSingleLamp(int lamp);
    void calibrateTwoLamps();
    // The devices a measurement or an import covers.
    QStringList devicesInUse() const;
    // The loaded coefficients of the devices joined at the stored splice points.
    void joinLoadedCalibration(const QStringList &deviceKeys, QVector<double> &wavelengths,
                               QVector<double> &coefficients) const;

public Q_SLOTS:
    // The splice points changed: joins the loaded calibration again (from memory) and installs it.
    void changeData();
    void importCalFile();
    void downloadFileFormat();
    void dataAcquisition();
    void Calibration();
    void dealFile();
    void importFiledata();

private:
    void buildWidgets();
    void storeLampStates();
    // Creates the calibration folder; tells the operator when it cannot be made.
    bool makeFolder();
    // Tells the outcome of a generation; false when a file was not written.
    bool reportWrites(const TwoLampCalibration::WriteReport &report);
    void addToList(const QString &name);
    void install(const RadiometricCalibrationStore::Joined &joined);

    RadiometryHost *host;

private:
    // The device session's spectrometers, which outlive the widget.
    SessionSpectrometers &spectrometers;
};
