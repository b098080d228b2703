/*
 * Drives the network probe dialog, the connection attempt and the index cache against a simulated
 * SDK and real loopback sockets. The fixture starts a Python TCP listener and attaches a simulated
 * device at the port it reports; tests then connect to that port by direct call or by clicking in
 * the dialog. Discovery is fed with UDP datagrams from different 127.0.0.x sources. The
 * process-wide NetworkDeviceIndexCache is shared with the code under test, so the fixture clears
 * it around each test, while the last test builds its own cache over scripted answers.
 */
#include "devices/spectrometer/NetworkDeviceIndexCache.h"
#include "TestSpectrometers.h"
#include "NetworkPeer.h"
#include "ui/devices/NetworkSpectrometerProbeDialog.h"
#include "SimulatedSdkFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>

namespace {

class NetworkProbeTest : public SimulatedSdkFixture
{
protected:
    // The SDK simulation is set up first, then the cache is emptied: an index kept from an earlier
    // test would be answered without asking this test's SDK.
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        NetworkDeviceIndexCache::instance().clear();
    }
    void TearDown() override
    {
        // Only tests that call reachableDevice() start the process. waitForFinished() lets the
        // killed process end before the QProcess member is destroyed.
        if (responder.state() != QProcess::NotRunning) {
            responder.kill();
            responder.waitForFinished();
        }
        NetworkDeviceIndexCache::instance().clear();
        SimulatedSdkFixture::TearDown();
    }
    // A TCP listener on 127.0.0.1 with a simulated device attached at its port.
    quint16 reachableDevice()
    {
        // The listener picks its own port and only makes the TCP connection succeed; the device's
        // answers come from the script attached to the SDK below.
        const quint16 port = NetworkPeer::listen(responder, "127.0.0.1");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(port, 0);
        ZelSimDeviceScript s;
        // Model and serial number come back joined as the device key "LX8840-NET0001" in
        // ConnectionOutcomes.
        s.channels = {ZelSimDeviceScript::Channel{"LX8840", "NET0001"}};
        s.pixelCount = 16;
        sdk->attachNetworkDevice("127.0.0.1", port, s);
        return port;
    }
    // Binding to port 0 lets the system choose a free port. It has to be read before close(),
    // since a server that is not listening reports 0.
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress("127.0.0.1"), 0);
        const quint16 port = server.serverPort();
        server.close();
        return port;
    }
    // Looks at direct children only and wants the exact label; nullptr when no button carries it.
    static QPushButton *button(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Takes the last direct QLabel as the status line, so it depends on the order in which an
    // entry creates its labels.
    static QString status(QWidget *entry)
    {
        const QList<QLabel *> labels = entry->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        return labels.isEmpty() ? QString("<none>") : labels.last()->text();
    }

    QProcess responder;
};

TEST_F(NetworkProbeTest, AddressPatternMatchesPythonsFullmatch)
{
    // The trailing newline case tells a full match from a pattern ended with $, which would accept
    // it.
    QStringList addresses{"0.0.0.0", "255.255.255.255", "256.1.1.1", "1.2.3.256", "1.2.3", "1.2.3.4.5",
                          "000.199.010.1", "01.02.03.004", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d", "1..2.3",
                          "", "249.250.251.252", "1.2.3.-1", "0001.2.3.4", "1.2.3.4\n"};
    // Steps of 7 reach both sides of the limit (252 passes, 259 does not); the second form pads to
    // three digits, so 7 becomes "007".
    for (int i = 0; i <= 300; i += 7)
        addresses << QString("10.0.0.%1").arg(i) << QString("10.%1.0.1").arg(i, 3, 10, QChar('0'));
    // Crosses each boundary between the pattern's alternatives: 199 to 200, 249 to 250 and 255 to
    // 256.
    for (int i = 190; i <= 260; ++i)
        addresses << QString("%1.1.1.1").arg(i);
    // The list is split at 0x1f instead of at line ends because one address contains a newline;
    // the empty address survives as an empty field.
    const QString oracle =
        "import re, sys\n"
        "p = r'((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)'\n"
        "for a in open(sys.argv[1], encoding='utf-8').read().split('\\x1f'):\n"
        "    print(1 if re.fullmatch(p, a) else 0)\n";
    const QString list = TestSupport::makeTempDir("ipv4") + "/addresses.txt";
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(addresses.join(QChar(0x1f)).toUtf8());
    file.close();
    const std::vector<double> expected = TestSupport::pythonNumbers(oracle, {list});
    // The loop indexes both lists in step, so a differing count has to stop the test here.
    ASSERT_EQ(int(expected.size()), addresses.size());
    for (int i = 0; i < addresses.size(); ++i) {
        QString message;
        int index = -1;
        // Port 0 ends the attempt right after the address check, before any traffic.
        EXPECT_FALSE(connectNetworkSpectrometer(testSpectrometers(), "LX8840", addresses[i], 0, message, index, QString()));
        // The message shows how far the attempt came: asking for the port means the address was
        // accepted, the other text means it was refused.
        EXPECT_EQ(message, expected[i] == 1.0 ? "请输入端口号。" : "请输入正确的IP格式。")
            << addresses[i].toStdString();
        EXPECT_EQ(index, -1);
    }
}

TEST_F(NetworkProbeTest, ConnectionOutcomes)
{
    QString message;
    int index = -1;
    EXPECT_FALSE(connectNetworkSpectrometer(testSpectrometers(), "LX8840", "127.0.0.1", closedPort(), message, index, QString()));
    EXPECT_EQ(message, "网络连接超时。");
    EXPECT_EQ(index, -1);
    // An unreachable port ends the attempt before the SDK is asked to add a device.
    EXPECT_EQ(sdk->callCount("addTCPIPv4Device"), 0);

    const quint16 port = reachableDevice();
    // Asking the cache beforehand yields the index that failNext() needs. This is also the single
    // addTCPIPv4Device call counted at the end, as the three attempts below reuse the cached
    // index.
    const int sdkIndex = NetworkDeviceIndexCache::instance().indexOf("LX8840", "127.0.0.1", port);
    ASSERT_GE(sdkIndex, 32);
    // Each scripted failure serves one opening: code 11 gives the timeout text, 5 the general
    // failure, and the third attempt succeeds. A failed attempt leaves index at -1.
    sdk->failNext(sdkIndex, "openSpectrometer", 11);
    EXPECT_FALSE(connectNetworkSpectrometer(testSpectrometers(), "LX8840", "127.0.0.1", port, message, index, QString()));
    EXPECT_EQ(message, "设备打开超时");
    EXPECT_EQ(index, -1);
    sdk->failNext(sdkIndex, "openSpectrometer", 5);
    EXPECT_FALSE(connectNetworkSpectrometer(testSpectrometers(), "LX8840", "127.0.0.1", port, message, index, QString()));
    EXPECT_EQ(message, "设备打开失败");
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(connectNetworkSpectrometer(testSpectrometers(), "LX8840", "127.0.0.1", port, message, index, QString()));
    EXPECT_EQ(message, "设备已连接");
    EXPECT_EQ(index, sdkIndex);
    EXPECT_EQ(sdk->callCount("addTCPIPv4Device"), 1);
    EXPECT_TRUE(manager->getDeviceKeys().contains("LX8840-NET0001"));
}

TEST_F(NetworkProbeTest, ManualEntryConnectsAndDeletingOneKeepsTheOthersInOrder)
{
    const quint16 port = reachableDevice();
    NetworkSpectrometerProbeDialog dialog(testSpectrometers(), nullptr, NetworkPeer::freeUdpPort());
    EXPECT_EQ(dialog.windowTitle(), "添加网络光谱仪");
    EXPECT_EQ(dialog.parent(), nullptr);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dialog.findChildren<QPushButton *>().value(0), Qt::LeftButton); // "新增"
    ASSERT_EQ(dialog.manualItems().size(), 3);
    // A copy of the pointers, which does not follow later changes in the dialog; entries[1] must
    // not be used once its delete button has been clicked.
    const QList<ManualInputItem *> entries = dialog.manualItems();
    auto *portBox = entries[0]->findChild<QSpinBox *>();
    EXPECT_EQ(portBox->minimum(), 0);
    EXPECT_EQ(portBox->maximum(), 65535);
    EXPECT_EQ(portBox->value(), 8888);
    EXPECT_EQ(entries[0]->findChild<QComboBox *>()->currentText(), "LX8840");
    for (int i = 0; i < 3; ++i) {
        // Direct children only, because a spin box holds a line edit of its own that a recursive
        // search would also return. The first field is the serial number, the second the address.
        const QList<QLineEdit *> fields = entries[i]->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(fields.size(), 2);
        fields[0]->setText(QString("SN%1").arg(i));
        fields[1]->setText("127.0.0.1");
        entries[i]->findChild<QSpinBox *>()->setValue(port);
    }
    QTest::mouseClick(button(entries[2], "连接"), Qt::LeftButton);
    EXPECT_EQ(status(entries[2]), "设备已连接");

    QTest::mouseClick(button(entries[1], "删除"), Qt::LeftButton);
    // Waiting runs the event loop, which allows for an entry that is removed only after the click
    // has returned.
    ASSERT_TRUE(TestSupport::waitFor([&] { return dialog.findChildren<ManualInputItem *>().size() == 2; }));
    // Deleting the middle entry shows that the connected state stays with its own entry: SN2 moves
    // from position 2 to 1 and is still connected.
    const QVector<NetworkProbeResult> results = dialog.probeResults();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].serialNumber, "SN0");
    EXPECT_FALSE(results[0].connected);
    EXPECT_EQ(results[0].sdkIndex, -1);
    EXPECT_EQ(results[1].serialNumber, "SN2");
    EXPECT_TRUE(results[1].connected);
    EXPECT_GE(results[1].sdkIndex, 32);
    EXPECT_EQ(results[1].port, port);
    EXPECT_EQ(results[1].address, "127.0.0.1");
    EXPECT_EQ(results[1].model, "LX8840");
}

TEST_F(NetworkProbeTest, EachSenderGivesOneAutomaticEntryAfterTheManualOnes)
{
    const quint16 udpPort = NetworkPeer::freeUdpPort();
    NetworkSpectrometerProbeDialog dialog(testSpectrometers(), nullptr, udpPort);
    dialog.addManualInputItem();
    // The second datagram repeats the sender and the third has no tag, so this address yields one
    // entry. "ABC~S0002" is cut to "S0002", while "~S3" below, with nothing before the tilde,
    // stays whole.
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.2", "127.0.0.1", udpPort,
                                      {"zavixmodule:LX8840,SN:ABC~S0002", "zavixmodule:LX8840,SN:S0002",
                                       "no tag at all"}));
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.3", "127.0.0.1", udpPort, {"zavixmodule:LX9000,SN:~S3"}));
    // A sender whose first announcement was malformed is not heard again.
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.4", "127.0.0.1", udpPort,
                                      {"zavixmodule:LX8840:X,SN:S4", "zavixmodule:LX8840,SN:S4"}));
    // One socket queue keeps the order: once the last sender's entry is there, all went through.
    ASSERT_TRUE(NetworkPeer::announce("127.0.0.5", "127.0.0.1", udpPort, {"zavixmodule:LX8840,SN:S5"}));
    ASSERT_TRUE(TestSupport::waitFor([&] {
        // The emptiness check comes first because last() must not be called on an empty list.
        return !dialog.autoItems().isEmpty() && dialog.autoItems().last()->probeResult().address == "127.0.0.5";
    }));
    const QVector<NetworkProbeResult> results = dialog.probeResults();
    // One manual entry plus the senders ending in 2, 3 and 5; the one ending in 4 adds nothing.
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].address, "");
    EXPECT_EQ(results[1].address, "127.0.0.2");
    EXPECT_EQ(results[1].serialNumber, "S0002");
    EXPECT_EQ(results[1].model, "LX8840");
    // The datagrams carry no port, so the entry shows the same 8888 that a new manual entry starts
    // with.
    EXPECT_EQ(results[1].port, 8888);
    EXPECT_EQ(results[2].address, "127.0.0.3");
    EXPECT_EQ(results[2].serialNumber, "~S3");
    EXPECT_EQ(results[2].model, "LX9000");
}

TEST_F(NetworkProbeTest, MalformedAnnouncementAddsNoEntry)
{
    NetworkSpectrometerProbeDialog dialog(testSpectrometers(), nullptr, NetworkPeer::freeUdpPort());
    dialog.addAutoProbeItem("module:A:B", "127.0.0.9");
    dialog.addAutoProbeItem("module", "127.0.0.9");
    EXPECT_TRUE(dialog.autoItems().isEmpty());
    // An IPv4 sender can be reported in its IPv6-mapped form; the "::ffff:" prefix is dropped from
    // the entry's address.
    dialog.addAutoProbeItem("module:X,SN:1", "::ffff:127.0.0.9");
    ASSERT_EQ(dialog.autoItems().size(), 1);
    EXPECT_EQ(dialog.probeResults()[0].address, "127.0.0.9");
}

TEST(NetworkDeviceIndexCacheTest, AsksOncePerAddressAndPortAndAgainAfterAFailure)
{
    QStringList asked;
    // Six lookups use up these four answers: 40 and 41 are each served a second time from the
    // cache, -1 is not kept and so leads to a new question, and port 8889 counts as a different
    // device from 8888 at the same address.
    QList<int> answers{40, -1, 41, 42};
    NetworkDeviceIndexCache cache([&](const QString &model, const QString &ip, int port) {
        asked << QString("%1 %2::%3").arg(model, ip).arg(port);
        return answers.takeFirst();
    });
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.2", 8888), 40);
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.2", 8888), 40);
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.3", 8888), -1);
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.3", 8888), 41);
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.3", 8888), 41);
    EXPECT_EQ(cache.indexOf("LX8840", "10.0.0.2", 8889), 42);
    EXPECT_EQ(asked, (QStringList{"LX8840 10.0.0.2::8888", "LX8840 10.0.0.3::8888", "LX8840 10.0.0.3::8888",
                                  "LX8840 10.0.0.2::8889"}));
}

} // namespace
