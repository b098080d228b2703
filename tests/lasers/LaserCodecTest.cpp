// Request bytes and reply decoding of the laser command set, checked against
// python's struct module.
#include "lasers/common/LaserCodec.h"
#include "SimulatedUsbBus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using Form = LaserRequestForm;

// 1e300 would overflow a float32 and -0.0 differs from 0.0 only in its sign bit, so a detour
// through a narrower type or a plain value comparison would show up in the bytes.
const double kCoef[8] = {1.5, -2.25, 3.0e-6, 4.0, 0.0, -0.0, 1e300, 7.125};

// Fills the record byte by byte instead of by field, so a shifted or dropped byte changes the
// request. The values wrap at 256: byte 36 is 255 and byte 37 is 262 - 256 = 6. The Python
// expressions for the AF requests repeat this formula and must change with it.
FACTORY_INFORMATION sampleRecord()
{
    FACTORY_INFORMATION r;
    auto *b = reinterpret_cast<unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        b[i] = static_cast<unsigned char>(i * 7 + 3);
    return r;
}

// Counts down from 255 to 164 at byte 91. The script's R is built by the same rule, so the two
// must stay in step.
FACTORY_INFORMATION_92 sampleRecord92()
{
    FACTORY_INFORMATION_92 r;
    auto *b = reinterpret_cast<unsigned char *>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i)
        b[i] = static_cast<unsigned char>(255 - i);
    return r;
}

// The LD table: values that round differently in float32.
const double kLd[25] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-8, 123456.789, -7.7, 3.4e38, 1.0000001, 0.0, 16777217.0,
                        2.5, 1e-45, -1e-40, 5.55, 6.66, 7.77, 8.88, 9.99, 10.1, 11.11, 12.12, 13.13, 14.14, 15.15,
                        16.16};
// In-range coefficient voltages, truncated toward zero.
const double kCoefVoltages[25] = {0.0, 1.9, 65535.99, 300.5, 12.0, 0.999, -0.5, 1000.0, 2.2, 3.3, 4.4, 5.5, 6.6,
                                  7.7, 8.8, 9.9, 10.0, 11.0, 12.5, 13.5, 14.5, 15.5, 16.5, 17.5, 65535.0};

// One request with its expected bytes. The Python expression may use the names C, L, V and R,
// which pythonBytes defines before evaluating it.
struct EncodeCase
{
    const char *name;
    // Held as a callable so that encoding, and any expectation inside it, runs in the test loop
    // and not while the table is being built.
    std::function<LaserRequest()> encode;
    const char *python; // an expression giving the expected bytes
};

// The forms do not differ by one common rule. For writes such as setPower the current form adds a
// closing zero byte, while for the reads B6 and C4 it is the older form that has the extra zero. A
// new command therefore needs a case for each form it supports.
std::vector<EncodeCase> encodeCases()
{
    const std::string rec = "bytes((i*7+3)&255 for i in range(90))";
    // The '<' in the struct formats means little-endian without padding, so '<BBBd' is 3 + 8 = 11
    // bytes with the double directly after the item index. In a split item the second byte, 9,
    // counts that index along with the eight data bytes.
    return {
        {"setPower current", [] { return LaserCodec::setPower(320.0, Form::Current); },
         "b'\\xa4\\x08'+struct.pack('<d',320.0)+b'\\x00'"},
        {"setPower older USB", [] { return LaserCodec::setPower(320.0, Form::OlderUsb); },
         "b'\\xa4\\x08'+struct.pack('<d',320.0)"},
        {"setPower older library", [] { return LaserCodec::setPower(320.0, Form::OlderLibrary); },
         "b'\\xa4\\x08'+struct.pack('<d',320.0)"},
        {"setVoltage current", [] { return LaserCodec::setVoltage(-1.75, Form::Current); },
         "b'\\xa6\\x08'+struct.pack('<d',-1.75)+b'\\x00'"},
        {"setVoltage older", [] { return LaserCodec::setVoltage(-1.75, Form::OlderUsb); },
         "b'\\xa6\\x08'+struct.pack('<d',-1.75)"},
        {"setTECTargetTemperature", [] { return LaserCodec::setTECTargetTemperature(25.5); },
         "b'\\xc1\\x02'+struct.pack('<d',25.5)+b'\\x00'"},
        {"setTECMode", [] { return LaserCodec::setTECMode(3); }, "bytes([0xc2,0x01,0x03,0x00])"},
        {"readAllLDVoltage", [] { return LaserCodec::readAllLDVoltage(); }, "bytes([0xb8,0,0])"},
        {"readAllCoefVoltage current", [] { return LaserCodec::readAllCoefVoltage(Form::Current); }, "bytes([0xb6])"},
        {"readAllCoefVoltage older", [] { return LaserCodec::readAllCoefVoltage(Form::OlderUsb); },
         "bytes([0xb6,0])"},
        {"getTECTargetTemperature current", [] { return LaserCodec::getTECTargetTemperature(Form::Current); },
         "bytes([0xc4])"},
        {"getTECTargetTemperature older", [] { return LaserCodec::getTECTargetTemperature(Form::OlderUsb); },
         "bytes([0xc4,0])"},
        {"handshake", [] { return LaserCodec::command(LaserCommand::HandShake); }, "bytes([0xde])"},
        {"A8 current", [] { return LaserCodec::coefficients(LaserCommand::SetVoltageCoef, kCoef, Form::Current); },
         "b'\\xa8\\x40'+struct.pack('<8d',*C)+b'\\x00'"},
        {"A8 older", [] { return LaserCodec::coefficients(LaserCommand::SetVoltageCoef, kCoef, Form::OlderUsb); },
         "b'\\xa8\\x40'+struct.pack('<8d',*C)"},
        {"AA current", [] { return LaserCodec::coefficients(LaserCommand::SetPowerCoef, kCoef, Form::Current); },
         "b'\\xaa\\x40'+struct.pack('<8d',*C)+b'\\x00'"},
        {"AA older", [] { return LaserCodec::coefficients(LaserCommand::SetPowerCoef, kCoef, Form::OlderUsb); },
         "b'\\xaa\\x40'+struct.pack('<8d',*C)"},
        {"A8 split item 0", [] { return LaserCodec::coefficientItem(LaserCommand::SetVoltageCoef, 0, kCoef[0]); },
         "struct.pack('<BBBd',0xa8,9,0,C[0])"},
        {"AA split item 7", [] { return LaserCodec::coefficientItem(LaserCommand::SetPowerCoef, 7, kCoef[7]); },
         "struct.pack('<BBBd',0xaa,9,7,C[7])"},
        {"AF current", [] { return LaserCodec::setFactoryInfo(sampleRecord(), Form::Current); },
         "b'\\xaf\\x5a'+bytes((i*7+3)&255 for i in range(90))+b'\\x00'"},
        {"AF older", [] { return LaserCodec::setFactoryInfo(sampleRecord(), Form::OlderUsb); },
         "b'\\xaf\\x5a'+bytes((i*7+3)&255 for i in range(90))"},
        {"B7 LD voltages", [] { return LaserCodec::writeAllLDVoltage(kLd); }, "b'\\xb7\\x64'+struct.pack('<25f',*L)"},
        {"B5 coefficient voltages",
         [] {
             // The encoder reports success through its return value and fills r, so a refusal is
             // caught here as well as in the byte comparison.
             LaserRequest r;
             EXPECT_TRUE(LaserCodec::writeAllCoefVoltage(kCoefVoltages, r));
             return r;
         },
         "b'\\xb5\\x32'+struct.pack('<25H',*[int(v) for v in V])"},
    };
}

std::string pythonList(const double *v, int n)
{
    std::string s = "[";
    // The longest entry takes 42 characters: a comma, 15 for the call's opening, up to 24 for the
    // hexadecimal double and 2 to close it.
    char b[64];
    for (int i = 0; i < n; ++i) {
        // Hexadecimal floats carry every bit, the sign of zero included.
        std::snprintf(b, sizeof b, "%sfloat.fromhex('%a')", i ? "," : "", v[i]);
        s += b;
    }
    return s + "]";
}

// Runs the python expressions and answers their bytes as hex texts, in order.
QStringList pythonBytes(const std::vector<std::string> &expressions)
{
    // Defines the tables once, ahead of the expressions. All cases share one interpreter run, and
    // each expression prints one line, so line i answers expression i.
    std::string script = "import struct, itertools\nC=" + pythonList(kCoef, 8) + "\nL=" + pythonList(kLd, 25)
                         + "\nV=" + pythonList(kCoefVoltages, 25) + "\nR=bytes(255-i for i in range(92))\n";
    for (const std::string &e : expressions)
        script += "print(' '.join('%02X' % b for b in (" + e + ")))\n";
    bool ok = false;
    const QString out = TestSupport::runPython(QString::fromStdString(script), {}, &ok);
    EXPECT_TRUE(ok);
    // Dropping empty parts removes the piece after the last newline. An expression that yields no
    // bytes would vanish too and shift the lines after it, so callers compare the number of lines
    // before indexing.
    return out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(LaserCodec, RequestsMatchStructPacking)
{
    const auto cases = encodeCases();
    std::vector<std::string> expressions;
    for (const auto &c : cases)
        expressions.push_back(c.python);
    const QStringList expected = pythonBytes(expressions);
    // Stops here if a line is missing; otherwise the loop would index past the list or compare a
    // case with its neighbour's bytes.
    ASSERT_EQ(expected.size(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LaserRequest r = cases[i].encode();
        EXPECT_EQ(hexBytes(r.toVector()), expected[static_cast<int>(i)].toStdString()) << cases[i].name;
    }
}

// 320 is 1.25 * 2^8, so the biased exponent is 1023 + 8 = 1031 = 0x407 and the fraction .25 gives
// the digit 4. The double is 0x4074000000000000, sent lowest byte first, which puts 74 40 at the
// end. These literals hold without Python.
TEST(LaserCodec, SetPowerWorkedExample)
{
    EXPECT_EQ(hexBytes(LaserCodec::setPower(320.0, Form::Current).toVector()), "A4 08 00 00 00 00 00 00 74 40 00");
    EXPECT_EQ(hexBytes(LaserCodec::setPower(320.0, Form::OlderUsb).toVector()), "A4 08 00 00 00 00 00 00 74 40");
}

// Each length is two leading bytes plus the payload, plus one closing zero where the form has it:
// 2 + 64 + 1 = 67 for eight doubles, 2 + 90 + 1 = 93 for the record, and 2 + 25 * 4 = 102 for the
// LD table, which has no closing byte.
TEST(LaserCodec, RequestLengths)
{
    EXPECT_EQ(LaserCodec::coefficients(LaserCommand::SetVoltageCoef, kCoef, Form::Current).size, 67u);
    EXPECT_EQ(LaserCodec::coefficients(LaserCommand::SetVoltageCoef, kCoef, Form::OlderUsb).size, 66u);
    EXPECT_EQ(LaserCodec::setFactoryInfo(sampleRecord(), Form::Current).size, 93u);
    EXPECT_EQ(LaserCodec::setFactoryInfo(sampleRecord(), Form::OlderUsb).size, 92u);
    EXPECT_EQ(LaserCodec::writeAllLDVoltage(kLd).size, 102u);
    EXPECT_EQ(LaserCodec::setTECTargetTemperature(1.0).size, 11u);
}

// The first eight items take 88 bytes in both records and only the last differs, 2 or 4 bytes, for
// totals of 90 and 92. That is why the width lookup needs the record size and the offset lookup
// does not.
TEST(LaserCodec, FactoryItemsOfBothRecordSizes)
{
    // Offsets and widths from the item widths, summed by python.
    bool ok = false;
    const QString out = TestSupport::runPython(
        "import itertools\n"
        "for last in (2, 4):\n"
        "    w=[16,8,16,16,4,4,16,8,last]\n"
        "    o=[0]+list(itertools.accumulate(w))[:-1]\n"
        "    print(' '.join('%d:%d' % p for p in zip(o,w)), sum(w))\n",
        {}, &ok);
    ASSERT_TRUE(ok);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const std::size_t sizes[2] = {sizeof(FACTORY_INFORMATION), sizeof(FACTORY_INFORMATION_92)};
    for (int k = 0; k < 2; ++k) {
        // Built in the script's own format, "0:16 16:8 ... 88:2 90", so that one string comparison
        // covers offsets, widths and total size.
        std::string mine;
        for (std::size_t item = 0; item < LaserCodec::FactoryItemCount; ++item) {
            mine += (item ? " " : "") + std::to_string(LaserCodec::factoryItemOffset(item)) + ":"
                    + std::to_string(LaserCodec::factoryItemWidth(item, sizes[k]));
        }
        mine += " " + std::to_string(sizes[k]);
        EXPECT_EQ(mine, lines[k].toStdString());
    }
    // Checks the struct itself, apart from the codec's own lookup: padding inserted by the
    // compiler would move these members and break the byte-wise copy.
    EXPECT_EQ(offsetof(FACTORY_INFORMATION, item8), 88u);
    EXPECT_EQ(offsetof(FACTORY_INFORMATION, item4), 56u);
    EXPECT_EQ(offsetof(FACTORY_INFORMATION_92, item8), 88u);
}

TEST(LaserCodec, SplitFactoryItemsOfTheOlderLibrary)
{
    const FACTORY_INFORMATION_92 record = sampleRecord92();
    std::vector<std::string> expressions;
    const int widths[9] = {16, 8, 16, 16, 4, 4, 16, 8, 4};
    int offset = 0;
    for (int item = 0; item < 9; ++item) {
        // The length byte is the width plus one, as it includes the item index. Item 1 is expected
        // as AF, 9, 1 and then bytes 16 to 23 of the record.
        expressions.push_back("bytes([0xaf," + std::to_string(widths[item] + 1) + "," + std::to_string(item) + "])+R["
                              + std::to_string(offset) + ":" + std::to_string(offset + widths[item]) + "]");
        offset += widths[item];
    }
    const QStringList expected = pythonBytes(expressions);
    ASSERT_EQ(expected.size(), 9);
    for (int item = 0; item < 9; ++item)
        EXPECT_EQ(hexBytes(LaserCodec::factoryItem(record, static_cast<std::size_t>(item)).toVector()),
                  expected[item].toStdString())
            << "item " << item;
    EXPECT_EQ(LaserCodec::factoryItem(record, 0).size, 19u);
    EXPECT_EQ(LaserCodec::factoryItem(record, 1).size, 11u);
    EXPECT_EQ(LaserCodec::factoryItem(record, 8).size, 7u);
    // Valid items run from 0 to 8; an index past the end gives an empty request instead of reading
    // outside the record.
    EXPECT_EQ(LaserCodec::factoryItem(record, 9).size, 0u);
}

// The fraction is cut off first and the result must fit 16 bits, so the accepted range is above -1
// and below 65536: -0.5 becomes 0 but -1.9 would become -1. The range test has to come before the
// conversion, because in C++ converting NaN or an out-of-range double to an integer is undefined.
TEST(LaserCodec, CoefficientVoltagesOutOfRangeAreRefused)
{
    struct Case
    {
        double value;
        bool accepted;
        // Compared only for accepted values; the zeros in the refused rows are not checked.
        std::uint16_t wire;
    };
    const Case cases[] = {
        {0.0, true, 0},
        {65535.99, true, 65535},
        {1.9, true, 1},
        {-0.5, true, 0}, // truncates to zero
        {70000.7, false, 0},
        {-1.9, false, 0},
        {65536.0, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {-std::numeric_limits<double>::infinity(), false, 0},
        {1e300, false, 0},
    };
    for (const Case &c : cases) {
        // Preset to a number no case expects, so an accepted value that was never written would be
        // noticed.
        std::uint16_t wire = 12345;
        EXPECT_EQ(LaserCodec::coefVoltageToWire(c.value, wire), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_EQ(wire, c.wire) << c.value;
        }
        double table[25];
        std::copy(std::begin(kCoefVoltages), std::end(kCoefVoltages), table);
        // The other 24 entries are valid, so this one alone decides. A single bad entry refuses
        // the whole table.
        table[13] = c.value;
        LaserRequest r;
        EXPECT_EQ(LaserCodec::writeAllCoefVoltage(table, r), c.accepted) << c.value;
    }
}

TEST(LaserCodec, RepliesDecodeAgainstStructUnpacking)
{
    // Replies built by python; decoded values printed by python for comparison.
    bool ok = false;
    const QString out = TestSupport::runPython(
        "import struct\n"
        "f=struct.pack('<d', 785.03125)\n"
        "u=struct.pack('<3I', 1, 2, 3)\n"
        "p=struct.pack('<2i', -5, 2000000000)\n"
        "h=struct.pack('<25H', *[i*2621 for i in range(25)])\n"
        "l=struct.pack('<25f', *[i*0.1-1 for i in range(25)])\n"
        "for b in (f,u,p,h,l): print(b.hex())\n"
        "print(' '.join(repr(v) for v in struct.unpack('<25f', l)))\n",
        {}, &ok);
    ASSERT_TRUE(ok);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    // Turns one printed hex line back into the raw bytes of a reply.
    auto bytesOf = [&](int line) {
        const QByteArray raw = QByteArray::fromHex(lines[line].toLatin1());
        return std::vector<std::uint8_t>(raw.begin(), raw.end());
    };
    // Kept in named vectors because a LaserReply is built from a pointer and a length, and the
    // bytes must outlive the call that reads them.
    const auto f = bytesOf(0), u = bytesOf(1), p = bytesOf(2), h = bytesOf(3), l = bytesOf(4);
    EXPECT_EQ(LaserCodec::float64At(LaserReply{f.data(), f.size()}, 0), 785.03125);

    std::uint32_t a = 0, b = 0, c = 0;
    LaserCodec::usedTimeFrom(LaserReply{u.data(), u.size()}, &a, &b, &c);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);

    // A negative lower limit shows that the fields are read as signed; as unsigned, -5 would come
    // out as 4294967291.
    std::int32_t lo = 0, hi = 0;
    LaserCodec::powerRangeFrom(LaserReply{p.data(), p.size()}, &lo, &hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 2000000000);

    // The values go up to 24 * 2621 = 62904. From entry 13 on (34073) they exceed 32767 and would
    // turn negative if read as signed 16-bit numbers.
    double coef[25];
    LaserCodec::coefVoltagesFrom(LaserReply{h.data(), h.size()}, coef);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(coef[i], 2621.0 * i);

    // The LD table arrives in two transfers: 64 bytes, then 36.
    double ld[25];
    // 64 bytes hold 16 floats, so entries 0 to 15 come from the first transfer and entry 16 starts
    // the second.
    const std::vector<std::uint8_t> first(l.begin(), l.begin() + 64), second(l.begin() + 64, l.end());
    LaserCodec::ldVoltagesFrom(LaserReply{first.data(), first.size()}, LaserReply{second.data(), second.size()}, ld);
    const QStringList values = lines[5].split(' ');
    ASSERT_EQ(values.size(), 25);
    // Exact equality works because Python prints the float32 already widened to a double, with
    // enough digits to restore it.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(ld[i], values[i].toDouble()) << i;
}

TEST(LaserCodec, TextsAndShortReplies)
{
    const std::string full = "ABCDEFGHIJKLMNOP"; // fills all 16 bytes: no terminator
    std::vector<std::uint8_t> reply(full.begin(), full.end());
    // The filler after the name would land in text[16] if more than 16 bytes were copied.
    reply.resize(64, 'Z');
    char text[17];
    std::memset(text, '#', sizeof text);
    // The call is given no buffer size, so the caller must provide at least 16 bytes, and must add
    // a terminator of its own when the name fills them all.
    LaserCodec::textFrom(LaserReply{reply.data(), reply.size()}, text);
    EXPECT_EQ(std::string(text, 16), full);
    EXPECT_EQ(text[16], '#'); // nothing written past the 16 bytes

    const std::string shortName = "RL785";
    std::vector<std::uint8_t> padded(shortName.begin(), shortName.end());
    padded.resize(16, 0);
    std::memset(text, '#', sizeof text);
    LaserCodec::textFrom(LaserReply{padded.data(), padded.size()}, text);
    EXPECT_STREQ(text, "RL785");
    // The zeros after the name are copied too, so no filler from the buffer's earlier contents
    // remains in the field.
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(text[i], 0);

    // A truncated reply reads as zeros beyond what arrived, never past it.
    const std::uint8_t three[3] = {0x00, 0x00, 0x00};
    EXPECT_EQ(LaserCodec::float64At(LaserReply{three, 3}, 0), 0.0);
    // A reply without data may carry a null pointer; its length of 0 keeps it from being read.
    EXPECT_EQ(LaserCodec::float64At(LaserReply{nullptr, 0}, 0), 0.0);

    FACTORY_INFORMATION record;
    // One byte short of the 90-byte record. The answer is false, yet the 89 bytes are copied and
    // the last one is zeroed, so a false result does not mean the record was left as it was.
    std::vector<std::uint8_t> joined(89, 0x11);
    EXPECT_FALSE(LaserCodec::factoryInfoFrom(LaserReply{joined.data(), joined.size()}, record));
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&record)[88], 0x11);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&record)[89], 0x00);
    // resize keeps the first 89 bytes and appends 0x22 from index 89 on. A reply longer than the
    // record is accepted, and byte 89 now comes from the data instead of the zero fill.
    joined.resize(130, 0x22);
    EXPECT_TRUE(LaserCodec::factoryInfoFrom(LaserReply{joined.data(), joined.size()}, record));
    EXPECT_EQ(reinterpret_cast<unsigned char *>(&record)[89], 0x22);
}
