// Whole transfers between a sending and a receiving owner, each on its own engine,
// over an in-process line that can damage what the sender writes: corrupted and
// truncated blocks are asked for again by the receiver's tick and repeated by the
// sender, a peer's cancel ends the transfer on both ends, and a dead line or an
// error overflow ends it in failure.
#include "YmodemOwners.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ymodem::Result;

struct Wire
{
    QByteArray bytes;
    std::function<QByteArray(const QByteArray &)> fault;  // applied to each write
};

class WireEnd : public ByteLine
{
public:
    WireEnd(Wire &out, Wire &in) : out(out), in(in) {}
    void send(const QByteArray &bytes) override { out.bytes += out.fault ? out.fault(bytes) : bytes; }
    QByteArray receive() override
    {
        QByteArray got;
        got.swap(in.bytes);
        return got;
    }

private:
    Wire &out;
    Wire &in;
};

using ymodem::blockNumbered;
using ymodem::cut;
using ymodem::flipByte;
using ymodem::once;

QByteArray fileOf(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + 7) & 0xFF);
    return b;
}

class YmodemPair : public ::testing::Test
{
protected:
    static constexpr uint32_t Divider = 2, Periods = 4, Errors = 3;

    Wire toReceiver, toSender;
    WireEnd senderEnd{toReceiver, toSender};
    WireEnd receiverEnd{toSender, toReceiver};

    // Ticks both ends in turn until neither runs (bounded).
    static void pump(YmodemFileSender &s, YmodemFileReceiver &r)
    {
        for (int tick = 0; tick < 100000; ++tick) {
            if (s.result != Result::Running && r.result != Result::Running)
                return;
            s.poll();
            r.poll();
        }
        ADD_FAILURE() << "the transfer never ended";
    }
};

TEST_F(YmodemPair, CleanTransfersOfManySizes)
{
    for (int size : {0, 1, 127, 128, 129, 1023, 1024, 1025, 3000}) {
        SCOPED_TRACE(size);
        toReceiver = Wire();
        toSender = Wire();
        const QByteArray file = fileOf(size);
        YmodemFileSender s(senderEnd, "data.bin", file, Divider, Periods, Errors);
        YmodemFileReceiver r(receiverEnd, Divider, Periods, Errors);
        pump(s, r);
        EXPECT_EQ(s.result, Result::Done);
        EXPECT_EQ(r.result, Result::Done);
        EXPECT_EQ(r.name, "data.bin");
        EXPECT_EQ(r.contents, file);
        EXPECT_EQ(s.dataResends, 0);
        EXPECT_EQ(r.badBlocks, 0);
    }
}

struct DamageCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> fault;
    int dataResends;
    int badBlocks;
};

TEST_F(YmodemPair, DamagedBlocksAreAskedForAgain)
{
    const DamageCase cases[] = {
        {"corrupted data block", once(blockNumbered(2), flipByte), 1, 1},
        {"truncated data block", once(blockNumbered(1), cut), 1, 0},
        {"corrupted last block", once(blockNumbered(3), flipByte), 1, 1},
        {"corrupted header", once(blockNumbered(0, true), flipByte), 0, 1},
        {"truncated header", once(blockNumbered(0, true), cut), 0, 0},
        {"corrupted closing block", once(blockNumbered(0, false), flipByte), 0, 1},
        {"lost end of file", once([](const QByteArray &w) { return w == QByteArray(1, ymodem::Eot); },
                                  [](const QByteArray &) { return QByteArray(); }), 1, 0},
    };
    const QByteArray file = fileOf(2100);  // blocks of 1024, 1024 and 52 (+76 fill)
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        toReceiver = Wire();
        toSender = Wire();
        toReceiver.fault = c.fault;
        YmodemFileSender s(senderEnd, "damaged.bin", file, Divider, Periods, Errors);
        YmodemFileReceiver r(receiverEnd, Divider, Periods, Errors);
        int headerWrites = 0;
        s.engine.onWrite = [&](const QByteArray &w) { headerWrites += blockNumbered(0, true)(w) ? 1 : 0; };
        pump(s, r);
        EXPECT_EQ(s.result, Result::Done);
        EXPECT_EQ(r.result, Result::Done);
        EXPECT_EQ(r.contents, file);
        // A repeat may also come from the sender's own tick while a damaged block waits.
        EXPECT_GE(s.dataResends, c.dataResends);
        EXPECT_GE(r.badBlocks, c.badBlocks);
        if (QString(c.name).endsWith("header")) {
            EXPECT_GE(headerWrites, 2);  // the engine's stepped resend or its tick
        } else {
            EXPECT_EQ(headerWrites, 1);
        }
    }
}

TEST_F(YmodemPair, PeerCancelEndsBothEnds)
{
    const QByteArray file = fileOf(3000);
    YmodemFileSender s(senderEnd, "cancelled.bin", file, Divider, Periods, Errors);
    YmodemFileReceiver r(receiverEnd, Divider, Periods, Errors);
    r.afterBlock = [&](int number) {
        if (number == 1)
            r.cancel();  // the engine's five CAN bytes
    };
    pump(s, r);
    EXPECT_EQ(r.result, Result::Cancelled);
    EXPECT_EQ(s.result, Result::Cancelled);
    EXPECT_EQ(r.contents, file.left(1024));
    EXPECT_EQ(r.engine.getStage(), VtYmodem::StageIdle);
    // The sender stops at the cancel: at most the block it had in flight follows.
    EXPECT_LE(toReceiver.bytes.size(), 1029);
}

TEST_F(YmodemPair, DeadLineEndsInFailureOnBothEnds)
{
    int writes = 0;
    toReceiver.fault = [&](const QByteArray &w) { return ++writes <= 1 ? w : QByteArray(); };  // only the header passes
    YmodemFileSender s(senderEnd, "lost.bin", fileOf(500), Divider, Periods, Errors);
    YmodemFileReceiver r(receiverEnd, Divider, Periods, Errors);
    QByteArray receiverWrites;
    r.engine.onWrite = [&](const QByteArray &w) { receiverWrites += w; };
    pump(s, r);
    EXPECT_EQ(s.result, Result::Failed);
    EXPECT_EQ(r.result, Result::Failed);
    EXPECT_EQ(r.engine.events, std::vector<int>{VtYmodem::EventTransferFailed});
    // After the header: 'C' for the first block, then a NAK once per period, then the cancel.
    EXPECT_EQ(receiverWrites, ymodem::Crc + QByteArray(int(Periods), ymodem::Nak) + QByteArray(5, ymodem::Can));
}

// A block that never arrives intact: who gives up depends on the stage.
struct EndlessCase
{
    const char *name;
    std::function<bool(const QByteArray &)> damaged;
    Result sender;
    std::vector<int> senderEvents;
    Result receiver;
    std::vector<int> receiverEvents;
};

TEST_F(YmodemPair, BlocksThatNeverArriveIntact)
{
    const EndlessCase cases[] = {
        // The stepped resend starts its count again each time, so the header is
        // repeated for as long as the receiver asks; the receiver's connect time-out ends it.
        {"header", blockNumbered(0, true), Result::Cancelled, {VtYmodem::EventHeaderRequested},
         Result::Failed, {VtYmodem::EventConnectTimeout}},
        // Data blocks are the owner's: its own count passes the limit and it aborts.
        {"data block", blockNumbered(2), Result::Failed, {VtYmodem::EventHeaderRequested},
         Result::Cancelled, {}},
        // The closing block's counted resend passes the error limit: status 6.
        {"closing block", blockNumbered(0, false), Result::Failed,
         {VtYmodem::EventHeaderRequested, VtYmodem::EventTransferFailed}, Result::Cancelled, {}},
    };
    for (const EndlessCase &c : cases) {
        SCOPED_TRACE(c.name);
        toReceiver = Wire();
        toSender = Wire();
        toReceiver.fault = [&](const QByteArray &w) { return c.damaged(w) ? flipByte(w) : w; };
        YmodemFileSender s(senderEnd, "never.bin", fileOf(1500), Divider, Periods, Errors);
        YmodemFileReceiver r(receiverEnd, Divider, Periods, Errors);
        pump(s, r);
        EXPECT_EQ(s.result, c.sender);
        EXPECT_EQ(s.engine.events, c.senderEvents);
        if (c.sender == Result::Failed) {
            EXPECT_EQ(s.engine.getStage(), VtYmodem::StageIdle);
        }
        EXPECT_EQ(r.result, c.receiver);
        EXPECT_EQ(r.engine.events, c.receiverEvents);
        EXPECT_GE(r.badBlocks, 1);
    }
}

}  // namespace
