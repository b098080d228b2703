/*
 * Checks the serial link to a spectrometer at three levels: the static functions that build,
 * unescape and decode frames, a SerialSpectrometer whose port is closed, and one talking to a
 * simulated module. For the last, the fixture starts SerialDeviceSimulator with a JSON
 * description, opens its port and compares the frames the module received with the expected bytes.
 * The link's debug notes are routed to standard output and compared as well. The pixel count comes
 * from the serial number, so tests that read a spectrum or an axis ask for the serial number
 * first.
 */
#include "app/FixedWaits.h"
#include "SerialDeviceSimulator.h"
#include "SettingsSandbox.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Turns pixel values into the JSON array that the simulator takes as its "spectrum".
QJsonArray numbers(const std::vector<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

// Test-pattern pixel values rich in the escaped byte values 0xBD, 0xBE and 0xDB.
std::vector<int> escapeRichPixels(int n)
{
    static const int bytes[] = { 0xBD, 0xBE, 0xDB, 0x00, 0xE7, 0xE8, 0x41, 0xFF };
    std::vector<int> v;
    // The high byte cycles through the table with k, the low byte with (k / 8 + 3k) % 8. As 3 and
    // 8 share no factor, the low byte also takes all eight values in a run of eight, and k / 8
    // shifts the pairing by one from run to run. 64 pixels thus cover all 64 byte pairs. Pixel 1
    // is 0xBE00, pixel 9 is 0xBEE7.
    for (int k = 0; k < n; ++k)
        v.push_back(bytes[k % 8] * 256 + bytes[(k / 8 + 3 * k) % 8]);
    return v;
}

// The link's notes, asked for and echoed on standard output, where these tests read them.
class SerialNotesOnStdout
{
public:
    // Only one object may live at a time. A second one would store echo itself as the previous
    // handler, and a message of another category would then call echo without end.
    SerialNotesOnStdout()
    {
        previous() = qInstallMessageHandler(&echo);
        QLoggingCategory::setFilterRules(QStringLiteral("tarvex.spectrometer.serial.debug=true"));
    }
    // Undoes the constructor: the empty rules remove the filter set there, and the earlier handler
    // is put back.
    ~SerialNotesOnStdout()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous());
    }
    SerialNotesOnStdout(const SerialNotesOnStdout &) = delete;
    SerialNotesOnStdout &operator=(const SerialNotesOnStdout &) = delete;

private:
    // A message handler is a plain function without an object, so the earlier handler is kept in a
    // static variable that echo can reach.
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void echo(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only the link's own category is echoed. The flush puts each note out at once, so that it
        // lands in the capture active when it was written and not in a later one.
        if (context.category && qstrcmp(context.category, "tarvex.spectrometer.serial") == 0) {
            std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
        } else if (previous()) {
            // Messages of other categories go to the handler that was installed before, so they
            // are not lost while these tests run.
            previous()(type, context, text);
        }
    }
};

// Gives each test a simulated module and a spectrometer that is not yet open. A test calls
// openDevice first, with the module's behaviour described in JSON.
class SerialSpectrometerTest : public ::testing::Test
{
protected:
    // Declared before device and spectrometer, so it is built first and destroyed last, and notes
    // written while those two go away are still routed.
    SerialNotesOnStdout notes;
    void TearDown() override
    {
        // Closing a closed port would print "serial is not open", hence the check. The
        // spectrometer is closed while the module still runs, and the time scale is restored here
        // because a test may have ended early with it shortened.
        if (spectrometer.isOpen()) {
            CaptureStdout();
            spectrometer.close();
            GetCapturedStdout();
        }
        device.stop();
        FixedWaits::setScale(1.0);
    }

    // Starts the module and opens the program's end at 115200 baud.
    void openDevice(QJsonObject config)
    {
        ASSERT_TRUE(device.start(config));
        CaptureStdout();
        // The results are kept and checked after the capture has ended. gtest allows one capture
        // of standard output at a time, and an assertion that returned earlier would leave this
        // one running.
        const bool opened = spectrometer.open(device.portName(), 115200);
        const std::string said = GetCapturedStdout();
        ASSERT_TRUE(opened);
        ASSERT_EQ(said, "open serial ing...\nopen serial succes\n");
    }

    // Learns the pixel count (an 'I' sensor: 256), then reads one spectrum; stdout is swallowed.
    bool readSpectrum(std::vector<double> &spectrum)
    {
        char serial[16];
        // Filled with -1, which no decoded pixel can be, so that the tests can tell a zero written
        // by the link from an untouched entry.
        spectrum.assign(256, -1.0);
        CaptureStdout();
        // Without this call the pixel count is still 0 and no pixel would be decoded. The serial
        // text itself is not used.
        spectrometer.getSerialNumber(serial, sizeof serial);
        const bool ok = spectrometer.getSpectrum(spectrum.data(), 256);
        GetCapturedStdout();
        return ok;
    }

    SerialDeviceSimulator device;
    SerialSpectrometer spectrometer;
};

// ---- frames built from templates ---------------------------------------------------

struct FrameCase
{
    // data and wire are hex texts: the bare data bytes, and the complete frame as it travels,
    // markers included.
    uint8_t command;
    const char *data;
    const char *wire;
};

class RequestFrame : public ::testing::TestWithParam<FrameCase>
{
};

// A frame is the start byte BD, the command, a two-byte length with the high byte first, the data
// and the end byte BE. Between the markers BD becomes DB E7, BE becomes DB E8 and DB becomes DB
// 00, so a marker value cannot appear there. The length counts bytes before escaping: the data BD
// DB 00 00 take six bytes on the wire, but the length stays 4.
TEST_P(RequestFrame, CommandLengthAndDataAreEscapedAndTheLengthCountsEachByteOnce)
{
    const FrameCase &c = GetParam();
    // makeTemplate puts the unescaped frame together and buildFrame escapes what lies between its
    // markers.
    const QByteArray frame = SerialSpectrometer::buildFrame(
        SerialSpectrometer::makeTemplate(c.command, QByteArray::fromHex(c.data)));
    EXPECT_EQ(frame.toHex(), QByteArray(c.wire));
}

// 0x00BE1234 µs: the integration time containing 0xBE travels as DB E8.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestFrame,
    ::testing::Values(
        FrameCase{0x88, "00be1234", "bd88000400dbe81234be"},
        FrameCase{0x88, "bddb0000", "bd880004dbe7db000000be"},
        FrameCase{0xbd, "", "bddbe70000be"},
        FrameCase{0xbe, "", "bddbe80000be"},
        FrameCase{0xdb, "", "bddb000000be"},
        FrameCase{0x10, "", "bd100000be"}));

// The length is escaped like the data. 0xBD data bytes give the length 00 BD, sent as 00 DB E7;
// 0xBD00 data bytes put the marker value into the high byte, sent as DB E7 00.
TEST(RequestFrameLength, LengthBytesEqualToTheMarkersAreEscapedToo)
{
    // 189, 190 and 219 data bytes put 0xBD, 0xBE and 0xDB into the low length byte.
    const struct { int size; const char *lengthOnWire; } cases[] = {
        {0xBD, "00dbe7"}, {0xBE, "00dbe8"}, {0xDB, "00db00"}, {0xBD00, "dbe700"}};
    for (const auto &c : cases) {
        const QByteArray frame = SerialSpectrometer::buildFrame(
            SerialSpectrometer::makeTemplate(0x55, QByteArray(c.size, '\x11')));
        const QByteArray expectedHead = QByteArray::fromHex(QByteArray("bd55") + c.lengthOnWire);
        EXPECT_EQ(frame.left(expectedHead.size()).toHex(), expectedHead.toHex()) << c.size;
        // The filler 0x11 needs no escaping, so each data byte takes one byte, plus one for the
        // end marker. For 0xBD that is 5 + 189 + 1 = 195 bytes.
        EXPECT_EQ(frame.size(), expectedHead.size() + c.size + 1) << c.size;
    }
}

TEST(ReplyFrame, UnescapingTable)
{
    // Besides the three known pairs, the table holds a DB followed by an unknown byte and a DB at
    // the very end. Both are kept as they are, so a damaged reply loses no bytes here.
    const struct { const char *in, *out; } cases[] = {
        {"bd20dbe7be", "bd20bdbe"}, {"bd20dbe8be", "bd20bebe"}, {"bd20db00be", "bd20dbbe"},
        {"bd20db41be", "bd20db41be"}, {"bd20db", "bd20db"}};
    for (const auto &c : cases)
        EXPECT_EQ(SerialSpectrometer::unescapeFrame(QByteArray::fromHex(c.in)).toHex(), QByteArray(c.out)) << c.in;
}

TEST(SensorCode, PixelCountTable)
{
    // Codes without an entry give 0 pixels. That includes 'O', although its neighbours 'N' and 'P'
    // are known, the lower-case 'k' and the null character.
    const struct { char code; int pixels; } cases[] = {
        {'I', 256}, {'J', 512}, {'K', 1024}, {'L', 2048}, {'M', 4096}, {'N', 8192},
        {'P', 2500}, {'Q', 3648}, {'O', 0}, {'H', 0}, {'k', 0}, {'\0', 0}};
    for (const auto &c : cases)
        EXPECT_EQ(SerialSpectrometer::pixelCountForSensorCode(c.code), c.pixels) << c.code;
}

TEST(SpectrumPayload, BigEndianPixelsAfterTheSkippedByteAndZerosWhereTheReplyEnds)
{
    // The first byte, 01, is skipped. Then 01 02 is 256 + 2 = 258, FF FF is 65535 and BD 00 is 189
    // * 256 = 48384. The single 12 is left over.
    const QByteArray payload = QByteArray::fromHex("01" "0102" "ffff" "bd00" "12");
    double out[6];
    std::fill(out, out + 6, -1.0);
    // The pixel count is 5 and the buffer holds 6. The result, 3, counts the pixels found in the
    // payload, not the entries written.
    EXPECT_EQ(SerialSpectrometer::decodeSpectrum(payload, out, 5, 6), 3);
    EXPECT_EQ(out[0], 258.0);
    EXPECT_EQ(out[1], 65535.0);
    EXPECT_EQ(out[2], 48384.0);
    EXPECT_EQ(out[3], 0.0);   // the odd last byte makes no pixel
    EXPECT_EQ(out[4], 0.0);
    EXPECT_EQ(out[5], -1.0);  // beyond the pixel count: untouched
    // never more than the caller's count
    double two[2] = { -1, -1 };
    // With five pixels asked for and room for one, the smaller number is the limit.
    SerialSpectrometer::decodeSpectrum(payload, two, 5, 1);
    EXPECT_EQ(two[1], -1.0);
}

// ---- a closed port ---------------------------------------------------------------------

TEST(SerialSpectrometerClosed, EveryOperationSaysSerialIsNotOpenAndLeavesBuffersAlone)
{
    SerialNotesOnStdout notes;
    SerialSpectrometer s;
    char text[8];
    // Text and numbers get recognisable contents, so that any write by a refused operation shows
    // up afterwards.
    std::memset(text, 'x', sizeof text);
    double values[4] = { 7, 7, 7, 7 };
    const std::vector<std::function<void()>> operations = {
        [&] { s.close(); },
        [&] { s.getSerialNumber(text, sizeof text); },
        [&] { s.getSpectrum(values, 4); },
        [&] { s.getWavelengths(values, 4); },
        [&] { s.setIntegrationTime(1000); },
        [&] { s.setBoxcar(2); },
        [&] { s.setAverage(3); },
        [&] { s.setTriggerMode(1); },
        [&] { s.setGPIO(1, 1); },
        [&] { s.setLaserSwitch(1); },
        [&] { s.setLaserPower(10); },
        [&] { s.reset(); },
        [&] { s.setIntegrationTimeMs(5); },
        [&] { s.transact(0x1F, QByteArray()); },
        [&] { s.sendCommand(0x30, QByteArray()); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        CaptureStdout();
        operations[i]();
        // Each refused operation prints this line exactly once and nothing else, in particular no
        // "Write Cmd".
        EXPECT_EQ(GetCapturedStdout(), "serial is not open\n") << "operation " << i;
    }
    for (char c : text)
        EXPECT_EQ(c, 'x');
    for (double v : values)
        EXPECT_EQ(v, 7.0);
    EXPECT_EQ(s.getPixelCount(), 0);
    // The earlier setIntegrationTime(1000) was refused, so its value must not be remembered.
    EXPECT_EQ(s.getIntegrationTime(), 0);
}

TEST(SerialSpectrometerClosed, OpenFailsForAnEmptyOrMissingPort)
{
    SerialNotesOnStdout notes;
    SerialSpectrometer s;
    CaptureStdout();
    EXPECT_FALSE(s.open(QString(), 115200));
    // An empty name ends the attempt without the failure note, while a name that cannot be opened,
    // as below, adds it.
    EXPECT_EQ(GetCapturedStdout(), "open serial ing...\n");
    CaptureStdout();
    EXPECT_FALSE(s.open(TestSupport::makeTempDir("none") + "/ttyNone", 115200));
    EXPECT_EQ(GetCapturedStdout(), "open serial ing...\nopen serial faile\n");
    EXPECT_FALSE(s.isOpen());
}

// Unless its notes are asked for, the link prints nothing: the device scan runs it at every pass.
TEST(SerialSpectrometerClosed, NotesStayOffTheTerminalUnlessAskedFor)
{
    SerialSpectrometer s;
    // An extra port guarantees that the listing has a name it could print, even on a machine
    // without serial ports.
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/serial-test-port");
    CaptureStdout();
    // Both streams are captured, because Qt's own handler usually writes to standard error, not to
    // standard output.
    testing::internal::CaptureStderr();
    SerialSpectrometer::listSerialPorts();
    EXPECT_FALSE(s.open(TestSupport::makeTempDir("none") + "/ttyNone", 115200));
    EXPECT_FALSE(s.setIntegrationTimeMs(5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
}

TEST(SerialSpectrometerPorts, ListIncludesTheExtraPortsAndPrintsEachName)
{
    SerialNotesOnStdout notes;
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/serial-test-port");
    CaptureStdout();
    const QStringList names = SerialSpectrometer::listSerialPorts();
    const std::string said = GetCapturedStdout();
    // Removed before the first ASSERT, since a failure there returns at once and would leave the
    // variable set for later tests.
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
    ASSERT_FALSE(names.isEmpty());
    // The extra ports come after those found on the system, so the last name is the one set here.
    EXPECT_EQ(names.last(), "/tmp/serial-test-port");
    EXPECT_NE(said.find("/tmp/serial-test-port\n"), std::string::npos);
}

// ---- every command on the wire ------------------------------------------------------------

struct WireCase
{
    // frames lists every request the call must cause, as hex text and in order. stdoutText is the
    // complete output, not just a part of it.
    const char *name;
    std::function<bool(SerialSpectrometer &)> call;
    QStringList frames;
    const char *stdoutText;
};

// The notes of a command that waits for its reply. Commands sent without reading an answer print
// the first line only.
const char *const Exchange = "Write Cmd\nRead Data\nread data succes\n";

TEST_F(SerialSpectrometerTest, EveryCommandSendsItsBytesAndPrintsItsTexts)
{
    // The code 'K' stands for 1024 pixels, which matches the buffers below. The link learns this
    // only in the getSerialNumber case, so that case has to stay ahead of getSpectrum and
    // getWavelengths.
    openDevice(QJsonObject{{"serial", "K0001"}, {"coefficients", QJsonArray{"1", "2", "3", "4"}}});
    const std::string ex = Exchange;
    // Some arguments are narrowed on their way. Trigger mode 258 is 0x0102, but only its low byte
    // travels, as 00 02. The laser switch sends 1 for 5 and 0 for both 0 and -1. Command 0x1C
    // reads the serial number with data 00 and the four coefficients with 01 to 04, so
    // getWavelengths needs four exchanges.
    const std::vector<WireCase> cases = {
        {"setIntegrationTime", [](SerialSpectrometer &s) { return s.setIntegrationTime(0x00BE1234); },
         {"bd88000400dbe81234be"}, "Write Cmd\n"},
        {"setBoxcar", [](SerialSpectrometer &s) { return s.setBoxcar(0x01DB); }, {"bd52000201db00be"}, "Write Cmd\n"},
        {"setAverage", [](SerialSpectrometer &s) { return s.setAverage(10); }, {"bd2f0002000abe"}, Exchange},
        {"setTriggerMode 258", [](SerialSpectrometer &s) { return s.setTriggerMode(258); }, {"bd4000020002be"}, Exchange},
        {"setTriggerMode 1", [](SerialSpectrometer &s) { return s.setTriggerMode(1); }, {"bd4000020001be"}, Exchange},
        {"setGPIO", [](SerialSpectrometer &s) { return s.setGPIO(3, 1); }, {"bd5400020301be"}, Exchange},
        {"setLaserSwitch -1", [](SerialSpectrometer &s) { return s.setLaserSwitch(-1); }, {"bd22000100be"}, Exchange},
        {"setLaserSwitch 0", [](SerialSpectrometer &s) { return s.setLaserSwitch(0); }, {"bd22000100be"}, Exchange},
        {"setLaserSwitch 5", [](SerialSpectrometer &s) { return s.setLaserSwitch(5); }, {"bd22000101be"}, Exchange},
        {"reset", [](SerialSpectrometer &s) { return s.reset(); }, {"bd100000be"}, "Write Cmd\nRead Data\nread data succes\nrest succes\n"},
        {"setIntegrationTimeMs", [](SerialSpectrometer &s) { return s.setIntegrationTimeMs(0x01BD); }, {"bd1e000201dbe7be"}, Exchange},
        {"getSerialNumber", [](SerialSpectrometer &s) { char b[16]; return s.getSerialNumber(b, 16); },
         {"bd1c000100be"}, "Write Cmd\nRead Data\nread data succes\nserialnumber succes\n"},
        {"getSpectrum", [](SerialSpectrometer &s) { std::vector<double> b(1024); return s.getSpectrum(b.data(), 1024); },
         {"bd20000101be"}, Exchange},
        {"getWavelengths", [](SerialSpectrometer &s) { std::vector<double> b(1024); return s.getWavelengths(b.data(), 1024); },
         {"bd1c000101be", "bd1c000102be", "bd1c000103be", "bd1c000104be"},
         "Write Cmd\nRead Data\nread data succes\nWrite Cmd\nRead Data\nread data succes\n"
         "Write Cmd\nRead Data\nread data succes\nWrite Cmd\nRead Data\nread data succes\n"
         "coefficient succes\ngetwavelengths succes\n"},
        {"0x1F", [](SerialSpectrometer &s) { return s.transact(0x1F, QByteArray()).command == 0x1F; }, {"bd1f0000be"}, Exchange},
        {"0x55", [](SerialSpectrometer &s) { return s.transact(0x55, QByteArray(1, '\x07')).command == 0x55; }, {"bd55000107be"}, Exchange},
        {"0x23", [](SerialSpectrometer &s) { return s.transact(0x23, QByteArray::fromHex("0100000002000000")).command == 0x23; },
         {"bd2300080100000002000000be"}, Exchange},
    };
    int seen = 0;
    for (const WireCase &c : cases) {
        CaptureStdout();
        const bool ok = c.call(spectrometer);
        const std::string said = GetCapturedStdout();
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(said, c.stdoutText) << c.name;
        // Some commands return without waiting for a reply, so the module may not have read the
        // frame yet. Waiting for the total so far and skipping the frames already seen leaves
        // those of this case.
        const QStringList frames = device.waitForRequests(seen + c.frames.size()).mid(seen);
        EXPECT_EQ(frames, c.frames) << c.name;
        seen += c.frames.size();
        EXPECT_EQ(spectrometer.lastRequestFrame().toHex(), c.frames.last().toLatin1()) << c.name;
    }
    // The last time set was 0x01BD = 445 ms, and the getter answers in microseconds: 445000. It
    // replaces the value of the first case.
    EXPECT_EQ(spectrometer.getIntegrationTime(), 0x01BD * 1000);
}

TEST_F(SerialSpectrometerTest, LaserPowerTravelsAsALittleEndianDouble)
{
    openDevice(QJsonObject{});
    // Zero, a negative value and the largest int are included: the command takes any int and does
    // not limit the power.
    const std::vector<int> powers = { 0, 1, 100, -5, 65535, 2147483647 };
    QStringList args;
    for (int p : powers)
        args << QString::number(p);
    bool ok = false;
    // Python's struct module packs the same numbers independently of the C++ code. For 1 it gives
    // 000000000000f03f.
    const QStringList packed = TestSupport::runPython(
        "import struct, sys\n"
        "for p in sys.argv[1:]: print(struct.pack('<d', int(p)).hex())\n", args, &ok).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok);
    ASSERT_EQ(packed.size(), int(powers.size()));
    for (size_t i = 0; i < powers.size(); ++i) {
        CaptureStdout();
        EXPECT_TRUE(spectrometer.setLaserPower(powers[i]));
        GetCapturedStdout();
        // the oracle's bytes, escaped as any data byte is
        const QByteArray templ = QByteArray::fromHex("bd250008" + packed[i].toLatin1() + "be");
        // Checked twice: the whole frame against the escaped template, and then the eight data
        // bytes after unescaping. mid(4, 8) skips the start byte, the command and the two length
        // bytes.
        EXPECT_EQ(spectrometer.lastRequestFrame().toHex(), SerialSpectrometer::buildFrame(templ).toHex()) << powers[i];
        EXPECT_EQ(SerialSpectrometer::unescapeFrame(spectrometer.lastRequestFrame()).mid(4, 8).toHex(),
                  packed[i].toLatin1()) << powers[i];
    }
}

// ---- replies from the module ---------------------------------------------------------------

struct SensorCase
{
    const char *serial;
    int pixels;
};

// Adds the parameter to the existing fixture. WithParamInterface is needed because
// SerialSpectrometerTest already derives from ::testing::Test, as TestWithParam does too.
class SerialSensorCode : public SerialSpectrometerTest, public ::testing::WithParamInterface<SensorCase>
{
};

TEST_P(SerialSensorCode, SerialNumberSetsThePixelCount)
{
    openDevice(QJsonObject{{"serial", GetParam().serial}});
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    CaptureStdout();
    EXPECT_TRUE(spectrometer.getSerialNumber(buffer, sizeof buffer));
    GetCapturedStdout();
    EXPECT_EQ(spectrometer.getPixelCount(), GetParam().pixels);
    // The payload starts with one byte ahead of the text, and it is copied along. Callers
    // therefore find the serial number from buffer + 1 on.
    EXPECT_EQ(buffer[0], '\0');   // the skipped payload byte
    EXPECT_STREQ(buffer + 1, GetParam().serial);
}

// Only the first character counts: "M77" gives 4096 despite its short text, and 'O' has no entry
// and gives 0.
INSTANTIATE_TEST_SUITE_P(Codes, SerialSensorCode,
                         ::testing::Values(SensorCase{"K2301001", 1024}, SensorCase{"O2301001", 0},
                                           SensorCase{"M77", 4096}));

TEST_F(SerialSpectrometerTest, SerialNumberNeverWritesPastTheCallersLength)
{
    openDevice(QJsonObject{{"serial", "K2301001"}});
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    CaptureStdout();
    spectrometer.getSerialNumber(buffer, 5);
    GetCapturedStdout();
    // Of the five bytes the first is the leading payload byte and the last the terminator, which
    // leaves room for "K23". The length is passed explicitly because a QByteArray made from the
    // bare text would end at the first null.
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("\0K23\0", 5));
    EXPECT_EQ(QByteArray(buffer + 5, 3), QByteArray("xxx"));
}

TEST_F(SerialSpectrometerTest, WavelengthAxisIsTheDevicesCubic)
{
    const QStringList coefficients = { "345.678", "0.41234", "-2.5e-05", "1.75e-09" };
    openDevice(QJsonObject{{"serial", "K0001"}, {"coefficients", QJsonArray::fromStringList(coefficients)}});
    // A comma-decimal locale must not change how the device's texts are read.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    char serial[16];
    // Longer than the 1024 pixels of a 'K' sensor, so the part behind the axis can be checked too.
    std::vector<double> axis(1100, -1.0);
    CaptureStdout();
    spectrometer.getSerialNumber(serial, sizeof serial);
    EXPECT_TRUE(spectrometer.getWavelengths(axis.data(), int(axis.size())));
    GetCapturedStdout();
    // Both locales are put back before the first ASSERT, so a failure cannot carry them into other
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);

    bool ok = false;
    // Entry i must be c0 + c1*i + c2*i² + c3*i³. polyval expects the highest power first, hence
    // the reversed list, and repr prints enough digits to read back the same double.
    const QStringList expected = TestSupport::runPython(
        "import numpy, sys\n"
        "c = [float(v) for v in sys.argv[1:5]]\n"
        "for v in numpy.polyval(c[::-1], numpy.arange(1024, dtype=float)): print(repr(float(v)))\n",
        coefficients, &ok).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(ok);
    ASSERT_EQ(expected.size(), 1024);
    // The tolerance is relative, 1e-9 of the value, because the two programs may round the terms
    // in a different order.
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(axis[i], expected[i].toDouble(), 1e-9 * std::abs(expected[i].toDouble())) << i;
    for (size_t i = 1024; i < axis.size(); ++i)
        ASSERT_EQ(axis[i], 0.0) << i;   // the caller's buffer is zeroed beyond the axis

    // computed once per opening: a second call asks the device nothing
    const int asked = device.requests().size();
    CaptureStdout();
    spectrometer.getWavelengths(axis.data(), 4);
    GetCapturedStdout();
    EXPECT_EQ(device.requests().size(), asked);
}

TEST_F(SerialSpectrometerTest, WavelengthsBeforeTheSerialNumberKeepAnEmptyAxisUntilTheNextOpen)
{
    // With these coefficients the axis is simply 400 + i, so an empty axis and a computed one
    // cannot be confused.
    openDevice(QJsonObject{{"serial", "J0001"}, {"coefficients", QJsonArray{"400", "1", "0", "0"}}});
    std::vector<double> axis(4, -1.0);
    char serial[16];
    CaptureStdout();
    // The pixel count is still 0, so the axis computed here has no entries, yet the call succeeds.
    // It is kept for this opening: learning the 512 pixels afterwards does not compute it again,
    // and the buffer is filled with zeros.
    EXPECT_TRUE(spectrometer.getWavelengths(axis.data(), 4));
    spectrometer.getSerialNumber(serial, sizeof serial);
    EXPECT_EQ(spectrometer.getPixelCount(), 512);
    std::fill(axis.begin(), axis.end(), -1.0);
    spectrometer.getWavelengths(axis.data(), 4);
    GetCapturedStdout();
    EXPECT_EQ(axis, std::vector<double>(4, 0.0));

    // Closing forgets the pixel count, and the next opening computes a new axis. Now the serial
    // number is read first, so the axis has its full length.
    CaptureStdout();
    spectrometer.close();
    EXPECT_EQ(spectrometer.getPixelCount(), 0);
    ASSERT_TRUE(spectrometer.open(device.portName(), 115200));
    spectrometer.getSerialNumber(serial, sizeof serial);
    spectrometer.getWavelengths(axis.data(), 4);
    GetCapturedStdout();
    EXPECT_EQ(axis, (std::vector<double>{400, 401, 402, 403}));
}

TEST_F(SerialSpectrometerTest, SpectrumIsReadAsBigEndianCountsEvenWhenEveryByteIsEscaped)
{
    // 256 pixels run through the 64 byte pairs four times, so every marker and escape value occurs
    // both as high and as low byte.
    const std::vector<int> pixels = escapeRichPixels(256);
    openDevice(QJsonObject{{"serial", "I0001"}, {"spectrum", numbers(pixels)}});
    std::vector<double> spectrum;
    EXPECT_TRUE(readSpectrum(spectrum));
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(spectrum[k], double(pixels[k])) << k;
}

TEST_F(SerialSpectrometerTest, ShortReplyLeavesTheRestZero)
{
    // The sensor has 256 pixels but the module sends three. That counts as success; the entries
    // without data are set to 0 and do not keep the -1 they were given.
    openDevice(QJsonObject{{"serial", "I0001"}, {"spectrum", numbers({1, 2, 3})}});
    std::vector<double> spectrum;
    EXPECT_TRUE(readSpectrum(spectrum));
    EXPECT_EQ(spectrum[2], 3.0);
    for (int k = 3; k < 256; ++k)
        ASSERT_EQ(spectrum[k], 0.0) << k;
}

TEST_F(SerialSpectrometerTest, ReplySplitOverSeveralReadsIsJoined)
{
    // Escape-rich pixels are used again because a cut may fall between DB and the byte that
    // belongs to it. The reader has to collect up to the end marker before it unescapes.
    const std::vector<int> pixels = escapeRichPixels(256);
    openDevice(QJsonObject{{"serial", "I0001"}, {"spectrum", numbers(pixels)},
                           {"split", QJsonObject{{"0x20", QJsonArray{1, 3, 2, 200, 17}}}}});
    std::vector<double> spectrum;
    EXPECT_TRUE(readSpectrum(spectrum));
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(spectrum[k], double(pixels[k])) << k;
}

TEST_F(SerialSpectrometerTest, BytesAfterTheEndByteAreDropped)
{
    // The pixel 0xBEBD consists of the two marker values. Behind the serial number's reply the
    // module also sends a well-formed frame for command 0x20, which would decode to 65535 if it
    // were taken for the spectrum.
    openDevice(QJsonObject{{"serial", "I0001"}, {"spectrum", numbers({0xBEBD, 7})},
                           {"trailing", QJsonObject{{"0x1c", "bd20000301ffffbe"}}}});
    char serial[16];
    std::vector<double> spectrum(256, -1.0);
    CaptureStdout();
    EXPECT_TRUE(spectrometer.getSerialNumber(serial, sizeof serial));
    // The length 6 covers the leading 00 and the five characters "I0001". The frame stops at the
    // first BE, so the trailing bytes are not part of it.
    EXPECT_EQ(spectrometer.lastReplyFrame().toHex(), QByteArray("bd1c0006") + QByteArray("0049303030") + "31be");
    // the stray frame behind the reply is not taken for the spectrum's reply
    EXPECT_TRUE(spectrometer.getSpectrum(spectrum.data(), 256));
    GetCapturedStdout();
    EXPECT_EQ(spectrum[0], double(0xBEBD));
    EXPECT_EQ(spectrum[1], 7.0);
}

TEST_F(SerialSpectrometerTest, WrongCommandByteIsAMismatch)
{
    openDevice(QJsonObject{{"serial", "I0001"}, {"spectrum", numbers({5, 6})}, {"wrong_command", QJsonArray{"0x20"}}});
    char serial[16];
    std::vector<double> spectrum(256, -1.0);
    CaptureStdout();
    spectrometer.getSerialNumber(serial, sizeof serial);
    GetCapturedStdout();
    CaptureStdout();
    // The module answers command 0x20 with another command byte. The reply arrives whole, so the
    // usual notes appear before "mismatch".
    EXPECT_FALSE(spectrometer.getSpectrum(spectrum.data(), 256));
    EXPECT_EQ(GetCapturedStdout(), std::string(Exchange) + "mismatch\n");
    // The caller's buffer is cleared although the call fails, so old values cannot pass for a new
    // spectrum.
    EXPECT_EQ(spectrum, std::vector<double>(256, 0.0));
    CaptureStdout();
    // The rejected reply is used up, and the next command gets its own answer.
    EXPECT_TRUE(spectrometer.setAverage(2));
    GetCapturedStdout();
}

TEST_F(SerialSpectrometerTest, MismatchedSerialNumberLeavesAZeroedBufferAndNoPixels)
{
    openDevice(QJsonObject{{"serial", "K0001"}, {"wrong_command", QJsonArray{"0x1c"}}});
    char serial[8];
    std::memset(serial, 'x', sizeof serial);
    CaptureStdout();
    EXPECT_FALSE(spectrometer.getSerialNumber(serial, sizeof serial));
    EXPECT_EQ(GetCapturedStdout(), std::string(Exchange) + "mismatch\n");
    // All eight bytes are zero: the buffer is cleared without any of the rejected payload being
    // copied. The pixel count is not taken from such a reply either.
    EXPECT_EQ(QByteArray(serial, 8), QByteArray(8, '\0'));
    EXPECT_EQ(spectrometer.getPixelCount(), 0);
}

TEST_F(SerialSpectrometerTest, ReplyThatNeverEndsFailsAndThePortStaysUsable)
{
    openDevice(QJsonObject{{"serial", "I0001"}, {"endless", QJsonArray{"0x20"}}});
    char serial[16];
    std::vector<double> spectrum(256, -1.0);
    CaptureStdout();
    // Read at the normal time scale, since this reply does arrive and should not meet a shortened
    // deadline.
    spectrometer.getSerialNumber(serial, sizeof serial);
    GetCapturedStdout();
    // Only the reply that never ends has its deadline shortened.
    FixedWaits::setScale(0.1);
    CaptureStdout();
    EXPECT_FALSE(spectrometer.getSpectrum(spectrum.data(), 256));
    EXPECT_EQ(GetCapturedStdout(), "Write Cmd\nRead Data\nread data timeout\n");
    FixedWaits::setScale(1.0);
    CaptureStdout();
    // What is left of the unfinished reply must not be taken for the answer to this command.
    EXPECT_TRUE(spectrometer.setAverage(4));
    GetCapturedStdout();
}

TEST_F(SerialSpectrometerTest, SilentDeviceIsNotReadAsADarkSpectrum)
{
    openDevice(QJsonObject{{"serial", "I0001"}, {"silent", QJsonArray{"0x20"}}});
    char serial[16];
    std::vector<double> spectrum(256, -1.0);
    CaptureStdout();
    spectrometer.getSerialNumber(serial, sizeof serial);
    FixedWaits::setScale(0.1);  // the deadline of the read that gets no answer
    // The result must be false, as the buffer alone could not tell silence from darkness. A short
    // reply, by contrast, succeeds with zeros at its end.
    EXPECT_FALSE(spectrometer.getSpectrum(spectrum.data(), 256));
    GetCapturedStdout();
}

TEST_F(SerialSpectrometerTest, TwoThreadsNeverInterleaveTheirFrames)
{
    openDevice(QJsonObject{{"serial", "I0001"}});
    constexpr int Rounds = 40;
    std::atomic<int> failures { 0 };
    // One thread sends the averages 0x100 to 0x127, the other the pins 0 to 39, so all 80 frames
    // differ and each can be traced to its call. Failures are only counted here and checked after
    // both threads have ended.
    auto *averaging = QThread::create([&] {
        for (int i = 0; i < Rounds; ++i)
            if (!spectrometer.setAverage(0x100 + i))
                ++failures;
    });
    auto *pins = QThread::create([&] {
        for (int i = 0; i < Rounds; ++i)
            if (!spectrometer.setGPIO(i, 1))
                ++failures;
    });
    // The capture covers the whole process, so it is started before the threads and ended after
    // both have finished.
    CaptureStdout();
    averaging->start();
    pins->start();
    averaging->wait();
    pins->wait();
    GetCapturedStdout();
    // A QThread must not be deleted while it runs, so this comes after both waits.
    delete averaging;
    delete pins;
    EXPECT_EQ(failures.load(), 0);
    const QStringList frames = device.waitForRequests(2 * Rounds);
    ASSERT_EQ(frames.size(), 2 * Rounds);
    QStringList expected;
    for (int i = 0; i < Rounds; ++i) {
        // The number is padded to two full bytes: for i = 5, 0x105 becomes "0105" and the frame
        // bd2f00020105be. The pin below gets two digits, followed by the value 01.
        expected << SerialSpectrometer::buildFrame(SerialSpectrometer::makeTemplate(0x2F, QByteArray::fromHex(
                        QByteArray::number(0x100 + i, 16).rightJustified(4, '0')))).toHex();
        expected << SerialSpectrometer::buildFrame(SerialSpectrometer::makeTemplate(0x54, QByteArray::fromHex(
                        QByteArray::number(i, 16).rightJustified(2, '0') + "01"))).toHex();
    }
    // The threads may take turns in any order, so both lists are sorted before they are compared.
    // Frames mixed on the wire would produce texts that are not in the expected list.
    QStringList sortedFrames = frames, sortedExpected = expected;
    sortedFrames.sort();
    sortedExpected.sort();
    EXPECT_EQ(sortedFrames, sortedExpected);
}

} // namespace

// The line a serial spectrometer was opened on stays its own once closed; a failed open stores
// nothing.
TEST(SerialSpectrometerLine, TheLineOfAnOpenedSpectrometerIsStored)
{
    SettingsSandbox settings;
    SerialNotesOnStdout notes;
    SerialSpectrometer s;
    CaptureStdout();
    EXPECT_FALSE(s.open(TestSupport::makeTempDir("none") + "/ttyNone", 115200));
    GetCapturedStdout();
    // Nothing has been opened in this sandbox before, so an empty text shows that the failed
    // attempt did not store its name.
    EXPECT_EQ(settings.store()->getSerialSpectrometerPort(), QString());
    SerialDeviceSimulator device;
    ASSERT_TRUE(device.start(QJsonObject()));
    CaptureStdout();
    const bool opened = s.open(device.portName(), 115200);
    // Closed before the check, so the stored name has to outlast the open port. The ASSERT waits
    // until the capture has ended.
    s.close();
    GetCapturedStdout();
    ASSERT_TRUE(opened);
    // Read through restart() and not store(), so the port name has to survive a restart of the
    // settings as well.
    EXPECT_EQ(settings.restart()->getSerialSpectrometerPort(), device.portName());
}
