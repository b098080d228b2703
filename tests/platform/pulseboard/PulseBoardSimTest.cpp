/*
 * Drives a simulated trigger board through the library's C-style calls and checks both the status
 * words they write and the state the simulator keeps. PulseBoardSim is the test's back door: it
 * attaches boards, scripts failures and exposes board state and a call log. That state is shared
 * by the whole process, so the fixture clears it around each test. A board must be attached and
 * then opened before its other calls succeed. The last test runs a separate C program, which takes
 * its boards from a scenario file named in its environment.
 */
#include "platform/pulseboard/PulseBoardSim.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>

namespace {

class PulseBoardSimTest : public ::testing::Test
{
protected:
    // Resetting on both sides keeps a test independent of what ran before it and leaves no boards
    // or scripted failures behind.
    void SetUp() override { PulseBoardSim::reset(); }
    void TearDown() override { PulseBoardSim::reset(); }
};

TEST_F(PulseBoardSimTest, BoardsAnswerOnlyWhenPresentAndOpen)
{
    PulseBoardSim::setBoards({"TB001", QByteArray()});
    EXPECT_EQ(vttrigger_api_enumeratedevices(), 2);
    int32_t status = -1;
    // Board 0 is attached but not yet opened, which answers NotOpen; indexes 2 and -1 lie just
    // outside the two attached boards and answer NoBoard.
    vttrigger_api_set_signal_output(0, &status, 1);
    EXPECT_EQ(status, PulseBoardSim::NotOpen);
    vttrigger_api_opendevice(2, &status);
    EXPECT_EQ(status, PulseBoardSim::NoBoard);
    vttrigger_api_opendevice(-1, &status);
    EXPECT_EQ(status, PulseBoardSim::NoBoard);
    vttrigger_api_opendevice(0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(PulseBoardSim::board(0).open);

    char buffer[16];
    // With the buffer full of 'x', the terminator that EXPECT_STREQ relies on can only come from
    // the call itself.
    std::memset(buffer, 'x', sizeof buffer);
    vttrigger_api_get_serial_number(0, &status, buffer, 16);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(buffer, "TB001");
    vttrigger_api_get_serial_number(0, &status, nullptr, 16);
    EXPECT_EQ(status, PulseBoardSim::BadArgument);
    vttrigger_api_closeevice(0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(PulseBoardSim::board(0).open);
    vttrigger_api_closeevice(0, &status);
    EXPECT_EQ(status, PulseBoardSim::NotOpen);

    // A board without serial number answers an empty text.
    vttrigger_api_opendevice(1, &status);
    std::memset(buffer, 'x', sizeof buffer);
    vttrigger_api_get_serial_number(1, &status, buffer, 16);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(PulseBoardSimTest, ALongSerialFillsTheBufferWithoutZeroByte)
{
    // The serial has 18 characters and the call is told 16, so the first 16 are copied with no
    // terminator. The 17th buffer byte is a guard: its '#' must survive.
    PulseBoardSim::setBoards({"0123456789ABCDEFGH"});
    int32_t status = -1;
    vttrigger_api_opendevice(0, &status);
    char buffer[17];
    std::memset(buffer, '#', sizeof buffer);
    vttrigger_api_get_serial_number(0, &status, buffer, 16);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(QByteArray(buffer, 17), QByteArray("0123456789ABCDEF#"));
}

TEST_F(PulseBoardSimTest, SettersKeepTheLastWordsAndCheckTheirArguments)
{
    PulseBoardSim::setBoards({"A"});
    int32_t status = -1;
    vttrigger_api_opendevice(0, &status);
    // Drops the open call from the log, so the list compared below starts with the first setter.
    PulseBoardSim::clearCallLog();
    vttrigger_api_set_signal_output(0, &status, 1);
    vttrigger_api_set_source_switch(0, &status, 1);
    // Channels and lasers count from 1 while boards count from 0: channel 8 lands in
    // channelSwitch[7], laser 2 in laserSwitch[1].
    vttrigger_api_set_channel_switch(0, &status, 8, 1);
    vttrigger_api_set_leaser_switch_configuration(0, &status, 2, 1);
    vttrigger_api_set_cycle_and_high(0, &status, 1, 0, 500u << 16, 0);
    vttrigger_api_set_channel_signal_configuration(0, &status, 3, 7, 9);
    vttrigger_api_set_leaser_signal_configuration(0, &status, 2, 0, 10, 0, 20);
    // This sees only the last setter's status; an earlier refusal would show up in the state
    // compared next.
    EXPECT_EQ(status, 0);
    const PulseBoardSim::BoardState b = PulseBoardSim::board(0);
    EXPECT_EQ(b.signalOutput, 1);
    EXPECT_EQ(b.sourceSwitch, 1);
    EXPECT_EQ(b.channelSwitch[7], 1);
    EXPECT_EQ(b.laserSwitch[1], 1);
    EXPECT_EQ(b.cycle, (std::array<uint32_t, 4> {1, 0, 500u << 16, 0}));
    EXPECT_EQ(b.channelDelay[2], (std::array<uint32_t, 2> {7, 9}));
    EXPECT_EQ(b.laserDelay[1], (std::array<uint32_t, 4> {0, 10, 0, 20}));
    // Arguments are logged in decimal, so 500u << 16 appears as 500 * 65536 = 32768000.
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({"vttrigger_api_set_signal_output|0|1", "vttrigger_api_set_source_switch|0|1",
                           "vttrigger_api_set_channel_switch|0|8|1",
                           "vttrigger_api_set_leaser_switch_configuration|0|2|1",
                           "vttrigger_api_set_cycle_and_high|0|1|0|32768000|0",
                           "vttrigger_api_set_channel_signal_configuration|0|3|7|9",
                           "vttrigger_api_set_leaser_signal_configuration|0|2|0|10|0|20"}));

    // Values next to the accepted ones: channels 0 and 9 around 1 to 8, lasers 0 and 3, and a
    // negative channel.
    const struct
    {
        std::function<void(int32_t *)> call;
    } bad[] = {
        {[](int32_t *s) { vttrigger_api_set_channel_switch(0, s, 0, 1); }},
        {[](int32_t *s) { vttrigger_api_set_channel_switch(0, s, 9, 1); }},
        {[](int32_t *s) { vttrigger_api_set_leaser_switch_configuration(0, s, 3, 1); }},
        {[](int32_t *s) { vttrigger_api_set_channel_signal_configuration(0, s, -1, 1, 1); }},
        {[](int32_t *s) { vttrigger_api_set_leaser_signal_configuration(0, s, 0, 1, 1, 1, 1); }},
    };
    for (const auto &c : bad) {
        // Cleared each time, so that BadArgument cannot be left over from the previous case.
        status = 0;
        c.call(&status);
        EXPECT_EQ(status, PulseBoardSim::BadArgument);
    }
    // A call without a status word does not crash.
    vttrigger_api_set_signal_output(0, nullptr, 0);
    // The output was set to 1 above, so 0 shows that the call took effect without a status word.
    EXPECT_EQ(PulseBoardSim::board(0).signalOutput, 0);
}

TEST_F(PulseBoardSimTest, ScriptedFailuresAnswerTheirStatusAndChangeNothing)
{
    PulseBoardSim::setBoards({"A", "B"});
    int32_t status = -1;
    vttrigger_api_opendevice(0, &status);
    vttrigger_api_opendevice(1, &status);
    // Status 7 for the next 2 calls on board 1. The call on board 0 passes and uses up neither
    // failure; board 1 then fails twice and succeeds on its third call.
    PulseBoardSim::failNext("vttrigger_api_set_channel_switch", 7, 2, 1);
    vttrigger_api_set_channel_switch(0, &status, 1, 1);
    EXPECT_EQ(status, 0);
    vttrigger_api_set_channel_switch(1, &status, 1, 1);
    EXPECT_EQ(status, 7);
    vttrigger_api_set_channel_switch(1, &status, 1, 1);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(PulseBoardSim::board(1).channelSwitch[0], 0);
    vttrigger_api_set_channel_switch(1, &status, 1, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PulseBoardSim::board(1).channelSwitch[0], 1);
    // The log counts failed calls too: one on board 0 and three on board 1.
    EXPECT_EQ(PulseBoardSim::calls("vttrigger_api_set_channel_switch").size(), 4);

    // The scripted answer replaces the real count of 2 and comes back unchanged, even when
    // negative.
    PulseBoardSim::setEnumerationAnswer(-3);
    EXPECT_EQ(vttrigger_api_enumeratedevices(), -3);
}

TEST_F(PulseBoardSimTest, ScenariosAttachBoardsAndFailures)
{
    QString error;
    ASSERT_TRUE(PulseBoardSim::loadScenario(
        R"({"boards":[{"serial":"TB001"},{}],
            "failures":[{"function":"vttrigger_api_opendevice","board":1,"status":5,"count":1}]})",
        &error))
        << error.toStdString();
    EXPECT_EQ(vttrigger_api_enumeratedevices(), 2);
    EXPECT_TRUE(PulseBoardSim::board(0).hasSerial);
    EXPECT_FALSE(PulseBoardSim::board(1).hasSerial);
    int32_t status = -1;
    // The scenario's failure has a count of 1, so the first open answers 5 and the second
    // succeeds.
    vttrigger_api_opendevice(1, &status);
    EXPECT_EQ(status, 5);
    vttrigger_api_opendevice(1, &status);
    EXPECT_EQ(status, 0);

    for (const char *bad : {"", "[1,2]", "{\"boards\":[3]}", "{\"failures\":[{\"board\":0}]}", "{\"boards\":"}) {
        // Emptied so that each refused text has to supply its own message.
        error.clear();
        EXPECT_FALSE(PulseBoardSim::loadScenario(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    // A refused scenario leaves the boards as they were.
    EXPECT_EQ(PulseBoardSim::boardCount(), 2);
    EXPECT_FALSE(PulseBoardSim::loadScenarioFile(TestSupport::makeTempDir("pb") + "/missing.json", &error));
}

TEST_F(PulseBoardSimTest, ACProgramRunsOnTheScenarioOfTheEnvironment)
{
    const QString dir = TestSupport::makeTempDir("pulseboard");
    QFile scenario(dir + "/boards.json");
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(R"({"boards":[{"serial":"TB001"}]})");
    // Closing flushes the text to disk before the client process reads it.
    scenario.close();
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client has its own copy of the simulator state, so setBoards here would not reach it.
    env.insert("TARVEX_SIM_PULSEBOARD", scenario.fileName());
    client.setProcessEnvironment(env);
    client.start(PULSEBOARD_C_CLIENT, QStringList());
    ASSERT_TRUE(client.waitForFinished(TestSupport::waitCeilingMs));
    EXPECT_EQ(client.exitCode(), 0);
    // The client prints raw numbers, which pins the values C callers see: 4 for channel 9 and 2
    // for a call after closing.
    EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"count 1", "open 0", "serial 0 TB001", "switch 0", "delay 0", "bad channel 4", "close 0",
                           "closed output 2"}));
}

} // namespace
