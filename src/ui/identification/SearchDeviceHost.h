#pragma once

#include <QtGlobal>

#include <limits>

// What the search panel needs of the device panel: the settings a service search sends. The
// window implements it; tests give their own. The defaults answer "no grade, nothing set".
class SearchDeviceHost
{
public:
    virtual ~SearchDeviceHost() = default;

    // The device panel's quality grade of the last spectrum (0 to 10, 0 saturated; NaN while no
    // spectrum has been graded), laser power level and integration time in microseconds.
    virtual double qualityGrade() const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual quint16 laserPowerLevel() const { return 0; }
    virtual quint64 integrationTimeUs() const { return 0; }
};
