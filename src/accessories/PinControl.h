#pragma once

#include <QMetaType>
#include <QObject>

// The pin-control side of joint control: the kinds of spectrometer pins that a
// request can switch around an acquisition.
class PinControl
{
    Q_GADGET
public:
    // Kind of a spectrometer pin; the values are those the device expects.
    enum EIOType {
        GPIO = 0,
        DAC = 2,
        ADC = 3,
    };
    Q_ENUM(EIOType)

    // Makes the pin kind usable in queued signal and slot connections.
    static void registerMetaTypes();
};
