#pragma once

#include <QString>
#include <QStringList>

// What the laser scan's list makes of the device panel's laser group: the light source stored
// in the setting "laser", the interface row, the status text, whether a laser is ready, and the
// entries of the laser combo. No widgets.
struct LaserListOutcome
{
    int laserSetting = -1;    // the new setting "laser"; -1 leaves it
    int interfaceIndex = 0;   // row of the interface combo
    QString status;           // "未连接", "已连接" or "外部手动连接"
    bool present = false;     // a laser answered and can be switched
    QStringList items;        // entries of the laser combo
};

// entries: the scan's list (its first entry names what answered); spectrometerListed: the
// spectrometer combo holds a device; ledRowVisible: the selected device has an onboard LED;
// storedLaser: the setting "laser" now.
LaserListOutcome laserListOutcome(const QStringList &entries, bool spectrometerListed, bool ledRowVisible,
                                  int storedLaser);

// The highest power (mW) the power box allows at an excitation wavelength (nm): 100 for 390-450
// and 500-550 nm, 30 for 610-650 nm, 500 otherwise.
int laserPowerMaximum(double wavelengthNm);
