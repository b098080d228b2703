#pragma once

#include "imaging/camera/CameraSettingsHost.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLineEdit;
class ToupCameraThread;

// The camera settings dialog: exposure, white balance, hue, brightness and
// contrast, kept as one comma-separated text of nine fields under
// "camerasettings" (CameraSettings) and applied to the open camera. The window
// makes one for its camera; as the camera's settings host it loads the stored
// settings into its form and applies them each time the camera opens.
class CameraSettingsWidget : public QDialog, public CameraSettingsHost
{
    Q_OBJECT
public:
    // camera: the one the form applies to (not owned; null: nothing is ever sent).
    explicit CameraSettingsWidget(ToupCameraThread *camera, QWidget *parent = nullptr);
    // Stops being the camera's settings host when it is.
    ~CameraSettingsWidget() override;

    // The nine fields of a stored text, or of the default text when it does not have nine.
    static QStringList fieldsOf(const QString &text, bool *replaced = nullptr);
    static QString defaultText();

    // Fills the form from the stored text (a text without nine fields is replaced
    // by the default, which is written back).
    void loadSettings();
    // The form as the nine fields and as the settings text, fields as typed.
    QStringList fields() const;
    QString settingsText() const;

    // loadSettings, then the form applied to the camera that has just opened.
    void applyStoredSettings(ToupCameraThread &opened) override;

private:
    // The controls; tests reach them through CameraSettingsWidgetProbe.
    friend struct CameraSettingsWidgetProbe;
    QComboBox *exposureBox = nullptr;
    QLineEdit *exposureEdit = nullptr;
    QComboBox *whiteBalanceBox = nullptr;
    QLineEdit *whiteBalanceEdit = nullptr;
    QLineEdit *temperatureEdit = nullptr;
    QLineEdit *tintEdit = nullptr;
    QLineEdit *hueEdit = nullptr;
    QLineEdit *brightnessEdit = nullptr;
    QLineEdit *contrastEdit = nullptr;

public Q_SLOTS:
    // Applies the form to the open camera; without a camera nothing is sent.
    void setShow();
    // Applies, stores the form and closes.
    void closeFun();
    void autoExposureChange(int index);
    void autoWhiteBalanceChange(int index);

private:
    // The form applied to a camera; without an open camera nothing is sent.
    void applyForm(ToupCameraThread &target);

    const QPointer<ToupCameraThread> camera;
};
