#pragma once

#include <QString>
#include <QStringList>

class ToupCameraThread;

// The microscope camera's settings as stored under "camerasettings": one text of nine
// comma-separated fields, kept as typed — exposure mode (1 manual, else automatic), exposure
// time in ms, colour temperature, tint, hue, brightness, contrast, white balance and
// white-balance mode (1 manual, else automatic) — and their application to the open camera.
class CameraSettings
{
public:
    enum Field {
        ExposureMode, ExposureTime, Temperature, Tint, Hue, Brightness, Contrast, WhiteBalance, WhiteBalanceMode,
        FieldCount
    };

    static QString defaultText();
    // The nine fields of a text, or of the default text when it does not have nine.
    static QStringList fieldsOf(const QString &text, bool *replaced = nullptr);
    // The stored fields; a stored text without nine fields is replaced by the default, which is
    // written back.
    static QStringList loadStored();

    // Applies nine fields to the open camera: false, with nothing sent, when no camera is open.
    // A manual exposure time is sent only when it lies strictly inside the camera's range. With
    // automatic white balance the camera balances once and its resulting temperature and tint
    // come back through the pointers.
    static bool apply(const ToupCameraThread &camera, const QStringList &fields, int *temperature = nullptr,
                      int *tint = nullptr);
    // The stored fields applied to the open camera.
    static bool applyStored(const ToupCameraThread &camera);
};
