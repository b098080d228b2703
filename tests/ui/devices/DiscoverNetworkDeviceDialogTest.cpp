/*
 * Tests the dialog that finds network spectrometers by their UDP announcements, connects them and
 * re-addresses a network card in the wrong subnet. The fixture replaces the card list, the clock,
 * the message boxes and the SDK, while real datagrams travel over the loopback interface. Tests
 * either send such datagrams and wait for the event loop, or hand the text straight to the parser.
 * From there a record and a table row follow, the row's button opens or closes the device, and
 * silence removes the row. A test must set the card list before it builds the dialog or asks for a
 * rescan.
 */
#include "ui/devices/DiscoverNetworkDeviceDialog.h"
#include "TestSpectrometers.h"
#include "devices/spectrometer/NetworkAnnouncement.h"
#include "NetworkPeer.h"
#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <memory>

namespace {

// Start of the test clock in milliseconds. It is not 0, because a lastHeard of 0 marks a record
// that was never properly heard.
const qint64 kStart = 1700000000000;

// Holds everything the dialog reaches outside itself, so a test can change cards and time while
// the dialog lives. The dialog is not built in SetUp: tests first adjust the cards and then call
// makeDialog().
class DiscoveryTest : public SimulatedSdkFixture
{
protected:
    // Device pauses at full length: the re-addressing waits for a real program.
    DiscoveryTest() : SimulatedSdkFixture(1.0) {}

    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        // The real index of the loopback interface. A listed card that carries it is taken for the
        // one on which loopback broadcasts arrive.
        loIndex = QNetworkInterface::interfaceFromName("lo").index();
        // cardA has a different interface index, so a broadcast over loopback is not credited to
        // it.
        cards = {NetworkCard{"cardA", false, {QHostAddress("127.0.0.1")}, 99999}};
        // The lambda reads the member at each call, so changing cards takes effect at the next
        // scan without setting the lister again.
        NetworkCards::setLister([this] { return cards; });
        udpPort = NetworkPeer::freeUdpPort();
    }
    void TearDown() override
    {
        // The dialog goes first, while the lister, the prompter and the SDK it may still use on
        // the way out are in place.
        dialog.reset();
        NetworkCards::setLister(nullptr);
        Prompter::setInstance(nullptr);
        // Environment variables belong to the whole process and would otherwise reach the tools
        // started by later tests.
        qunsetenv("ADDRESS_TOOL_LOG");
        qunsetenv("ADDRESS_TOOL_EXIT");
        qunsetenv("ADDRESS_TOOL_SLEEP");
        SimulatedSdkFixture::TearDown();
    }
    void makeDialog()
    {
        // Called a second time, this builds the new dialog before the old one is destroyed, so for
        // a moment both exist and use the same port.
        dialog = std::make_unique<DiscoverNetworkDeviceDialog>(testSpectrometers(), nullptr, udpPort);
        // The clock is read at each use, so adding to the member moves the dialog's time on
        // without waiting.
        dialog->setClock([this] { return clock.load(); });
    }
    // A simulated device at address:8888, one channel unless said otherwise.
    void attachDevice(const QString &address, QVector<ZelSimDeviceScript::Channel> channels = {{"LX8840", "N1"}})
    {
        ZelSimDeviceScript s;
        s.channels = channels;
        s.pixelCount = 16;
        sdk->attachNetworkDevice(address, 8888, s);
    }
    int rowOf(const QString &address) const
    {
        // The search covers every column, but an address matches only the cell that holds exactly
        // that text. -1 means that the device has no row.
        const auto found = dialog->table()->findItems(address, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first()->row();
    }
    QString cell(const QString &address, int column) const
    {
        const int row = rowOf(address);
        // A readable placeholder makes a missing row fail the comparison with a clear text instead
        // of crashing on a null item.
        if (row < 0)
            return "<no row>";
        // The last column holds a button widget and no table item, so its text has to be fetched
        // another way.
        if (column == 5) {
            auto *b = qobject_cast<QPushButton *>(dialog->table()->cellWidget(row, 5));
            return b ? b->text() : "<no button>";
        }
        return dialog->table()->item(row, column)->text();
    }
    QPushButton *rowButton(const QString &address) const
    {
        // Without a row for the address this returns null, so the device must be listed before the
        // button is clicked.
        return qobject_cast<QPushButton *>(dialog->table()->cellWidget(rowOf(address), 5));
    }
    // A broadcast from the device reaches the any-address socket on the loop-back
    // card; a card listed with that interface index and a link-local address
    // ("cardL") then marks the device as in another subnet.
    void markMismatched(const QString &device)
    {
        // Needs cardL in the card list before the dialog is built. The sender uses the device's
        // own loopback address, because the dialog names the device after the datagram's source.
        ASSERT_TRUE(NetworkPeer::announce(device, "127.255.255.255", udpPort, {"zavixmodule:LX,SN:" + device.toUtf8()}));
        // The mismatch is recorded when the event loop reads the datagram, so returning without
        // this wait would let a test go on too early.
        ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->mismatches().value("cardL").contains(device); }));
    }
    QList<QStringList> toolCalls(const QString &log) const
    {
        QList<QStringList> calls;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args;
            for (const QJsonValue &v : QJsonDocument::fromJson(line).array())
                args << v.toString();
            calls << args;
        }
        return calls;
    }

    ScriptedPrompter prompter;
    QList<NetworkCard> cards;
    int loIndex = 0;
    quint16 udpPort = 0;
    // Atomic, so the dialog's clock function can read it from any thread.
    std::atomic<qint64> clock{kStart};
    std::unique_ptr<DiscoverNetworkDeviceDialog> dialog;
};

TEST_F(DiscoveryTest, ParserTable)
{
    struct Case {
        const char *body;
        bool accepted;
        bool record;
        const char *model;
        const char *serial;
        qint64 lastHeard;
        bool row;
    };
    // The dialog shows a fixed model name whatever the module item says, and an empty one without
    // that item. The serial number is what follows the last '~', so X~Y~Z gives Z; a '~' at the
    // very start does not split, so ~XYZ stays whole.
    const Case cases[] = {
        {"module:LX8840,SN:ABC~S1", true, true, "Rivo", "S1", kStart, true},
        {"module:any,SN:X~Y~Z", true, true, "Rivo", "Z", kStart, true},
        {"module:any,SN:~XYZ", true, true, "Rivo", "~XYZ", kStart, true},
        {"module:any,SN:XYZ", true, true, "Rivo", "XYZ", kStart, true},
        {"SN:S9,other:1", true, true, "", "S9", kStart, true},
        // The body of a datagram that is the bare 11-byte tag.
        {"module", false, false, "", "", 0, false},
        // An SN value with a ':' rejects the rest; the record of the module item stays, unheard.
        {"module:LX8840,SN:A:B", false, true, "Rivo", "", 0, false},
    };
    for (const Case &c : cases) {
        // A new dialog for each case, since all cases use the same address and an earlier record
        // would hide a missing one.
        makeDialog();
        const QString address = "10.1.2.3";
        EXPECT_EQ(dialog->parseAnnouncement(c.body, address), c.accepted) << c.body;
        const auto devices = dialog->devices();
        ASSERT_EQ(devices.contains(address), c.record) << c.body;
        if (c.record) {
            const DiscoveredNetworkDevice d = devices.value(address);
            // A record can exist although the text was refused: the module item before the bad SN
            // item has already set the model, while the serial number stays empty.
            EXPECT_EQ(d.model, c.model) << c.body;
            EXPECT_EQ(d.serialNumber, c.serial) << c.body;
            EXPECT_EQ(d.port, 8888);
            // Only an accepted announcement stamps the time. The refused one keeps 0 and so gets
            // no row.
            EXPECT_EQ(d.lastHeard, c.lastHeard) << c.body;
            EXPECT_EQ(d.state, 0);
        }
        EXPECT_EQ(rowOf(address) >= 0, c.row) << c.body;
        if (c.row) {
            EXPECT_EQ(cell(address, 0), c.model);
            EXPECT_EQ(cell(address, 1), c.serial);
            EXPECT_EQ(cell(address, 3), "8888");
            EXPECT_EQ(cell(address, 4), "未连接");
            EXPECT_EQ(cell(address, 5), "连接");
            // The button carries the device's address as a property, so it can be tied to its
            // device without relying on a row number, which shifts as rows come and go.
            EXPECT_EQ(rowButton(address)->property("ip").toString(), address);
        }
    }
    // The item reader both dialogs share: the probe dialog keeps the model's own value.
    NetworkAnnouncement::Items items;
    ASSERT_TRUE(NetworkAnnouncement::parseItems("module:LX8840,SN:ABC~S1", &items));
    EXPECT_TRUE(items.hasModel && items.hasSerial);
    EXPECT_EQ(items.model, "LX8840");
    EXPECT_EQ(items.serial, "S1");
    // The same Items object is used again, so the two flags being false shows that each call
    // starts by clearing it. An unknown item is skipped and is no error.
    ASSERT_TRUE(NetworkAnnouncement::parseItems("other:1", &items));
    EXPECT_FALSE(items.hasModel || items.hasSerial);
    // Reading stops at the item without a value, but the serial number read before it is kept.
    EXPECT_FALSE(NetworkAnnouncement::parseItems("SN:S2,module", &items));
    EXPECT_TRUE(items.hasSerial && !items.hasModel);
    EXPECT_EQ(items.serial, "S2");
    // A long run of separators must be refused and not be split into thousands of parts.
    EXPECT_FALSE(NetworkAnnouncement::parseItems(QString(2000, QChar(':')), &items));
    EXPECT_TRUE(NetworkAnnouncement::hasTag("zavixmodule"));
    // The tag is compared case by case: a capital first letter is enough to miss it.
    EXPECT_FALSE(NetworkAnnouncement::hasTag("Zavixmodule:x"));
    // The body drops the first five characters of the tag, keeps "module" as the first item's
    // name, and trims the white space at the end.
    EXPECT_EQ(NetworkAnnouncement::body("zavixmodule:a,SN:b \n"), "module:a,SN:b");
    // A dual-stack socket reports an IPv4 sender in its IPv6-mapped form. Without the prefix
    // removed, one device could appear under two addresses.
    EXPECT_EQ(NetworkAnnouncement::deviceAddress("::ffff:10.0.0.7"), "10.0.0.7");
    EXPECT_EQ(NetworkAnnouncement::deviceAddress("10.0.0.7"), "10.0.0.7");
}

TEST_F(DiscoveryTest, BuiltWithItsTableAndButtons)
{
    makeDialog();
    EXPECT_EQ(dialog->windowTitle(), "网络光谱仪管理");
    EXPECT_EQ(dialog->minimumWidth(), 700);
    QStringList headers;
    for (int i = 0; i < dialog->table()->columnCount(); ++i)
        headers << dialog->table()->horizontalHeaderItem(i)->text();
    // The last header is empty because that column holds the connect button.
    EXPECT_EQ(headers, (QStringList{"型号", "序列号", "设备IP", "端口", "状态", ""}));
    EXPECT_EQ(dialog->table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A card's key is its name, an underscore and its address, so a card with two addresses would
    // have two keys.
    EXPECT_EQ(dialog->cardKeys(), QStringList{"cardA_127.0.0.1"});
}

TEST_F(DiscoveryTest, AnnouncersBackToBackEachGetARecordAndUntaggedOnesNone)
{
    makeDialog();
    for (const char *source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        ASSERT_TRUE(NetworkPeer::announce(source, "127.0.0.1", udpPort,
                                          {QByteArray("zavixmodule:LX8840,SN:S-") + source}));
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.6", "127.0.0.1", udpPort, {"zavixmodulX:LX8840,SN:S6"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->devices().size() >= 3; }));
    // The untagged datagram came last on the same socket: handle it, then look.
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.7", "127.0.0.1", udpPort, {"zavixmodule:LX8840,SN:S7"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->devices().contains("127.0.0.7"); }));
    const auto devices = dialog->devices();
    // The full list is compared, so a record for the untagged sender would show up as an extra
    // key.
    EXPECT_EQ(devices.keys(), (QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.7"}));
    EXPECT_EQ(devices.value("127.0.0.3").serialNumber, "S-127.0.0.3");
    EXPECT_TRUE(dialog->mismatches().isEmpty()); // same subnet as the card
}

TEST_F(DiscoveryTest, NothingIsTakenWhilePaused)
{
    makeDialog();
    // This slot pauses the listening and event_find_device_finish() resumes it. Datagrams that
    // arrive in between are read and thrown away, not kept for later.
    dialog->event_start_find_usb_device();
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.2", "127.0.0.1", udpPort, {"zavixmodule:LX8840,SN:S2"}));
    QUdpSocket *card = nullptr;
    // Sockets of cards are marked with the card's name as a property; that is how the one for
    // cardA is picked out.
    for (QUdpSocket *s : dialog->findChildren<QUdpSocket *>())
        if (s->property("network_card_name").toString() == "cardA")
            card = s;
    ASSERT_NE(card, nullptr);
    // Loop-back delivery is done when the sender returns: wait until the dialog has read it.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !card->hasPendingDatagrams(); }));
    // Resuming before the first datagram was read would let it through as a late one, and the last
    // check would fail.
    dialog->event_find_device_finish();
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.3", "127.0.0.1", udpPort, {"zavixmodule:LX8840,SN:S3"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->devices().contains("127.0.0.3"); }));
    EXPECT_FALSE(dialog->devices().contains("127.0.0.2"));
}

TEST_F(DiscoveryTest, BroadcastIsAttributedToTheCardItArrivedOn)
{
    // The card has a link-local address and the loopback index, so it is the one a loopback
    // broadcast is credited to, and the sender does not fit its subnet.
    cards << NetworkCard{"cardL", false, {QHostAddress("169.254.7.7")}, loIndex};
    makeDialog();
    markMismatched("127.0.0.5");
    EXPECT_EQ(dialog->mismatches().keys(), QStringList{"cardL"});
    EXPECT_TRUE(dialog->devices().contains("127.0.0.5"));
}

TEST_F(DiscoveryTest, RescanFollowsTheCardList)
{
    makeDialog();
    EXPECT_EQ(dialog->cardKeys(), QStringList{"cardA_127.0.0.1"});
    // One IPv4 and one IPv6 address: only the IPv4 one gets a key and a socket.
    cards = {NetworkCard{"cardC", false, {QHostAddress("127.0.0.3"), QHostAddress("::1")}, 7}};
    dialog->bindNetworkInterfaces();
    EXPECT_EQ(dialog->cardKeys(), QStringList{"cardC_127.0.0.3"});
    // Sockets of the former card may only disappear in the event loop, so the count of marked
    // sockets is polled until just the new one is left.
    ASSERT_TRUE(TestSupport::waitFor([&] {
        int bound = 0;
        for (QUdpSocket *s : dialog->findChildren<QUdpSocket *>())
            bound += s->property("network_card_name").isValid() ? 1 : 0;
        return bound == 1;
    }));
    // The new card's socket hears announcements.
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.9", "127.0.0.3", udpPort, {"zavixmodule:LX,SN:S9"}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->devices().contains("127.0.0.9"); }));
}

TEST_F(DiscoveryTest, RowsFollowTheLastAnnouncement)
{
    makeDialog();
    QSignalSpy unavailable(dialog.get(), &DiscoverNetworkDeviceDialog::networkDeviceUnavailable);
    QSignalSpy found(dialog.get(), &DiscoverNetworkDeviceDialog::networkDeviceFound);
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S1", "10.0.0.8"));
    EXPECT_EQ(found.count(), 1); // heard while the dialog is not shown
    // 4999 ms after the announcement the row must still be there; the next millisecond makes it
    // 5000 and the row goes.
    clock += 4999;
    dialog->updateDeviceInfo();
    EXPECT_GE(rowOf("10.0.0.8"), 0);
    EXPECT_EQ(unavailable.count(), 0);
    clock += 1;
    dialog->updateDeviceInfo();
    EXPECT_LT(rowOf("10.0.0.8"), 0);
    // Only the row is removed. The record stays, and a new announcement brings the row back.
    EXPECT_TRUE(dialog->devices().contains("10.0.0.8"));
    EXPECT_EQ(unavailable.count(), 1);
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S1", "10.0.0.8"));
    EXPECT_GE(rowOf("10.0.0.8"), 0);
}

TEST_F(DiscoveryTest, ConnectedDeviceStaysAndADisconnectedOneFiveSecondsMore)
{
    makeDialog();
    attachDevice("10.0.0.8", {{"LX8840", "N1"}, {"LX8840", "N2"}});
    QSignalSpy connected(dialog.get(), &DiscoverNetworkDeviceDialog::networkDeviceConnected);
    QSignalSpy disconnected(dialog.get(), &DiscoverNetworkDeviceDialog::networkDeviceDisconnected);
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S1", "10.0.0.8"));
    // One click opens the device and all its channels, so the signal carries one key per channel,
    // and the record keeps the first as its own.
    QTest::mouseClick(rowButton("10.0.0.8"), Qt::LeftButton);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    ASSERT_TRUE(TestSupport::waitFor([&] { return cell("10.0.0.8", 4) == "已连接"; }));
    EXPECT_EQ(cell("10.0.0.8", 5), "断开连接");
    ASSERT_EQ(connected.count(), 1);
    const QStringList keys = connected[0][0].toStringList();
    EXPECT_EQ(keys, (QStringList{"LX8840-N1", "LX8840-N2"}));
    EXPECT_EQ(dialog->devices().value("10.0.0.8").deviceKey, keys.first());

    // 100 s is far past the 5 s limit, so only the connected state can be what keeps the row.
    clock += 100000; // silent for long: still listed while connected
    dialog->updateDeviceInfo();
    EXPECT_EQ(cell("10.0.0.8", 4), "已连接");

    QTest::mouseClick(rowButton("10.0.0.8"), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitFor([&] { return cell("10.0.0.8", 4) == "未连接"; }));
    ASSERT_EQ(disconnected.count(), 1);
    EXPECT_EQ(disconnected[0][0].toStringList(), QStringList{"LX8840-N1"});
    // Disconnecting stamps the time anew. Otherwise the 100 s of silence would count, and the row
    // would vanish at the next update before the user could reconnect.
    EXPECT_EQ(dialog->devices().value("10.0.0.8").lastHeard, clock.load());
    clock += 4999;
    dialog->updateDeviceInfo();
    EXPECT_GE(rowOf("10.0.0.8"), 0);
    clock += 1;
    dialog->updateDeviceInfo();
    EXPECT_LT(rowOf("10.0.0.8"), 0);
}

TEST_F(DiscoveryTest, FailedOpeningsAndClosingsAreShownAndTheStateKept)
{
    makeDialog();
    attachDevice("10.0.0.8");
    attachDevice("10.0.0.9", {}); // a device without channels
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S8", "10.0.0.8"));
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S9", "10.0.0.9"));
    // Adding the device up front gives the index that failNext needs. The dialog's own opening
    // must reach the same device, or the scripted error would not strike.
    const int index = manager->addTCPIPv4Device("LX8840", "10.0.0.8", 8888);
    // The error is used up by one call, so the later click on the same device can succeed.
    sdk->failNext(index, "openSpectrometer", 11);
    QTest::mouseClick(rowButton("10.0.0.8"), Qt::LeftButton);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "critical");
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "The timeout did not connect.");
    EXPECT_EQ(dialog->devices().value("10.0.0.8").state, 0);

    QTest::mouseClick(rowButton("10.0.0.9"), Qt::LeftButton);
    ASSERT_EQ(prompter.prompts.size(), 2);
    // The opening itself raises no error here, so the code in the bracket is 0; having no channels
    // is what counts as the failure.
    EXPECT_EQ(prompter.prompts[1].text, "打开设备失败[0]");
    EXPECT_EQ(dialog->devices().value("10.0.0.9").state, 0);

    QTest::mouseClick(rowButton("10.0.0.8"), Qt::LeftButton);
    // State 2 is a connected device and 0 a disconnected one. Being connected is the starting
    // point for the failed closing below.
    ASSERT_EQ(dialog->devices().value("10.0.0.8").state, 2);
    sdk->failNext(index, "closeSpectrometer", 6);
    const QString expected = QString("关闭设备失败[%1]").arg(-6); // the manager answers the SDK code negated
    QTest::mouseClick(rowButton("10.0.0.8"), Qt::LeftButton);
    ASSERT_EQ(prompter.prompts.size(), 3);
    EXPECT_EQ(prompter.prompts[2].text, expected);
    // A failed closing must not show the device as disconnected, because it is still open and the
    // button has to offer closing again.
    EXPECT_EQ(dialog->devices().value("10.0.0.8").state, 2);
}

TEST_F(DiscoveryTest, SubnetRuleTable)
{
    struct Case {
        const char *card;
        const char *device;
        bool mismatched;
    };
    // A link-local card mismatches even a device in its own range. The other rows agree with
    // comparing the first octet alone: 10 against 192 differs, 192 against 192 does not. An IPv6
    // device counts as 0, so it fits the card that starts with 0 and not the one that starts with
    // 10.
    for (const Case &c : {Case{"169.254.3.4", "169.254.3.9", true}, Case{"10.0.0.1", "192.168.1.5", true},
                          Case{"192.168.1.2", "192.1.1.1", false}, Case{"10.0.0.1", "fe80::1", true},
                          Case{"0.1.2.3", "fe80::1", false}})
        EXPECT_EQ(DiscoverNetworkDeviceDialog::isSubnetMismatch(c.card, c.device), c.mismatched)
            << c.card << " " << c.device;
}

TEST_F(DiscoveryTest, ConnectAllStartsTheDevicesNotHeldBackAndWaitsForThem)
{
    cards << NetworkCard{"cardL", false, {QHostAddress("169.254.7.7")}, loIndex};
    makeDialog();
    // Starts with the first button only to have something to read; the loop then picks the right
    // one by its text.
    auto *all = dialog->findChildren<QPushButton *>().value(0);
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == "全部连接")
            all = b;
    ASSERT_EQ(all->text(), "全部连接");
    QTest::mouseClick(all, Qt::LeftButton); // an empty table: nothing
    EXPECT_TRUE(prompter.prompts.isEmpty());

    markMismatched("127.0.0.5");
    attachDevice("127.0.0.5");
    attachDevice("10.0.0.6", {{"LX8840", "N6"}});
    attachDevice("10.0.0.7", {{"LX8840", "N7"}});
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S6", "10.0.0.6"));
    ASSERT_TRUE(dialog->parseAnnouncement("module:LX,SN:S7", "10.0.0.7"));
    // The answer for the one device that is in the wrong subnet. It holds back that device alone,
    // not the two others.
    prompter.buttonAnswers << QMessageBox::No;
    QTest::mouseClick(all, Qt::LeftButton);
    // The text and the enabled state are checked right after the click: the dialog must already
    // have restored them when the handler returns.
    EXPECT_EQ(all->text(), "全部连接");
    EXPECT_TRUE(dialog->isEnabled());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].text,
              "设备 IP[127.0.0.5] 与网卡[cardL] IP[169.254.7.7]不在同一子网下,无法正常连接,是否立即修改？");
    const auto devices = dialog->devices();
    // No waiting before these checks, so the click may return only when both openings are
    // finished.
    EXPECT_EQ(devices.value("10.0.0.6").state, 2);
    EXPECT_EQ(devices.value("10.0.0.7").state, 2);
    EXPECT_EQ(devices.value("127.0.0.5").state, 0);

    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == "全部断开")
            QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(dialog->devices().value("10.0.0.6").state, 0);
    EXPECT_EQ(dialog->devices().value("10.0.0.7").state, 0);
    EXPECT_EQ(prompter.prompts.size(), 1); // no subnet check on the way out
}

// One outcome of the address tool: how the program behaves, and what the dialog must make of it.
struct ToolCase {
    const char *name;
    const char *exitCode;
    const char *sleep;
    bool program; // false: a program that does not exist
    // Factor on the fixed waits while changeIP() runs; 1.0 keeps them at full length.
    double waitScale;
    bool succeeds;
    // Number of tool runs expected in the log; a negative value skips the check.
    int calls;
};
// gtest finds this by argument lookup and prints the name; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const ToolCase &c, std::ostream *os) { *os << c.name; }

// Adds the parameter to the fixture, so the outcomes share the cards, the clock and the helpers
// above.
class AddressToolTest : public DiscoveryTest, public ::testing::WithParamInterface<ToolCase>
{
};

TEST_F(DiscoveryTest, AnsweringNoLeavesTheButtonEnabledAndRunsNothing)
{
    cards << NetworkCard{"cardL", false, {QHostAddress("169.254.7.7")}, loIndex};
    makeDialog();
    const QString log = TestSupport::makeTempDir("tool") + "/calls.jsonl";
    qputenv("ADDRESS_TOOL_LOG", log.toLocal8Bit());
    dialog->setAddressTool(TestSupport::sourceDir() + "/tests/ui/devices/address_tool.py");
    attachDevice("127.0.0.5");
    markMismatched("127.0.0.5");
    prompter.buttonAnswers << QMessageBox::No;
    QPushButton *button = rowButton("127.0.0.5");
    QTest::mouseClick(button, Qt::LeftButton);
    // The handler must enable the button again after the refusal, or the user could not try a
    // second time.
    EXPECT_TRUE(button->isEnabled());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "提示");
    // The tool creates the log when it runs, so a missing file means that it was never started.
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(dialog->devices().value("127.0.0.5").state, 0);
}

TEST_P(AddressToolTest, ReAddressingRunsTheToolWithArgumentVectors)
{
    const ToolCase &c = GetParam();
    cards << NetworkCard{"cardL", false, {QHostAddress("169.254.7.7")}, loIndex};
    makeDialog();
    const QString log = TestSupport::makeTempDir("tool") + "/calls.jsonl";
    qputenv("ADDRESS_TOOL_LOG", log.toLocal8Bit());
    qputenv("ADDRESS_TOOL_EXIT", c.exitCode);
    qputenv("ADDRESS_TOOL_SLEEP", c.sleep);
    dialog->setAddressTool(c.program ? TestSupport::sourceDir() + "/tests/ui/devices/address_tool.py"
                                     : TestSupport::makeTempDir("tool") + "/no-such-program");
    markMismatched("127.0.0.5");
    const QStringList keysBefore = dialog->cardKeys();
    // The scale is changed only around changeIP(). The steps before it, above all the wait for the
    // datagram, keep their normal time.
    FixedWaits::setScale(c.waitScale);
    prompter.buttonAnswers << QMessageBox::Yes;
    // False in each outcome, even after success: the device is not ready to be connected now,
    // since its record is dropped and it has to announce itself again.
    EXPECT_FALSE(dialog->changeIP("127.0.0.5"));
    FixedWaits::setScale(1.0);
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    // Both commands are derived from the device's address: the card gets host 2 in the device's
    // network and the route goes via host 1. Each argument is a separate list element, so no shell
    // splits or interprets the card's name.
    const QList<QStringList> expected{
        {"-4", "address", "replace", "127.0.0.2/8", "dev", "cardL"},
        {"-4", "route", "replace", "default", "via", "127.0.0.1", "dev", "cardL", "metric", "1024"}};
    if (c.calls >= 0) { // a program stopped for its time may not have written yet
        // The commands run in order and stop at the first failure: two entries after success, only
        // the address command when it exits with 1, and none when the program does not exist.
        EXPECT_EQ(toolCalls(log), expected.mid(0, c.calls));
    }
    if (c.succeeds) {
        EXPECT_EQ(prompter.prompts[1].kind, "information");
        EXPECT_EQ(prompter.prompts[1].title, "信息");
        EXPECT_EQ(prompter.prompts[1].text, "修改网卡[cardL]IP成功,新IP为[127.0.0.2]。");
        // Success forgets the mismatch, the cards, the devices and the rows together, because all
        // of them were found under the old address.
        EXPECT_TRUE(dialog->mismatches().isEmpty());
        EXPECT_TRUE(dialog->cardKeys().isEmpty());
        EXPECT_TRUE(dialog->devices().isEmpty());
        EXPECT_EQ(dialog->table()->rowCount(), 0);
        EXPECT_TRUE(dialog->changeIP("127.0.0.5")); // nothing known against it any more
    } else {
        EXPECT_EQ(prompter.prompts[1].kind, "critical");
        EXPECT_EQ(prompter.prompts[1].title, "失败");
        EXPECT_EQ(prompter.prompts[1].text, "设置IP失败，请使用管理员权限运行软件后重试。或者手动修改网卡[cardL]IP");
        // Failure leaves all of it as it was, so the user can try again or change the card by
        // hand.
        EXPECT_TRUE(dialog->mismatches().value("cardL").contains("127.0.0.5"));
        EXPECT_EQ(dialog->cardKeys(), keysBefore);
        EXPECT_TRUE(dialog->devices().contains("127.0.0.5"));
    }
}

// The last function turns each case's name into the test's suffix, so a name may hold only
// letters, digits and underscores and must be unique. The last case sleeps for 60 s against waits
// cut to a hundredth, so the time limit ends the tool.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AddressToolTest,
    ::testing::Values(ToolCase{"succeeds", "0", "0", true, 1.0, true, 2},
                      ToolCase{"exitsWithOne", "1", "0", true, 1.0, false, 1},
                      ToolCase{"doesNotExist", "0", "0", false, 1.0, false, 0},
                      // Only the budget that must run out is shortened.
                      ToolCase{"outlivesTheBudget", "0", "60", true, 0.01, false, -1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
