#pragma once

#include <QString>

// Turns outside text (device keys, record and scan names) into one safe path
// component: separators, ":" and control characters become "_", and a name
// made only of dots cannot climb out of its folder. An empty name gives "_".
QString sanitizeFileName(const QString &name);

// True for a serial port name in either form: "COM3" (as stored by older
// settings and peers) or a Linux device path such as "/dev/ttyUSB0".
bool isSerialPortName(const QString &name);
