// The laser list of the scan, by the configured laser interface.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include <QSignalSpy>

#include <functional>

namespace {

// Checks what a laser scan reports and which device calls it makes, for each configured laser
// interface number. A test writes the interface number into the shared config, builds a
// CollectThread over fake drivers and calls the scan directly, without starting the thread. The
// outcome is read in three places: the return value, the single deviceLaserFound signal, and the
// fakes' open flags and call logs. The later tests cover closing a laser, unbound drivers and the
// one-argument constructor.
struct LaserCase
{
    const char *name;
    int laser;
    // Must hold a callable: the loop invokes it for every case, and an empty std::function would
    // throw.
    std::function<void(FakeUsbLaser &, FakeLaserSerialPort &, FakeSerialLaser &)> prepare;
    // A scan that finds nothing still emits one entry, an empty string, so { "" } is not the same
    // as an empty list.
    QStringList expected;
    // Independent of the list: the USB library case names a laser and returns 0, while a serial
    // port with a bad reply lists an empty entry and returns 1.
    int result;
};

void none(FakeUsbLaser &, FakeLaserSerialPort &, FakeSerialLaser &) {}

} // namespace

using LaserScanTest = AcquisitionFixture;

TEST_F(LaserScanTest, EachInterfaceListsItsLaser)
{
    // For interface 2 the reply changes the entry but not the result: a closed port or reply 9
    // gives "Serial Laser", replies 0 and -1 give an empty entry, and all four return 1. For
    // interface 3 the second entry joins module and wavelength, so 532.5 gives "Laser785:L532.5";
    // with the module name cleared that entry is dropped.
    const QVector<LaserCase> cases {
        { "on-board", 0, none, { "ZelSDK Laser" }, 1 },
        { "usb library", 1, none, { "VL785-SN0042" }, 0 },
        { "usb library without a laser", 1,
          [](FakeUsbLaser &u, FakeLaserSerialPort &, FakeSerialLaser &) { u.found = 0; }, { "" }, 0 },
        { "serial port closed", 2, none, { "Serial Laser" }, 1 },
        { "serial port answering emission off", 2,
          [](FakeUsbLaser &, FakeLaserSerialPort &p, FakeSerialLaser &) { p.open = true; p.replyState = 0; },
          { "" }, 1 },
        { "serial port with a bad reply", 2,
          [](FakeUsbLaser &, FakeLaserSerialPort &p, FakeSerialLaser &) { p.open = true; p.replyState = -1; },
          { "" }, 1 },
        { "serial port with an unmapped reply", 2,
          [](FakeUsbLaser &, FakeLaserSerialPort &p, FakeSerialLaser &) { p.open = true; p.replyState = 9; },
          { "Serial Laser" }, 1 },
        { "usb-to-serial", 3, none, { "STM Laser", "Laser785:L785" }, 1 },
        { "usb-to-serial at 532.5 nm", 3,
          [](FakeUsbLaser &, FakeLaserSerialPort &, FakeSerialLaser &s) { s.wavelength = 532.5; },
          { "STM Laser", "Laser785:L532.5" }, 1 },
        { "usb-to-serial without module name", 3,
          [](FakeUsbLaser &, FakeLaserSerialPort &, FakeSerialLaser &s) { s.module.clear(); }, { "STM Laser" }, 1 },
        { "usb-to-serial, no port answers", 3,
          [](FakeUsbLaser &, FakeLaserSerialPort &, FakeSerialLaser &s) { s.found = 0; }, { "" }, 0 },
        { "manual", 4, none, { "Manual Laser" }, 1 },
        { "unknown interface", 9, none, { "" }, 0 },
    };
    for (const LaserCase &c : cases) {
        // Fresh fakes for each case keep a changed reply, an open flag or a log from reaching the
        // next one.
        FakeUsbLaser usb;
        FakeLaserSerialPort port;
        FakeSerialLaser serial;
        c.prepare(usb, port, serial);
        CollectThread::LaserDrivers drivers { &usb, &port, &serial };
        config->setLaser(c.laser);
        {
            // The inner block destroys the thread while the fakes it points to still live, and
            // before their flags are checked.
            CollectThread thread(&host, drivers);
            QSignalSpy spy(&thread, &CollectThread::deviceLaserFound);
            EXPECT_EQ(thread.scanLasers(), c.result) << c.name;
            // Fatal, because the next line indexes the first emission; a failure here also skips
            // the remaining cases.
            ASSERT_EQ(spy.size(), 1) << c.name;
            EXPECT_EQ(spy[0][0].toStringList(), c.expected) << c.name;
        }
        // Whatever the scan opened, it closed again with the light off.
        EXPECT_FALSE(usb.open.load()) << c.name;
        EXPECT_FALSE(port.open.load()) << c.name;
        EXPECT_FALSE(serial.open.load()) << c.name;
        EXPECT_FALSE(usb.log.emitting() || port.log.emitting() || serial.log.emitting()) << c.name;
    }
}

TEST_F(LaserScanTest, TheUsbLaserIsOpenedReadAndClosedWithSwitchOff)
{
    config->setLaser(1);
    CollectThread thread(&host, fakeDrivers());
    thread.scanLasers();
    // Read while the thread still exists, so calls made by its destruction are not in this list.
    // The comparison covers order as well as content.
    EXPECT_EQ(usbLaser.log.calls(), (QStringList { "enumerateDevices", "openDevice(0)", "getModule(0)",
                                                   "getSerialNumber(0)", "closeDevice(0,true)" }));
}

// The module cannot tell whether it emits: it is sent emission off once as it is opened.
TEST_F(LaserScanTest, TheUsbToSerialLaserIsOpenedSwitchedOffReadAndClosed)
{
    config->setLaser(3);
    CollectThread thread(&host, fakeDrivers());
    thread.scanLasers();
    EXPECT_EQ(serialLaser.log.calls(),
              (QStringList { "enumerateDevices", "openDevice(0)", "setLaserEnable(0,false)", "getLaserModule(0)",
                             "getLaserSerialNumber(0)", "getLaserWavelength(0)", "closeDevice(0)" }));
}

TEST_F(LaserScanTest, WithoutBoundDriversTheSerialInterfacesListNoLaser)
{
    for (int laser : { 1, 2, 3 }) {
        config->setLaser(laser);
        CollectThread thread(&host, CollectThread::LaserDrivers());
        QSignalSpy spy(&thread, &CollectThread::deviceLaserFound);
        EXPECT_EQ(thread.scanLasers(), 0) << laser;
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].toStringList(), QStringList { "" }) << laser;
    }
}

TEST_F(LaserScanTest, CloseLaserSwitchesOffOnlyTheSerialPortLaser)
{
    for (int laser : { 0, 1, 2, 3, 4, 7 }) {
        FakeLaserSerialPort port;
        // Opened beforehand, so that a close shows: only interface 2 turns the flag false, the
        // other five leave it true.
        port.open = true;
        config->setLaser(laser);
        CollectThread::LaserDrivers drivers { &usbLaser, &port, &serialLaser };
        CollectThread thread(&host, drivers);
        thread.closeLaser();
        EXPECT_EQ(port.log.calls().contains("switchOffAndClose"), laser == 2) << laser;
        EXPECT_EQ(port.open.load(), laser != 2) << laser;
    }
}

TEST_F(LaserScanTest, TheProgramsUsbLaserLibraryWithoutALaserListsOneEmptyEntry)
{
    // The library's default vendor id matches no device, so this machine has no USB laser.
    config->setLaser(1);
    CollectThread thread(&host);
    QSignalSpy spy(&thread, &CollectThread::deviceLaserFound);
    EXPECT_EQ(thread.scanLasers(), 0);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toStringList(), QStringList { "" });
    thread.setLaserPower(100);  // opening fails; nothing is switched on
    // The requested level is kept even though no laser took it.
    EXPECT_EQ(CollectThreadProbe::laserPower(thread).load(), 100);
}
