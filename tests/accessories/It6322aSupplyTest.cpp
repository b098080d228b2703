/*
 * Drives the supply class over a pseudo-terminal against a scripted device and compares the
 * commands the device received, in order, with the expected streams. Most tests start the device,
 * connect, act, and then look only at what follows the connect stream. waitForRequests() is given
 * the total expected since the device started, so each count includes the connect commands. The
 * remaining tests cover refused or silent peers, lost connections, reply parsing and the storing
 * of the port.
 */
#include "accessories/It6322aSupply.h"
#include "SerialDeviceSimulator.h"
#include "SettingsSandbox.h"
#include "platform/serialport/SerialPort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <thread>

namespace {

const char *kScript = "tests/accessories/it6322a_supply_device.py";

// The order matters: voltages and currents are set to zero before the outputs are switched on, so
// no earlier setting reaches a load.
const QStringList kConnectStream{"*CLS", "SYST:RWL", "*IDN?", "SYST:BEEP",
                                 "APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 1,1,1"};
// Same zeroing as on connect, but ending with all three outputs off.
const QStringList kOffStream{"APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 0,0,0"};

class SupplyTest : public ::testing::Test
{
protected:
    void startDevice(const QJsonObject &config = QJsonObject())
    {
        // A failed ASSERT here leaves only this helper; the test is marked failed but its body
        // goes on.
        ASSERT_TRUE(sim.start(config, kScript));
    }
    // Declaration order matters: supply holds a reference to port, so port is built before it and
    // destroyed after it. The simulator outlives both.
    SerialDeviceSimulator sim;
    SerialPort port;
    It6322aSupply supply{port};
};

TEST_F(SupplyTest, ConnectSendsTheIdentificationThenZeroesBeforeSwitchingOn)
{
    startDevice();
    QString error;
    ASSERT_TRUE(supply.connectTo(sim.portName(), &error)) << error.toStdString();
    EXPECT_TRUE(supply.isConnected());
    EXPECT_EQ(sim.waitForRequests(kConnectStream.size()), kConnectStream);
}

TEST_F(SupplyTest, IdentificationWithoutTheModelFailsAndClosesThePort)
{
    // An otherwise plausible identification with another model number, so the refusal rests on the
    // model.
    startDevice(QJsonObject{{"idn", "ITECH Ltd., IT6302, 1, 1.0"}});
    QString error;
    EXPECT_FALSE(supply.connectTo(sim.portName(), &error));
    EXPECT_FALSE(supply.isConnected());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(error.isEmpty());
    // The four commands up to the beep are sent even to a refused device, but none of the APP
    // commands: its settings and outputs are left alone.
    EXPECT_EQ(sim.waitForRequests(4), (QStringList{"*CLS", "SYST:RWL", "*IDN?", "SYST:BEEP"}));
    // The closed port can be used again: a second connect opens it anew.
    EXPECT_FALSE(supply.connectTo(sim.portName(), &error));
    // Four commands from each of the two attempts; a port left open or unusable by the first would
    // keep the count at four.
    EXPECT_EQ(sim.waitForRequests(8).size(), 8);
}

TEST_F(SupplyTest, PeerThatNeverAnswersTimesOutAsFailure)
{
    // A bare pseudo-terminal pair: nothing reads or answers at the far end.
    QProcess socat;
    // The supply opens the near end; the far end stays unread, so opening succeeds and only the
    // missing answer can fail the connect.
    QString near, far;
    ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("silent"), &near, &far));
    QString error;
    EXPECT_FALSE(supply.connectTo(near, &error));
    EXPECT_FALSE(port.isOpen());
    socat.kill();
    socat.waitForFinished();
}

TEST_F(SupplyTest, PortThatCannotBeOpenedFails)
{
    QString error;
    // The temporary directory is new, so the path in it names no device.
    EXPECT_FALSE(supply.connectTo(TestSupport::makeTempDir("none") + "/no-such-tty", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(supply.isConnected());
}

TEST_F(SupplyTest, ChannelCommandsCarryTheFieldTextsAsGiven)
{
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    ASSERT_TRUE(supply.setChannel(2, "12.50", "1.00"));
    // Seven connect commands plus three for the channel; mid(7) below leaves just the channel's
    // three.
    const QStringList seen = sim.waitForRequests(kConnectStream.size() + 3);
    EXPECT_EQ(seen.mid(kConnectStream.size()), (QStringList{"INST SECO", "VOLT 12.50", "CURR 1.00"}));
}

TEST_F(SupplyTest, ChannelSelectionTable)
{
    EXPECT_EQ(It6322aSupply::channelCommand(1), QByteArray("INST FIR\n"));
    EXPECT_EQ(It6322aSupply::channelCommand(2), QByteArray("INST SECO\n"));
    EXPECT_EQ(It6322aSupply::channelCommand(3), QByteArray("INST THI\n"));
    // Channels count from 1 to 3; a number on either side yields an empty command rather than a
    // neighbour's.
    EXPECT_TRUE(It6322aSupply::channelCommand(0).isEmpty());
    EXPECT_TRUE(It6322aSupply::channelCommand(4).isEmpty());
}

TEST_F(SupplyTest, WritesWhileDisconnectedOrToNoChannelFail)
{
    // Nothing is connected yet, so setting, polling and even disconnecting report failure.
    EXPECT_FALSE(supply.setChannel(1, "1.00", "1.00"));
    It6322aSupply::Readings r;
    EXPECT_FALSE(supply.poll(&r));
    EXPECT_FALSE(supply.disconnectFrom());
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    // Now the connection is there, and the channel number alone is the reason for the failure.
    EXPECT_FALSE(supply.setChannel(4, "1.00", "1.00"));
}

TEST_F(SupplyTest, PollReadsTheMeasuredValuesOfTheSupply)
{
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    ASSERT_TRUE(supply.setChannel(1, "3.30", "0.50"));
    ASSERT_TRUE(supply.setChannel(3, "4.75", "2.00"));
    It6322aSupply::Readings r;
    ASSERT_TRUE(supply.poll(&r));
    // ASSERT rather than EXPECT, since the indexing below needs three entries.
    ASSERT_EQ(r.voltages.size(), 3);
    ASSERT_EQ(r.currents.size(), 3);
    EXPECT_DOUBLE_EQ(r.voltages[0], 3.3);
    // Channel 2 was not set, so it still reads the zero written on connect.
    EXPECT_DOUBLE_EQ(r.voltages[1], 0.0);
    EXPECT_DOUBLE_EQ(r.voltages[2], 4.75);
    EXPECT_DOUBLE_EQ(r.currents[0], 0.5);
    EXPECT_DOUBLE_EQ(r.currents[2], 2.0);
}

TEST_F(SupplyTest, PollRepliesAsSentByTheSupply)
{
    // The two replies differ in length on purpose: each list takes as many values as its reply
    // holds, with no padding to three channels.
    startDevice(QJsonObject{{"volt_reply", "1.5,2.5,3.5\n"}, {"curr_reply", "0.25,0.75\n"}});
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    It6322aSupply::Readings r;
    ASSERT_TRUE(supply.poll(&r));
    EXPECT_EQ(r.voltages, (QList<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(r.currents, (QList<double>{0.25, 0.75}));
}

TEST_F(SupplyTest, PollOfASilentSupplyGivesNoValues)
{
    startDevice(QJsonObject{{"volt_reply", ""}, {"curr_reply", ""}});
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    It6322aSupply::Readings r;
    // A missing answer is not a lost connection: poll() still succeeds, and the caller has to
    // check the lists for being empty.
    ASSERT_TRUE(supply.poll(&r));
    EXPECT_TRUE(r.voltages.isEmpty());
    EXPECT_TRUE(r.currents.isEmpty());
}

TEST_F(SupplyTest, DisconnectSendsTheOffSequenceThenCloses)
{
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    ASSERT_TRUE(supply.disconnectFrom());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(supply.isConnected());
    const QStringList seen = sim.waitForRequests(kConnectStream.size() + 3);
    EXPECT_EQ(seen.mid(kConnectStream.size()), kOffStream);
}

// The last way out of a run whose GUI thread does not answer switches the outputs off from
// another thread; the connection stays. A supply disconnected since gets nothing.
TEST_F(SupplyTest, EveryConnectedSupplyGetsTheOffSequenceFromAnyThread)
{
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    ASSERT_EQ(sim.waitForRequests(kConnectStream.size()), kConnectStream);
    // Joined at once, so the off sequence has been written before the requests are counted.
    std::thread([] { It6322aSupply::switchEveryOutputOff(); }).join();
    const QStringList seen = sim.waitForRequests(kConnectStream.size() + 3);
    EXPECT_EQ(seen.mid(kConnectStream.size()), kOffStream);
    EXPECT_TRUE(supply.isConnected());

    ASSERT_TRUE(supply.disconnectFrom());
    // 7 connect commands, 3 from the switch-off and 3 from the disconnect make 13. Waiting for all
    // of them keeps a late one from being counted against the call below.
    ASSERT_EQ(sim.waitForRequests(kConnectStream.size() + 6).size(), kConnectStream.size() + 6);
    It6322aSupply::switchEveryOutputOff();
    EXPECT_EQ(sim.requests().size(), kConnectStream.size() + 6);
}

TEST_F(SupplyTest, SupplyGoneMidPollIsALostConnection)
{
    startDevice();
    ASSERT_TRUE(supply.connectTo(sim.portName()));
    sim.stop(); // the device and its pseudo-terminal disappear
    It6322aSupply::Readings r;
    QString error;
    // The pseudo-terminal may take a write or two to report the hang-up.
    bool ok = true;
    // Stops at the first failed poll, and after five at the latest.
    for (int i = 0; i < 5 && ok; ++i)
        ok = supply.poll(&r, &error);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(supply.isConnected());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(supply.setChannel(1, "1.00", "1.00"));
}

struct ParseCase {
    QByteArray reply;
    QList<double> values;
};

TEST(SupplyParse, RepliesTable)
{
    // Empty fields are skipped, text that is no number reads as 0.0, and a fourth value is
    // dropped. Line breaks separate values as commas do. The entry with an explicit length carries
    // a NUL inside: parsing ends there, so the 9 behind it is not read.
    const std::vector<ParseCase> cases{
        {"1.5,2.5,3.5\n", {1.5, 2.5, 3.5}},
        {"1.5,2.5\n", {1.5, 2.5}},
        {"abc", {0.0}},
        {"", {}},
        {"\n", {}},
        {"1\n2\n3\n4\n", {1, 2, 3}},
        {"1,,2,\n", {1, 2}},
        {QByteArray("7.25,8\0,9", 10), {7.25, 8}},
        {"1e1,-2.5,x", {10.0, -2.5, 0.0}},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(It6322aSupply::parseValues(c.reply), c.values) << c.reply.toStdString();
}

} // namespace

// The line a recognised supply answered on stays the supply's, connected or not; a line where
// no supply answered is not stored.
TEST_F(SupplyTest, TheLineOfARecognisedSupplyIsStored)
{
    SettingsSandbox settings;
    startDevice(QJsonObject{{"idn", "ITECH Ltd., IT6302, 1, 1.0"}});
    // The refused device must leave the stored port empty.
    EXPECT_FALSE(supply.connectTo(sim.portName()));
    EXPECT_EQ(settings.store()->getPowerSupplyPort(), QString());
    // A second device with the default identification, on a port of its own, so the stored name
    // can only come from the successful connect.
    SerialDeviceSimulator right;
    ASSERT_TRUE(right.start(QJsonObject(), kScript));
    ASSERT_TRUE(supply.connectTo(right.portName()));
    EXPECT_EQ(settings.store()->getPowerSupplyPort(), right.portName());
    ASSERT_TRUE(supply.disconnectFrom());
    // The name outlasts both the disconnect and a restart of the settings store.
    EXPECT_EQ(settings.restart()->getPowerSupplyPort(), right.portName());
}
