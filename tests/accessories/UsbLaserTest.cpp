/*
 * Runs UsbLaser against a simulated USB bus, so that every request byte and every open handle can
 * be checked without hardware. A test scripts the laser's reply for each request code, calls the
 * driver, then compares the returned code, the output arguments and the requests in the bus log.
 * In these tests 1 means done, 2 an index that is not listed or not open, and 3 a missing reply or
 * an argument that cannot be sent; opening gives 2 and 0 further meanings. The bus is declared
 * before the driver in each test, because the driver still sends and closes on it while being
 * destroyed.
 */
#include "CategoryLog.h"
#include "lasers/common/LaserCodec.h"
#include "SimulatedUsbBus.h"
#include "accessories/lasers/UsbLaser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <thread>

namespace {

constexpr std::uint16_t kVendor = 0x2E8A;

// Copies the double as it lies in memory, so the reply has the host's byte order. On a
// little-endian host 100.0 becomes 00 00 00 00 00 00 59 40, the same payload the power request is
// expected to carry.
std::vector<std::uint8_t> bytesOf(double value)
{
    std::vector<std::uint8_t> b(8);
    std::memcpy(b.data(), &value, 8);
    return b;
}

class UsbLaserTest : public ::testing::Test
{
protected:
    SimulatedUsbBus bus;

    // One older laser, listed and open (its probe answered 0x00).
    SimLaser &openOne(UsbLaser &laser, std::uint16_t product = 0x1050)
    {
        // The probe reply has to be scripted before openDevice, which asks 0xAE for the switch
        // position. The count of 1 holds only while no other listed product is on the bus. The
        // reference is returned so that a test can script further replies on the open laser.
        SimLaser &sim = bus.addDevice(kVendor, product);
        sim.answer(0xAE, std::vector<std::uint8_t> {0x00});
        EXPECT_EQ(laser.enumerateDevices(), 1);
        EXPECT_EQ(laser.openDevice(0), 1);
        return sim;
    }
    std::vector<std::string> requestsSince(std::size_t mark) const
    {
        // The mark is the log size taken before the calls under test. Only entries starting with
        // "out " count, and those four characters are cut, so "out A1" is returned as "A1".
        std::vector<std::string> out;
        for (const std::string &e : bus.logSince(mark))
            if (e.compare(0, 4, "out ") == 0)
                out.push_back(e.substr(4));
        return out;
    }
    // The last emission request sent: "A1", "A2" or empty.
    std::string lastEmission() const
    {
        // Goes through the whole history and overwrites, so the latest request wins: A1, A2, A1
        // gives "A1".
        std::string last;
        for (const std::string &r : bus.requests())
            if (r == "A1" || r == "A2")
                last = r;
        return last;
    }
};

TEST_F(UsbLaserTest, DeviceTableListsOnlyTheOlderProducts)
{
    // Two conditions must both hold for a device to be listed: 0x1030 has the right vendor but is
    // no listed product, and the first 0x1082 has a listed product but the wrong vendor.
    UsbLaser laser(bus, kVendor);
    bus.addDevice(kVendor, 0x1030);
    bus.addDevice(kVendor + 1, 0x1082);
    EXPECT_EQ(laser.enumerateDevices(), 0);
    bus.addDevice(kVendor, 0x1082);
    EXPECT_EQ(laser.enumerateDevices(), 1);
    // A vendor of 0 does not act as a wildcard: the bus holds a listed product by now and still
    // nothing is found.
    UsbLaser noVendor(bus, 0);
    EXPECT_EQ(noVendor.enumerateDevices(), 0);
}

TEST_F(UsbLaserTest, OpeningFollowsTheSwitchProbe)
{
    // The result and the open state are checked apart because they do not follow each other: a
    // failed claim answers 0 yet leaves the device open, while a failed open answers 0 with the
    // device closed.
    struct Case
    {
        const char *name;
        std::function<void(SimLaser &)> setup;
        int result;
        bool open;
    };
    // A probe without a reply is accepted like 0x00 and 0x0A; position 0x02 is the one answer here
    // that refuses the opening.
    const std::vector<Case> cases = {
        {"position 0x00", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t> {0x00}); }, 1, true},
        {"position '\\n'", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t> {0x0A}); }, 1, true},
        {"no reply", [](SimLaser &l) { l.silent(0xAE); }, 1, true},
        {"position 0x02", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t> {0x02}); }, 2, false},
        {"open fails", [](SimLaser &l) { l.openFails = true; }, 0, false},
        {"claim fails", [](SimLaser &l) { l.claimFails = true; }, 0, true},
    };
    for (const Case &c : cases) {
        // A new bus for each case keeps failure flags, scripted replies and handles from reaching
        // the next one.
        SimulatedUsbBus caseBus;
        SimLaser &sim = caseBus.addDevice(kVendor, 0x1070);
        c.setup(sim);
        UsbLaser laser(caseBus, kVendor);
        ASSERT_EQ(laser.enumerateDevices(), 1);
        EXPECT_EQ(laser.openDevice(0), c.result) << c.name;
        EXPECT_EQ(laser.isDeviceOpen(0), c.open) << c.name;
        // The probe needs an open handle, so a refusal has to close it again.
        if (c.result == 2) {
            EXPECT_EQ(caseBus.openHandles(), 0) << c.name;
        }
    }
}

TEST_F(UsbLaserTest, RequestsRepliesAndCodes)
{
    UsbLaser laser(bus, kVendor);
    SimLaser &sim = openOne(laser);
    sim.answer(0xB2, std::vector<std::uint8_t> {'L', 'a', 's', 'e', 'r', '7', '8', '5'});
    sim.answer(0xB3, bytesOf(785.5));
    sim.answer(0xA5, bytesOf(12.25));
    sim.answer(0xA3, std::vector<std::uint8_t> {0x07});
    // Two 32-bit integers, low byte first: 0A 00 00 00 is 10, and F4 01 00 00 is 0xF4 + 1 * 256 =
    // 500.
    sim.answer(0xB1, std::vector<std::uint8_t> {10, 0, 0, 0, 0xF4, 1, 0, 0});
    sim.answer(0xA4, std::vector<std::uint8_t> {0x00});
    // The handshake is answered with 0xDF, one more than its request code. A laser that merely
    // echoes 0xDE makes the call return 5, as checked further down.
    sim.answer(0xDE, std::vector<std::uint8_t> {0xDF});
    std::size_t mark = bus.log.size();
    EXPECT_EQ(laser.setLaserPower(0, 100.0), 1);
    // The request code, then 08, then the eight bytes of 100.0 (0x4059000000000000) with the
    // lowest byte first.
    EXPECT_EQ(requestsSince(mark), std::vector<std::string> {"A4 08 00 00 00 00 00 00 59 40"});
    mark = bus.log.size();
    EXPECT_EQ(laser.setLaserVoltage(0, 5.0), 1);
    // Setting the voltage reports success although no request goes out.
    EXPECT_TRUE(requestsSince(mark).empty());
    char module[16] = {};
    EXPECT_EQ(laser.getLaserModule(0, module), 1);
    // The length is given explicitly, so this compares the eight characters and does not depend on
    // a zero after them.
    EXPECT_EQ(std::string(module, 8), "Laser785");
    double value = 0;
    EXPECT_EQ(laser.getLaserWavelength(0, &value), 1);
    EXPECT_EQ(value, 785.5);
    EXPECT_EQ(laser.getLaserPower(0, &value), 1);
    EXPECT_EQ(value, 12.25);
    unsigned char status = 0;
    EXPECT_EQ(laser.getLaserStatus(0, &status), 1);
    EXPECT_EQ(status, 0x07);
    int min = 0, max = 0;
    EXPECT_EQ(laser.getLaserPowerRange(0, &min, &max), 1);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 500);
    EXPECT_EQ(laser.handShakeLaser(0), 1);
    sim.answer(0xDE, std::vector<std::uint8_t> {0xDE});
    EXPECT_EQ(laser.handShakeLaser(0), 5);
    mark = bus.log.size();
    double coef[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sim.answer(0xAA, std::vector<std::uint8_t> {0x01});
    EXPECT_EQ(laser.setLaserPowerCoef(0, coef), 1);
    FACTORY_INFORMATION record {};
    sim.answer(0xAF, std::vector<std::uint8_t> {0x01});
    EXPECT_EQ(laser.setLaserFactoryInfo(0, record), 1);
    const auto sent = requestsSince(mark);
    ASSERT_EQ(sent.size(), 2u);
    // Each byte takes three characters except the last, which has no space after it: 66 * 3 - 1 =
    // 197. Behind two leading bytes that leaves 64, the size of eight doubles.
    EXPECT_EQ(sent[0].size(), 66u * 3 - 1);  // 66 bytes as "XX " pairs
    EXPECT_EQ(sent[1].size(), 92u * 3 - 1);
}

// The return value tells the positions apart: 10 for a reply of 0x0A and 1 for 0x00.
TEST_F(UsbLaserTest, SwitchPosition)
{
    UsbLaser laser(bus, kVendor);
    SimLaser &sim = openOne(laser);
    unsigned char position = 0xFF;
    sim.answer(0xAE, std::vector<std::uint8_t> {0x0A});
    EXPECT_EQ(laser.getLaserSwitchPosition(0, &position), 10);
    sim.answer(0xAE, std::vector<std::uint8_t> {0x00});
    EXPECT_EQ(laser.getLaserSwitchPosition(0, &position), 1);
    EXPECT_EQ(position, 0x00);
    sim.silent(0xAE);
    EXPECT_EQ(laser.getLaserSwitchPositionInside(0, &position), 3);
    // Without a reply the position is still written, as '\n', which is 0x0A. A caller therefore
    // needs the return value 3 to tell silence from a real 0x0A.
    EXPECT_EQ(position, '\n');
}

TEST_F(UsbLaserTest, FactoryRecordFromTwoReads)
{
    UsbLaser laser(bus, kVendor);
    SimLaser &sim = openOne(laser);
    // The 90 bytes come in two reads of 64 and 26. Each byte holds its own offset in the whole
    // record, so a lost, repeated or shifted read shows up at the first wrong index.
    std::vector<std::uint8_t> first(64), second(26);
    for (int i = 0; i < 64; ++i)
        first[std::size_t(i)] = std::uint8_t(i);
    for (int i = 0; i < 26; ++i)
        second[std::size_t(i)] = std::uint8_t(64 + i);
    sim.answer(0xB0, SimReply {{true, first}, {true, second}});
    FACTORY_INFORMATION record {};
    EXPECT_EQ(laser.getLaserFactoryInfo(0, &record), 1);
    for (int i = 0; i < 88; ++i)
        ASSERT_EQ(reinterpret_cast<const unsigned char *>(&record)[i], i) << i;
    // The bytes at offsets 88 and 89 are read as one number, low byte first: 88 + 89 * 256 =
    // 22872.
    EXPECT_EQ(record.item8, 88 + 89 * 256);
}

TEST_F(UsbLaserTest, GettersWithoutAReplyFail)
{
    UsbLaser laser(bus, kVendor);
    SimLaser &sim = openOne(laser);
    for (std::uint8_t code : {0xA3, 0xA5, 0xB1, 0xB2, 0xB3, 0xB4, 0xB0, 0xAB, 0xA1})
        sim.silent(code);
    // The outputs start with values other than zero, so that a getter that clears them can be told
    // from one that leaves them alone.
    int min = 5, max = 5;
    EXPECT_EQ(laser.getLaserPowerRange(0, &min, &max), 3);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    char text[16] = {'x'};
    EXPECT_EQ(laser.getLaserModule(0, text), 3);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(laser.getLaserSerialNumber(0, text), 3);
    double value = 1;
    EXPECT_EQ(laser.getLaserWavelength(0, &value), 3);
    EXPECT_EQ(value, 0.0);
    // The power getter differs from the wavelength getter: on a missing reply it leaves the
    // caller's value as it was, so 9 must survive.
    value = 9;
    EXPECT_EQ(laser.getLaserPower(0, &value), 3);
    EXPECT_EQ(value, 9.0);
    FACTORY_INFORMATION record {};
    EXPECT_EQ(laser.getLaserFactoryInfo(0, &record), 3);
    double coef[8];
    EXPECT_EQ(laser.getLaserPowerCoef(0, coef), 3);
    EXPECT_EQ(laser.setLaserEnable(0, true), 3);
}

TEST_F(UsbLaserTest, ArgumentsThatCannotBeSentSendNothing)
{
    UsbLaser laser(bus, kVendor);
    openOne(laser);
    // Marked after opening, so the switch probe is not counted among the requests.
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser.setLaserPower(0, std::numeric_limits<double>::quiet_NaN()), 3);
    EXPECT_EQ(laser.getLaserPower(0, nullptr), 3);
    EXPECT_EQ(laser.getLaserModule(0, nullptr), 3);
    EXPECT_EQ(laser.setLaserPowerCoef(0, nullptr), 3);
    EXPECT_TRUE(requestsSince(mark).empty());
    EXPECT_EQ(laser.setLaserPower(0, -3.0), 3);  // sent as 0; this laser gives no answer
    EXPECT_EQ(requestsSince(mark), std::vector<std::string> {"A4 08 00 00 00 00 00 00 00 00"});
}

TEST_F(UsbLaserTest, IndexRules)
{
    UsbLaser laser(bus, kVendor);
    double value = 0;
    // Before an enumeration the table is empty, so even index 0 is unknown.
    EXPECT_EQ(laser.openDevice(0), 2);
    EXPECT_EQ(laser.closeDevice(0), 2);
    openOne(laser);
    // The two indexes just outside a table with one entry. The voltage call checks its index too,
    // although it sends nothing for a valid one.
    for (int index : {-1, 1}) {
        EXPECT_EQ(laser.openDevice(index), 2);
        EXPECT_EQ(laser.getLaserPower(index, &value), 2);
        EXPECT_EQ(laser.setLaserEnable(index, true), 2);
        EXPECT_EQ(laser.setLaserVoltage(index, 1.0), 2);
    }
    EXPECT_EQ(laser.closeDevice(0), 1);
    // Closing makes the index unusable until it is opened again, and a second close answers 2
    // instead of 1.
    EXPECT_EQ(laser.getLaserPower(0, &value), 2);
    EXPECT_EQ(laser.closeDevice(0), 2);
}

TEST_F(UsbLaserTest, ReopenWarnsAndReleasesTheOldHandle)
{
    UsbLaser laser(bus, kVendor);
    SimLaser &sim = openOne(laser);
    // Emission is switched on first, so that the reopening has something to switch off.
    sim.answer(0xA1, std::vector<std::uint8_t> {0x01});
    ASSERT_EQ(laser.setLaserEnable(0, true), 1);
    {
        // The reopening is noted in the laser log when that is asked for, not on the terminal.
        CategoryLog log("tarvex.lasers", true);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(laser.openDevice(0), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.lines(), QStringList{"USB device maybe opened before!!!"});
    }
    EXPECT_EQ(lastEmission(), "A2");
    // One handle and not two: the old one was released when the new one was opened.
    EXPECT_EQ(bus.openHandles(), 1);

    // Without the laser log asked for, a reopening prints nothing.
    CategoryLog quiet("tarvex.lasers", false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(laser.openDevice(0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(quiet.lines().isEmpty());
    EXPECT_EQ(bus.openHandles(), 1);
}

// Every way out of a laser switched on sends emission off first.
TEST_F(UsbLaserTest, EveryWayOutSwitchesTheLaserOff)
{
    struct Case
    {
        const char *name;
        // Null for destruction, where leaving the inner block is the whole action.
        std::function<void(UsbLaser &)> leave;
    };
    const std::vector<Case> cases = {
        {"closeDevice", [](UsbLaser &l) { EXPECT_EQ(l.closeDevice(0), 1); }},
        {"new enumeration", [](UsbLaser &l) { EXPECT_EQ(l.enumerateDevices(), 1); }},
        {"re-open", [](UsbLaser &l) { EXPECT_EQ(l.openDevice(0), 1); }},
        {"application quit", [](UsbLaser &l) { l.switchOffAndCloseAll(); }},
        {"destruction", nullptr},
    };
    for (const Case &c : cases) {
        // The bus lives outside the inner block, so its log and handle count can still be read
        // after the driver is gone.
        SimulatedUsbBus caseBus;
        SimLaser &sim = caseBus.addDevice(kVendor, 0x1090);
        sim.answer(0xAE, std::vector<std::uint8_t> {0x00});
        sim.silent(0xA1);  // an on whose answer is lost still counts
        {
            UsbLaser laser(caseBus, kVendor);
            ASSERT_EQ(laser.enumerateDevices(), 1);
            ASSERT_EQ(laser.openDevice(0), 1);
            // The result is not checked: with 0xA1 silent the call reports a failure, yet the
            // laser may be on and must still be switched off.
            laser.setLaserEnable(0, true);
            if (c.leave)
                c.leave(laser);
        }
        // lastEmission() reads the fixture's own bus, so the search is repeated here on the bus of
        // this case.
        std::string last;
        for (const std::string &r : caseBus.requests())
            if (r == "A1" || r == "A2")
                last = r;
        EXPECT_EQ(last, "A2") << c.name;
        EXPECT_EQ(caseBus.openHandles(), 0) << c.name;
    }
}

} // namespace
