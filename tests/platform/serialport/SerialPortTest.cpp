#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"
#include "PtyPairTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSerialPortInfo>
#include <QThread>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

TEST(SerialPortList, ExtraPortsFollowTheEnumerationEachOnce)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/ptyX::/tmp/ptyY:/tmp/ptyX:");
    const QStringList names = SerialPort::listPortNames();
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"/tmp/ptyX", "/tmp/ptyY"}));
    EXPECT_EQ(names.count("/tmp/ptyX"), 1);
    const QList<SerialPortInfo> infos = SerialPort::listPorts();
    for (const SerialPortInfo &info : infos)
        EXPECT_NE(info.portName, "/tmp/ptyX");
}

// With the system's ports held back (as every test runs) only the offered ports are listed, so a
// test cannot reach the machine's own lines; without it the system's ports come first, as before.
TEST(SerialPortList, TheSystemsPortsAreHeldBackOnlyWhenAsked)
{
    const QByteArray before = qgetenv("TARVEX_SYSTEM_SERIAL_PORTS");
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/ptyOffered");
    qputenv("TARVEX_SYSTEM_SERIAL_PORTS", "0");
    const QStringList heldBack = SerialPort::listPortNames();
    qputenv("TARVEX_SYSTEM_SERIAL_PORTS", "1");
    const QStringList all = SerialPort::listPortNames();
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
    if (before.isNull())
        qunsetenv("TARVEX_SYSTEM_SERIAL_PORTS");
    else
        qputenv("TARVEX_SYSTEM_SERIAL_PORTS", before);
    EXPECT_EQ(heldBack, QStringList{"/tmp/ptyOffered"});
    QStringList system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        system.append(info.systemLocation());
    system.removeDuplicates();
    EXPECT_EQ(all, system + QStringList{"/tmp/ptyOffered"});
}

// Every instrument's lines are left out of the free ports, connected or not: a source per owner,
// each asked at every listing; a new source replaces only its owner's, an empty one withdraws it.
TEST(SerialPortList, TheLinesOfEveryOwnerAreLeftOut)
{
    const QStringList names{"/dev/line-supply", "/dev/line-stage", "/dev/line-a", "/dev/line-b", "/dev/line-laser"};
    QString supplyLine = "/dev/line-supply";
    SerialPort::setConfiguredPortsSource("test supply", [&] { return QStringList{supplyLine}; });
    SerialPort::setConfiguredPortsSource("test stage", [] { return QStringList{"/dev/line-stage"}; });
    SerialPort::setConfiguredPortsSource("test pair", [] { return QStringList{"/dev/line-a", "/dev/line-b"}; });
    EXPECT_EQ(SerialPort::withoutPortsInUse(names), QStringList{"/dev/line-laser"});
    // Asked afresh: a line stored later counts at once.
    supplyLine = "/dev/line-laser";
    EXPECT_EQ(SerialPort::withoutPortsInUse(names), QStringList{"/dev/line-supply"});
    SerialPort::setConfiguredPortsSource("test pair", [] { return QStringList{"/dev/line-b"}; });
    EXPECT_EQ(SerialPort::withoutPortsInUse(names), (QStringList{"/dev/line-supply", "/dev/line-a"}));
    SerialPort::setConfiguredPortsSource("test stage", {});
    EXPECT_EQ(SerialPort::withoutPortsInUse(names),
              (QStringList{"/dev/line-supply", "/dev/line-stage", "/dev/line-a"}));
    SerialPort::setConfiguredPortsSource("test supply", {});
    SerialPort::setConfiguredPortsSource("test pair", {});
    EXPECT_EQ(SerialPort::withoutPortsInUse(names), names);
}

TEST(SerialPortClosed, ReadsAndWritesRaiseErrors)
{
    SerialPort port;
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.portName().isEmpty());
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_THROW(port.read(1), SerialPortError);
    EXPECT_THROW(port.readAvailable(1), SerialPortError);
    EXPECT_THROW(port.write("x"), SerialPortError);
    EXPECT_THROW(port.flushInput(), SerialPortError);
    EXPECT_THROW(port.open(), SerialPortError);   // no name
    port.setPortName(TestSupport::makeTempDir("none") + "/no-such-port");
    EXPECT_THROW(port.open(), SerialPortError);
    EXPECT_FALSE(port.isOpen());
    port.close();   // closing a closed port is harmless
}

TEST_F(PtyPairTest, BytesTravelBothWays)
{
    a.write("hello");
    EXPECT_EQ(b.read(5), QByteArray("hello"));
    const QByteArray binary = QByteArray::fromHex("00bdbedbff0a0d");
    b.write(binary);
    EXPECT_EQ(a.read(binary.size()), binary);
}

TEST_F(PtyPairTest, ReadReturnsWhatArrivedWhenTheTimeOutPasses)
{
    a.write("abc");
    EXPECT_EQ(b.read(100), QByteArray("abc"));
    EXPECT_TRUE(b.read(10).isEmpty());
    EXPECT_TRUE(b.readAvailable(10).isEmpty());
}

TEST_F(PtyPairTest, ReadAvailableStopsAtItsMaximum)
{
    a.write("0123456789");
    waitForBytes(b, 10);
    EXPECT_EQ(b.readAvailable(4), QByteArray("0123"));
    EXPECT_EQ(b.readAvailable(100), QByteArray("456789"));
}

TEST_F(PtyPairTest, FlushInputDropsStaleBytes)
{
    a.write("stale");
    waitForBytes(b, 5);
    b.flushInput();
    EXPECT_EQ(b.bytesAvailable(), 0);
    a.write("fresh");
    EXPECT_EQ(b.read(5), QByteArray("fresh"));
}

TEST_F(PtyPairTest, OpenedInOneThreadUsedFromAnother)
{
    QByteArray received;
    std::thread reader([&] { received = b.read(6); });
    a.write("across");
    reader.join();
    EXPECT_EQ(received, QByteArray("across"));
}

TEST_F(PtyPairTest, OperationsOfSeveralThreadsAreServedInTurn)
{
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([this, w] {
            for (int i = 0; i < 25; ++i)
                a.write(QByteArray(1, char('a' + w)));
        });
    QByteArray received;
    while (received.size() < 100)
        received += b.readAvailable(100);
    for (std::thread &writer : writers)
        writer.join();
    ASSERT_EQ(received.size(), 100);
    for (char c : { 'a', 'b', 'c', 'd' })
        EXPECT_EQ(received.count(c), 25) << c;
}

TEST_F(PtyPairTest, ClosedAndOpenedAgainManyTimes)
{
    for (int i = 0; i < 50; ++i) {
        a.close();
        ASSERT_FALSE(a.isOpen());
        ASSERT_NO_THROW(a.open()) << i;
    }
    a.write("again");
    EXPECT_EQ(b.read(5), QByteArray("again"));
}

TEST_F(PtyPairTest, SecondOpenOfAnOpenPortFails)
{
    EXPECT_THROW(a.open(), SerialPortError);
    EXPECT_TRUE(a.isOpen());
    a.close();
    EXPECT_FALSE(a.isOpen());
    EXPECT_THROW(a.read(1), SerialPortError);
}

TEST_F(PtyPairTest, LostPeerIsAnErrorNotACrash)
{
    socat.kill();
    socat.waitForFinished();
    // The line is gone: reading either ends in an error or in nothing at all.
    try {
        EXPECT_TRUE(a.read(1).isEmpty());
    } catch (const SerialPortError &) {
    }
    a.close();
    EXPECT_FALSE(a.isOpen());
}

} // namespace

// The published off command goes out on the line from a thread that takes no lock, while
// another thread sits inside a read on the same port (it holds the port's operations for the
// whole read): the command arrives at the other end at once, whole, and the read goes on.
TEST_F(PtyPairTest, APublishedOffCommandIsWrittenWhileAnotherThreadHoldsThePort)
{
    const QByteArray off("\xBD\xA2\xBE", 3);
    ASSERT_TRUE(a.publishOffCommand(off));
    EXPECT_EQ(LineOffCommands::published(), 1);
    a.setTimeouts(TestSupport::waitCeilingMs, 200);
    std::atomic<bool> reading {false};
    QByteArray readByHolder;
    std::thread holder([&] {
        reading = true;
        readByHolder = a.read(4);  // holds the port until 4 bytes came (the end sends them last)
    });
    while (!reading)
        std::this_thread::yield();
    QThread::msleep(50);
    EXPECT_EQ(LineOffCommands::writeAll(), 1);
    waitForBytes(b, 3);
    EXPECT_EQ(b.read(3), off);
    b.write("stop");
    holder.join();
    EXPECT_EQ(readByHolder, QByteArray("stop"));
}

// Published per port and withdrawn with it: a closed line is never written to, and each open
// port has an entry of its own, replaced when published again.
TEST_F(PtyPairTest, AnOffCommandLivesAsLongAsItsPortIsOpen)
{
    const int before = LineOffCommands::published();
    ASSERT_TRUE(a.publishOffCommand(QByteArray("first", 5)));
    ASSERT_TRUE(a.publishOffCommand(QByteArray("off", 3)));
    ASSERT_TRUE(b.publishOffCommand(QByteArray("other", 5)));
    EXPECT_EQ(LineOffCommands::published(), before + 2);
    EXPECT_EQ(LineOffCommands::writeAll(), 2);
    waitForBytes(b, 3);
    waitForBytes(a, 5);
    EXPECT_EQ(b.read(3), QByteArray("off"));
    EXPECT_EQ(a.read(5), QByteArray("other"));
    b.close();
    EXPECT_EQ(LineOffCommands::published(), before + 1);
    a.close();
    EXPECT_EQ(LineOffCommands::published(), before);
    EXPECT_EQ(LineOffCommands::writeAll(), 0);
}

// What cannot be published answers false and publishes nothing.
TEST(LineOffCommands, RefusesWhatItCannotHold)
{
    SerialPort closed;
    EXPECT_FALSE(closed.publishOffCommand(QByteArray("off", 3)));
    const int owner = 0;
    EXPECT_FALSE(LineOffCommands::publish(&owner, -1, "off", 3));
    EXPECT_FALSE(LineOffCommands::publish(&owner, 0, "", 0));
    const std::string tooLong(LineOffCommands::MaxCommandBytes + 1, 'x');
    EXPECT_FALSE(LineOffCommands::publish(&owner, 0, tooLong.data(), tooLong.size()));
    EXPECT_FALSE(LineOffCommands::publish(nullptr, 0, "off", 3));
    EXPECT_EQ(LineOffCommands::published(), 0);
    // A full table refuses the next line and takes it again once one is withdrawn.
    int owners[LineOffCommands::Capacity + 1];
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    for (int i = 0; i < LineOffCommands::Capacity; ++i)
        EXPECT_TRUE(LineOffCommands::publish(&owners[i], pipeEnds[1], "off", 3));
    EXPECT_FALSE(LineOffCommands::publish(&owners[LineOffCommands::Capacity], pipeEnds[1], "off", 3));
    LineOffCommands::withdraw(&owners[0]);
    EXPECT_TRUE(LineOffCommands::publish(&owners[LineOffCommands::Capacity], pipeEnds[1], "off", 3));
    EXPECT_EQ(LineOffCommands::writeAll(), LineOffCommands::Capacity);
    for (int i = 0; i <= LineOffCommands::Capacity; ++i)
        LineOffCommands::withdraw(&owners[i]);
    EXPECT_EQ(LineOffCommands::published(), 0);
    char got[3 * LineOffCommands::Capacity];
    EXPECT_EQ(::read(pipeEnds[0], got, sizeof got), ssize_t(sizeof got));
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}
