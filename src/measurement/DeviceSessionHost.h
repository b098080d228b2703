#pragma once

#include <QString>
#include <QtGlobal>

// What a DeviceSession needs of the program around it: the settings store for what a device
// took, and the operator for what a device refused. The device panel implements it; tests give
// their own.
class DeviceSessionHost
{
public:
    virtual ~DeviceSessionHost() = default;
    // Stores the integration time of the selected spectrometer ("us_integration").
    virtual void storeIntegrationTime(quint64 us) = 0;
    // Tells the operator that the device refused a write.
    virtual void reportRefusal(const QString &text) = 0;
};
