#pragma once

#include "calibration/RadiometryAcquisitionHost.h"
#include "calibration/RadiometryDeviceHost.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the radiometric calibration widgets need of the window around them: the device panel's
// spectrometer list and radiometric calibration, the running mode, the single acquisition and the
// acquisition thread's latest spectrum. The main window provides it; tests provide their own.
// The device panel's part and the acquisition's part are interfaces of their own; the window's
// own notices, mode and plot are here.
class RadiometryHost : public RadiometryDeviceHost, public RadiometryAcquisitionHost
{
public:
    ~RadiometryHost() override = default;

    // A short notice over the window.
    virtual void showTip(const QString &text, int ms) = 0;
    // The window's running mode (RUNNING_MODE).
    virtual int runningMode() const = 0;

    // The y-axis title of the window's current plot.
    virtual void setPlotYLabel(const QString &label) = 0;
};
