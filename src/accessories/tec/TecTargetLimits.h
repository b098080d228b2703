#pragma once

#include <QString>

// The range every cooler target of the TEC windows must lie in, per device
// (its settings "tec_target_min" and "tec_target_max", degrees Celsius). The
// windows refuse an edit outside it and send nothing while a target lies outside.
struct TecTargetLimits
{
    double minimum = -50.0;
    double maximum = 60.0;

    // The limits stored for the device of the key.
    static TecTargetLimits forDevice(const QString &key);
    // Whether the target lies inside, the limits included.
    bool contains(double celsius) const { return celsius >= minimum && celsius <= maximum; }
    // "目标温度超出范围（min ~ max ℃）"
    QString warningText() const;
};
