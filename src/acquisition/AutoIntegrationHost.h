#pragma once

#include <QString>
#include <QtGlobal>

// Where the automatic exposure hands its results: the spectrometer selection and
// integration time of the device panel, and the operator's tips. The search calls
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
};
