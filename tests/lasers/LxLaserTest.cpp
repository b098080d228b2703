// The older laser library's plain functions over a simulated libusb-0.1 bus:
// enumeration, the switch-position probe, every exchange, the split writes, the
// factory record and the end of a session, read from the bus's request log.
#include "lasers/common/LaserResultCodes.h"
#include "lasers/lxlaser/LxLaserLibrary.h"
#include "SimulatedUsbBus.h"
#include "TestSupport.h"
#include "lasers/lxlaser/lxlaser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Must not be zero: a module built with vendor id 0 lists no laser at all.
constexpr std::uint16_t kVendor = 0x1A2B;

// Bytes built by Python's struct, as lower-case hex: the independent oracle of the wire.
QJsonObject pythonBytes()
{
    // Kept for the whole process, so Python runs once however many tests ask. If a run yields no
    // JSON object the cache stays empty, and the next caller starts Python again.
    static QJsonObject bytes;
    if (!bytes.isEmpty())
        return bytes;
    bool ok = false;
    // The "<" formats fix little-endian order whatever the host is. A split write carries a length
    // byte that counts the index as well: a coefficient is 1 + 8 = 9 bytes, and the first factory
    // item, bytes 0 to 15, is 16 + 1 = 0x11. The nine items cover the 92 bytes without a gap or an
    // overlap.
    const QString out = TestSupport::runPython(R"(
import json, struct
h = lambda b: b.hex()
coef = [0.5 * (i + 1) for i in range(8)]
record = bytes(range(92))
items = [(0, 16), (16, 24), (24, 40), (40, 56), (56, 60), (60, 64), (64, 80), (80, 88), (88, 92)]
print(json.dumps({
  'setPower320': h(b'\xa4\x08' + struct.pack('<d', 320.0)),
  'setVoltage': h(b'\xa6\x08' + struct.pack('<d', 2.5)),
  'voltage': h(struct.pack('<d', 3.25)),
  'power': h(struct.pack('<d', 123.5)),
  'tec': h(struct.pack('<d', 25.0)),
  'box': h(struct.pack('<d', -4.75)),
  'wavelength': h(struct.pack('<d', 532.1)),
  'coefReply': h(struct.pack('<8d', *[1.5 * i - 2 for i in range(8)])),
  'range': h(struct.pack('<2i', 50, -500)),
  'voltageCoef': [h(b'\xa8\x09' + bytes([i]) + struct.pack('<d', c)) for i, c in enumerate(coef)],
  'powerCoef': [h(b'\xaa\x09' + bytes([i]) + struct.pack('<d', c)) for i, c in enumerate(coef)],
  'factoryItems': [h(b'\xaf' + bytes([e - s + 1, k]) + record[s:e]) for k, (s, e) in enumerate(items)],
}))
)",
                                               {}, &ok);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // an object.
    EXPECT_TRUE(ok);
    bytes = QJsonDocument::fromJson(out.toUtf8()).object();
    return bytes;
}

std::vector<std::uint8_t> fromHex(const QString &hex)
{
    const QByteArray b = QByteArray::fromHex(hex.toLatin1());
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// The simulated log writes requests as upper-case hex with spaces.
std::string spaced(const QString &hex)
{
    return hexBytes(fromHex(hex));
}

// Puts a module that works on the test's own bus into the library object shared by the whole
// process. The plain functions reach that object through no argument, so tests in this process
// cannot run side by side.
class LxLaserTest : public ::testing::Test
{
protected:
    // A member, so it still exists while TearDown takes the module out of the library; the module
    // works on this bus and must go first.
    SimulatedUsbBus bus;

    void SetUp() override { LxLaserLibrary::get().installModule(std::make_unique<LxLaser::USBModule>(bus, kVendor)); }
    void TearDown() override { LxLaserLibrary::get().installModule(nullptr); }

    // Names a laser as the log's open and close entries do, for instance "open " followed by bus,
    // colon and address.
    std::string at(const SimLaser &laser) const
    {
        return std::to_string(laser.bus) + ":" + std::to_string(laser.address);
    }
    // One older laser, listed and open (its probe answered 0x00).
    SimLaser &openOne(std::uint16_t product = 0x1050)
    {
        // The laser remains the bus's; tests keep the reference to change its answers after
        // opening. The answer to 0xAE must be set before openDevice, which sends that command.
        // Opening also leaves one "out AE" and one "in 64" in the log, so a test that counts over
        // the whole log has to add them.
        SimLaser &laser = bus.addDevice(kVendor, product);
        laser.answer(0xAE, std::vector<std::uint8_t>{0x00});
        EXPECT_EQ(enumerateDevices(), 1);
        EXPECT_EQ(openDevice(0), LxLaserResult::Done);
        return laser;
    }
    // Drops reads, opens and closes, and cuts the four characters of "out ", so "out AF 11 00"
    // comes back as "AF 11 00". A failed write would appear as "failed".
    std::vector<std::string> requestsSince(std::size_t mark) const
    {
        std::vector<std::string> out;
        for (const std::string &e : bus.logSince(mark)) {
            if (e.compare(0, 4, "out ") == 0)
                out.push_back(e.substr(4));
        }
        return out;
    }
};

// Every function but enumerateDevices with valid outputs, for the index tests.
struct Call
{
    const char *name;
    std::function<int(int)> call;
};

std::vector<Call> everyFunction()
{
    // Static, because the lambdas capture nothing and run after this function has returned. The
    // calls share this scratch space, so its contents mean nothing between calls.
    static double d[8];
    static std::uint8_t b;
    static char text[16];
    static std::int32_t r1, r2;
    static FACTORY_INFORMATION_92 record;
    return {
        {"openDevice", [](int i) { return openDevice(i); }},
        {"closeDevice", [](int i) { return closeDevice(i); }},
        {"handShakeLaser", [](int i) { return handShakeLaser(i); }},
        {"setLaserEnable", [](int i) { return setLaserEnable(i, true); }},
        {"getLaserStatus", [](int i) { return getLaserStatus(i, &b); }},
        {"setLaserVoltage", [](int i) { return setLaserVoltage(i, 1.0); }},
        {"getLaserVoltage", [](int i) { return getLaserVoltage(i, d); }},
        {"setLaserPower", [](int i) { return setLaserPower(i, 1.0); }},
        {"getLaserPower", [](int i) { return getLaserPower(i, d); }},
        {"setLaserVoltageCoef", [](int i) { return setLaserVoltageCoef(i, 1, 2, 3, 4, 5, 6, 7, 8); }},
        {"getLaserVoltageCoef", [](int i) { return getLaserVoltageCoef(i, d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6, d + 7); }},
        {"setLaserPowerCoef", [](int i) { return setLaserPowerCoef(i, 1, 2, 3, 4, 5, 6, 7, 8); }},
        {"getLaserPowerCoef", [](int i) { return getLaserPowerCoef(i, d, d + 1, d + 2, d + 3, d + 4, d + 5, d + 6, d + 7); }},
        {"getLaserTECTemperature", [](int i) { return getLaserTECTemperature(i, d); }},
        {"getLaserBoxTemperature", [](int i) { return getLaserBoxTemperature(i, d); }},
        {"getLaserSwitchPosition", [](int i) { return getLaserSwitchPosition(i, &b); }},
        {"setLaserFactoryInfo", [](int i) { return setLaserFactoryInfo(i, &record); }},
        {"getLaserFactoryInfo", [](int i) { return getLaserFactoryInfo(i, &record); }},
        {"getLaserModule", [](int i) { return getLaserModule(i, text); }},
        {"getLaserSerialNumber", [](int i) { return getLaserSerialNumber(i, text); }},
        {"getLaserWavelength", [](int i) { return getLaserWavelength(i, d); }},
        {"getLaserPowerRange", [](int i) { return getLaserPowerRange(i, &r1, &r2); }},
    };
}

} // namespace

TEST_F(LxLaserTest, EnumerationListsTheOlderLasersOfTheVendorAndIndexesOutsideGiveTwo)
{
    // Four devices are on the bus, but only the first and the last qualify: the second is a
    // current laser of the same vendor, and the third has another vendor id.
    bus.addDevice(kVendor, 0x1020);
    bus.addCurrentLaser(kVendor);
    bus.addDevice(0x9999, 0x1020);
    bus.addDevice(kVendor, 0x1092);
    EXPECT_EQ(enumerateDevices(), 2);
    // All four devices answer the probe, so a wrongly listed one could open too, and would then
    // show up by its address in the check at the end.
    for (const auto &entry : bus.devices())
        entry->answer(0xAE, std::vector<std::uint8_t>{0x00});
    const std::size_t mark = bus.log.size();
    // With two lasers listed, 2 is the first index past the end, -1 tests the negative side and
    // 100 a distant value.
    for (int index : {2, -1, 100}) {
        for (const Call &c : everyFunction())
            EXPECT_EQ(c.call(index), LxLaserResult::NoLaser) << c.name << " at " << index;
    }
    EXPECT_TRUE(bus.logSince(mark).empty());
    // Listed but not open: every exchange gives 2 and sends nothing.
    for (const Call &c : everyFunction()) {
        // openDevice is left out because it would open laser 0, and the functions after it in the
        // list would then reach the bus.
        if (std::string(c.name) != "openDevice") {
            EXPECT_EQ(c.call(0), LxLaserResult::NoLaser) << c.name;
        }
    }
    EXPECT_TRUE(bus.logSince(mark).empty());
    // The two listed are the vendor's older lasers, in bus order.
    EXPECT_EQ(openDevice(0), LxLaserResult::Done);
    EXPECT_EQ(openDevice(1), LxLaserResult::Done);
    // Reads the whole log. Nothing was opened before these two calls, so exactly two entries are
    // expected.
    const std::vector<std::string> opened = bus.entries("open ");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "open " + at(*bus.devices()[0]));
    EXPECT_EQ(opened[1], "open " + at(*bus.devices()[3]));
}

TEST_F(LxLaserTest, AVendorIdOfZeroListsNothing)
{
    // Replaces the module that SetUp installed. The device added next also has vendor id 0 and
    // would match a plain comparison, so a count of 0 shows that a zero id matches nothing.
    LxLaserLibrary::get().installModule(std::make_unique<LxLaser::USBModule>(bus, 0));
    bus.addDevice(0, 0x1020);
    EXPECT_EQ(enumerateDevices(), 0);
}

TEST_F(LxLaserTest, OpeningProbesTheSwitchPosition)
{
    // One opening: the fault or answer to set up, the code openDevice must return, and the log
    // entries it must leave, in order.
    struct Case
    {
        const char *name;
        std::function<void(SimLaser &)> setup;
        int result;
        std::vector<std::string> log; // "@" stands for the laser's bus:address
    };
    // The full sequence of a successful opening: open, choose configuration 1, claim interface 0,
    // then ask for the switch position and read the answer.
    const std::vector<std::string> opened = {"open @", "config 1", "claim 0", "out AE", "in 64"};
    // Takes the first list by value, so extending it leaves the shared sequence as it was.
    auto plus = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Only an answer that arrives and reads 0x02 turns the laser away: emission is switched off,
    // the handle closed and 2 returned. A missing answer or a failed request still counts as
    // opened. The configuration and claim failures return 0 with no "close" entry, so their handle
    // is still open afterwards.
    const std::vector<Case> cases = {
        {"position 0x00", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t>{0x00}); }, 1, opened},
        {"position 0x0A", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t>{0x0A, 0x07}); }, 1, opened},
        {"no reply", [](SimLaser &l) { l.silent(0xAE); }, 1, opened},
        {"request fails", [](SimLaser &l) { l.writeFails = true; }, 1, {"open @", "config 1", "claim 0", "out failed"}},
        {"position 0x02", [](SimLaser &l) { l.answer(0xAE, std::vector<std::uint8_t>{0x02}); }, 2,
         plus(opened, {"out A2", "in 64", "close @"})},
        {"open fails", [](SimLaser &l) { l.openFails = true; }, 0, {"open @"}},
        {"configuration fails", [](SimLaser &l) { l.configureFails = true; }, 0, {"open @", "config 1"}},
        {"claim fails", [](SimLaser &l) { l.claimFails = true; }, 0, {"open @", "config 1", "claim 0"}},
    };
    for (const Case &c : cases) {
        // A fresh bus for each case, so that faults, handles and log entries do not carry over to
        // the next one.
        SimulatedUsbBus caseBus;
        LxLaserLibrary::get().installModule(std::make_unique<LxLaser::USBModule>(caseBus, kVendor));
        SimLaser &laser = caseBus.addDevice(kVendor, 0x1070);
        c.setup(laser);
        ASSERT_EQ(enumerateDevices(), 1);
        // Taken after enumerating, so the comparison covers openDevice alone.
        const std::size_t mark = caseBus.log.size();
        EXPECT_EQ(openDevice(0), c.result) << c.name;
        std::vector<std::string> want;
        // A copy of the entry, because the placeholder is replaced in it and the table is
        // constant. Entries without "@", such as "config 1", pass unchanged.
        for (std::string e : c.log) {
            const std::size_t p = e.find('@');
            if (p != std::string::npos)
                e.replace(p, 1, at(laser));
            want.push_back(e);
        }
        EXPECT_EQ(caseBus.logSince(mark), want) << c.name;
        // A handle that opening gave is kept and closed by closeDevice; without one closeDevice gives 2.
        const bool kept = c.result == 0 && !laser.openFails;
        // The failed-request case leaves writes broken. They work again from here, so that closing
        // can send its switch-off request.
        laser.writeFails = false;
        const int closed = closeDevice(0);
        // For example, a failed claim returned 0 but kept its handle, so closing gives 1; position
        // 0x02 had closed its handle already, so closing gives 2.
        EXPECT_EQ(closed, (kept || c.result == 1) ? LxLaserResult::Done : LxLaserResult::NoLaser) << c.name;
        // Whichever way the opening went, no handle is left after closeDevice.
        EXPECT_EQ(caseBus.openHandles(), 0) << c.name;
        // The module works on caseBus, which ends with this iteration, so it is removed first.
        LxLaserLibrary::get().installModule(nullptr);
    }
}

// Runs each row in four modes on a new bus and compares the result code and the exact log. The
// outputs are compared only where a request went out, that is with the reply and without it.
TEST_F(LxLaserTest, EveryExchangeAnswersItsCodeOutputsAndRequestBytes)
{
    const QJsonObject py = pythonBytes();
    // The starting values are ones that no reply in the table produces and that differ from the
    // cleared values, so an output left alone, one cleared and one filled can be told apart.
    double value = -1;
    std::uint8_t byte = 0xEE;
    double coef[8];
    // One byte longer than the 16 a text reply may fill; the last one shows whether the call wrote
    // too far.
    char text[17];
    std::int32_t first = -7, second = -7;
    // Run before each call, since the rows share these variables and an earlier result could
    // otherwise pass for a new one.
    auto reset = [&] {
        value = -1;
        byte = 0xEE;
        std::fill(coef, coef + 8, -1.0);
        std::memset(text, '#', sizeof text);
        first = second = -7;
    };
    struct Row
    {
        const char *name;
        std::uint8_t command;
        std::vector<std::uint8_t> reply;
        std::string request;
        std::function<int()> call;
        int done;                                    // the result with the reply
        std::function<void(bool answered)> outputs;  // checks after the reply (true) or a failed reply (false)
    };
    // Worked out by hand from the script's 1.5 * i - 2: i = 0 gives -2 and i = 7 gives 8.5. The
    // order matters, as each reply position belongs to one output pointer.
    const std::vector<double> coefValues = {-2, -0.5, 1, 2.5, 4, 5.5, 7, 8.5};
    // The callables hold references to the locals above, so the rows are usable only inside this
    // test. What a missing reply does to the outputs differs: status, voltage, power, coefficients
    // and temperatures stay untouched, the switch position becomes 0x0A, and texts, wavelength and
    // power range are zeroed.
    const std::vector<Row> rows = {
        {"setLaserEnable on", 0xA1, {0x01}, "A1", [&] { return setLaserEnable(0, true); }, 1, nullptr},
        {"setLaserEnable off", 0xA2, {0x01}, "A2", [&] { return setLaserEnable(0, false); }, 1, nullptr},
        {"getLaserStatus", 0xA3, {0x05, 0x09}, "A3", [&] { return getLaserStatus(0, &byte); }, 1,
         [&](bool answered) { EXPECT_EQ(byte, answered ? 0x05 : 0xEE); }},
        {"setLaserVoltage", 0xA6, {0x01}, spaced(py["setVoltage"].toString()), [&] { return setLaserVoltage(0, 2.5); }, 1, nullptr},
        {"getLaserVoltage", 0xA7, fromHex(py["voltage"].toString()), "A7", [&] { return getLaserVoltage(0, &value); }, 1,
         [&](bool answered) { EXPECT_EQ(value, answered ? 3.25 : -1); }},
        {"setLaserPower 320", 0xA4, {0x01}, "A4 08 00 00 00 00 00 00 74 40", [&] { return setLaserPower(0, 320.0); }, 1, nullptr},
        {"getLaserPower", 0xA5, fromHex(py["power"].toString()), "A5", [&] { return getLaserPower(0, &value); }, 1,
         [&](bool answered) { EXPECT_EQ(value, answered ? 123.5 : -1); }},
        {"getLaserVoltageCoef", 0xA9, fromHex(py["coefReply"].toString()), "A9",
         [&] { return getLaserVoltageCoef(0, coef, coef + 1, coef + 2, coef + 3, coef + 4, coef + 5, coef + 6, coef + 7); }, 1,
         [&](bool answered) {
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(coef[i], answered ? coefValues[i] : -1.0) << i;
         }},
        {"getLaserPowerCoef", 0xAB, fromHex(py["coefReply"].toString()), "AB",
         [&] { return getLaserPowerCoef(0, coef, coef + 1, coef + 2, coef + 3, coef + 4, coef + 5, coef + 6, coef + 7); }, 1,
         [&](bool answered) { EXPECT_EQ(coef[7], answered ? 8.5 : -1.0); }},
        {"getLaserTECTemperature", 0xAC, fromHex(py["tec"].toString()), "AC", [&] { return getLaserTECTemperature(0, &value); }, 1,
         [&](bool answered) { EXPECT_EQ(value, answered ? 25.0 : -1); }},
        {"getLaserBoxTemperature", 0xAD, fromHex(py["box"].toString()), "AD", [&] { return getLaserBoxTemperature(0, &value); }, 1,
         [&](bool answered) { EXPECT_EQ(value, answered ? -4.75 : -1); }},
        {"getLaserSwitchPosition", 0xAE, {0x03}, "AE", [&] { return getLaserSwitchPosition(0, &byte); }, 1,
         [&](bool answered) { EXPECT_EQ(byte, answered ? 0x03 : 0x0A); }},
        {"getLaserSwitchPosition none", 0xAE, {0x0A}, "AE", [&] { return getLaserSwitchPosition(0, &byte); }, 10,
         [&](bool) { EXPECT_EQ(byte, 0x0A); }},
        {"handShakeLaser 0xDF", 0xDE, {0xDF}, "DE", [&] { return handShakeLaser(0); }, 1, nullptr},
        {"handShakeLaser 0x00", 0xDE, {0x00}, "DE", [&] { return handShakeLaser(0); }, 5, nullptr},
        {"getLaserModule", 0xB2, {'M', 'O', 'D', 'U', 'L', 'E', '-', '5', '3', '2', '-', 'A', 'B', 'C', 'D', 'E', 'F', 'G'}, "B2",
         [&] { return getLaserModule(0, text); }, 1,
         [&](bool answered) {
             // The reply has 18 characters and only the first 16 are taken, so "FG" is cut off.
             // With no reply the 16 bytes are zeroed.
             EXPECT_EQ(std::string(text, 16), answered ? std::string("MODULE-532-ABCDE") : std::string(16, '\0'));
             EXPECT_EQ(text[16], '#') << "16 bytes, no terminator when full";
         }},
        {"getLaserSerialNumber", 0xB4, {'S', 'N', '0', '4', '2'}, "B4", [&] { return getLaserSerialNumber(0, text); }, 1,
         [&](bool answered) { EXPECT_EQ(std::string(text, 16), answered ? std::string("SN042", 5) + std::string(11, '\0') : std::string(16, '\0')); }},
        {"getLaserWavelength", 0xB3, fromHex(py["wavelength"].toString()), "B3", [&] { return getLaserWavelength(0, &value); }, 1,
         [&](bool answered) { EXPECT_EQ(value, answered ? 532.1 : 0.0); }},
        {"getLaserPowerRange", 0xB1, fromHex(py["range"].toString()), "B1", [&] { return getLaserPowerRange(0, &first, &second); }, 1,
         [&](bool answered) {
             // A missing reply clears both limits instead of leaving the -7 in place. The negative
             // second value shows that the four bytes are read as a signed number.
             EXPECT_EQ(first, answered ? 50 : 0);
             EXPECT_EQ(second, answered ? -500 : 0);
         }},
    };
    // The three modes after Reply are the ways an exchange can fail: the write is refused, the
    // write works but nothing comes back, or the laser was never opened.
    enum Mode { Reply, RequestFails, NoReply, NotOpen };
    for (const Row &row : rows) {
        for (Mode mode : {Reply, RequestFails, NoReply, NotOpen}) {
            SCOPED_TRACE(std::string(row.name) + " mode " + std::to_string(mode));
            SimulatedUsbBus modeBus;
            LxLaserLibrary::get().installModule(std::make_unique<LxLaser::USBModule>(modeBus, kVendor));
            SimLaser &laser = modeBus.addDevice(kVendor, 0x1082);
            // Opening sends 0xAE, the same command as the getLaserSwitchPosition rows. The row's
            // own reply is therefore set after openDevice; set earlier, it would answer the probe.
            laser.answer(0xAE, std::vector<std::uint8_t>{0x00});
            ASSERT_EQ(enumerateDevices(), 1);
            if (mode != NotOpen) {
                ASSERT_EQ(openDevice(0), 1);
            }
            if (mode == Reply)
                laser.answer(row.command, row.reply);
            else
                laser.silent(row.command);
            // Also set only after opening, so that the probe's request goes through and the fault
            // strikes the call under test.
            laser.writeFails = mode == RequestFails;
            reset();
            // Leaves the enumeration and the probe out of the comparison.
            const std::size_t mark = modeBus.log.size();
            const int result = row.call();
            switch (mode) {
            case Reply:
                // The code is not 1 for each row: a handshake answered 0x00 gives 5 and switch
                // position 0x0A gives 10. The exchange on the bus has the same shape in both
                // cases.
                EXPECT_EQ(result, row.done);
                EXPECT_EQ(modeBus.logSince(mark), (std::vector<std::string>{"out " + row.request, "in 64"}));
                break;
            case RequestFails:
                EXPECT_EQ(result, 3);
                // After a failed write no read is tried, so the log holds a single entry.
                EXPECT_EQ(modeBus.logSince(mark), (std::vector<std::string>{"out failed"}));
                break;
            case NoReply:
                // The same code as for a failed write; only the log, which here has the request
                // and the read, tells the two apart.
                EXPECT_EQ(result, 3);
                EXPECT_EQ(modeBus.logSince(mark), (std::vector<std::string>{"out " + row.request, "in 64"}));
                break;
            case NotOpen:
                EXPECT_EQ(result, 2);
                EXPECT_TRUE(modeBus.logSince(mark).empty());
                break;
            }
            // Rows without an output check hold an empty std::function, and calling that would
            // throw.
            if (row.outputs && mode == Reply)
                row.outputs(true);
            if (row.outputs && mode == NoReply)
                row.outputs(false);
            // Taken out before modeBus goes at the end of this iteration.
            LxLaserLibrary::get().installModule(nullptr);
        }
    }
}

TEST_F(LxLaserTest, EveryTransferUsesTheOlderEndpointsAndOneSecond)
{
    openOne();
    double power = 0;
    // The result is ignored, because only the timeouts noted by the bus matter here.
    getLaserPower(0, &power);
    EXPECT_EQ(LxLaser::USBModule::OutEndpoint, 0x01);
    EXPECT_EQ(LxLaser::USBModule::InEndpoint, 0x81);
    EXPECT_EQ(LxLaser::USBModule::TransferTimeoutMs, 1000);
    // A set, so the transfers of the probe and of the power query fold into one value; a transfer
    // with another timeout would add a second.
    EXPECT_EQ(bus.transferTimeouts01, (std::set<int>{1000}));
}

TEST_F(LxLaserTest, ANullOutputGivesThreeAndSendsNothing)
{
    openOne();
    // Stands in for the pointers that are not null. They may all point to the same variable, since
    // the call must refuse before it writes anything.
    double d = 0;
    std::int32_t r = 0;
    // Where a function takes several outputs, one null is enough to refuse: the fourth of eight,
    // the first of eight, and the second of two.
    const std::vector<Call> calls = {
        {"getLaserStatus", [](int i) { return getLaserStatus(i, nullptr); }},
        {"getLaserVoltage", [](int i) { return getLaserVoltage(i, nullptr); }},
        {"getLaserPower", [](int i) { return getLaserPower(i, nullptr); }},
        {"getLaserVoltageCoef", [&](int i) { return getLaserVoltageCoef(i, &d, &d, &d, nullptr, &d, &d, &d, &d); }},
        {"getLaserPowerCoef", [&](int i) { return getLaserPowerCoef(i, nullptr, &d, &d, &d, &d, &d, &d, &d); }},
        {"getLaserTECTemperature", [](int i) { return getLaserTECTemperature(i, nullptr); }},
        {"getLaserBoxTemperature", [](int i) { return getLaserBoxTemperature(i, nullptr); }},
        {"getLaserSwitchPosition", [](int i) { return getLaserSwitchPosition(i, nullptr); }},
        {"setLaserFactoryInfo", [](int i) { return setLaserFactoryInfo(i, nullptr); }},
        {"getLaserFactoryInfo", [](int i) { return getLaserFactoryInfo(i, nullptr); }},
        {"getLaserModule", [](int i) { return getLaserModule(i, nullptr); }},
        {"getLaserSerialNumber", [](int i) { return getLaserSerialNumber(i, nullptr); }},
        {"getLaserWavelength", [](int i) { return getLaserWavelength(i, nullptr); }},
        {"getLaserPowerRange", [&](int i) { return getLaserPowerRange(i, &r, nullptr); }},
    };
    const std::size_t mark = bus.log.size();
    for (const Call &c : calls) {
        EXPECT_EQ(c.call(0), LxLaserResult::TransferFailed) << c.name;
        // Only laser 0 is listed, so index 1 is invalid as well as the pointer being null, and 2
        // has to win over 3.
        EXPECT_EQ(c.call(1), LxLaserResult::NoLaser) << c.name << ": the index is tested first";
    }
    // Both refusals happen before the bus is touched.
    EXPECT_TRUE(bus.logSince(mark).empty());
}

TEST_F(LxLaserTest, CoefficientsAreWrittenOneByOneEachFollowedByARead)
{
    const QJsonObject py = pythonBytes();
    SimLaser &laser = openOne();
    laser.answer(0xA8, std::vector<std::uint8_t>{0x01});
    laser.answer(0xAA, std::vector<std::uint8_t>{0x01});
    struct Case
    {
        const char *key;
        std::function<int()> call;
    };
    // The values must stay equal to the script's 0.5 * (i + 1), since the expected requests are
    // built from those.
    const Case cases[] = {
        {"voltageCoef", [] { return setLaserVoltageCoef(0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4); }},
        {"powerCoef", [] { return setLaserPowerCoef(0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4); }},
    };
    for (const Case &c : cases) {
        const std::size_t mark = bus.log.size();
        EXPECT_EQ(c.call(), LxLaserResult::Done) << c.key;
        std::vector<std::string> want;
        // Eight requests with a read after each make 16 entries. The third voltage coefficient,
        // 1.5, goes out as A8 09 02 00 00 00 00 00 00 F8 3F: command, length, index from 0, then
        // the value.
        for (const QJsonValue &hex : py[c.key].toArray()) {
            want.push_back("out " + spaced(hex.toString()));
            want.push_back("in 64");
        }
        EXPECT_EQ(bus.logSince(mark), want) << c.key;
    }
}

TEST_F(LxLaserTest, TheFactoryRecordIsWrittenItemByItemAndAFailureStillSendsTheRest)
{
    const QJsonObject py = pythonBytes();
    SimLaser &laser = openOne();
    FACTORY_INFORMATION_92 record;
    // Byte i holds i, like the script's record, so an item cut at the wrong offset or sent out of
    // order would not match.
    for (std::size_t i = 0; i < sizeof record; ++i)
        reinterpret_cast<unsigned char *>(&record)[i] = static_cast<unsigned char>(i);
    std::vector<std::string> want;
    for (const QJsonValue &hex : py["factoryItems"].toArray())
        want.push_back(spaced(hex.toString()));
    ASSERT_EQ(want.size(), 9u);
    // The first item has 16 bytes, so its length byte is 17 = 0x11, and its index is 0. The last
    // has 4 bytes, so its length byte is 5, and its index is 8.
    EXPECT_EQ(want[0].substr(0, 8), "AF 11 00");
    EXPECT_EQ(want[8].substr(0, 8), "AF 05 08");

    laser.answer(0xAF, std::vector<std::uint8_t>{0x01});
    std::size_t mark = bus.log.size();
    EXPECT_EQ(setLaserFactoryInfo(0, &record), LxLaserResult::Done);
    EXPECT_EQ(requestsSince(mark), want);
    // Counts the reads of the whole log, not just those since the mark.
    EXPECT_EQ(bus.entries("in 64").size(), 9u + 1u) << "each item followed by a read (and the probe's)";

    // The third reply does not come: all nine are still sent, and the call reports the failure.
    for (int k = 0; k < 9; ++k)
        laser.answerOnce(0xAF, k == 2 ? SimReply{{false, {}}} : SimReply{{true, {0x01}}});
    // A new mark, so that the nine requests of the first write are not counted again.
    mark = bus.log.size();
    EXPECT_EQ(setLaserFactoryInfo(0, &record), LxLaserResult::TransferFailed);
    EXPECT_EQ(requestsSince(mark), want);

    // Coefficients likewise: a failed fifth exchange is not hidden by a good eighth.
    laser.answer(0xA8, std::vector<std::uint8_t>{0x01});
    // Index 4 is the fifth coefficient. The last three exchanges succeed, so a call that kept only
    // its latest result would return 1 here.
    for (int k = 0; k < 8; ++k)
        laser.answerOnce(0xA8, k == 4 ? SimReply{{false, {}}} : SimReply{{true, {0x01}}});
    mark = bus.log.size();
    EXPECT_EQ(setLaserVoltageCoef(0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4), LxLaserResult::TransferFailed);
    // The three coefficients after the failed one are still sent.
    EXPECT_EQ(requestsSince(mark).size(), 8u);
}

TEST_F(LxLaserTest, TheFactoryRecordIsTheFirst92BytesOfTwoReplies)
{
    SimLaser &laser = openOne();
    std::vector<std::uint8_t> a(64), b(64);
    // The two replies hold 1 to 64 and 65 to 128, so record byte i must be i + 1 right across the
    // join. Of the second reply 92 - 64 = 28 bytes are used and the other 36 dropped.
    for (int i = 0; i < 64; ++i) {
        a[i] = static_cast<std::uint8_t>(i + 1);
        b[i] = static_cast<std::uint8_t>(i + 65);
    }
    laser.answer(0xB0, SimReply{{true, a}, {true, b}});
    FACTORY_INFORMATION_92 record;
    // Filled with 0xEE, a value the first 92 reply bytes do not contain, so a byte the call failed
    // to write would stand out.
    std::memset(&record, 0xEE, sizeof record);
    std::size_t mark = bus.log.size();
    EXPECT_EQ(getLaserFactoryInfo(0, &record), LxLaserResult::Done);
    // One request is followed by two reads, unlike the other queries, which read once.
    EXPECT_EQ(bus.logSince(mark), (std::vector<std::string>{"out B0", "in 64", "in 64"}));
    // Points into the record itself, so it also shows what the second call below writes.
    const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
    for (int i = 0; i < 92; ++i)
        EXPECT_EQ(bytes[i], i + 1) << i;

    // 64 + 20 bytes: the record is filled as far as they go, the rest zero, and the call fails.
    laser.answer(0xB0, SimReply{{true, a}, {true, std::vector<std::uint8_t>(b.begin(), b.begin() + 20)}});
    // Filled again, so that the zeros expected in bytes 84 to 91 must come from the call and not
    // from the earlier contents.
    std::memset(&record, 0xEE, sizeof record);
    EXPECT_EQ(getLaserFactoryInfo(0, &record), LxLaserResult::TransferFailed);
    for (int i = 0; i < 92; ++i)
        EXPECT_EQ(bytes[i], i < 84 ? i + 1 : 0) << i;

    // No reply at all.
    laser.silent(0xB0);
    EXPECT_EQ(getLaserFactoryInfo(0, &record), LxLaserResult::TransferFailed);
}

TEST_F(LxLaserTest, ClosingTwiceGivesOneThenTwoAndAFailedCloseGivesZero)
{
    SimLaser &laser = openOne();
    laser.answer(0xA2, std::vector<std::uint8_t>{0x01});
    std::size_t mark = bus.log.size();
    EXPECT_EQ(closeDevice(0), LxLaserResult::Done);
    // closeDevice sends the switch-off even though this laser was never switched on, and does so
    // before the handle goes, while the laser can still be reached.
    EXPECT_EQ(bus.logSince(mark), (std::vector<std::string>{"out A2", "in 64", "close " + at(laser)}));
    EXPECT_EQ(closeDevice(0), LxLaserResult::NoLaser);

    // The switch-off answer is not examined; a close that fails gives 0 and the handle is gone all the same.
    laser.silent(0xA2);
    laser.closeFails = true;
    // Both faults are set before this opening, which they do not disturb; they show only when the
    // laser is closed.
    ASSERT_EQ(openDevice(0), LxLaserResult::Done);
    EXPECT_EQ(closeDevice(0), LxLaserResult::OpenFailed);
    // A second close finds no handle, so a failed close is not to be repeated.
    EXPECT_EQ(closeDevice(0), LxLaserResult::NoLaser);
}

TEST_F(LxLaserTest, ASessionEndsWithEmissionOffForTheLasersItSwitchedOn)
{
    SimLaser &a = bus.addDevice(kVendor, 0x1020);
    SimLaser &b = bus.addDevice(kVendor, 0x1040);
    for (SimLaser *l : {&a, &b}) {
        l->answer(0xAE, std::vector<std::uint8_t>{0x00});
        l->answer(0xA1, std::vector<std::uint8_t>{0x01});
        l->answer(0xA2, std::vector<std::uint8_t>{0x01});
    }
    ASSERT_EQ(enumerateDevices(), 2);
    ASSERT_EQ(openDevice(0), 1);
    ASSERT_EQ(openDevice(1), 1);
    // Both lasers are switched on and only the second is switched off again, so the library has to
    // remember the emission state of each one separately.
    EXPECT_EQ(setLaserEnable(0, true), 1);
    EXPECT_EQ(setLaserEnable(1, true), 1);
    EXPECT_EQ(setLaserEnable(1, false), 1);

    // Enumerating again: emission off for the laser still on, every handle closed, then the rescan.
    std::size_t mark = bus.log.size();
    EXPECT_EQ(enumerateDevices(), 2);
    // Only the first laser gets A2, because the second was already off. The "init01" entry comes
    // last: the handles are closed before the bus is scanned anew.
    EXPECT_EQ(bus.logSince(mark),
              (std::vector<std::string>{"out A2", "in 64", "close " + at(a), "close " + at(b), "init01"}));
    EXPECT_EQ(bus.openHandles(), 0);

    // Opening an open laser closes its old handle first.
    ASSERT_EQ(openDevice(0), 1);
    mark = bus.log.size();
    ASSERT_EQ(openDevice(0), 1);
    // No A2 comes before the close, since emission has not been switched on since the enumeration.
    EXPECT_EQ(bus.logSince(mark)[0], "close " + at(a));
    // One handle and not two, so the first was not leaked by the second opening.
    EXPECT_EQ(bus.openHandles(), 1);

    // The end of the library's session (what unloading it runs).
    EXPECT_EQ(setLaserEnable(0, true), 1);
    mark = bus.log.size();
    LxLaserLibrary::get().shutdown();
    // The laser was on, so shutdown switches it off first and then closes it. The switch-off has
    // to come first because it needs the open handle.
    EXPECT_EQ(bus.logSince(mark), (std::vector<std::string>{"out A2", "in 64", "close " + at(a)}));
    EXPECT_EQ(bus.openHandles(), 0);
    // The null pointer would give 3 on an open laser, so the 2 shows that laser 0 no longer counts
    // as open.
    EXPECT_EQ(getLaserPower(0, nullptr), LxLaserResult::NoLaser);
}

TEST_F(LxLaserTest, TwoThreadsCallingAtOnceAreServedOneAtATime)
{
    SimLaser &a = bus.addDevice(kVendor, 0x1020);
    SimLaser &b = bus.addDevice(kVendor, 0x1090);
    // The two lasers answer different commands with different data, so a reply that reached the
    // wrong caller would show as a wrong value.
    for (SimLaser *l : {&a, &b}) {
        l->answer(0xAE, std::vector<std::uint8_t>{0x00});
        // The little-endian bytes of 320.0, the value the first thread compares with.
        l->answer(0xA5, std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x74, 0x40});
        l->answer(0xA3, std::vector<std::uint8_t>{0x01});
    }
    ASSERT_EQ(enumerateDevices(), 2);
    ASSERT_EQ(openDevice(0), 1);
    ASSERT_EQ(openDevice(1), 1);
    // Atomic, because both threads may add to it at the same moment.
    std::atomic<int> wrong{0};
    std::thread first([&] {
        for (int i = 0; i < 300; ++i) {
            double power = 0;
            // The value is compared as well as the code, since a mixed-up reply could still return
            // 1.
            if (getLaserPower(0, &power) != 1 || power != 320.0)
                ++wrong;
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 300; ++i) {
            std::uint8_t status = 0;
            if (getLaserStatus(1, &status) != 1 || status != 1)
                ++wrong;
        }
    });
    // Both threads hold references to locals of this test, so they must end before it does;
    // destroying a thread that was not joined would end the program.
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // Two probes from opening plus 300 requests from each thread. A lost or repeated request would
    // change the count even if the values looked right.
    EXPECT_EQ(bus.requests().size(), 2u + 600u);
}
