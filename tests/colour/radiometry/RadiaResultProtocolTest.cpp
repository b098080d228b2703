// The radiometry result server's bytes, port text and request life, without a socket.
#include "app/FixedWaits.h"
#include "colour/radiometry/RadiaResultServer.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const QByteArray protocolReply("Peak Wavelength: 532.457; Luminous Flux: 1234.57");

TEST(RadiaResultProtocol, ReplyTextAndPortText)
{
    EXPECT_EQ(RadiaResultServer::requestBytes(), QByteArray("getRadiaData"));
    // Numbers carry six significant digits, so 532.4567 becomes 532.457 and 1234.5678 becomes
    // 1234.57.
    const QByteArray reply = RadiaResultServer::replyBytes(532.4567, 1234.5678);
    EXPECT_EQ(reply, protocolReply);
    // 17 + 7 + 2 + 15 + 7 bytes, with no line end or closing null.
    EXPECT_EQ(reply.size(), 48);
    EXPECT_EQ(RadiaResultServer::replyBytes(0.000123456789, 1234567.8),
              QByteArray("Peak Wavelength: 0.000123457; Luminous Flux: 1.23457e+06"));

    struct Case
    {
        const char *text;
        bool ok;
        quint16 port;
    };
    // The whole text must be digits within 0 to 65535; signs, blanks, exponents and trailing
    // letters are refused. The port is compared only where the text is accepted.
    const Case cases[] = {{"52365", true, 52365}, {"0", true, 0}, {"65535", true, 65535}, {"65536", false, 0},
                          {"-1", false, 0},       {"", false, 0},  {"abc", false, 0},     {" 80", false, 0},
                          {"80x", false, 0},      {"1e3", false, 0}, {"999999", false, 0}, {"+80", false, 0}};
    for (const Case &c : cases) {
        quint16 port = 7;
        EXPECT_EQ(RadiaResultServer::parsePort(c.text, &port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(RadiaResultProtocol, RequestLifeIsTheLongerOfAMinuteAndThreeSpans)
{
    FixedWaits::setScale(1.0);
    EXPECT_EQ(RadiaResultServer::requestLifeMs(0), 60000);
    EXPECT_EQ(RadiaResultServer::requestLifeMs(-5), 60000);
    // Three spans of 20000 exactly equal the minute; 30000 is past it and gives 90000.
    EXPECT_EQ(RadiaResultServer::requestLifeMs(20000), 60000);
    EXPECT_EQ(RadiaResultServer::requestLifeMs(30000), 90000);
    // Three times 2^40 does not fit an int, so the result stops at INT_MAX instead of wrapping.
    EXPECT_EQ(RadiaResultServer::requestLifeMs(qint64(1) << 40), INT_MAX);
    // Half scale turns the 90000 ms into 45000.
    FixedWaits::setScale(0.5);
    EXPECT_EQ(RadiaResultServer::requestLifeMs(30000), 45000);
    // The scale outlives this test, so it is put back for the tests that follow.
    FixedWaits::setScale(1.0);
}

} // namespace
