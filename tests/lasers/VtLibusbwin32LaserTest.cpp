// The older-laser back end over a simulated libusb-0.1 bus.
#include "LaserOperationTable.h"
#include "lasers/common/LaserResultCodes.h"
#include "SimulatedUsbBus.h"
#include "lasers/VeltraUSBLaser/VtLibusbwin32Laser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::uint16_t kLibusbWin32Vendor = 0x1A2B;

// Each test gets its own bus and back end, so logs and scripted failures don't carry over. The bus
// is declared before the laser and TearDown drops the laser first, so the back end never outlives
// the bus it was built on.
class OlderLaserTest : public ::testing::Test
{
protected:
    SimulatedUsbBus bus;
    std::unique_ptr<VtLibusbwin32Laser> laser;

    // The one bus object fills both constructor parameters, so USB calls and pauses land in a
    // single log in the order they happen; tests such as the coefficient read compare that order.
    void SetUp() override { laser = std::make_unique<VtLibusbwin32Laser>(bus, bus, kLibusbWin32Vendor); }
    void TearDown() override { laser.reset(); }

    std::vector<std::string> logSince(std::size_t mark) const { return bus.logSince(mark); }
    // Call this on an otherwise empty bus, since it expects enumeration to find exactly one
    // device. The returned reference lets a test script replies or switch on failures after
    // opening.
    SimLaser &openOne(std::uint16_t product = 0x1082)
    {
        SimLaser &l = bus.addDevice(kLibusbWin32Vendor, product);
        EXPECT_EQ(laser->enumerateDevices(), 1);
        EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
        return l;
    }
};

} // namespace

TEST_F(OlderLaserTest, ListedByIdsAloneWithoutAnyExchange)
{
    for (std::uint16_t product : VtLibusbwin32Laser::ProductIds)
        bus.addDevice(kLibusbWin32Vendor, product);
    bus.addCurrentLaser(kLibusbWin32Vendor);          // 0x2100 belongs to the other back end
    bus.addDevice(kLibusbWin32Vendor + 1, 0x1082);    // another vendor
    bus.addDevice(kLibusbWin32Vendor, 0x1083);        // not in the table
    // The 8 are the entries of ProductIds; the three devices added after the loop must add nothing
    // to the count.
    EXPECT_EQ(laser->enumerateDevices(), 8);
    EXPECT_TRUE(bus.entries("open").empty());
    EXPECT_TRUE(bus.requests().empty());

    // Vendor id 0 must match nothing, even though this back end looks at the same populated bus.
    VtLibusbwin32Laser unset(bus, bus, 0x0000);
    EXPECT_EQ(unset.enumerateDevices(), 0);
}

TEST_F(OlderLaserTest, OpeningSendsNothingAndKeepsTheHandleWhenClaimFails)
{
    SimLaser &l = bus.addDevice(kLibusbWin32Vendor, 0x1082);
    ASSERT_EQ(laser->enumerateDevices(), 1);
    EXPECT_EQ(laser->openDevice(-1), UsbLaserResult::NoLaser);
    EXPECT_EQ(laser->openDevice(1), UsbLaserResult::NoLaser);

    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    // The whole log is compared, so any transfer sent while opening would fail here. "1:2" is bus
    // 1, address 2, the address the simulated bus gives its first device.
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"open 1:2", "config 1", "claim 0"}));
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::Done);

    l.claimFails = true;
    // A failed claim leaves the handle open: one handle is still counted, and it takes a
    // closeDevice call, which succeeds, to bring the count back to 0.
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::TransferFailed);
    EXPECT_EQ(bus.openHandles(), 1);
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::Done);
    EXPECT_EQ(bus.openHandles(), 0);

    l.claimFails = false;
    l.openFails = true;
    // When the open itself fails there is no handle to keep, so closing afterwards finds no laser.
    // This is the opposite of the failed claim above.
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::NoLaser);
    l.openFails = false;

    // Opening an open laser replaces its handle; the old one is closed, not lost.
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    EXPECT_EQ(bus.openHandles(), 1);
    // Re-enumeration closes what is still open.
    EXPECT_EQ(laser->enumerateDevices(), 1);
    EXPECT_EQ(bus.openHandles(), 0);
}

TEST_F(OlderLaserTest, CloseWithSwitchOffSendsEmissionOffOnly)
{
    SimLaser &l = openOne();
    l.answer(0xA2, std::vector<std::uint8_t>{0x01});
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->closeDevice(0, true), UsbLaserResult::Done);
    // One request and one read of up to 64 bytes come before the close. The order matters, because
    // the command needs the handle that the close gives up.
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out A2", "in 64", "close 1:2"}));

    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    // The simulated close frees the handle even when it reports failure, so a second attempt has
    // nothing left to close.
    l.closeFails = true;
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::NoLaser); // the handle is gone either way
}

TEST_F(OlderLaserTest, RequestFormsUsedTimeAndNoPause)
{
    SimLaser &l = openOne();
    laser->setReplyPause(50); // does not reach this back end
    l.answer(0xA4, std::vector<std::uint8_t>{0x01});
    EXPECT_EQ(laser->setPower(0, 320.0), 0);
    // The request is the command, a length byte of 8, then the double in little-endian order:
    // 320.0 is 0x4074000000000000, so its last two bytes on the wire are 74 40.
    EXPECT_EQ(bus.requests().back(), "A4 08 00 00 00 00 00 00 74 40");

    // Ten bytes hold two 32-bit values and one 16-bit value, all little-endian: 5, 6, and 34 12
    // read as 0x1234.
    l.answer(0xD2, std::vector<std::uint8_t>{5, 0, 0, 0, 6, 0, 0, 0, 0x34, 0x12});
    std::uint32_t a = 0, b = 0, c = 0;
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), 0);
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(b, 6u);
    EXPECT_EQ(c, 0x1234u);
    // Eight bytes are too few for the three values and count as a failed transfer, while the
    // eleven below are accepted, so ten is a minimum and not an exact length.
    l.answer(0xD2, std::vector<std::uint8_t>(8, 1));
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), UsbLaserResult::TransferFailed);
    l.answer(0xD2, std::vector<std::uint8_t>(11, 0));
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), 0);

    l.answer(0xB6, filled(50, 0));
    double table[25];
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->readAllCoefVoltage(0, table), 0);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out B6 00", "pause 100", "in 151"}));
    // The 100 in the log above belongs to this request; the 50 passed to setReplyPause must not
    // appear anywhere in the log.
    EXPECT_TRUE(bus.entries("pause 50").empty());

    // A silent laser: 3, and the module text is 16 zero bytes.
    l.silent(0xB2);
    char module[32];
    // The '#' fill separates written bytes from untouched ones: 16 zeros followed by a surviving
    // '#' show that the failing call cleared the text and stopped there.
    std::memset(module, '#', sizeof module);
    EXPECT_EQ(laser->getModule(0, module), UsbLaserResult::TransferFailed);
    EXPECT_EQ(std::string(module, 16), std::string(16, '\0'));
    EXPECT_EQ(module[16], '#');

    // Fire-and-forget writes read no reply.
    const std::size_t mark2 = bus.log.size();
    EXPECT_EQ(laser->setTECMode(0, 1), 0);
    EXPECT_EQ(logSince(mark2), (std::vector<std::string>{"out C2 01 01 00"}));
}

TEST_F(OlderLaserTest, OperationTable)
{
    // Every case builds its own bus and back end, because the steps below change replies and
    // failure flags. Index 0 is open, index 1 is listed but never opened, and index 2 lies past
    // the list.
    for (const LaserOperationCase &op : laserOperationCases()) {
        SimulatedUsbBus b;
        SimLaser &l = b.addDevice(kLibusbWin32Vendor, 0x1020);
        b.addDevice(kLibusbWin32Vendor, 0x1092);
        VtLibusbwin32Laser backend(b, b, kLibusbWin32Vendor);
        ASSERT_EQ(backend.enumerateDevices(), 2);
        ASSERT_EQ(backend.openDevice(0), 0);

        l.answer(op.command, op.okReply);
        std::size_t mark = b.log.size();
        EXPECT_EQ(op.call(backend, 0, false), UsbLaserResult::Done) << op.name;
        const auto sent = b.requests();
        ASSERT_FALSE(sent.empty()) << op.name;
        EXPECT_EQ(sent.back().substr(0, op.requestPrefix.size()), op.requestPrefix) << op.name;
        // n bytes print as 3n - 1 characters, two digits each with spaces between. "C2 01 01 00"
        // has 11 characters, and (11 + 1) / 3 gives 4 bytes.
        EXPECT_EQ((sent.back().size() + 1) / 3, op.olderRequestLength) << op.name;
        // The space in "in " matters: without it the prefix would also match "init01".
        EXPECT_EQ(b.entries("in ").empty(), !op.readsReply) << op.name;

        l.silent(op.command);
        // An operation that waits for a reply times out here, while a write-only one cannot notice
        // the silence and still succeeds.
        EXPECT_EQ(op.call(backend, 0, false), op.readsReply ? UsbLaserResult::TransferFailed : UsbLaserResult::Done)
            << op.name << " without reply";

        l.writeFails = true;
        EXPECT_EQ(op.call(backend, 0, false), UsbLaserResult::TransferFailed) << op.name << " failed request";
        l.writeFails = false;

        // The calls from here on must be refused before reaching the bus, which the unchanged log
        // size confirms at the end.
        mark = b.log.size();
        if (op.hasOutput) {
            EXPECT_EQ(op.call(backend, 0, true), UsbLaserResult::NullOutput) << op.name << " null";
            // Every getter finds a null output first, used time included.
            EXPECT_EQ(op.call(backend, 1, true), UsbLaserResult::NullOutput) << op.name << " null on closed";
        }
        EXPECT_EQ(op.call(backend, 1, false), UsbLaserResult::NoLaser) << op.name << " closed";
        EXPECT_EQ(op.call(backend, 2, false), UsbLaserResult::NoLaser) << op.name << " out of range";
        EXPECT_EQ(op.call(backend, -1, false), UsbLaserResult::NoLaser) << op.name << " negative";
        EXPECT_EQ(b.log.size(), mark) << op.name;
        EXPECT_TRUE(b.entries("unbounded wait").empty()) << op.name << ": every transfer has a time-out";
    }
}

TEST_F(OlderLaserTest, PowerRangeNeedsBothOutputs)
{
    SimLaser &l = openOne();
    // Both limits are signed 32-bit little-endian values: four FF bytes give -1, and 10 00 00 00
    // gives 16.
    l.answer(0xB1, std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0});
    std::int32_t lo = 0, hi = 0;
    EXPECT_EQ(laser->getPowerRange(0, nullptr, nullptr), UsbLaserResult::NullOutput);
    EXPECT_EQ(laser->getPowerRange(0, &lo, &hi), 0);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 16);
}
