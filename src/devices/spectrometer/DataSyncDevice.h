#pragma once

#include <QString>
#include <QVector>

// One device of a synchronised set: its axis, the part of it that goes into
// the spliced spectrum, and the buffer its reading thread fills.
struct DataSyncDevice
{
    int usedCount = 0;              // pixels inside the range = length of its spliced section
    QString key;                    // SpectrometerManager device key
    QVector<double> wavelengths;    // the device's whole axis
    QVector<double> range;          // wavelengths with every pixel outside the splice range set to 0
    QVector<double> spectrum;       // the last spectrum; written only by the device's thread
};
