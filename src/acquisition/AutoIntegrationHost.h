#pragma once

#include <QString>
#include <QtGlobal>

// Where the automatic exposure hands its results: the spectrometer selection and
// integration time of the device panel, the operator's tips, and the device panel's settings
// applied again at the end. The search calls
// it in the thread that owns the search thread object (the GUI thread); the main
// window implements it, tests give their own.
class AutoIntegrationHost
{
public:
    virtual ~AutoIntegrationHost() = default;
    // Makes key the selected spectrometer.
    virtual void selectDevice(const QString &key) = 0;
    // Gives the selected spectrometer the integration time found, in microseconds.
    virtual void setIntegrationTimeUs(quint64 us) = 0;
    // Shows a tip to the operator for ms milliseconds.
    virtual void showTip(const QString &text, int ms) = 0;
    // After a search the stored settings of the selected spectrometer are applied again (the
    // search leaves its last trial's time on the device). Nothing to apply by default.
    virtual void reloadDeviceSettings() {}
};
