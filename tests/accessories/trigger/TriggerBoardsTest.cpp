// The trigger boards as the windows drive them through their model: each call reaches the board
// library as it stands, and the serial number read opens, reads and closes the board.
#include "accessories/trigger/TriggerBoards.h"
#include "accessories/trigger/TriggerDevice.h"
#include "platform/pulseboard/PulseBoardSim.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

class TriggerBoardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PulseBoardSim::reset();
        TriggerDevice::resetInstance();
    }
    void TearDown() override
    {
        PulseBoardSim::reset();
        TriggerDevice::resetInstance();
    }
    TriggerBoards boards;
};

} // namespace

TEST_F(TriggerBoardsTest, CountsTheBoardsAttached)
{
    EXPECT_EQ(boards.count(), 0);
    PulseBoardSim::setBoards({"TB001", QByteArray()});
    EXPECT_EQ(boards.count(), 2);
    PulseBoardSim::setEnumerationAnswer(-3);
    EXPECT_LE(boards.count(), 0);
}

// What the serial number read answers, and which calls it makes, for every kind of board.
TEST_F(TriggerBoardsTest, TheSerialNumberIsReadWithTheBoardOpenedAndClosedAgain)
{
    struct Case
    {
        const char *what;
        QByteArray serial;
        bool failOpen;
        QString expected;
        QStringList calls;
    };
    const QByteArray sixteen("ABCDEFGHIJKLMNOP");
    const QList<Case> cases = {
        {"a short serial", "TB001", false, "TB001",
         {"vttrigger_api_opendevice", "vttrigger_api_get_serial_number", "vttrigger_api_closeevice"}},
        {"a serial filling every byte, no zero after it", sixteen, false, QString::fromLatin1(sixteen),
         {"vttrigger_api_opendevice", "vttrigger_api_get_serial_number", "vttrigger_api_closeevice"}},
        {"a serial longer than the bytes read", sixteen + "QRS", false, QString::fromLatin1(sixteen),
         {"vttrigger_api_opendevice", "vttrigger_api_get_serial_number", "vttrigger_api_closeevice"}},
        {"a board without serial", QByteArray(), false, QString(),
         {"vttrigger_api_opendevice", "vttrigger_api_get_serial_number", "vttrigger_api_closeevice"}},
        // Not read, but closed all the same.
        {"a board that does not open", "TB009", true, QString(),
         {"vttrigger_api_opendevice", "vttrigger_api_closeevice"}},
    };
    for (const Case &c : cases) {
        PulseBoardSim::reset();
        PulseBoardSim::setBoards({c.serial});
        if (c.failOpen)
            PulseBoardSim::failNext("vttrigger_api_opendevice", 5, 1, 0);
        EXPECT_EQ(boards.serialNumber(0), c.expected) << c.what;
        QStringList functions;
        for (const QString &line : PulseBoardSim::callLog())
            functions << line.section('|', 0, 0);
        EXPECT_EQ(functions, c.calls) << c.what;
        EXPECT_FALSE(PulseBoardSim::board(0).open) << c.what;
    }
}

// Every write answers whether the board took it: an open board takes it and holds it, a board
// not opened refuses it and holds nothing.
TEST_F(TriggerBoardsTest, WritesAnswerWhatTheBoardDid)
{
    PulseBoardSim::setBoards({"TB001"});
    EXPECT_FALSE(boards.setSignalOutput(0, true));
    EXPECT_EQ(PulseBoardSim::board(0).signalOutput, 0);

    ASSERT_TRUE(boards.connect(0));
    EXPECT_TRUE(boards.setSignalOutput(0, true));
    EXPECT_TRUE(boards.switchOutput(0, TriggerSourceKind, 0, true));
    EXPECT_TRUE(boards.switchOutput(0, TriggerChannelKind, 3, true));
    EXPECT_TRUE(boards.switchOutput(0, TriggerLaserKind, 1, true));
    EXPECT_TRUE(boards.sendSourceTimes(0, {1, 2}, {3, 4}));
    EXPECT_TRUE(boards.sendChannelDelay(0, 3, {5, 6}));
    EXPECT_TRUE(boards.sendLaserDelays(0, 1, {7, 8}, {9, 10}));
    // The library numbers channels and lasers from 1; the board's tables from 0.
    const PulseBoardSim::BoardState board = PulseBoardSim::board(0);
    EXPECT_EQ(board.signalOutput, 1);
    EXPECT_EQ(board.sourceSwitch, 1);
    EXPECT_EQ(board.channelSwitch[2], 1);
    EXPECT_EQ(board.laserSwitch[0], 1);
    EXPECT_EQ(board.cycle, (std::array<uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(board.channelDelay[2], (std::array<uint32_t, 2>{5, 6}));
    EXPECT_EQ(board.laserDelay[0], (std::array<uint32_t, 4>{7, 8, 9, 10}));

    PulseBoardSim::failNext("vttrigger_api_set_signal_output", 4);
    EXPECT_FALSE(boards.setSignalOutput(0, false));
    EXPECT_EQ(PulseBoardSim::board(0).signalOutput, 1);
    EXPECT_TRUE(boards.disconnect(0));
    EXPECT_FALSE(boards.disconnect(7));
}
