// The engine against lrzsz's YMODEM programs over a pseudo-terminal pair, with the
// project's serial port on our end and a small owner that reads the line and calls
// the engine's handlers (the engine itself never reads).
#include "platform/serialport/SerialPort.h"
#include "TestSupport.h"
#include "devices/firmware/VtYmodem.h"
#include "YmodemOwners.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <iostream>
#include <memory>

namespace {

constexpr char Ack = 0x06;
constexpr char Eot = 0x04;
constexpr char Nak = 0x15;

class PortYmodem : public VtYmodem
{
public:
    PortYmodem(SerialPort &port, uint32_t divider, uint32_t periods, uint32_t errors)
        : VtYmodem(divider, periods, errors), port(port) {}

    QByteArray header;
    std::vector<int> events;

protected:
    int onEvent(int status, uint8_t *data, uint32_t *length) override
    {
        events.push_back(status);
        if (status == EventHeaderRequested) {
            std::copy(header.constBegin(), header.constEnd(), data);
            *length = BlockDataSize;
            return AnswerGoOn;
        }
        return 0;
    }
    int readBytes(uint8_t *, uint32_t) override { return 0; }
    int writeBytes(const uint8_t *buffer, uint32_t length) override
    {
        port.write(QByteArray(reinterpret_cast<const char *>(buffer), int(length)));
        return int(length);
    }

private:
    SerialPort &port;
};

class YmodemLrzsz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestSupport::makeTempDir("ymodem");
        ASSERT_TRUE(TestSupport::startPtyPair(socat, dir, &ourEnd, &peerEnd));
        port.setPortName(ourEnd);
        port.setBaudRate(115200);
        port.setTimeouts(200, 2000);
        port.open();
    }
    void TearDown() override
    {
        if (HasFailure()) {
            QFile log(dir + "/peer-errors.log");
            if (log.open(QIODevice::ReadOnly))
                std::cerr << "peer said:\n" << log.readAll().toStdString() << std::endl;
        }
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
        port.close();
        socat.terminate();
        if (!socat.waitForFinished(5000)) {
            socat.kill();
            socat.waitForFinished(5000);
        }
    }
    // Runs the lrzsz program with the peer end of the line as its standard input and output.
    void startPeer(const QString &program, const QStringList &args, const QString &workDir)
    {
        QString command = "exec " + program;
        for (const QString &a : args)
            command += " '" + a + "'";
        command += " <'" + peerEnd + "' >'" + peerEnd + "' 2>'" + dir + "/peer-errors.log'";
        peer.setWorkingDirectory(workDir);
        peer.start("/bin/sh", {"-c", command});
        ASSERT_TRUE(peer.waitForStarted(10000));
    }
    // Reads until `count` bytes have come or the ceiling has passed.
    QByteArray readExactly(int count, int ceilingMs = 20000)
    {
        QByteArray got;
        QDeadlineTimer deadline(ceilingMs);
        while (got.size() < count && !deadline.hasExpired())
            got += port.readAvailable(count - got.size());
        return got;
    }
    // Reads single bytes until one of `wanted` arrives; returns it, or 0 on the ceiling.
    char readUntilOneOf(const QByteArray &wanted, int ceilingMs = 20000)
    {
        QDeadlineTimer deadline(ceilingMs);
        QByteArray skipped;
        while (!deadline.hasExpired()) {
            const QByteArray b = port.readAvailable(1);
            if (!b.isEmpty() && wanted.contains(b[0]))
                return b[0];
            skipped += b;
        }
        std::cerr << "waited for " << wanted.toHex().toStdString() << ", got only " << skipped.toHex().toStdString() << std::endl;
        return 0;
    }
    bool peerFinished(int *exitCode)
    {
        if (peer.state() != QProcess::NotRunning && !peer.waitForFinished(30000))
            return false;
        *exitCode = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
        return true;
    }

    QString dir, ourEnd, peerEnd;
    QProcess socat, peer;
    SerialPort port;
};

uint16_t blockCrcOf(const QByteArray &bytes)
{
    return VtYmodem::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()));
}

TEST_F(YmodemLrzsz, ReceiverDrawsTheHeaderBlockFromSbAndItsRepeatAfterNak)
{
    const QString source = dir + "/source";
    QDir().mkpath(source);
    QFile f(source + "/hello.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello ymodem\n");
    f.close();
    startPeer("/usr/bin/sb", {"hello.txt"}, source);

    PortYmodem y(port, 0, 1, 3);
    y.receiveStart();  // 'C'
    const QByteArray first = readExactly(133);
    ASSERT_EQ(first.size(), 133);
    EXPECT_EQ(uint8_t(first[0]), 0x01);
    EXPECT_EQ(uint8_t(first[1]), 0x00);
    EXPECT_EQ(uint8_t(first[2]), 0xFF);
    const QByteArray data = first.mid(3, 128);
    EXPECT_TRUE(data.startsWith(QByteArray("hello.txt\0" "13", 12)));
    const uint16_t crc = blockCrcOf(data);
    EXPECT_EQ(uint8_t(first[131]), crc >> 8);
    EXPECT_EQ(uint8_t(first[132]), crc & 0xFF);

    y.setStage(VtYmodem::StageHeader);
    y.receiveTick();  // divider 0: a repeat on every tick, here NAK
    const QByteArray second = readExactly(133);
    EXPECT_EQ(second, first);

    y.receiveTick();  // second period passes the limit of 1: cancel
    ASSERT_EQ(y.events, std::vector<int>{VtYmodem::EventTransferFailed});
    int code = 0;
    ASSERT_TRUE(peerFinished(&code));
    EXPECT_NE(code, 0);
}

// The owner's part of a transfer toward rb: header from the engine, data blocks and
// the end-of-file exchange of its own, closing block from the engine.
void sendFile(PortYmodem &y, SerialPort &port, const QByteArray &contents,
              const std::function<char(const QByteArray &)> &waitFor, const std::function<bool()> &peerGone)
{
    y.transmitStart();
    ASSERT_EQ(waitFor("C"), 'C');
    y.transmitStep();  // header block, stage 2
    ASSERT_EQ(y.getStage(), VtYmodem::StageHeader);
    // A 'C' instead of the ACK: the header was lost (a stale 'C' of the previous rb
    // can start us before this rb listens); the stepped resend sends it again.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 10);
        const char answer = waitFor(QByteArray(1, Ack) + 'C');
        ASSERT_NE(answer, 0);
        if (answer == Ack)
            break;
        y.transmitStep();
        ASSERT_EQ(y.getStage(), VtYmodem::StageHeader);
    }
    y.setStage(VtYmodem::StageData);
    ASSERT_EQ(waitFor("C"), 'C');
    // rb empties its input right after each request it sends, so an answer that comes
    // before it has done so is lost: it times out and asks again, with 'C' while it
    // has no data block yet and NAK after one. What it asks for is what goes again.
    if (!contents.isEmpty()) {
        QByteArray block = contents.left(128);
        block.append(QByteArray(128 - block.size(), char(0x1A)));
        const uint16_t crc = blockCrcOf(block);
        const QByteArray whole = QByteArray("\x01\x01\xfe", 3) + block + char(crc >> 8) + char(crc & 0xFF);
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 10);
            port.write(whole);
            const char answer = waitFor(QByteArray(1, Ack) + Nak + 'C');
            ASSERT_NE(answer, 0);
            if (answer == Ack)
                break;
        }
    }
    // End of file: EOT until acknowledged. A 'C' or NAK before the ACK is rb asking
    // again because the EOT never reached it (for an empty file it still waits for its
    // first block then); the request for the next header comes only after the ACK.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 10);
        port.write(QByteArray(1, Eot));
        const char answer = waitFor(QByteArray(1, Ack) + Nak + 'C');
        ASSERT_NE(answer, 0);
        if (answer == Ack)
            break;
    }
    y.setStage(VtYmodem::StageEndOfFile);
    ASSERT_EQ(waitFor("C"), 'C');
    y.transmitStep();  // closing block, stage 5
    EXPECT_EQ(y.getStage(), VtYmodem::StageClosing);
    // The closing block can be lost the same way: rb asks again with 'C', and the
    // engine repeats it. rb acknowledges and leaves at once, and its ACK often does
    // not reach us (its line is reset as it leaves): its leaving ends the wait, and
    // its exit status is what the test checks.
    QDeadlineTimer ceiling(TestSupport::waitCeilingMs);
    int repeats = 0;
    while (!peerGone() && !ceiling.hasExpired()) {
        const QByteArray b = port.readAvailable(1);
        if (b == QByteArray(1, Ack))
            break;
        if (b == "C") {
            ASSERT_LT(++repeats, 10);
            y.transmitStep();
            EXPECT_EQ(y.getStage(), VtYmodem::StageClosing);
        }
    }
}

struct SentFileCase { const char *name; QByteArray contents; };

TEST_F(YmodemLrzsz, TransmitterDeliversFilesToRb)
{
    const SentFileCase cases[] = {
        {"empty.bin", QByteArray()},
        {"one.bin", QByteArray("one block of data that rb must keep byte for byte\n")},
    };
    for (const SentFileCase &c : cases) {
        const QString target = TestSupport::makeTempDir("rb");
        startPeer("/usr/bin/rb", {"-vv"}, target);
        PortYmodem y(port, 0, 3, 3);
        y.header = QByteArray(c.name) + '\0' + QByteArray::number(c.contents.size());
        sendFile(y, port, c.contents, [this](const QByteArray &w) { return readUntilOneOf(w); },
                 [this] { return peer.state() == QProcess::NotRunning || peer.waitForFinished(0); });
        int code = -1;
        ASSERT_TRUE(peerFinished(&code)) << c.name;
        EXPECT_EQ(code, 0) << c.name;
        QFile got(target + "/" + c.name);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(got.readAll(), c.contents) << c.name;
        port.flushInput();
    }
}

TEST_F(YmodemLrzsz, AbortMakesRbFail)
{
    const QString target = TestSupport::makeTempDir("rb");
    startPeer("/usr/bin/rb", {}, target);
    PortYmodem y(port, 0, 3, 3);
    y.transmitStart();
    ASSERT_EQ(readUntilOneOf("C"), 'C');
    y.abort();
    // rb empties its line before each new 'C': an abort that lands just then is
    // gone and rb asks again. A 'C' after the abort says exactly that, so the
    // abort goes again (a few times at most); rb must end on one of them.
    for (int again = 0; again < 4; ++again) {
        QDeadlineTimer ceiling(TestSupport::waitCeilingMs);
        bool askedAgain = false;
        while (!askedAgain && !ceiling.hasExpired() && !peer.waitForFinished(50))
            askedAgain = port.readAvailable(64).contains('C');
        if (!askedAgain)
            break;
        y.abort();
    }
    int code = 0;
    ASSERT_TRUE(peerFinished(&code));
    EXPECT_NE(code, 0);
}

// The owners over the pseudo-terminal: one tick is one read of up to TickMs.
class SerialLine : public ByteLine
{
public:
    explicit SerialLine(SerialPort &port) : port(port) {}
    std::function<QByteArray(const QByteArray &)> fault;  // applied to each write
    void send(const QByteArray &bytes) override
    {
        const QByteArray out = fault ? fault(bytes) : bytes;
        if (!out.isEmpty())
            port.write(out);
    }
    QByteArray receive() override { return port.readAvailable(4096); }

private:
    SerialPort &port;
};

// Ticks of 50 ms at most (a read returns early when bytes come): a repeat every
// ten ticks, a time-out after 40 periods, ten errors allowed.
constexpr int TickMs = 50;
constexpr uint32_t LineDivider = 9, LinePeriods = 40, LineErrors = 10;

template <typename Owner>
void runOwner(Owner &owner, const std::function<bool()> &over = nullptr)
{
    QDeadlineTimer ceiling(TestSupport::waitCeilingMs);
    while (owner.result == ymodem::Result::Running && !ceiling.hasExpired() && !(over && over()))
        owner.poll();
}

QByteArray lineFile(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + 17) & 0xFF);
    return b;
}

struct RbDamage
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> fault;
};

std::ostream &operator<<(std::ostream &os, const RbDamage &d)
{
    return os << d.name;
}

// One case a test: each waits on rb's own two-second timer, so the cases run side by side.
class YmodemLrzszDamage : public YmodemLrzsz, public ::testing::WithParamInterface<RbDamage>
{
};

// The sender owner delivers a three-block file to rb, also when a block is
// damaged on the way once: rb asks again and the block is repeated.
TEST_P(YmodemLrzszDamage, SenderOwnerDeliversToRbThroughDamage)
{
    const RbDamage &c = GetParam();
    const QByteArray file = lineFile(3000);
    port.setTimeouts(TickMs, 2000);
    const QString target = TestSupport::makeTempDir("rb");
    // rb's own wait for the rest of a block: two seconds.
    startPeer("/usr/bin/rb", {"-t", "20"}, target);
    SerialLine line(port);
    line.fault = c.fault;
    YmodemFileSender sender(line, "three.bin", file, LineDivider, LinePeriods, LineErrors);
    // rb leaves as soon as it has the closing block; its ACK may not reach us.
    runOwner(sender, [&] {
        return sender.engine.getStage() == VtYmodem::StageClosing
               && (peer.state() == QProcess::NotRunning || peer.waitForFinished(0));
    });
    EXPECT_NE(sender.result, ymodem::Result::Failed);
    EXPECT_NE(sender.result, ymodem::Result::Cancelled);
    EXPECT_EQ(sender.engine.getStage(), VtYmodem::StageClosing);
    int code = -1;
    ASSERT_TRUE(peerFinished(&code));
    EXPECT_EQ(code, 0);
    QFile got(target + "/three.bin");
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), file);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, YmodemLrzszDamage,
    ::testing::Values(RbDamage{"clean", nullptr},
                      RbDamage{"corrupted_header", ymodem::once(ymodem::blockNumbered(0, true), ymodem::flipByte)},
                      RbDamage{"corrupted_data_block", ymodem::once(ymodem::blockNumbered(2), ymodem::flipByte)},
                      RbDamage{"truncated_data_block", ymodem::once(ymodem::blockNumbered(1), ymodem::cut)}),
    [](const ::testing::TestParamInfo<RbDamage> &info) { return std::string(info.param.name); });

// rb refuses a file it already has and cancels: the sender stops with the peer's cancel.
TEST_F(YmodemLrzsz, RbCancelsAndTheSenderStops)
{
    const QString target = TestSupport::makeTempDir("rb");
    QFile existing(target + "/taken.bin");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("already here");
    existing.close();
    port.setTimeouts(TickMs, 2000);
    startPeer("/usr/bin/rb", {}, target);
    SerialLine line(port);
    YmodemFileSender sender(line, "taken.bin", lineFile(2000), LineDivider, LinePeriods, LineErrors);
    QByteArray sent;
    line.fault = [&](const QByteArray &w) {
        sent += w;
        return w;
    };
    runOwner(sender);
    EXPECT_EQ(sender.result, ymodem::Result::Cancelled);
    EXPECT_EQ(sender.engine.getStage(), VtYmodem::StageData);  // cancelled right after the header
    EXPECT_FALSE(sent.contains(char(ymodem::Stx)));             // no data block went out
    int code = 0;
    ASSERT_TRUE(peerFinished(&code));
    QFile kept(target + "/taken.bin");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "already here");
}

// The receiver owner takes a file from sb; a block damaged on our side once is
// dropped, asked for again by the engine's tick, and repeated by sb.
TEST_F(YmodemLrzsz, ReceiverOwnerTakesAFileFromSb)
{
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "clean");
        const QString source = TestSupport::makeTempDir("sb");
        const QByteArray file = lineFile(2500);
        QFile f(source + "/from-sb.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        port.setTimeouts(TickMs, 2000);
        startPeer("/usr/bin/sb", {"from-sb.bin"}, source);
        SerialLine line(port);
        YmodemFileReceiver receiver(line, LineDivider, LinePeriods, LineErrors);
        if (damaged) {
            // The first read that holds the start of data block 2 comes damaged.
            auto done = std::make_shared<bool>(false);
            receiver.filter = [done](const QByteArray &in) {
                // sb sends 128-byte blocks (SOH); 1024-byte ones (STX) are taken alike.
                int at = in.indexOf(QByteArray("\x01\x02\xfd", 3));
                if (at < 0)
                    at = in.indexOf(QByteArray("\x02\x02\xfd", 3));
                if (*done || at < 0 || in.size() < at + 10)
                    return in;
                *done = true;
                QByteArray d = in;
                d[at + 8] = char(d[at + 8] ^ 0x01);
                return d;
            };
        }
        runOwner(receiver);
        EXPECT_EQ(receiver.result, ymodem::Result::Done);
        EXPECT_EQ(receiver.name, "from-sb.bin");
        EXPECT_EQ(receiver.contents, file);
        EXPECT_EQ(receiver.badBlocks, damaged ? 1 : 0);
        int code = -1;
        ASSERT_TRUE(peerFinished(&code));
        EXPECT_EQ(code, 0);
        port.flushInput();
    }
}

}  // namespace
