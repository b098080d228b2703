/*
 * Runs the power supply panel over a serial line against a scripted supply. makePanel starts the
 * script, offers its port to the panel through an environment variable and selects it; linkDevice
 * then connects or, when already connected, disconnects. Tests check the prompts, the state of the
 * buttons and boxes, and the commands the script received. A successful connection sends seven
 * requests, which the tests skip with mid(7) to see what a later action sent.
 */
#include "ui/accessories/PowerControl.h"
#include "ScriptedPrompter.h"
#include "SerialDeviceSimulator.h"
#include "SettingsSandbox.h"
#include "platform/serialport/SerialPort.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonObject>
#include <QLCDNumber>
#include <QPushButton>

namespace {

const char *kPowerSupplyScript = "tests/accessories/it6322a_supply_device.py";

// The tests hold the panel in a local variable, so it is destroyed before the port it was given
// and before the simulator. That order matters, since a connected panel still sends commands from
// its destructor.
class PowerControlTest : public ::testing::Test
{
protected:
    void SetUp() override { Prompter::setInstance(&prompter); }
    void TearDown() override { Prompter::setInstance(nullptr); }

    // Keep the order: the port name exists once the script has started, and the variable must be
    // set before the panel is built, as the panel fills its port list on construction. Entries in
    // config replace single replies of the script, such as the identification. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<PowerControl> makePanel(const QJsonObject &config = QJsonObject())
    {
        EXPECT_TRUE(sim.start(config, kPowerSupplyScript));
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", sim.portName().toLocal8Bit());
        auto panel = std::make_unique<PowerControl>(port);
        auto *combo = panel->findChild<QComboBox *>();
        combo->setCurrentIndex(combo->findText(sim.portName()));
        return panel;
    }
    // Looks for the exact text and gives null when there is none. The connect button changes its
    // text with the state, so finding a text also tells whether the panel shows itself as
    // connected.
    static QPushButton *button(QWidget *panel, const QString &text)
    {
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Leaves out the outer box, which is recognised by its title alone; if that title changes, it
    // counts as a channel and the indexes shift. The rest come in channel order, so index 1 is
    // channel two.
    static QList<QGroupBox *> channelBoxes(QWidget *panel)
    {
        QList<QGroupBox *> out;
        for (QGroupBox *g : panel->findChildren<QGroupBox *>())
            if (g->title() != "电源控制")
                out << g;
        return out;
    }

    ScriptedPrompter prompter;
    SerialDeviceSimulator sim;
    SerialPort port;
};

TEST_F(PowerControlTest, ConnectEnablesTheChannelsAndDisconnectSwitchesOff)
{
    auto panel = makePanel();
    ASSERT_NE(button(panel.get(), "连接IT322A电源设备"), nullptr);
    for (QGroupBox *g : channelBoxes(panel.get()))
        EXPECT_FALSE(g->isEnabled());
    panel->linkDevice();
    EXPECT_TRUE(panel->isConnected());
    EXPECT_EQ(prompter.texts(), QStringList{"设备连接成功！！"});
    EXPECT_EQ(prompter.titles(), QStringList{"提示"});
    EXPECT_NE(button(panel.get(), "关闭IT6322A电源"), nullptr);
    ASSERT_EQ(channelBoxes(panel.get()).size(), 3);
    for (QGroupBox *g : channelBoxes(panel.get()))
        EXPECT_TRUE(g->isEnabled());

    // The second call disconnects. Before the port closes, voltages, currents and outputs of the
    // three channels are set to zero, in this order. These are requests 8 to 10, which is why ten
    // are awaited and seven skipped.
    panel->linkDevice();
    EXPECT_FALSE(panel->isConnected());
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(button(panel.get(), "连接IT6322A电源"), nullptr);
    EXPECT_EQ(sim.waitForRequests(10).mid(7), (QStringList{"APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 0,0,0"}));
}

TEST_F(PowerControlTest, WrongIdentificationShowsTheFailure)
{
    // The line opens and the script answers, but with a foreign identification. The panel must
    // then close the port again and leave the channels disabled, not just report the failure.
    auto panel = makePanel(QJsonObject{{"idn", "OTHER,1"}});
    panel->linkDevice();
    EXPECT_FALSE(panel->isConnected());
    EXPECT_EQ(prompter.texts(), QStringList{"设备连接失败，请重试！！"});
    EXPECT_FALSE(port.isOpen());
    for (QGroupBox *g : channelBoxes(panel.get()))
        EXPECT_FALSE(g->isEnabled());
}

TEST_F(PowerControlTest, ChannelTwoSendsItsFieldTexts)
{
    auto panel = makePanel();
    panel->linkDevice();
    QGroupBox *two = channelBoxes(panel.get()).at(1);
    auto fields = two->findChildren<QDoubleSpinBox *>();
    ASSERT_EQ(fields.size(), 2);
    // The first field is the voltage and the second the current. They are sent as the fields
    // display them, with two decimals, so 12.5 goes out as "12.50". The channel is selected first,
    // as the two values after it name none.
    fields[0]->setValue(12.5);
    fields[1]->setValue(1.0);
    button(panel.get(), "设置通道二")->click();
    EXPECT_EQ(sim.waitForRequests(10).mid(7), (QStringList{"INST SECO", "VOLT 12.50", "CURR 1.00"}));
}

TEST_F(PowerControlTest, PollFillsTheLcdsAndShortRepliesLeaveTheRest)
{
    auto panel = makePanel(QJsonObject{{"volt_reply", "1.5,2.5,3.5\n"}, {"curr_reply", "abc\n"}});
    panel->linkDevice();
    auto boxes = channelBoxes(panel.get());
    // A marker for a display the reply does not reach. The current reply "abc" has one part and is
    // no number: the first channel shows 0, while the third has no part of its own and must keep
    // this 9.
    boxes[2]->findChildren<QLCDNumber *>().at(1)->display(9.0);
    panel->timerData();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(boxes[i]->findChildren<QLCDNumber *>().at(0)->value(), 1.5 + i);
    EXPECT_DOUBLE_EQ(boxes[0]->findChildren<QLCDNumber *>().at(1)->value(), 0.0);
    EXPECT_DOUBLE_EQ(boxes[2]->findChildren<QLCDNumber *>().at(1)->value(), 9.0);
}

TEST_F(PowerControlTest, SupplyGoneMidPollDisconnectsThePanel)
{
    auto panel = makePanel();
    panel->linkDevice();
    sim.stop();
    // Allows up to five polls, because the loss of the supply need not show on the first one. The
    // loop ends as soon as the panel has disconnected itself.
    for (int i = 0; i < 5 && panel->isConnected(); ++i)
        panel->timerData();
    EXPECT_FALSE(panel->isConnected());
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(button(panel.get(), "连接IT6322A电源"), nullptr);
}

TEST_F(PowerControlTest, DestroyingAConnectedPanelSwitchesOff)
{
    auto panel = makePanel();
    panel->linkDevice();
    // Destroying the panel must send the same three zero commands as a disconnect, so that closing
    // the window does not leave the outputs live.
    panel.reset();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(sim.waitForRequests(10).mid(7), (QStringList{"APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 0,0,0"}));
}

} // namespace

// The panel offers the line the supply last worked on first, when the port list still has it.
TEST_F(PowerControlTest, ThePortComboStartsOnTheStoredLine)
{
    SettingsSandbox settings;
    const QStringList offered{"/dev/offered-one", "/dev/offered-two", "/dev/offered-three"};
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", offered.join(':').toLocal8Bit());
    // Uses the second and third entries, as the first would be selected even if the stored line
    // were ignored. The panel is built anew in each pass because the choice is made on
    // construction.
    for (const QString &stored : {QString("/dev/offered-two"), QString("/dev/offered-three")}) {
        settings.store()->setPowerSupplyPort(stored);
        PowerControl panel(port);
        EXPECT_EQ(panel.findChild<QComboBox *>()->currentText(), stored);
    }
    // A stored line no longer offered leaves the list as the enumeration gives it.
    settings.store()->setPowerSupplyPort("/dev/unplugged");
    PowerControl panel(port);
    EXPECT_EQ(panel.findChild<QComboBox *>()->currentIndex(), 0);
    // The environment belongs to the process and would outlast this test with ports that do not
    // exist. makePanel sets the variable itself, so the other tests do not depend on it.
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
}
