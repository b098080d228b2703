#pragma once

#include <QString>

// One entry of the machine's serial port list.
struct SerialPortInfo
{
    QString portName;     // the name the port is opened by, e.g. "/dev/ttyUSB0"
    QString description;  // the driver's or product's text; may be empty
    QString hardwareId;   // "USB VID:PID=0403:6001 SNR=..." for USB adapters; empty otherwise
};
