#pragma once

#include "accessories/PinControl.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// One pin change that joint control applies around each acquisition.
struct JointControlRequest
{
    QString deviceKey;
    PinControl::EIOType type = PinControl::GPIO;
    uint8_t channel = 0;
    bool on = false;
    float value = 0.0f;  // a DAC voltage
};
Q_DECLARE_METATYPE(JointControlRequest)
