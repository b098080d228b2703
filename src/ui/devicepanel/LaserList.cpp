/*
 * Turns a scan list into display and setting values by exact match on its first entry, and caps
 * laser power by wavelength; both functions work from their arguments alone.
 */
#include "ui/devicepanel/LaserList.h"

#include "app/WorkbenchCodes.h"

#include <QObject>

LaserListOutcome laserListOutcome(const QStringList &entries, bool spectrometerListed, bool ledRowVisible,
                                  int storedLaser)
{
    LaserListOutcome out;
    const QString notConnected = QObject::tr("未连接");
    const QString connected = QObject::tr("已连接");
    // Must come before first(), which needs a non-empty list. An empty list selects row 0, while
    // an empty first entry keeps the stored laser's row.
    if (entries.isEmpty()) {
        out.interfaceIndex = 0;
        out.status = notConnected;
        return out;
    }
    const QString first = entries.first();
    if (first.isEmpty()) {
        out.interfaceIndex = storedLaser;
        out.status = notConnected;
        return out;
    }
    if (first == "ZelSDK Laser") {
        out.interfaceIndex = LaserInterfaceOnBoard;
        // Without a spectrometer only the row moves: laserSetting stays -1 and items stays empty.
        if (!spectrometerListed) {
            out.status = notConnected;
            return out;
        }
        out.laserSetting = LaserInterfaceOnBoard;
        out.status = connected;
        out.present = true;
        out.items = entries;
    } else if (first == "Manual Laser") {
        // With the LED row visible the stored setting is kept, though the row still shows manual;
        // present stays false either way.
        if (!ledRowVisible)
            out.laserSetting = LaserInterfaceManual;
        out.interfaceIndex = LaserInterfaceManual;
        out.status = QObject::tr("外部手动连接");
        out.items = entries;
    } else if (first == "Serial Laser") {
        out.laserSetting = LaserInterfaceSerialPort;
        out.interfaceIndex = LaserInterfaceSerialPort;
        out.status = connected;
        out.present = true;
        out.items = entries;
    } else if (first == "STM Laser") {
        out.laserSetting = LaserInterfaceUsbToSerial;
        out.interfaceIndex = LaserInterfaceUsbToSerial;
        out.status = connected;
        out.present = true;
        // The module entry "name:Lwavelength" shows as its name; without a second entry the
        // laser is listed under its own first entry.
        if (entries.size() > 1) {
            // "A:L785" splits into two parts and shows "A"; any other number of parts shows the
            // entry whole.
            const QStringList parts = entries.at(1).split(":L");
            out.items << (parts.size() == 2 ? parts.at(0) : entries.at(1));
        } else {
            out.items << first;
        }
    } else {
        // Any unmatched first entry lands here, so a new kind needs its own branch above.
        out.laserSetting = LaserInterfaceUsb;
        out.interfaceIndex = LaserInterfaceUsb;
        out.status = connected;
        out.present = true;
        out.items = entries;
    }
    return out;
}

int laserPowerMaximum(double w)
{
    // Band ends are inclusive: 550 gives 100, while 551 falls through to 500.
    if ((w >= 500 && w <= 550) || (w >= 390 && w <= 450))
        return 100;
    if (w >= 610 && w <= 650)
        return 30;
    return 500;
}
