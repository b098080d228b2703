#include "platform/serialport/EscapedFrameCodec.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct EncodeCase
{
    const char *unescapedFrame;
    const char *wire;
};

class EncodeFrame : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeFrame, EscapesEveryByteBetweenStartAndEnd)
{
    EXPECT_EQ(EscapedFrameCodec::encodeFrame(hex(GetParam().unescapedFrame)).toHex(),
              hex(GetParam().wire).toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodeFrame,
    ::testing::Values(
        EncodeCase{"bd1200be", "bd1200be"},
        EncodeCase{"bdbdbedbbe", "bddbe7dbe8db00be"},
        // the template's own first and last bytes are replaced, not copied
        EncodeCase{"001234ff", "bd1234be"},
        // the power 100.0 as a little-endian double passes unchanged
        EncodeCase{"bda4080000000000005940be", "bda4080000000000005940be"},
        EncodeCase{"bdbe", "bdbe"},
        EncodeCase{"", "bdbe"}));

struct UnescapeCase
{
    const char *in;
    const char *out;
};

class Unescape : public ::testing::TestWithParam<UnescapeCase>
{
};

TEST_P(Unescape, ByteByByte)
{
    EXPECT_EQ(EscapedFrameCodec::unescape(hex(GetParam().in)).toHex(), hex(GetParam().out).toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unescape,
    ::testing::Values(
        UnescapeCase{"dbe7", "bd"},
        UnescapeCase{"dbe8", "be"},
        UnescapeCase{"db00", "db"},
        UnescapeCase{"db41", "db41"},        // both bytes kept
        UnescapeCase{"12db", "12db"},        // a trailing escape byte stays
        UnescapeCase{"dbdbe7", "dbbd"},      // the first DB is not an escape, the second is
        UnescapeCase{"bddbe712be", "bdbd12be"},
        UnescapeCase{"", ""}));

TEST(DecodeFrame, KeepsFirstAndLastByteAsReceived)
{
    EXPECT_EQ(EscapedFrameCodec::decodeFrame(hex("bddbe712be")).toHex(), QByteArray("bdbd12be"));
    EXPECT_EQ(EscapedFrameCodec::decodeFrame(hex("bddb55be")).toHex(), QByteArray("bddb55be"));
    // an escape pair at the very edges is not undone: the edges are copied
    EXPECT_EQ(EscapedFrameCodec::decodeFrame(hex("dbe7")).toHex(), QByteArray("dbe7"));
}

TEST(EscapedFrameCodec, EncodedBodyRoundTripsForEveryByteValue)
{
    QByteArray body;
    for (int b = 0; b < 256; ++b)
        body.append(char(b));
    const QByteArray templ = QByteArray(1, '\xbd') + body + QByteArray(1, '\xbe');
    const QByteArray wire = EscapedFrameCodec::encodeFrame(templ);
    // three values take two bytes each; start and end never occur inside
    EXPECT_EQ(wire.size(), 256 + 3 + 2);
    EXPECT_EQ(wire.mid(1, wire.size() - 2).count('\xbd'), 0);
    EXPECT_EQ(wire.mid(1, wire.size() - 2).count('\xbe'), 0);
    EXPECT_EQ(EscapedFrameCodec::decodeFrame(wire), templ);
}

} // namespace
