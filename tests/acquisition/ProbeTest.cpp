// The direct-link card and the probe of directly wired network spectrometers.
#include "AcquisitionFixture.h"

#include "acquisition/DirectLinkAddress.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThreadPool>

using Card = DirectLinkAddress::LocalInterface;

namespace {

// Counts the directories under /proc/self/task, one for each live thread of the process, so
// threads started outside Qt's pool are counted too. This works on Linux only.
int threadsOfThisProcess()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(DirectLinkSubnet, OnlyThreeDecimalOctetsMakeAPrefix)
{
    // Accepted text comes back trimmed and with leading zeros dropped, as "010.000.5" gives
    // "10.0.5". Anything other than three octets of at most three digits, each up to 255, gives an
    // empty prefix.
    const struct { const char *text; const char *prefix; } cases[] = {
        { "192.168.10", "192.168.10" },
        { "127.0.0", "127.0.0" },
        { " 10.0.5 ", "10.0.5" },
        { "010.000.5", "10.0.5" },
        { "255.255.255", "255.255.255" },
        { "", "" },
        { "192.168", "" },
        { "192.168.1.1", "" },
        { "192.168.256", "" },
        { "192.168.", "" },
        { "a.b.c", "" },
        { "1.2.3.", "" },
        { "-1.2.3", "" },
        { "1234.1.1", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DirectLinkAddress::validPrefix(c.text), QString(c.prefix)) << c.text;
}

TEST(DirectLinkSubnet, TheFirstIPv4AddressOfAPlainCardInTheSubnetIsChosen)
{
    // The order of the cards matters. The first three hold addresses in 192.168.10 but must be
    // passed over: "lo" is flagged as loop-back, while the tunnels carry no flag. On "eth1" the
    // IPv6 address is skipped, and .9 wins over both the later .10 and the later card "eth2".
    const QList<Card> cards {
        { "lo", true, { QHostAddress("192.168.10.1") } },
        { "tun0", false, { QHostAddress("192.168.10.2") } },
        { "utun3", false, { QHostAddress("192.168.10.3") } },
        { "eth0", false, { QHostAddress("192.168.100.7"), QHostAddress("192.168.1.8") } },
        { "eth1", false, { QHostAddress("fe80::1"), QHostAddress("192.168.10.9"), QHostAddress("192.168.10.10") } },
        { "eth2", false, { QHostAddress("192.168.10.11") } },
    };
    const struct { const char *prefix; const char *address; } cases[] = {
        { "192.168.10", "192.168.10.9" },
        { "192.168.1", "192.168.1.8" },     // not 192.168.10.x nor 192.168.100.x
        { "192.168.100", "192.168.100.7" },
        { "192.168.2", "" },
        { "", "" },                          // no subnet set: no card, never every card
    };
    for (const auto &c : cases) {
        const QHostAddress got = DirectLinkAddress::select(cards, c.prefix);
        EXPECT_EQ(got.isNull() ? QString() : got.toString(), QString(c.address)) << c.prefix;
    }
}

class ProbeTest : public AcquisitionFixture
{
protected:
    // A card at <subnet>.1 that is not a loop-back. Test programs run side by
    // side, so the test without a listener probes a subnet of its own.
    void wireLoopbackCard(const QString &subnet = "127.0.0")
    {
        config->setDirectLinkSubnet(subnet);
        const QHostAddress card(subnet + ".1");
        // The lambda holds the address by value because the lister runs after this function has
        // returned. The false flag marks the card as no loop-back, without which an address in
        // 127.0.0 would not be chosen.
        DirectLinkAddress::setInterfaceLister([card] { return QList<Card> { { "eth9", false, { card } } }; });
        // A found address is kept until reset(), so a new subnet or lister has no effect without
        // this call.
        DirectLinkAddress::reset();
    }

    QStringList registrations() const
    {
        // Filters the SDK's call log in call order and keeps the arguments alone, so a repeated
        // registration shows up as a second entry.
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == "addTCPIPv4Device")
                out << call.args;
        return out;
    }
};

TEST_F(ProbeTest, AListenerOnTheSubnetIsRegisteredOnceAsANetworkSpectrometer)
{
    wireLoopbackCard();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress("127.0.0.57"), 8888)) << listener.errorString().toStdString();
    auto thread = makeThread();
    // Taken after makeThread(), so that the comparison below concerns threads started by the scan.
    const int threadsBefore = threadsOfThisProcess();
    thread->scanSpectrometers();
    EXPECT_EQ(registrations(), QStringList { "model=LX8840 address=127.0.0.57::8888" });
    EXPECT_EQ(logCount(QStringLiteral("发现设备：127.0.0.57")), 1);
    EXPECT_EQ(logCount(QStringLiteral("找不到直连网卡，跳过扫描")), 0);
    // The probes' threads end with the scan: none is left idling in the shared pool.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // A finished thread can stay visible in /proc for a moment, hence the polling. The test is "at
    // most" because threads older than the scan may end meanwhile.
    EXPECT_TRUE(TestSupport::waitFor([&] { return threadsOfThisProcess() <= threadsBefore; }))
        << threadsOfThisProcess() << " threads, " << threadsBefore << " before the scan";
}

TEST_F(ProbeTest, WithoutAListenerNothingIsRegistered)
{
    wireLoopbackCard("127.0.61");
    auto thread = makeThread();
    thread->scanSpectrometers();
    EXPECT_TRUE(registrations().isEmpty());
    for (const QString &line : logLines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("发现设备："))) << line.toStdString();
}

TEST_F(ProbeTest, WithoutADirectLinkCardEveryAddressIsSkippedAndUsbDevicesAreStillListed)
{
    config->setDirectLinkSubnet("192.168.77");
    DirectLinkAddress::setInterfaceLister(
        [] { return QList<Card> { { "eth0", false, { QHostAddress("10.1.2.3") } } }; });
    DirectLinkAddress::reset();
    sdk->attachUsbDevice(0, script("SIM2048", "SIB~USB0001"));
    auto thread = makeThread();
    QSignalSpy found(thread.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(thread->scanSpectrometers(), 1);
    // The message is logged per skipped address, not once per scan.
    EXPECT_EQ(logCount(QStringLiteral("找不到直连网卡，跳过扫描")), 245);
    EXPECT_TRUE(registrations().isEmpty());
    ASSERT_EQ(found.size(), 1);
    // The listed name joins the model and the part after the tilde: "SIM2048" and "SIB~USB0001"
    // give "SIM2048-USB0001".
    EXPECT_EQ(found[0][0].toStringList(), QStringList { "SIM2048-USB0001" });
}

TEST_F(ProbeTest, TheDirectLinkAddressIsFoundOnceAndKept)
{
    config->setDirectLinkSubnet("127.0.0");
    int listings = 0;
    DirectLinkAddress::setInterfaceLister([&listings] {
        ++listings;
        return QList<Card> { { "eth9", false, { QHostAddress("127.0.0.1") } } };
    });
    DirectLinkAddress::reset();
    EXPECT_EQ(DirectLinkAddress::get(), QHostAddress("127.0.0.1"));
    // The card does not lie in this subnet, so a fresh search would find nothing. The old address
    // and a single listing together show that get() did not search again.
    config->setDirectLinkSubnet("10.9.8");
    EXPECT_EQ(DirectLinkAddress::get(), QHostAddress("127.0.0.1"));
    EXPECT_EQ(listings, 1);
}
