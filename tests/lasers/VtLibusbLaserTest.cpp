// The current-laser back end over a simulated libusb-1.0 bus.
#include "LaserOperationTable.h"
#include "lasers/common/LaserResultCodes.h"
#include "SimulatedUsbBus.h"
#include "lasers/VeltraUSBLaser/VtLibusbLaser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// The id must not be zero, because a back end with vendor id 0 lists nothing.
constexpr std::uint16_t kLibusbVendor = 0x1A2B;

// The simulated bus acts as USB layer and as sleeper for the back end, so requests, replies and
// waits appear in one log in the order in which they happen. Many checks below depend on that
// order.
class CurrentLaserTest : public ::testing::Test
{
protected:
    SimulatedUsbBus bus;
    std::unique_ptr<VtLibusbLaser> laser;

    void SetUp() override { laser = std::make_unique<VtLibusbLaser>(bus, bus, kLibusbVendor); }
    // Destroys the back end while the bus it works on still exists.
    void TearDown() override { laser.reset(); }

    std::vector<std::string> logSince(std::size_t mark) const { return bus.logSince(mark); }
    // Enumerates one good laser and opens it.
    SimLaser &openOne()
    {
        // The checks in this helper use EXPECT because the ASSERT macros need a function returning
        // void. The returned reference lets a test change the laser's replies while it is open.
        SimLaser &l = bus.addCurrentLaser(kLibusbVendor);
        EXPECT_EQ(laser->enumerateDevices(), 1);
        EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
        return l;
    }
};

} // namespace

TEST_F(CurrentLaserTest, ContextIsQuietAndFailedInitFindsNothing)
{
    EXPECT_TRUE(laser->hasContext());
    EXPECT_EQ(bus.logLevel, 2);
    EXPECT_TRUE(bus.logSilenced);

    // A separate bus is needed because the fixture's back end already has its context by now. The
    // laser on it is a good one, so only the failed start can explain the empty list.
    SimulatedUsbBus failing;
    failing.initFails = true;
    failing.addCurrentLaser(kLibusbVendor);
    VtLibusbLaser without(failing, failing, kLibusbVendor);
    EXPECT_FALSE(without.hasContext());
    EXPECT_EQ(without.enumerateDevices(), 0);
    EXPECT_EQ(without.openDevice(0), UsbLaserResult::NoLaser);
}

TEST_F(CurrentLaserTest, EnumerationListsOnlyLasersThatNameThemselvesAndAnswer)
{
    struct Case
    {
        const char *name;
        // Changes one property of an otherwise good laser, so that a row fails for a single
        // reason. The first row changes nothing and shows that the starting point is listed.
        std::function<void(SimLaser &)> spoil;
        int listed;
    };
    const Case cases[] = {
        {"good laser", [](SimLaser &) {}, 1},
        {"wrong vendor", [](SimLaser &l) { l.vendorId = kLibusbVendor + 1; }, 0},
        {"wrong product", [](SimLaser &l) { l.productId = 0x2101; }, 0},
        {"LASER absent", [](SimLaser &l) { l.stringDescriptor2 = stringDescriptor("USB SPECTRO"); }, 0},
        {"laser in lower case only", [](SimLaser &l) { l.stringDescriptor2 = stringDescriptor("usb laser"); }, 0},
        {"string request fails", [](SimLaser &l) { l.stringDescriptor2.clear(); }, 0},
        {"handshake answered 0x00", [](SimLaser &l) { l.answer(0xDE, std::vector<std::uint8_t>{0x00}); }, 0},
        {"handshake unanswered", [](SimLaser &l) { l.silent(0xDE); }, 0},
        {"handshake request fails", [](SimLaser &l) { l.writeFails = true; }, 0},
        {"open fails", [](SimLaser &l) { l.openFails = true; }, 0},
        {"descriptor unreadable", [](SimLaser &l) { l.descriptorFails = true; }, 0},
    };
    for (const Case &c : cases) {
        // A new bus for each row keeps the fault of one row out of the next.
        SimulatedUsbBus b;
        SimLaser &l = b.addCurrentLaser(kLibusbVendor);
        c.spoil(l);
        VtLibusbLaser backend(b, b, kLibusbVendor);
        EXPECT_EQ(backend.enumerateDevices(), c.listed) << c.name;
        EXPECT_EQ(b.openHandles(), 0) << c.name << ": every check handle is closed";
        // The reference is counted while the back end is still alive. As a row lists 0 or 1
        // lasers, the listed count is also the number of references expected.
        EXPECT_EQ(l.references, c.listed) << c.name << ": only a listed laser keeps a reference";
    }
}

TEST_F(CurrentLaserTest, ProbeBytesOfEnumeration)
{
    bus.addCurrentLaser(kLibusbVendor);
    ASSERT_EQ(laser->enumerateDevices(), 1);
    // The sequence is open, string check, configuration, claim, handshake and close. In the
    // control request, 80 06 is the standard request for reading a descriptor, and 0302 asks for
    // type 3, a string, with index 2. The handshake comes after the claim because bulk transfers
    // need the interface.
    const std::vector<std::string> expected = {"open 1:2", "ctrl 80 06 0302 0003 256 1000", "config 1", "claim 0",
                                               "out DE", "in 64", "close 1:2"};
    // Only the end of the log is compared, as the start of the back end and the search of the bus
    // may have left entries before it.
    EXPECT_EQ(logSince(bus.log.size() - expected.size()), expected);
}

TEST_F(CurrentLaserTest, ZeroVendorIdMatchesNothing)
{
    // The device carries id 0 as well, so a plain comparison of the ids would match. An unset
    // vendor id has to be refused before that.
    bus.addCurrentLaser(0x0000);
    VtLibusbLaser unset(bus, bus, 0x0000);
    EXPECT_EQ(unset.enumerateDevices(), 0);
}

TEST_F(CurrentLaserTest, ReEnumerationClosesHandlesAndReleasesReferences)
{
    SimLaser &l = openOne();
    EXPECT_EQ(bus.openHandles(), 1);
    l.silent(0xDE); // no longer answers: not listed again
    EXPECT_EQ(laser->enumerateDevices(), 0);
    EXPECT_EQ(bus.openHandles(), 0);
    EXPECT_EQ(l.references, 0);
    // A null output is found before the index is looked at, so this answer comes even with an
    // empty list. The call with a valid pointer then shows the missing laser.
    EXPECT_EQ(laser->getPower(0, nullptr), UsbLaserResult::NullOutput);
    double p = 0;
    EXPECT_EQ(laser->getPower(0, &p), UsbLaserResult::NoLaser);
}

TEST_F(CurrentLaserTest, OpeningRules)
{
    SimLaser &l = bus.addCurrentLaser(kLibusbVendor);
    ASSERT_EQ(laser->enumerateDevices(), 1);
    EXPECT_EQ(laser->openDevice(-1), UsbLaserResult::NoLaser);
    EXPECT_EQ(laser->openDevice(1), UsbLaserResult::NoLaser);

    // The product string no longer names a laser: a failure, and the laser stays closed.
    l.stringDescriptor2 = stringDescriptor("USB DEVICE");
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::TransferFailed);
    EXPECT_EQ(bus.openHandles(), 0);
    // The index is still listed, so NoLaser here means that the failed open did not leave the
    // laser half open.
    EXPECT_EQ(laser->setEnable(0, true), UsbLaserResult::NoLaser);

    // A wrong handshake answer: 5, and nothing stays open.
    l.stringDescriptor2 = stringDescriptor("USB LASER");
    l.answer(0xDE, std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::HandShakeFailed);
    EXPECT_EQ(bus.openHandles(), 0);

    // The wrong handshake reply is still in place. The answer is nevertheless TransferFailed,
    // because the device is opened before the handshake is tried.
    l.openFails = true;
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::TransferFailed);
    l.openFails = false;

    // With the reply 0xDF the same listed laser opens, so failed attempts do not remove it from
    // the list.
    l.answer(0xDE, std::vector<std::uint8_t>{0xDF});
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    EXPECT_EQ(bus.openHandles(), 1);
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done); // already open: nothing is sent
    EXPECT_EQ(bus.log.size(), mark);
}

TEST_F(CurrentLaserTest, CloseWithSwitchOffSendsZeroPowerThenEmissionOff)
{
    SimLaser &l = openOne();
    l.answer(0xA4, std::vector<std::uint8_t>{0x01});
    l.answer(0xA2, std::vector<std::uint8_t>{0x01});
    // A pause above zero makes the waits visible in the log: one follows each of the two replies
    // below.
    laser->setReplyPause(50);
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->closeDevice(0, true), UsbLaserResult::Done);
    // The power request is the command A4, the length 08 and the eight bytes of 0.0 as float64.
    // Power goes to zero before the emission is switched off, and the handle is closed last
    // because both requests need it.
    const std::vector<std::string> expected = {"out A4 08 00 00 00 00 00 00 00 00 00", "in 64", "pause 50", "out A2",
                                               "in 64", "pause 50", "close 1:2"};
    EXPECT_EQ(logSince(mark), expected);
    EXPECT_EQ(bus.openHandles(), 0);
    // Closing does not remove the laser from the list, but a laser that is not open cannot be
    // closed again.
    EXPECT_EQ(laser->closeDevice(0, true), UsbLaserResult::NoLaser);

    // Without switch-off only the handle is closed, even when the laser is silent.
    EXPECT_EQ(laser->openDevice(0), UsbLaserResult::Done);
    const std::size_t mark2 = bus.log.size();
    EXPECT_EQ(laser->closeDevice(0, false), UsbLaserResult::Done);
    EXPECT_EQ(logSince(mark2), std::vector<std::string>{"close 1:2"});
}

TEST_F(CurrentLaserTest, OperationTable)
{
    for (const LaserOperationCase &op : laserOperationCases()) {
        SimulatedUsbBus b;
        SimLaser &l = b.addCurrentLaser(kLibusbVendor);
        // The second laser is listed but never opened; it serves the checks on a closed laser at
        // index 1.
        b.addCurrentLaser(kLibusbVendor);
        VtLibusbLaser backend(b, b, kLibusbVendor);
        ASSERT_EQ(backend.enumerateDevices(), 2);
        ASSERT_EQ(backend.openDevice(0), 0);

        // ok
        l.answer(op.command, op.okReply);
        std::size_t mark = b.log.size();
        EXPECT_EQ(op.call(backend, 0, false), UsbLaserResult::Done) << op.name;
        const auto sent = b.requests();
        // The call to back() below needs at least one entry.
        ASSERT_FALSE(sent.empty()) << op.name;
        EXPECT_EQ(sent.back().substr(0, op.requestPrefix.size()), op.requestPrefix) << op.name;
        // The request is logged as two-digit hex bytes with single spaces, so n bytes take 3n - 1
        // characters. "A4 08 00" has 8 characters, and (8 + 1) / 3 gives 3 bytes.
        EXPECT_EQ((sent.back().size() + 1) / 3, op.requestLength) << op.name;

        // no reply
        l.silent(op.command);
        EXPECT_EQ(op.call(backend, 0, false), UsbLaserResult::TransferFailed) << op.name << " without reply";

        // request does not go through
        l.writeFails = true;
        EXPECT_EQ(op.call(backend, 0, false), UsbLaserResult::TransferFailed) << op.name << " failed request";
        // Reset so that the refusals checked below cannot be caused by the failing request.
        l.writeFails = false;

        // null output, open laser (this back end lets both power range outputs be null)
        if (op.hasOutput && op.name != "getPowerRange") {
            mark = b.log.size();
            EXPECT_EQ(op.call(backend, 0, true), UsbLaserResult::NullOutput) << op.name << " null";
            EXPECT_EQ(b.log.size(), mark) << op.name << " null output sends nothing";
        }
        // closed laser (listed, index 1): 2, except that a null output is found first
        mark = b.log.size();
        EXPECT_EQ(op.call(backend, 1, false), UsbLaserResult::NoLaser) << op.name << " closed";
        if (op.hasOutput && op.name != "getPowerRange") {
            // getLaserUsedTime looks for the open laser before it looks at its pointers, so on a
            // closed laser it answers NoLaser where the other operations report the null output.
            const int nullOnClosed = op.name == "getLaserUsedTime" ? UsbLaserResult::NoLaser : UsbLaserResult::NullOutput;
            EXPECT_EQ(op.call(backend, 1, true), nullOnClosed) << op.name << " null on closed";
        }
        // index out of range
        EXPECT_EQ(op.call(backend, 5, false), UsbLaserResult::NoLaser) << op.name << " out of range";
        EXPECT_EQ(op.call(backend, -1, false), UsbLaserResult::NoLaser) << op.name << " negative";
        // The position was taken before the calls on the closed and unknown lasers, so one
        // comparison covers them together.
        EXPECT_EQ(b.log.size(), mark) << op.name << " nothing sent to a closed or unknown laser";
        // libusb takes a time-out of 0 as waiting without limit, so a transfer without one could
        // block the caller for good.
        EXPECT_TRUE(b.entries("unbounded wait").empty()) << op.name << ": every transfer has a time-out";
    }
}

TEST_F(CurrentLaserTest, RepliesAndPauses)
{
    SimLaser &l = openOne();
    // The value 50 differs from the fixed waits of 100, so the log tells the two kinds apart.
    laser->setReplyPause(50);

    // getPower: the reply pause follows the read.
    l.answer(0xA5, float64Bytes(123.25));
    double power = 0;
    std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->getPower(0, &power), 0);
    EXPECT_EQ(power, 123.25);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out A5", "in 64", "pause 50"}));

    // Used time: exactly 12 bytes, no pause.
    l.answer(0xD2, std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    std::uint32_t a = 0, b = 0, c = 0;
    mark = bus.log.size();
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), 0);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out D2", "in 12"}));
    // Eleven bytes do not fill the three numbers, so the call fails.
    l.answer(0xD2, std::vector<std::uint8_t>(11, 1));
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), UsbLaserResult::TransferFailed);
    l.answer(0xD2, std::vector<std::uint8_t>(13, 1)); // over-long: only 12 fit
    EXPECT_EQ(laser->getLaserUsedTime(0, &a, &b, &c), 0);

    // Clean: one byte, 1 accepted, no pause.
    l.answer(0xD3, std::vector<std::uint8_t>{0x01});
    mark = bus.log.size();
    EXPECT_EQ(laser->cleanLaserUsedTime(0), 0);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out D3", "in 1"}));
    l.answer(0xD3, std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(laser->cleanLaserUsedTime(0), UsbLaserResult::TransferFailed);

    // Version: pause after the request, a fixed 100 ms, then the read; copies up to the buffer.
    l.answer(0xD1, std::vector<std::uint8_t>{'V', '1', '.', '2', '.', '3'});
    // The buffer is longer than the size of 4 passed on, so the untouched filler shows that
    // neither a fifth character nor a terminator is written. The read still asks for 8 bytes,
    // whatever size the caller gives.
    char version[8];
    std::memset(version, '#', sizeof version);
    mark = bus.log.size();
    EXPECT_EQ(laser->getLeaserVersion(0, version, 4), 0);
    EXPECT_EQ(std::string(version, 8), "V1.2####");
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out D1", "pause 50", "pause 100", "in 8"}));

    // Fixed waits of the 25-value tables.
    const double values[25] = {};
    l.answer(0xB7, std::vector<std::uint8_t>{0x01});
    mark = bus.log.size();
    EXPECT_EQ(laser->writeAllLDVoltage(0, values), 0);
    // The size is checked before the single entries are used. The long request is not spelled out;
    // only the wait and the one-byte reply after it are.
    EXPECT_EQ(logSince(mark).size(), 3u);
    EXPECT_EQ(logSince(mark)[1], "pause 100");
    EXPECT_EQ(logSince(mark)[2], "in 1");

    double table[25];
    // Fifty bytes are 25 values of two bytes each. The read asks for 151 bytes, so a reply that is
    // shorter than the request has to be accepted.
    l.answer(0xB6, filled(50, 0));
    mark = bus.log.size();
    EXPECT_EQ(laser->readAllCoefVoltage(0, table), 0);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out B6", "pause 100", "in 151"}));

    l.answer(0xB5, std::vector<std::uint8_t>{0x01});
    mark = bus.log.size();
    EXPECT_EQ(laser->writeAllCoefVoltage(0, values), 0);
    // Unlike writeAllLDVoltage, this operation waits twice: first the adjustable reply pause, then
    // the fixed 100 ms.
    EXPECT_EQ(logSince(mark).size(), 4u);
    EXPECT_EQ(logSince(mark)[1], "pause 50");
    EXPECT_EQ(logSince(mark)[2], "pause 100");
    EXPECT_EQ(logSince(mark)[3], "in 1");

    // The table arrives in two parts of 64 and 36 bytes, together 100, which is 25 values of four
    // bytes. The reply pause comes once, after the second part.
    l.answer(0xB8, SimReply{{true, filled(64, 0)}, {true, filled(36, 0)}});
    mark = bus.log.size();
    EXPECT_EQ(laser->readAllLDVoltage(0, table), 0);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out B8 00 00", "in 64", "in 64", "pause 50"}));

    FACTORY_INFORMATION info;
    // The record has 90 bytes and arrives as 65 and 25. Bytes 64 and 65, checked below, are the
    // two sides of the seam, and byte 89 is the last one.
    l.answer(0xB0, SimReply{{true, filled(65, 0x41)}, {true, filled(25, 0x42)}});
    mark = bus.log.size();
    EXPECT_EQ(laser->getFactoryInfo(0, &info), 0);
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"out B0", "in 65", "pause 50", "in 65", "pause 50"}));
    EXPECT_EQ(info.item0[0], 0x41);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&info)[64], 0x41);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&info)[65], 0x42);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&info)[89], 0x42);
    // Joined replies shorter than the record: a failure.
    l.answer(0xB0, SimReply{{true, filled(65, 0x41)}, {true, filled(24, 0x42)}});
    EXPECT_EQ(laser->getFactoryInfo(0, &info), UsbLaserResult::TransferFailed);
    // The first part arrives and the second read fails; half a record is not reported as success.
    l.answer(0xB0, SimReply{{true, filled(65, 0x41)}, {false, {}}});
    EXPECT_EQ(laser->getFactoryInfo(0, &info), UsbLaserResult::TransferFailed);
}

TEST_F(CurrentLaserTest, SwitchPositionsPowerRangeAndTexts)
{
    SimLaser &l = openOne();
    std::uint8_t position = 0;
    l.answer(0xAE, std::vector<std::uint8_t>{0x0A});
    // The reply 0x0A gives a code of its own, but the value is still written to the output.
    // getSwitchPositionInside below takes the same reply as an ordinary result.
    EXPECT_EQ(laser->getSwitchPosition(0, &position), UsbLaserResult::NoSwitchPosition);
    EXPECT_EQ(position, 0x0A);
    position = 0;
    EXPECT_EQ(laser->getSwitchPositionInside(0, &position), 0);
    EXPECT_EQ(position, 0x0A);
    l.answer(0xAE, std::vector<std::uint8_t>{0x02});
    EXPECT_EQ(laser->getSwitchPosition(0, &position), 0);
    EXPECT_EQ(position, 2);
    l.silent(0xAE);
    EXPECT_EQ(laser->getSwitchPosition(0, &position), UsbLaserResult::TransferFailed);
    // The output held 2 before the call, so a failed read does overwrite it with 0x0A.
    EXPECT_EQ(position, 0x0A);

    // Both outputs null: a full exchange, and 0.
    l.answer(0xB1, filled(8, 1));
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->getPowerRange(0, nullptr, nullptr), 0);
    EXPECT_EQ(std::vector<std::string>(bus.log.begin() + static_cast<long>(mark), bus.log.end()),
              (std::vector<std::string>{"out B1", "in 8"}));

    // A 16-byte module name without terminator lands in exactly 16 bytes.
    l.answer(0xB2, std::vector<std::uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N',
                                             'O', 'P', 'Q', 'R'});
    char module[100];
    std::memset(module, '#', sizeof module);
    EXPECT_EQ(laser->getModule(0, module), 0);
    // The string is built with an explicit length because the copied name has no terminator. The
    // seventeenth character is the untouched filler.
    EXPECT_EQ(std::string(module, 17), "ABCDEFGHIJKLMNOP#");
}

TEST_F(CurrentLaserTest, CoefficientVoltagesThatWouldWrapAreNotSent)
{
    SimLaser &l = openOne();
    // The laser would accept the write, so the failures below can only come from the check of the
    // values.
    l.answer(0xB5, std::vector<std::uint8_t>{0x01});
    double values[25] = {};
    // The values travel as 16-bit numbers. Cut to 16 bits, 70000 would arrive as 70000 - 65536 =
    // 4464, a plausible but wrong voltage, so the table is refused as a whole. A negative value
    // such as -1.9 would likewise turn into a large one.
    values[3] = 70000.7;
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->writeAllCoefVoltage(0, values), UsbLaserResult::TransferFailed);
    values[3] = -1.9;
    EXPECT_EQ(laser->writeAllCoefVoltage(0, values), UsbLaserResult::TransferFailed);
    EXPECT_EQ(bus.log.size(), mark);
}

TEST_F(CurrentLaserTest, ValuesThatAreNotNumbersAreNotSent)
{
    SimLaser &l = openOne();
    // Accepting replies are set up for the commands used below, so a refusal must come from the
    // back end and not from the laser.
    for (std::uint8_t c : {0xA4, 0xA6, 0xA8, 0xAA, 0xC1, 0xB7})
        l.answer(c, std::vector<std::uint8_t>{0x01});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double table[25] = {};
    const std::size_t mark = bus.log.size();
    EXPECT_EQ(laser->setPower(0, nan), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->setPower(0, inf), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->setVoltage(0, -inf), UsbLaserResult::TransferFailed);
    // One bad coefficient among the eight is enough, here the fourth; the next call has it in the
    // last place.
    EXPECT_EQ(laser->setVoltageCoef(0, 1, 2, 3, nan, 5, 6, 7, 8), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->setPowerCoef(0, 1, 2, 3, 4, 5, 6, 7, inf), UsbLaserResult::TransferFailed);
    EXPECT_EQ(laser->setTECTargetTemperature(0, nan), UsbLaserResult::TransferFailed);
    table[24] = 1e39; // beyond float32
    EXPECT_EQ(laser->writeAllLDVoltage(0, table), UsbLaserResult::TransferFailed);
    // The log has not grown, so the values were refused before a request was sent.
    EXPECT_EQ(bus.log.size(), mark);
    // Large but finite values pass unchanged.
    EXPECT_EQ(laser->setPower(0, -1e300), UsbLaserResult::Done);
    // The table is sent as float32, whose largest value is about 3.4e38, so 3.0e38 still fits
    // while 1e39 would become infinite. The power above is sent as float64, which holds -1e300.
    table[24] = 3.0e38;
    EXPECT_EQ(laser->writeAllLDVoltage(0, table), UsbLaserResult::Done);
}
