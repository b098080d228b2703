#pragma once

#include <QString>

// The device a motor port setting names: a device path is used as it is;
// "COMn" (the form older settings hold) is the n-th serial port, /dev/ttyS<n-1>.
// Anything else is returned unchanged, so opening it fails visibly.
QString motorDevicePath(const QString &setting);

// The entry of the port list ("COM1" … "COM49") a stored setting selects:
// "COMn" selects n - 1; a number of 0 or below, or no number, selects 0;
// above 49 selects nothing (-1).
int motorComIndex(const QString &setting);

#include <QStringList>

// The choices of the motor port list: the machine's serial ports (with the extra ports named
// for tests); on Windows also "COM1" … "COM49", the names the setting has always held there.
QStringList motorPortChoices();

// The motor port in use: the stored one. Before one was stored, on a machine whose serial lines
// are device paths, the line on which the stage last found its motor answering (empty before it
// looked, or when no line answered); the stored default "COM3" names no line there.
QString motorPortSetting();

// The line the stage found its motor answering on while no port is stored (empty: none); one
// for the process, kept only while the program runs, so a line renumbered at the next start is
// looked for again.
void setFoundMotorPort(const QString &port);
QString foundMotorPort();

// The entry of choices a stored setting selects: a listed name other than the
// "COMn" form selects itself; otherwise "COMn" as motorComIndex says; -1 for none.
int motorPortSelection(const QStringList &choices, const QString &setting);
