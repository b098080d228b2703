#pragma once

#include "calibration/LightCalibration.h"

#include <QDialog>
#include <QVector>

class LightCalibrationHost;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The light calibration "明光谱校正": a standard spectrum of a source is imported, this
// spectrometer measures the same source (the bright spectrum), and each pixel's response factor
// goes into the device's "newdark.txt" as the fourth value of its line, beside the dark model.
// Nothing is written before "确定校准"; the dialog stays open after it.
class LightCalibrateDialog : public QDialog
{
    Q_OBJECT
public:
    // The host outlives the dialog.
    explicit LightCalibrateDialog(LightCalibrationHost &host, QWidget *parent = nullptr);

    // Reads the dark model of the current device into the dialog; false (with its message) when
    // it is missing, incomplete or made for another pixel count.
    bool loadDarkModel();
    // Fills factors with the response of every pixel for the field's integration time (ms);
    // false, with its message, when it refuses.
    bool computePixelResponse(QVector<double> &factors, int integrationTimeMs);

    // What the dialog holds (read by tests).
    const QVector<double> &standardWavelengths() const { return standardX; }
    const QVector<double> &standardValues() const { return standardY; }
    bool isStandardImported() const { return standardImported; }
    const QVector<double> &brightSpectrum() const { return bright; }
    const QVector<double> &pixelWavelengths() const { return wavelengths; }

private:
    // The controls; tests reach them through LightCalibrateDialogProbe.
    friend struct LightCalibrateDialogProbe;
    QLineEdit *timeEdit = nullptr;         // "标准光谱数据对应积分时间(ms):"
    QProgressBar *progressBar = nullptr;   // always hidden, keeps its place
    QPushButton *importButton = nullptr;   // "导入标准光谱数据"
    QPushButton *acquireButton = nullptr;  // "采集标准明"
    QPushButton *okButton = nullptr;       // "确定校准"
    QPushButton *cancelButton = nullptr;   // "取消"

public slots:
    void okFunc();
    void importFunc();

private:
    // "采集标准明": one acquisition of the source at the field's integration time.
    void acquireBright();

    LightCalibrationHost &host;
    QVector<double> standardX;
    QVector<double> standardY;
    bool standardImported = false;
    QVector<double> bright;
    QVector<double> wavelengths;
    DarkModel darkModel;
};
