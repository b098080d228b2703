// The frame codec without a socket: frames built byte for byte as Python's
// struct builds them, and reassembly of every way a stream can be cut.
#include "remote/FrameCodec.h"
#include "RemoteTestSupport.h"
#include "veltraRemote.pb.h"

#include <QAbstractSocket>
#include <QMetaType>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// One frame as takeFrame() delivered it, kept so that a test can check header and payload after
// the codec's buffer has moved on.
struct Taken
{
    VELTRA_HEAD head;
    QByteArray payload;
};

// Takes every complete frame; handler (if any) runs for each as the transports' signal would.
FrameCodec::Result drain(FrameCodec &codec, std::vector<Taken> &out,
                         const std::function<void(const Taken &)> &handler = nullptr)
{
    for (;;) {
        Taken t;
        // The frame goes into a local of this round, so a handler that calls drain() again on the
        // same codec cannot overwrite the one it was given.
        const FrameCodec::Result r = codec.takeFrame(&t.head, &t.payload);
        if (r != FrameCodec::FrameTaken)
            return r;
        // Stored before the handler runs, so the outer list has its frame even if the handler
        // takes further ones. The result that ends the loop is returned, which lets callers tell
        // NeedMore from OutOfStep.
        out.push_back(t);
        if (handler)
            handler(t);
    }
}

// A payload with a bool, whole numbers and fractions, so its bytes vary and a shifted or lost byte
// shows up in a comparison.
QByteArray prehandlingPayload()
{
    Veltra::SetPrehandlingReq req;
    req.set_interpenable(true);
    req.set_interpbegin(200);
    req.set_interpend(3000);
    req.set_baselinelamda(100000);
    req.set_baselineorder(2.5);
    req.set_smoothlamda(7);
    req.set_smoothorder(0.125);
    return QByteArray::fromStdString(req.SerializeAsString());
}

// The header comes from pythonHeader() and not from buildFrame(), so a frame made here does not
// depend on the code it is used to check.
QByteArray withHeader(const QByteArray &payload, int id)
{
    return RemoteTest::pythonHeader(payload.size(), id) + payload;
}

} // namespace

TEST(FrameHeaderTest, DefaultHeaderIsMagicWithZeroLengthAndId)
{
    const VELTRA_HEAD head;
    EXPECT_TRUE(head.hasMagic());
    // The explicit length of 11 covers the ten letters and the zero byte after them; without it
    // the QByteArray would end before the zero.
    EXPECT_EQ(QByteArray(head.magic, 11), QByteArray("VELTRAHEAD\0", 11));
    EXPECT_EQ(head.length, 0);
    EXPECT_EQ(head.commandId, 0);
    char wire[32];
    head.writeTo(wire);
    EXPECT_EQ(QByteArray(wire, 32), RemoteTest::pythonHeader(0, 0));
}

TEST(FrameHeaderTest, HeaderBytesMatchPythonStruct)
{
    // The lengths include 2^40, which does not fit 32 bits, and 0x0102030405060708, whose bytes
    // all differ so that a wrong byte order cannot go unnoticed. The negative values check that
    // the sign survives for both fields.
    const struct
    {
        qint64 length;
        int id;
    } cases[] = {{0, 6}, {9, 1}, {16384, 44}, {qint64(1) << 40, 17}, {0x0102030405060708LL, -1}, {-5, 2147483647}};
    for (const auto &c : cases) {
        char wire[32];
        VELTRA_HEAD(c.length, c.id).writeTo(wire);
        // Compared as hex so that a failure prints readable bytes. Reading the same buffer back
        // then checks the other direction.
        EXPECT_EQ(QByteArray(wire, 32).toHex(), RemoteTest::pythonHeader(c.length, c.id).toHex())
            << "length " << c.length << " id " << c.id;
        const VELTRA_HEAD back = VELTRA_HEAD::readFrom(wire);
        EXPECT_EQ(back.length, c.length);
        EXPECT_EQ(back.commandId, c.id);
    }
}

TEST(FrameHeaderTest, SignalTypesAreRegisteredForQueuedConnections)
{
    registerRemoteMetaTypes();
    // The lookup is by name at run time, as for a queued connection, which must copy its arguments
    // by registered type. An unregistered name gives UnknownType.
    for (const char *name : {"VELTRA_HEAD", "ERemoteType", "QAbstractSocket::SocketState"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

TEST(FrameCodecTest, EmptyRequestIsABareHeaderEmittedWithAnEmptyPayload)
{
    // A message with no field set serialises to zero bytes, so the whole frame is the 32 header
    // bytes.
    const QByteArray frame = FrameCodec::buildFrame(Veltra::CollectSpectrumReq(), 6);
    EXPECT_EQ(frame.toHex(), RemoteTest::pythonHeader(0, 6).toHex());
    FrameCodec codec;
    codec.append(frame);
    std::vector<Taken> out;
    EXPECT_EQ(drain(codec, out), FrameCodec::NeedMore);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].head.commandId, 6);
    EXPECT_EQ(out[0].head.length, 0);
    EXPECT_TRUE(out[0].payload.isEmpty());
    EXPECT_EQ(codec.bufferedBytes(), 0);
}

TEST(FrameCodecTest, BuiltFrameIsHeaderAndPayloadInOneBuffer)
{
    Veltra::SetIntegralTimeReq req;
    req.set_time(1500000);
    const QByteArray frame = FrameCodec::buildFrame(req, 1);
    const QByteArray payload = QByteArray::fromStdString(req.SerializeAsString());
    EXPECT_EQ(frame.toHex(), withHeader(payload, 1).toHex());
}

TEST(FrameCodecTest, FramesOfOneInputComeOutInStreamOrder)
{
    // Ids cycle through 2, 3, 4, 2 and so on while the power grows by 37 each time. Ids repeat
    // within a run but payloads do not, so two swapped frames would be caught.
    for (int count : {2, 3, 100}) {
        QByteArray stream;
        std::vector<QByteArray> payloads;
        for (int i = 0; i < count; ++i) {
            Veltra::SetLaserPowerReq req;
            req.set_power(i * 37);
            payloads.push_back(QByteArray::fromStdString(req.SerializeAsString()));
            stream += FrameCodec::buildFrame(req, 2 + (i % 3));
        }
        FrameCodec codec;
        codec.append(stream);
        std::vector<Taken> out;
        drain(codec, out);
        ASSERT_EQ(out.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].head.commandId, 2 + (i % 3));
            EXPECT_EQ(out[i].payload, payloads[i]) << i;
        }
    }
}

TEST(FrameCodecTest, AFrameSplitAtAnyByteIsEmittedOnceWhenItsLastByteArrives)
{
    const QByteArray payload = prehandlingPayload();
    const QByteArray frame = withHeader(payload, 30);
    // Both ends are included: cut 0 appends nothing first and cut frame.size() appends nothing
    // second. Cut 32 falls exactly between header and payload, where the length is known but no
    // payload byte has come.
    for (int cut = 0; cut <= frame.size(); ++cut) {
        FrameCodec codec;
        std::vector<Taken> out;
        codec.append(frame.left(cut));
        drain(codec, out);
        EXPECT_EQ(out.size(), cut == frame.size() ? 1u : 0u) << "cut at " << cut;
        codec.append(frame.mid(cut));
        drain(codec, out);
        ASSERT_EQ(out.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(out[0].head.commandId, 30);
        EXPECT_EQ(out[0].payload, payload);
    }
    // Byte by byte: nothing until the last byte, then exactly one frame.
    FrameCodec codec;
    // The list lives across all the rounds, so its size also shows that no frame is given out
    // twice.
    std::vector<Taken> out;
    for (int i = 0; i < frame.size(); ++i) {
        codec.append(frame.constData() + i, 1);
        drain(codec, out);
        EXPECT_EQ(out.size(), i + 1 == frame.size() ? 1u : 0u) << "after byte " << i;
    }
}

TEST(FrameCodecTest, ReservedHeaderBytesAreZeroInTheEmittedHeader)
{
    // Bytes 11 to 15 and 28 to 31 are the reserved ones. Bytes 16 to 27, left alone here, carry
    // the length and the id, so the frame must still be accepted.
    QByteArray frame = withHeader(prehandlingPayload(), 30);
    for (int i = 11; i < 16; ++i)
        frame[i] = char(0xA5);
    for (int i = 28; i < 32; ++i)
        frame[i] = char(0xFF);
    FrameCodec codec;
    codec.append(frame);
    std::vector<Taken> out;
    drain(codec, out);
    ASSERT_EQ(out.size(), 1u);
    char wire[32];
    out[0].head.writeTo(wire);
    // Writing the taken header again must give the zero-filled form, which shows that the junk was
    // not carried along.
    EXPECT_EQ(QByteArray(wire, 32).toHex(), RemoteTest::pythonHeader(out[0].payload.size(), 30).toHex());
    EXPECT_EQ(out[0].payload, prehandlingPayload());
}

TEST(FrameCodecTest, AHandlerThatFeedsMoreBytesSeesOnlyTheFramesAfterItsOwn)
{
    const QByteArray a = FrameCodec::buildFrame(Veltra::GetSpectrumPixelReq(), 17);
    const QByteArray b = FrameCodec::buildFrame(Veltra::GetSpectrumStatusReq(), 18);
    const QByteArray c = FrameCodec::buildFrame(Veltra::CollectWavelengthsReq(), 31);
    FrameCodec codec;
    // The buffer starts with all of a and 10 of b's 32 bytes. Taking 17 makes the handler add b's
    // other 22 bytes and 5 of c, so the nested drain gives 18 and stops. The outer drain then
    // finds only those 5 bytes, and 31 comes once the rest is appended.
    codec.append(a + b.left(10));
    std::vector<int> seen;
    std::vector<Taken> out;
    // Held in a named std::function and captured by reference, so the handler can pass itself on
    // to the nested drain.
    std::function<void(const Taken &)> handler = [&](const Taken &t) {
        seen.push_back(t.head.commandId);
        if (t.head.commandId == 17) {
            // As a nested event loop would: more bytes arrive and are reassembled inside the handler.
            codec.append(b.mid(10) + c.left(5));
            std::vector<Taken> nested;
            drain(codec, nested, handler);
        }
    };
    drain(codec, out, handler);
    codec.append(c.mid(5));
    drain(codec, out, handler);
    EXPECT_EQ(seen, (std::vector<int>{17, 18, 31}));
    EXPECT_EQ(codec.bufferedBytes(), 0);
}

TEST(FrameCodecTest, AStreamOutOfStepIsReportedAndEmptiedWithoutAllocatingTheAnnouncedSize)
{
    // Each entry breaks one rule of the header. The 1025-byte case carries its whole payload, so
    // it is refused for its size and not for missing bytes. At 2^63-1, adding even the 32 header
    // bytes to the length would overflow a qint64.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"bad magic", RemoteTest::pythonHeader(0, 1, "VELTRAHEAX") + QByteArray(8, 'x')},
        {"lower-case magic", RemoteTest::pythonHeader(0, 1, "veltrahead")},
        {"negative length", RemoteTest::pythonHeader(-1, 1)},
        {"length above the cap", RemoteTest::pythonHeader(1025, 1) + QByteArray(1025, 'p')},
        {"2^62", RemoteTest::pythonHeader(qint64(1) << 62, 1)},
        {"2^63-1", RemoteTest::pythonHeader(std::numeric_limits<qint64>::max(), 1)},
    };
    for (const auto &c : cases) {
        FrameCodec codec;
        codec.setMaxPayload(1024);
        // A good frame goes in front of the bad bytes in the same append, so the error must not
        // cost what was already complete.
        codec.append(FrameCodec::buildFrame(Veltra::GetSpectrumPixelReq(), 17) + c.bytes);
        std::vector<Taken> out;
        EXPECT_EQ(drain(codec, out), FrameCodec::OutOfStep) << c.name;
        ASSERT_EQ(out.size(), 1u) << c.name << ": the good frame before it still counts";
        EXPECT_EQ(codec.bufferedBytes(), 0) << c.name;
        EXPECT_FALSE(codec.lastError().isEmpty()) << c.name;
    }
    // The default cap refuses 2^62 too.
    FrameCodec codec;
    EXPECT_EQ(codec.maxPayloadSize(), qint64(256) * 1024 * 1024);
    codec.append(RemoteTest::pythonHeader(qint64(1) << 62, 1));
    std::vector<Taken> out;
    EXPECT_EQ(drain(codec, out), FrameCodec::OutOfStep);
}

TEST(FrameCodecTest, APayloadExactlyAtTheCapIsAccepted)
{
    FrameCodec codec;
    // The other side of the limit from the 1025-byte case: the cap itself is still allowed.
    codec.setMaxPayload(1024);
    codec.append(withHeader(QByteArray(1024, 'q'), 38));
    std::vector<Taken> out;
    EXPECT_EQ(drain(codec, out), FrameCodec::NeedMore);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload.size(), 1024);
}

TEST(FrameCodecTest, ClearDropsAHalfFrame)
{
    const QByteArray frame = FrameCodec::buildFrame(Veltra::GetSpectrumPixelReq(), 17);
    FrameCodec codec;
    // 50 bytes are the header and 18 of the 100 payload bytes. Were they kept, the 32 bytes of the
    // next frame would be taken as payload, making 50 of 100, and no frame would come out.
    codec.append(withHeader(QByteArray(100, 'z'), 6).left(50));
    codec.clear();
    codec.append(frame);
    std::vector<Taken> out;
    drain(codec, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].head.commandId, 17);
}

TEST(FrameCodecTest, LargePayloadsComeOutWholeAloneOrFollowedByTheNextFrame)
{
    // The buffer starts uninitialised, so the loop must set every byte. The term i * 7 alone
    // repeats every 256 bytes; the shifted term changes it every 512, so a block copied to the
    // wrong place differs.
    QByteArray big(300 * 1024, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 9));
    const QByteArray next = FrameCodec::buildFrame(Veltra::GetSpectrumPixelReq(), 17);
    // The large frame is followed by nothing, by 5 bytes of the next header, or by the whole next
    // frame. Bytes beyond the large payload must stay buffered for the frame they belong to.
    for (int tail : {0, 5, int(next.size())}) {
        FrameCodec codec;
        const QByteArray stream = FrameCodec::buildFrame(big, 38) + next.left(tail);
        codec.append(stream.left(1000));
        codec.append(stream.mid(1000));
        std::vector<Taken> out;
        drain(codec, out);
        ASSERT_EQ(out.size(), tail == next.size() ? 2u : 1u) << tail;
        EXPECT_EQ(out[0].head.commandId, 38);
        EXPECT_EQ(out[0].payload, big) << tail;
        EXPECT_EQ(codec.bufferedBytes(), tail == next.size() ? 0 : tail);
        // For the full tail this appends nothing and the last frame is already id 17; otherwise it
        // completes that frame.
        codec.append(next.mid(tail));
        drain(codec, out);
        EXPECT_EQ(out.back().head.commandId, 17);
    }
}

TEST(FrameCodecTest, BytesReadStraightIntoTheBufferInUnevenPiecesGiveTheSameFrames)
{
    QByteArray big(200 * 1024, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 13 + (i >> 11));
    const QByteArray small = withHeader(QByteArray("abc"), 5);
    const QByteArray stream = small + FrameCodec::buildFrame(big, 38) + small + FrameCodec::buildFrame(big, 39);
    // Each read is offered more room than it fills, as a socket read may return less than asked.
    for (int piece : {7, 4096, 70000, int(stream.size())}) {
        FrameCodec codec;
        std::vector<Taken> out;
        for (int at = 0; at < stream.size(); at += piece) {
            const int n = qMin(piece, int(stream.size()) - at);
            // tailRoom() hands out writable space and commitTail() says how much of it was filled.
            // Only those n bytes may count, so the 100 spare ones must never show up in a frame.
            char *room = codec.tailRoom(n + 100);
            std::memcpy(room, stream.constData() + at, size_t(n));
            codec.commitTail(n);
            EXPECT_NE(drain(codec, out), FrameCodec::OutOfStep) << piece;
        }
        ASSERT_EQ(out.size(), 4u) << piece;
        const int ids[] = {5, 38, 5, 39};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out[size_t(k)].head.commandId, ids[k]) << piece;
        EXPECT_EQ(out[0].payload, QByteArray("abc"));
        EXPECT_EQ(out[1].payload, big) << piece;
        EXPECT_EQ(out[3].payload, big) << piece;
        EXPECT_EQ(codec.bufferedBytes(), 0) << piece;
    }
}

TEST(FrameCodecTest, ALargeFrameStillArrivingCountsItsHeaderAsBuffered)
{
    // A peer announcing 200 MB and sending 1,000 bytes leaves just those bytes buffered.
    FrameCodec codec;
    // 200 MB is below the default cap of 256 MB, so the header is valid and the codec waits
    // instead of reporting OutOfStep.
    codec.append(RemoteTest::pythonHeader(200 * 1024 * 1024, 8) + QByteArray(1000, 'x'));
    std::vector<Taken> out;
    EXPECT_EQ(drain(codec, out), FrameCodec::NeedMore);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(codec.bufferedBytes(), 32 + 1000);
    // The bound works out at 2147482646: the int maximum less 1 and the 1000 payload bytes
    // received. The 32 header bytes are not taken off it, although bufferedBytes() counts them.
    EXPECT_GE(codec.tailLimit(), qint64(std::numeric_limits<int>::max()) - 1 - 1000);
    codec.clear();
    EXPECT_EQ(codec.bufferedBytes(), 0);
}
