/*
 * Checks laser frames byte for byte, then drives SerialLaser against scripted devices on serial
 * lines, judging it by its result codes, the values it returns and the requests the device
 * received. The driver takes its candidate ports from a function, and a slot exists only after an
 * enumeration has found a laser on one of them. In the operation tests 1 means done, 2 an index
 * without an open slot, and 3 a request that could not be sent or got no valid answer. A JSON
 * configuration makes a device silent, late, cut short or wrong. The FixedWaits scale outlives a
 * test, so the tests that change it set it back to 1.0.
 */
#include "CategoryLog.h"
#include "app/FixedWaits.h"
#include "platform/serialport/EscapedFrameCodec.h"
#include "lasers/common/LaserCodec.h"
#include "accessories/It6322aSupply.h"
#include "accessories/lasers/LaserSerialPort.h"
#include "SerialDeviceSimulator.h"
#include "accessories/lasers/SerialLaser.h"
#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

namespace {

const char *kSerialLaserScript = "tests/accessories/serial_laser_device.py";

// fromHex skips characters that are not hex digits, so the spaces in some expected frames only
// group the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The frames, byte for byte, as the lasers expect them.
TEST(LaserFrames, WorkedBytes)
{
    struct Case
    {
        const char *name;
        QByteArray produced;
        QByteArray expected;
    };
    QByteArray at785, at632, stuffed, at600, at650;
    ASSERT_TRUE(LaserSerialPort::powerFrame(100, 785.0, &at785));
    ASSERT_TRUE(LaserSerialPort::powerFrame(100, 632.8, &at632));
    // 385 is 0x0181, which holds the frame mark 81. That byte goes out as 81 01, and the check
    // byte, an XOR over the bytes after 81 10, counts the added 01 too: 01 ^ 01 ^ 81 ^ 01 = 80.
    ASSERT_TRUE(LaserSerialPort::powerFrame(385, 785.0, &stuffed));
    // 600 and 650 nm lie on either side of the scaled case: at both, 100 goes out as 0x0064, while
    // at 632.8 nm it goes out as 0x0bb8, which is 3000.
    ASSERT_TRUE(LaserSerialPort::powerFrame(100, 600.0, &at600));
    ASSERT_TRUE(LaserSerialPort::powerFrame(100, 650.0, &at650));
    // The body is the command a4, the byte 08 and 100.0 as a little-endian double, 00 00 00 00 00
    // 00 59 40. None of these bytes needs an escape, so the frame only gains bd and be.
    const LaserRequest power = LaserCodec::setPower(100.0, LaserRequestForm::OlderUsb);
    const QByteArray powerBody(reinterpret_cast<const char *>(power.data()), int(power.size));
    // Inside a frame BD becomes DB E7, BE becomes DB E8 and DB becomes DB 00, while the outer BD
    // and BE stay as they are. Decoding leaves a DB alone when the byte after it makes no known
    // escape, as in DB 55.
    const std::vector<Case> cases = {
        {"BD BE DB in a body escaped", EscapedFrameCodec::encodeFrame(hex("bd12bdbedb34be")),
         hex("bd12dbe7dbe8db0034be")},
        {"power 100.0 unescaped", EscapedFrameCodec::encodeFrame("\xBD" + powerBody + "\xBE"),
         hex("bda4080000000000005940be")},
        {"decoding DB E7", EscapedFrameCodec::decodeFrame(hex("bddbe712be")), hex("bdbd12be")},
        {"DB 55 kept", EscapedFrameCodec::decodeFrame(hex("bddb55be")), hex("bddb55be")},
        {"532 power 100 at 785 nm", at785, hex("8110010064658111")},
        {"532 power 100 at 632.8 nm", at632, hex("811001 0bb8b2 8111")},
        {"532 power 385 stuffed", stuffed, hex("81100101810180 8111")},
        {"600 nm not scaled", at600, hex("8110010064658111")},
        {"650 nm not scaled", at650, hex("8110010064658111")},
        {"532 emission on", LaserSerialPort::emissionFrame(true), hex("81100001018111")},
        {"532 emission off", LaserSerialPort::emissionFrame(false), hex("81100000008111")},
        {"532 query", LaserSerialPort::queryFrame(), hex("811002028111")},
    };
    // The frames are compared as hex text, so a failure prints readable bytes beside the name of
    // the case.
    for (const Case &c : cases)
        EXPECT_EQ(c.produced.toHex().toStdString(), c.expected.toHex().toStdString()) << c.name;
}

// Holds one simulated laser and one driver. The device is not started here, because each test
// first chooses its configuration, or needs the driver with no port at all.
class SerialLaserTest : public ::testing::Test
{
protected:
    // Returns void because the ASSERT_ macros can be used only in functions that return nothing.
    // Until it has run, `ports` is empty and an enumeration has nothing to try.
    void startDevice(const QJsonObject &config = QJsonObject())
    {
        ASSERT_TRUE(sim.start(config, kSerialLaserScript));
        ports = QStringList {sim.portName()};
    }
    // Enumerated and slot 0 opened.
    void openLaser(const QJsonObject &config = QJsonObject())
    {
        startDevice(config);
        ASSERT_EQ(laser.enumerateDevices(), 1);
        ASSERT_EQ(laser.openDevice(0), 1);
    }
    // Requests are kept as the hex text of whole frames, such as "bda3be"; the result is a null
    // string when none has come.
    QString lastRequest() const
    {
        const QStringList all = sim.requests();
        return all.isEmpty() ? QString() : all.last();
    }
    // The last emission request the laser received: "bda1be", "bda2be" or empty.
    QString lastEmission() const
    {
        QString last;
        for (const QString &r : sim.requests())
            if (r == "bda1be" || r == "bda2be")
                last = r;
        return last;
    }

    // Members are destroyed in reverse order: the driver goes first, while the port list it reads
    // and the device it may still send to exist.
    SerialDeviceSimulator sim;
    QStringList ports;
    // The function reads `ports` when the driver calls it, so a list set after construction is the
    // one an enumeration sees.
    SerialLaser laser {[this] { return ports; }};
};

TEST_F(SerialLaserTest, EnumerationKeepsOnlyThePortsThatAnswerTheHandshake)
{
    startDevice();
    SerialDeviceSimulator echo;
    // This device answers the handshake with 0xDE, the command byte of the request itself, and
    // must not be taken for a laser.
    ASSERT_TRUE(echo.start(QJsonObject {{"handshake", 0xDE}}, kSerialLaserScript));
    QProcess socat;
    QString silentEnd, farEnd;
    // A pseudo-terminal whose far end nobody serves: the port opens, but the handshake gets no
    // answer.
    ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("silent"), &silentEnd, &farEnd));
    // The real laser stands third, so the scan has to go on past an echoing and a silent port to
    // reach it, and past the laser to the port that cannot be opened.
    ports = QStringList {echo.portName(), silentEnd, sim.portName(), TestSupport::makeTempDir("none") + "/no-tty"};
    {
        // The port that cannot be opened is skipped, and named in the laser log when that is asked for.
        CategoryLog log("tarvex.lasers", true);
        // Captured to show that the failed open reaches the log category only and is not printed
        // to stderr as well.
        testing::internal::CaptureStderr();
        EXPECT_EQ(laser.enumerateDevices(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.lines(), QStringList{"Serial Exception"});
    }
    EXPECT_EQ(laser.portNames(), QStringList {sim.portName()});
    // The scan sends the handshake once and nothing else. It leaves the slot closed; the switch
    // probe belongs to openDevice.
    EXPECT_EQ(sim.requests(), QStringList {"bddebe"});
    EXPECT_EQ(echo.requests(), QStringList {"bddebe"});
    EXPECT_FALSE(laser.isDeviceOpen(0));
    // The process is ended and waited for here, since a QProcess destroyed while its program still
    // runs prints a warning.
    socat.kill();
    socat.waitForFinished();
}

TEST_F(SerialLaserTest, APortThatFailsToOpenIsSkippedQuietly)
{
    ports = QStringList {TestSupport::makeTempDir("none") + "/no-tty"};
    // With the category off, the same kind of missing port must leave no trace in the log, on
    // stdout or on stderr.
    CategoryLog log("tarvex.lasers", false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(laser.enumerateDevices(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(SerialLaserTest, OpeningFollowsTheSwitchProbe)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
        int result;
        bool open;
    };
    // Positions 0x00 and '\n' let the slot open, and so does a probe that gets no answer. Position
    // 0x01 makes openDevice return 2 and leaves the slot closed.
    const std::vector<Case> cases = {
        {"position 0x00", QJsonObject {{"position", 0}}, 1, true},
        {"position '\\n'", QJsonObject {{"position", 0x0A}}, 1, true},
        {"position 0x01", QJsonObject {{"position", 1}}, 2, false},
        {"probe unanswered", QJsonObject {{"silent", QJsonArray {0xAE}}}, 1, true},
    };
    for (const Case &c : cases) {
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(c.config, kSerialLaserScript)) << c.name;
        // Declared after the device, so the driver is destroyed while its line still exists.
        SerialLaser one([&device] { return QStringList {device.portName()}; });
        ASSERT_EQ(one.enumerateDevices(), 1) << c.name;
        EXPECT_EQ(one.openDevice(0), c.result) << c.name;
        EXPECT_EQ(one.isDeviceOpen(0), c.open) << c.name;
        // Request 0 is the handshake of the enumeration, so the probe of the open is number 1.
        // value() gives an empty string if it never came, which fails the check without reading
        // past the list.
        EXPECT_EQ(device.requests().value(1), "bdaebe") << c.name;
        // A second open of an open slot keeps it.
        if (c.open) {
            EXPECT_EQ(one.openDevice(0), 1) << c.name;
        }
    }
}

TEST_F(SerialLaserTest, IndexRulesOfOpenAndClose)
{
    EXPECT_EQ(laser.closeDevice(0), 0);  // nothing enumerated
    // A negative index gives 2 even with nothing enumerated, where index 0 gives 0.
    EXPECT_EQ(laser.closeDevice(-1), 2);
    EXPECT_EQ(laser.openDevice(0), 2);
    startDevice();
    ASSERT_EQ(laser.enumerateDevices(), 1);
    // With one laser found, index 0 is the only valid one; 1 equals the count and is already out
    // of range.
    EXPECT_EQ(laser.openDevice(1), 2);
    EXPECT_EQ(laser.openDevice(-1), 2);
    EXPECT_EQ(laser.closeDevice(1), 2);
    EXPECT_EQ(laser.closeDevice(2), 2);
    EXPECT_EQ(laser.closeDevice(0), 1);  // an empty slot closes too
    // Asking about an index out of range is allowed and answers false.
    EXPECT_FALSE(laser.isDeviceOpen(-1));
    EXPECT_FALSE(laser.isDeviceOpen(1));
}

// One operation of the table: called with an index, it gives a result code.
struct Operation
{
    const char *name;
    // Hides the differing arguments of the driver's methods, so one loop can run them all with
    // just a driver and an index.
    std::function<int(SerialLaser &, int)> call;
    QString request;   // the request as the laser receives it
    // Marks the operations that the device answers with an acknowledgement instead of data; the
    // test with refused acknowledgements runs only these.
    bool setter;
};

// Builds the table of driver operations with the exact frame each must send. The setters have to
// stay ahead of the getters: expected frames are made from `coef` and `record` when the table is
// built, but the setters read both when they are called, and the getters overwrite them. A getter
// moved to the front could make a setter send other bytes than its row expects.
std::vector<Operation> operations()
{
    // These are static because the lambdas capture nothing and run after this function has
    // returned.
    static double coef[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static FACTORY_INFORMATION record {};
    static double dout;
    static int a, b;
    static char text[17];
    static unsigned char byte;
    LaserRequest power = LaserCodec::setPower(100.0, LaserRequestForm::OlderUsb);
    // Turns a request body into the form the simulator reports: frame marks added, the inside
    // escaped, then hex text. A body of the single byte a3 would give "bda3be".
    auto wire = [](const LaserRequest &r) {
        const QByteArray body(reinterpret_cast<const char *>(r.data()), int(r.size));
        return QString::fromLatin1(EscapedFrameCodec::encodeFrame("\xBD" + body + "\xBE").toHex());
    };
    return {
        {"setLaserEnable on", [](SerialLaser &l, int i) { return l.setLaserEnable(i, true); }, "bda1be", true},
        {"setLaserEnable off", [](SerialLaser &l, int i) { return l.setLaserEnable(i, false); }, "bda2be", true},
        {"setLaserPower", [](SerialLaser &l, int i) { return l.setLaserPower(i, 100.0); }, wire(power), true},
        {"setLaserVoltage", [](SerialLaser &l, int i) { return l.setLaserVoltage(i, 2.5); },
         wire(LaserCodec::setVoltage(2.5, LaserRequestForm::OlderUsb)), true},
        {"setLaserPowerCoef", [](SerialLaser &l, int i) { return l.setLaserPowerCoef(i, coef); },
         wire(LaserCodec::coefficients(LaserCommand::SetPowerCoef, coef, LaserRequestForm::OlderUsb)), true},
        {"setLaserVoltageCoef", [](SerialLaser &l, int i) { return l.setLaserVoltageCoef(i, coef); },
         wire(LaserCodec::coefficients(LaserCommand::SetVoltageCoef, coef, LaserRequestForm::OlderUsb)), true},
        {"setLaserFactoryInfo", [](SerialLaser &l, int i) { return l.setLaserFactoryInfo(i, record); },
         wire(LaserCodec::setFactoryInfo(record, LaserRequestForm::OlderUsb)), true},
        {"getLaserStatus", [](SerialLaser &l, int i) { return l.getLaserStatus(i, &byte); }, "bda3be", false},
        {"getLaserPower", [](SerialLaser &l, int i) { return l.getLaserPower(i, &dout); }, "bda5be", false},
        {"getLaserVoltage", [](SerialLaser &l, int i) { return l.getLaserVoltage(i, &dout); }, "bda7be", false},
        {"getLaserTECTemperature", [](SerialLaser &l, int i) { return l.getLaserTECTemperature(i, &dout); },
         "bdacbe", false},
        {"getLaserBoxTemperature", [](SerialLaser &l, int i) { return l.getLaserBoxTemperature(i, &dout); },
         "bdadbe", false},
        {"getLaserPowerRange", [](SerialLaser &l, int i) { return l.getLaserPowerRange(i, &a, &b); }, "bdb1be",
         false},
        {"getLaserModule", [](SerialLaser &l, int i) { return l.getLaserModule(i, text); }, "bdb2be", false},
        {"getLaserSerialNumber", [](SerialLaser &l, int i) { return l.getLaserSerialNumber(i, text); }, "bdb4be",
         false},
        {"getLaserWavelength", [](SerialLaser &l, int i) { return l.getLaserWavelength(i, &dout); }, "bdb3be",
         false},
        {"getLaserFactoryInfo", [](SerialLaser &l, int i) { return l.getLaserFactoryInfo(i, &record); }, "bdb0be",
         false},
        {"getLaserPowerCoef", [](SerialLaser &l, int i) { return l.getLaserPowerCoef(i, coef); }, "bdabbe", false},
        {"getLaserVoltageCoef", [](SerialLaser &l, int i) { return l.getLaserVoltageCoef(i, coef); }, "bda9be",
         false},
        {"getLaserSwitchPositionInside",
         [](SerialLaser &l, int i) { return l.getLaserSwitchPositionInside(i, &byte); }, "bdaebe", false},
        {"handShakeLaser", [](SerialLaser &l, int i) { return l.handShakeLaser(i); }, "bddebe", false},
    };
}

TEST_F(SerialLaserTest, EveryOperationAnswered)
{
    openLaser();
    // All operations run on one open line, so bytes left over from one reply could spoil the next
    // operation's result.
    for (const Operation &op : operations()) {
        EXPECT_EQ(op.call(laser, 0), 1) << op.name;
        EXPECT_EQ(lastRequest(), op.request) << op.name;
    }
}

TEST_F(SerialLaserTest, EveryOperationUnanswered)
{
    QJsonArray all;
    // Every command from A1 to B4 is silenced except AE, whose place is taken by 0. The handshake
    // DE lies outside the range, so the enumeration still finds the laser.
    for (int code = 0xA1; code <= 0xB4; ++code)
        all.append(code == 0xAE ? 0 : code);  // the probe answers, so the slot opens
    openLaser(QJsonObject {{"silent", all}});
    // These two are left out because the device still answers their commands, AE and DE.
    for (const Operation &op : operations())
        if (std::string(op.name) != "getLaserSwitchPositionInside" && std::string(op.name) != "handShakeLaser") {
            EXPECT_EQ(op.call(laser, 0), 3) << op.name;
        }
}

TEST_F(SerialLaserTest, SettersNotAcknowledged)
{
    // Only the setters' acknowledgement is spoilt, so the handshake and the probe still pass. A
    // reply with the wrong value must count as a failure, just like silence.
    openLaser(QJsonObject {{"setter_reply", 0}});
    for (const Operation &op : operations())
        if (op.setter) {
            EXPECT_EQ(op.call(laser, 0), 3) << op.name;
        }
}

TEST_F(SerialLaserTest, EveryOperationWithoutAnOpenSlotSendsNothing)
{
    startDevice();
    ASSERT_EQ(laser.enumerateDevices(), 1);
    // The handshake of the scan is already in the list, so the check at the end compares with this
    // count and not with zero.
    const int afterScan = sim.requests().size();
    for (int index : {0, 1, -1})  // not open, index = count, index -1
        for (const Operation &op : operations())
            EXPECT_EQ(op.call(laser, index), 2) << op.name << " index " << index;
    EXPECT_EQ(sim.requests().size(), afterScan);
}

TEST_F(SerialLaserTest, GettersDecodeTheirReplies)
{
    // Coefficients whose bytes need escaping on the wire.
    QByteArray coefBytes(64, '\0');
    // Bytes 0, 1 and 2 are BD, BE and DB, and the pattern repeats to the end, so all three escapes
    // occur many times in one reply.
    for (int i = 0; i < 64; ++i)
        coefBytes[i] = char(i % 3 == 0 ? 0xBD : i % 3 == 1 ? 0xBE : 0xDB);
    coefBytes[7] = 0x40;  // keeps the values finite
    // The limits test the integer decoding: -5 needs the sign kept, and 0x0BDBE contains the bytes
    // BD and BE, which must be escaped in the reply.
    openLaser(QJsonObject {{"power_coef_hex", QString::fromLatin1(coefBytes.toHex())},
                           {"power_range", QJsonArray {-5, 0x0BDBE}},
                           {"serial", "SN\xBD"}});
    double wavelength = 0;
    EXPECT_EQ(laser.getLaserWavelength(0, &wavelength), 1);
    EXPECT_DOUBLE_EQ(wavelength, 785.0);
    char module[17] = {};
    EXPECT_EQ(laser.getLaserModule(0, module), 1);
    EXPECT_STREQ(module, "Laser785");
    int min = 0, max = 0;
    EXPECT_EQ(laser.getLaserPowerRange(0, &min, &max), 1);
    EXPECT_EQ(min, -5);
    EXPECT_EQ(max, 0x0BDBE);
    double coef[8] = {};
    EXPECT_EQ(laser.getLaserPowerCoef(0, coef), 1);
    // Comparing bytes instead of doubles shows an escape that was left in or a byte that was lost,
    // even where the numbers would look odd anyway.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(coef), 64).toHex(), coefBytes.toHex());
    FACTORY_INFORMATION record {};
    EXPECT_EQ(laser.getLaserFactoryInfo(0, &record), 1);
    // Byte i of the simulated record holds the value i, so data shifted by a single byte fails at
    // once. By the same rule `item8`, which starts at byte 88, reads 88 + 22784 = 22872.
    for (int i = 0; i < 88; ++i)
        ASSERT_EQ(reinterpret_cast<const unsigned char *>(&record)[i], i) << i;
    EXPECT_EQ(record.item8, 88 + 89 * 256);  // bytes 88, 89 little-endian
    // The power is set first because the simulated laser reports the last value it was given.
    ASSERT_EQ(laser.setLaserPower(0, 42.5), 1);
    double power = 0;
    EXPECT_EQ(laser.getLaserPower(0, &power), 1);
    EXPECT_DOUBLE_EQ(power, 42.5);
    unsigned char status = 0;
    EXPECT_EQ(laser.getLaserStatus(0, &status), 1);
    EXPECT_EQ(status, 0x05);
    // Starts at 0xFF so that the 0x00 expected below can only have been written by the call.
    unsigned char position = 0xFF;
    EXPECT_EQ(laser.getLaserSwitchPosition(0, &position), 1);
    EXPECT_EQ(position, 0x00);
}

// A reply is taken as soon as its frame has ended: the open's switch probe and the getters whose
// replies are shorter than the most they may hold do not wait out the line's time-out (made
// longer here than the wait's ceiling, so only a reply waited out to its time-out fails).
TEST_F(SerialLaserTest, AReplyIsTakenWhenItsFrameEnds)
{
    startDevice();
    ASSERT_EQ(laser.enumerateDevices(), 1);
    // Stretches a wait of 300 ms to twice the ceiling: with a ceiling of 3000 ms the scale would
    // be 20 and the wait 6000 ms. It is set after the enumeration, which therefore runs on normal
    // waits.
    FixedWaits::setScale(2.0 * TestSupport::waitCeilingMs / 300.0);
    // The only variable both threads use while the calls run, hence atomic. The plain results are
    // read after join().
    std::atomic<bool> done{false};
    int opened = 0;
    char module[17] = {};
    double wavelength = 0;
    unsigned char position = 0xFF;
    // The calls run on a thread of their own so that this one can time them and, if they hang, cut
    // the line.
    std::thread caller([&] {
        opened = laser.openDevice(0);
        laser.getLaserModule(0, module);
        laser.getLaserWavelength(0, &wavelength);
        laser.getLaserSwitchPosition(0, &position);
        done.store(true);
    });
    const bool answered = TestSupport::waitFor([&] { return done.load(); });
    if (!answered)
        sim.stop(); // the lost line ends the waits
    // Joined, and the scale restored, before the assertion: a failed ASSERT_ leaves the test at
    // once, and destroying a thread that was not joined ends the whole program.
    caller.join();
    FixedWaits::setScale(1.0);
    ASSERT_TRUE(answered);
    EXPECT_EQ(opened, 1);
    EXPECT_STREQ(module, "Laser785");
    EXPECT_DOUBLE_EQ(wavelength, 785.0);
    EXPECT_EQ(position, 0x00);
}

// A reply that comes after its request was given up is not taken for the next request's.
TEST_F(SerialLaserTest, ALateReplyIsNotTheNextRequestsReply)
{
    // Only the status reply, command A3, is held back, by half a second; the handshake and the
    // switch probe are answered as usual.
    openLaser(QJsonObject {{"late", QJsonObject {{QString::number(0xA3), 0.5}}}});
    FixedWaits::setScale(0.2); // the status request is given up before its reply comes
    unsigned char status = 0;
    EXPECT_EQ(laser.getLaserStatus(0, &status), 3);
    FixedWaits::setScale(1.0);
    // 600 ms outlast the delay of 500 ms, so the stale status reply has reached the line before
    // the wavelength is asked for.
    QThread::msleep(600);
    double wavelength = 0;
    EXPECT_EQ(laser.getLaserWavelength(0, &wavelength), 1);
    EXPECT_DOUBLE_EQ(wavelength, 785.0);
}

// The off a termination signal's watcher writes on the open line without the driver's lock draws
// an acknowledgement nobody asked for. With the acknowledgements coming late, it would arrive
// after the next request's flush and be read as that request's reply; the request after that
// would then take the request's own reply (an acknowledgement read as the switch position makes
// the laser look absent). Each request gets its own reply.
TEST(SerialLaserBesideADirectOff, EveryRequestTakesItsOwnReply)
{
    const struct
    {
        const char *name;
        std::function<void(SerialLaser &)> requests;
    } cases[] = {
        {"the off, then the laser closed and opened again",
         [](SerialLaser &laser) {
             EXPECT_EQ(laser.setLaserEnable(0, false), 1);
             EXPECT_EQ(laser.closeDevice(0), 1);
             EXPECT_EQ(laser.openDevice(0), 1);
             EXPECT_TRUE(laser.isDeviceOpen(0));
         }},
        {"the wavelength read",
         [](SerialLaser &laser) {
             double wavelength = 0;
             EXPECT_EQ(laser.getLaserWavelength(0, &wavelength), 1);
             EXPECT_DOUBLE_EQ(wavelength, 785.0);
             unsigned char position = 0xFF;
             EXPECT_EQ(laser.getLaserSwitchPosition(0, &position), 1);
             EXPECT_EQ(position, 0x00);
         }},
    };
    for (const auto &c : cases) {
        // The checks inside the lambdas do not name their case, so the trace adds it to any
        // failure message.
        SCOPED_TRACE(c.name);
        SerialDeviceSimulator device;
        // Delays only the acknowledgement of the off command A2; switching on and all the reads
        // are answered at once.
        ASSERT_TRUE(device.start(QJsonObject {{"late", QJsonObject {{QString::number(0xA2), 0.1}}}}, kSerialLaserScript));
        SerialLaser laser([&device] { return QStringList {device.portName()}; });
        ASSERT_EQ(laser.enumerateDevices(), 1);
        ASSERT_EQ(laser.openDevice(0), 1);
        ASSERT_EQ(laser.setLaserEnable(0, true), 1);
        // Writes the off straight to the one open line, past the driver. The requests of the case
        // follow without a pause, while the delayed acknowledgement is still on its way.
        ASSERT_EQ(LineOffCommands::writeAll(), 1);
        c.requests(laser);
        laser.switchOffAndCloseAll();
    }
}

TEST_F(SerialLaserTest, SwitchPositionOfAnotherModule)
{
    openLaser(QJsonObject {{"module", "Laser532"}});
    unsigned char position = 0;
    // For this module the call returns 4 and still fills in a position, '\n', without asking the
    // laser for it.
    EXPECT_EQ(laser.getLaserSwitchPosition(0, &position), 4);
    EXPECT_EQ(position, '\n');
    // requests(0xAE) returns just the requests with that command byte.
    EXPECT_TRUE(sim.requests(0xAE).size() == 1);  // only the open's probe
}

TEST_F(SerialLaserTest, PowerThatCannotBeSentIsRefused)
{
    openLaser();
    const int before = sim.requests().size();
    // NaN, infinity and a null result pointer are turned down before anything is written, which
    // the unchanged request count below confirms.
    EXPECT_EQ(laser.setLaserPower(0, std::numeric_limits<double>::quiet_NaN()), 3);
    EXPECT_EQ(laser.setLaserPower(0, std::numeric_limits<double>::infinity()), 3);
    EXPECT_EQ(laser.getLaserPower(0, nullptr), 3);
    EXPECT_EQ(sim.requests().size(), before);
    // A negative power is not refused like NaN: the call succeeds and the power then reads back as
    // 0.
    EXPECT_EQ(laser.setLaserPower(0, -20.0), 1);
    double power = -1;
    ASSERT_EQ(laser.getLaserPower(0, &power), 1);
    EXPECT_EQ(power, 0.0);
}

TEST_F(SerialLaserTest, TruncatedAndMalformedReplies)
{
    // Replies to A4 are cut to one byte and those to B1 to four, enough to carry the 10 of the
    // minimum but nothing of the maximum. A6 is answered with a lone 55, which has no frame marks.
    openLaser(QJsonObject {{"truncate", QJsonObject {{QString::number(0xA4), 1}, {QString::number(0xB1), 4}}},
                           {"raw", QJsonObject {{QString::number(0xDE), "bddfbe"}, {QString::number(0xA6), "55"}}}});
    EXPECT_EQ(laser.setLaserPower(0, 10.0), 3);    // only the frame start came
    EXPECT_EQ(laser.setLaserVoltage(0, 1.0), 3);   // no frame at all
    int min = -1, max = -1;
    EXPECT_EQ(laser.getLaserPowerRange(0, &min, &max), 1);  // the missing bytes read as zero
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 0);
    // The raw reply bddfbe is a complete frame and counts as a valid handshake, as it already did
    // in the enumeration of openLaser.
    EXPECT_EQ(laser.handShakeLaser(0), 1);
}

TEST_F(SerialLaserTest, DeviceGoneMidCommand)
{
    // The device drops the line when the power is requested, after the slot has been opened
    // normally.
    openLaser(QJsonObject {{"drop_on", 0xA5}});
    double power = 7.0;
    EXPECT_EQ(laser.getLaserPower(0, &power), 3);
    EXPECT_EQ(power, 7.0);  // untouched
    EXPECT_EQ(laser.setLaserEnable(0, false), 3);
    // Closing succeeds although the line is dead, so a lost laser does not keep its slot occupied.
    EXPECT_EQ(laser.closeDevice(0), 1);
    EXPECT_FALSE(laser.isDeviceOpen(0));
}

// Every way out of a laser switched on sends emission off first.
TEST_F(SerialLaserTest, EveryWayOutSwitchesTheLaserOff)
{
    struct Case
    {
        const char *name;
        std::function<void(SerialLaser &)> leave;
    };
    const std::vector<Case> cases = {
        {"closeDevice", [](SerialLaser &l) { EXPECT_EQ(l.closeDevice(0), 1); }},
        {"new enumeration", [](SerialLaser &l) { EXPECT_EQ(l.enumerateDevices(), 1); }},
        {"re-open", [](SerialLaser &l) {
             l.closeDevice(0);
             EXPECT_EQ(l.openDevice(0), 1);
         }},
        {"application quit", [](SerialLaser &l) { l.switchOffAndCloseAll(); }},
        {"destruction", nullptr},
    };
    for (const Case &c : cases) {
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(QJsonObject(), kSerialLaserScript)) << c.name;
        {
            // The driver lives in an inner block so that its destructor has finished before the
            // device's requests are read.
            SerialLaser one([&device] { return QStringList {device.portName()}; });
            ASSERT_EQ(one.enumerateDevices(), 1);
            ASSERT_EQ(one.openDevice(0), 1);
            ASSERT_EQ(one.setLaserEnable(0, true), 1);
            ASSERT_EQ(one.setLaserPower(0, 50.0), 1);
            // A std::function made from nullptr is empty, and calling it would throw.
            if (c.leave)
                c.leave(one);
        }
        QString last;
        for (const QString &r : device.requests())
            if (r == "bda1be" || r == "bda2be")
                last = r;
        EXPECT_EQ(last, "bda2be") << c.name;
    }
}

TEST_F(SerialLaserTest, LaserSwitchedOffByTheCallerIsNotSwitchedAgain)
{
    openLaser();
    ASSERT_EQ(laser.setLaserEnable(0, true), 1);
    ASSERT_EQ(laser.setLaserEnable(0, false), 1);
    ASSERT_EQ(laser.closeDevice(0), 1);
    // Exactly one off: the caller's own. Closing sends none for a laser that is already switched
    // off.
    EXPECT_EQ(sim.requests(0xA2).size(), 1);
}

TEST_F(SerialLaserTest, TwoThreadsShareOneDriver)
{
    openLaser();
    std::atomic<int> failures {0};
    // Both threads make five calls on the same slot, one setting 10 to 14 and the other reading
    // the power. If requests and replies of the two got mixed, a call could return something other
    // than 1.
    auto work = [&](bool setter) {
        for (int i = 0; i < 5; ++i) {
            double value = 0;
            const int r = setter ? laser.setLaserPower(0, 10.0 + i) : laser.getLaserPower(0, &value);
            if (r != 1)
                ++failures;
        }
    };
    std::thread first(work, true);
    std::thread second(work, false);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

// A laser scan probes no line another instrument of this process holds: the power supply's line
// (opened through the serial-port library) and a line claimed by a module that opens it through
// Qt itself get no laser byte, while the laser on a free line is still found. A released line is
// probed again.
TEST(LaserPortScan, ProbesNoLineAnotherInstrumentHolds)
{
    SerialDeviceSimulator supplyLine;
    SerialDeviceSimulator moduleLine;
    SerialDeviceSimulator laserLine;
    ASSERT_TRUE(supplyLine.start(QJsonObject(), "tests/accessories/it6322a_supply_device.py"));
    ASSERT_TRUE(moduleLine.start(QJsonObject(), "tests/accessories/laser532_device.py"));
    ASSERT_TRUE(laserLine.start(QJsonObject(), kSerialLaserScript));
    const QStringList lines {supplyLine.portName(), moduleLine.portName(), laserLine.portName()};

    SerialPort supplyPort;
    It6322aSupply supply {supplyPort};
    ASSERT_TRUE(supply.connectTo(supplyLine.portName()));
    // Waits for the supply's connecting requests to arrive, so that a late one is not mistaken for
    // traffic caused by the scans.
    const QStringList supplyHeard = supplyLine.waitForRequests(7);
    // The claim alone has to keep the scans away, since nothing in this test has the line open at
    // this point.
    SerialPort::claimPort(moduleLine.portName());
    EXPECT_EQ(SerialPort::withoutPortsInUse(lines), QStringList {laserLine.portName()});

    // The filter runs inside the function, so claims are looked up when a driver asks for its
    // ports and not when the driver is built.
    SerialLaser usbToSerial([&] { return SerialPort::withoutPortsInUse(lines); });
    EXPECT_EQ(usbToSerial.enumerateDevices(), 1);
    EXPECT_EQ(usbToSerial.portNames(), QStringList {laserLine.portName()});
    LaserSerialPort port532([&] { return SerialPort::withoutPortsInUse(lines); });
    int state = -1;
    port532.scanPorts(&state, std::string());
    EXPECT_EQ(state, 12);  // the one "532" laser is on the claimed line
    EXPECT_TRUE(moduleLine.requests().isEmpty()) << moduleLine.requests().join(' ').toStdString();
    // This one handshake comes from the enumeration above; the "532" scan adds none of its kind.
    EXPECT_EQ(laserLine.requests(0xDE).size(), 1);
    EXPECT_EQ(supplyLine.requests(), supplyHeard);

    // Released, the line is probed again; the supply's line stays out while it is connected.
    SerialPort::releasePort(moduleLine.portName());
    port532.scanPorts(&state, std::string());
    EXPECT_EQ(state, 0);
    EXPECT_EQ(port532.portName(), moduleLine.portName());
    // Both the "532" laser and the supply must let go of their lines before the filter can return
    // the full list again.
    port532.switchOffAndClose();
    supply.disconnectFrom();
    EXPECT_EQ(SerialPort::withoutPortsInUse(lines), lines);
    // Disconnecting may add requests of the supply's own, so only the earlier part is compared
    // exactly. The loop checks the whole list for laser frames, which begin with bd or 8110.
    EXPECT_EQ(supplyLine.requests().mid(0, supplyHeard.size()), supplyHeard);
    for (const QString &request : supplyLine.requests())
        EXPECT_FALSE(request.startsWith("bd") || request.startsWith("8110")) << request.toStdString();
}

} // namespace
