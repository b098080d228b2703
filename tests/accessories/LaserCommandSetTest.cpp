// The serial and the USB laser driven through their one command set, as code holding only a
// LaserCommandSet drives them: what it is answered and the emission commands the lasers get.
#include "accessories/lasers/LaserCommandSet.h"
#include "SerialDeviceSimulator.h"
#include "accessories/lasers/SerialLaser.h"
#include "SimulatedUsbBus.h"
#include "accessories/lasers/UsbLaser.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <functional>
#include <string>

namespace {

// One laser under test, with a way to look at what its simulated device received. It only refers
// to the laser, which has to outlive it.
struct Link
{
    const char *name;
    LaserCommandSet &laser;
    // The last emission command the laser received: "on", "off" or "".
    std::function<std::string()> lastEmission;
};

// Runs one sequence in which each step depends on the state left by the last: find, open, emit,
// shut down. The link's name goes with every check, as both lasers share these lines.
void driveThroughTheCommandSet(const Link &link)
{
    LaserCommandSet &laser = link.laser;
    EXPECT_EQ(laser.enumerateDevices(), 1) << link.name;
    // Only index 0 exists, so index 1 is answered with 2, while a successful open gives 1.
    EXPECT_EQ(laser.openDevice(1), 2) << link.name;
    EXPECT_EQ(laser.openDevice(0), 1) << link.name;
    EXPECT_TRUE(laser.isDeviceOpen(0)) << link.name;
    // Opening alone must not send any emission command.
    EXPECT_EQ(link.lastEmission(), "") << link.name;
    EXPECT_EQ(laser.setLaserEnable(0, true), 1) << link.name;
    EXPECT_EQ(link.lastEmission(), "on") << link.name;
    laser.switchOffAndCloseAll();
    EXPECT_EQ(link.lastEmission(), "off") << link.name;
    EXPECT_FALSE(laser.isDeviceOpen(0)) << link.name;
    // After the shutdown the same call that gave 1 is refused with 2.
    EXPECT_EQ(laser.setLaserEnable(0, true), 2) << link.name;
}

TEST(LaserCommandSetTest, BothLinksAnswerTheSameCommands)
{
    SerialDeviceSimulator serialDevice;
    ASSERT_TRUE(serialDevice.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
    SerialLaser serial([&serialDevice] { return QStringList {serialDevice.portName()}; });

    SimulatedUsbBus bus;
    SimLaser &usbDevice = bus.addDevice(0x2E8A, 0x1050);
    // The replies are set up before the driver is used, so its requests find an answer.
    usbDevice.answer(0xAE, std::vector<std::uint8_t> {0x00});
    usbDevice.answer(0xA1, std::vector<std::uint8_t> {0x01});
    UsbLaser usb(bus, 0x2E8A);

    const Link links[] = {
        {"serial", serial,
         [&serialDevice] {
             // Other requests are passed over and the latest match wins; with no match the string
             // stays empty, which the check after opening relies on.
             std::string last;
             for (const QString &r : serialDevice.requests())
                 if (r == "bda1be" || r == "bda2be")
                     last = r == "bda1be" ? "on" : "off";
             return last;
         }},
        {"usb", usb,
         [&bus] {
             std::string last;
             for (const std::string &r : bus.requests())
                 if (r == "A1" || r == "A2")
                     last = r == "A1" ? "on" : "off";
             return last;
         }},
    };
    for (const Link &link : links)
        driveThroughTheCommandSet(link);
}

} // namespace
