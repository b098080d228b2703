/*
 * Reads the stored camera text, repairs it when its field count is wrong, and sends the fields to
 * the camera through the Toupcam calls. applyStored() chains loadStored() and apply(), and the
 * Field enum gives the positions both sides rely on.
 */
#include "imaging/camera/CameraSettings.h"

#include "app/ConfigManager.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QLocale>

namespace {

// Does nothing: apply() reads the balanced values itself with Toupcam_get_TempTint.
void noTempTint(const int, const int, void *)
{
}

} // namespace

QString CameraSettings::defaultText()
{
    return "0,6,6235,1104,0,0,0,0,1";
}

QStringList CameraSettings::fieldsOf(const QString &text, bool *replaced)
{
    // Empty parts are kept so that a blank field still holds its place; "0,,6235" gives three
    // parts, not two.
    QStringList parts = text.split(',', Qt::KeepEmptyParts);
    const bool bad = parts.size() != FieldCount;
    if (replaced)
        *replaced = bad;
    if (bad)
        parts = defaultText().split(',');
    return parts;
}

QStringList CameraSettings::loadStored()
{
    ConfigManager *config = ConfigManager::getInstance();
    bool replaced = false;
    const QStringList parts = fieldsOf(config->getCameraSettings(), &replaced);
    if (replaced)
        config->setCameraSettings(defaultText());
    return parts;
}

bool CameraSettings::apply(const ToupCameraThread &camera, const QStringList &fields, int *temperature, int *tint)
{
    HToupcam handle = camera.cameraHandle.load();
    if (!handle || fields.size() != FieldCount)
        return false;
    if (fields[ExposureMode].toInt() != 1) {
        Toupcam_put_AutoExpoEnable(handle, 1);
    } else {
        // Automatic exposure goes off first, as it would otherwise keep changing the time set
        // below.
        Toupcam_put_AutoExpoEnable(handle, 0);
        unsigned min = 0, max = 0, def = 0;
        Toupcam_get_ExpTimeRange(handle, &min, &max, &def);
        bool ok = false;
        // The field is in milliseconds and the camera takes microseconds: "6" becomes 6000. Text
        // that is no number leaves ok false and the exposure time unsent.
        const double t = QLocale::c().toDouble(fields[ExposureTime], &ok) * 1000.0;
        if (ok && t > double(min) && t < double(max))
            Toupcam_put_ExpoTime(handle, unsigned(t));
    }
    if (fields[WhiteBalanceMode].toInt() == 1) {
        Toupcam_put_TempTint(handle, fields[Temperature].toInt(), fields[Tint].toInt());
    } else {
        Toupcam_AwbOnce(handle, noTempTint, nullptr);
        int balancedTemperature = 0, balancedTint = 0;
        Toupcam_get_TempTint(handle, &balancedTemperature, &balancedTint);
        // Either pointer may be null, as when applyStored() calls; with manual white balance
        // neither is written.
        if (temperature)
            *temperature = balancedTemperature;
        if (tint)
            *tint = balancedTint;
    }
    Toupcam_put_Hue(handle, fields[Hue].toInt());
    Toupcam_put_Brightness(handle, fields[Brightness].toInt());
    Toupcam_put_Contrast(handle, fields[Contrast].toInt());
    return true;
}

bool CameraSettings::applyStored(const ToupCameraThread &camera)
{
    return apply(camera, loadStored());
}
