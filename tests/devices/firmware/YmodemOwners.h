#pragma once

// Small YMODEM owners for tests: a file sender and a file receiver, each built on
// the engine, doing the parts the engine leaves to its owner (reading the line and
// choosing the handler per byte, data blocks, the end-of-file exchange). One
// poll() is one tick: the line is read once, and with nothing read the engine's
// tick handler runs.
#include "devices/firmware/VtYmodem.h"

#include <QByteArray>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// The byte line between the two ends.
class ByteLine
{
public:
    virtual ~ByteLine() = default;
    virtual void send(const QByteArray &bytes) = 0;
    // What has arrived (may wait up to one tick); possibly nothing.
    virtual QByteArray receive() = 0;
};

// An engine whose hooks write to a line and record events.
class LineYmodem : public VtYmodem
{
public:
    LineYmodem(ByteLine &line, uint32_t divider, uint32_t periods, uint32_t errors)
        : VtYmodem(divider, periods, errors), line(line) {}

    QByteArray header;                                 // the header block's contents
    std::vector<int> events;
    std::function<void(const QByteArray &)> onWrite;   // sees every write

protected:
    int onEvent(int status, uint8_t *data, uint32_t *length) override
    {
        events.push_back(status);
        if (status == EventHeaderRequested && data && length) {
            std::copy(header.constBegin(), header.constBegin() + std::min<int>(header.size(), BlockDataSize), data);
            *length = BlockDataSize;
            return AnswerGoOn;
        }
        return 0;
    }
    int readBytes(uint8_t *, uint32_t) override { return 0; }
    int writeBytes(const uint8_t *buffer, uint32_t length) override
    {
        const QByteArray bytes(reinterpret_cast<const char *>(buffer), int(length));
        if (onWrite)
            onWrite(bytes);
        line.send(bytes);
        return int(length);
    }

private:
    ByteLine &line;
};

namespace ymodem {
constexpr char Soh = 0x01;
constexpr char Stx = 0x02;
constexpr char Eot = 0x04;
constexpr char Ack = 0x06;
constexpr char Nak = 0x15;
constexpr char Can = 0x18;
constexpr char Crc = 'C';
constexpr char Pad = 0x1A;

inline uint16_t crcOf(const QByteArray &bytes)
{
    return VtYmodem::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()));
}

// A block: SOH for 128 data bytes, STX for 1024, number, complement, data, CRC high, low.
inline QByteArray block(uint8_t number, const QByteArray &data)
{
    const uint16_t crc = crcOf(data);
    QByteArray b;
    b += data.size() == 128 ? Soh : Stx;
    b += char(number);
    b += char(~number);
    b += data;
    b += char(crc >> 8);
    b += char(crc & 0xFF);
    return b;
}

enum class Result { Running, Done, Cancelled, Failed };

// Damages the first write that `matches`, once.
inline std::function<QByteArray(const QByteArray &)> once(std::function<bool(const QByteArray &)> matches,
                                                    std::function<QByteArray(const QByteArray &)> damage)
{
    auto done = std::make_shared<bool>(false);
    return [=](const QByteArray &w) {
        if (*done || !matches(w))
            return w;
        *done = true;
        return damage(w);
    };
}

// Whether a write is block `number`; for block 0 the header (a name) or the closing block.
inline std::function<bool(const QByteArray &)> blockNumbered(int number, bool header = false)
{
    return [=](const QByteArray &w) {
        if (w.size() < 133 || (w[0] != Soh && w[0] != Stx) || uint8_t(w[1]) != number)
            return false;
        // Block 0 is both the header (a name) and the closing block (all zeros).
        return number != 0 || (w[3] != 0) == header;
    };
}

inline QByteArray flipByte(const QByteArray &w)
{
    QByteArray d = w;
    d[w.size() / 2] = char(d[w.size() / 2] ^ 0x20);
    return d;
}

inline QByteArray cut(const QByteArray &w)
{
    return w.left(w.size() / 3);
}

} // namespace ymodem

class YmodemFileSender
{
public:
    YmodemFileSender(ByteLine &line, const QByteArray &name, const QByteArray &contents, uint32_t divider,
                     uint32_t periods, uint32_t errors)
        : engine(line, divider, periods, errors), line(line), contents(contents)
    {
        engine.header = name + '\0' + QByteArray::number(contents.size());
        for (int at = 0; at < contents.size(); at += 1024) {
            QByteArray data = contents.mid(at, 1024);
            const int room = data.size() <= 128 ? 128 : 1024;
            data.append(QByteArray(room - data.size(), ymodem::Pad));
            blocks.append(ymodem::block(uint8_t(blocks.size() + 1), data));
        }
        engine.transmitStart();
    }

    LineYmodem engine;
    ymodem::Result result = ymodem::Result::Running;
    int dataResends = 0;
    std::function<QByteArray(const QByteArray &)> filter;  // changes what the owner sends (faults)

    void poll()
    {
        if (result != ymodem::Result::Running)
            return;
        const QByteArray in = line.receive();
        if (in.isEmpty()) {
            idle();
        } else {
            silentTicks = 0;
            for (char b : in) {
                handle(b);
                if (result != ymodem::Result::Running)
                    break;
            }
        }
        if (result == ymodem::Result::Running && !engine.events.empty()
            && engine.events.back() == VtYmodem::EventTransferFailed)
            result = ymodem::Result::Failed;
    }

private:
    void send(const QByteArray &bytes) { line.send(filter ? filter(bytes) : bytes); }
    void sendCurrent() { send(eotSent ? QByteArray(1, ymodem::Eot) : blocks[current - 1]); }
    void resend()
    {
        if (++ownErrors > int(engine.getErrorLimit())) {
            engine.abort();
            result = ymodem::Result::Failed;
            return;
        }
        ++dataResends;
        sendCurrent();
    }
    void next()
    {
        ownErrors = 0;
        engine.noteProgress();
        if (current < blocks.size()) {
            ++current;
            send(blocks[current - 1]);
        } else {
            engine.setStage(VtYmodem::StageEndOfFile);
            eotSent = true;
            send(QByteArray(1, ymodem::Eot));
        }
    }
    void handle(char b)
    {
        if (b == ymodem::Can) {
            if (++cans >= 2)
                result = ymodem::Result::Cancelled;
            return;
        }
        cans = 0;
        switch (engine.getStage()) {
        case VtYmodem::StageConnecting:
            if (b == ymodem::Crc)
                engine.transmitStep();  // header block
            break;
        case VtYmodem::StageHeader:
            if (b == ymodem::Ack) {
                engine.setStage(VtYmodem::StageData);
                engine.noteProgress();
            } else if (b == ymodem::Nak || b == ymodem::Crc) {
                engine.transmitStep();  // header again, counted
            }
            break;
        case VtYmodem::StageData:
            if (started && b == ymodem::Ack)
                next();
            else if (!started && b == ymodem::Crc) {
                started = true;
                next();
            } else if (started && (b == ymodem::Nak || b == ymodem::Crc))
                resend();
            break;
        case VtYmodem::StageEndOfFile:
            // The request for the closing block follows the ACK of the EOT; a NAK or a
            // 'C' before that ACK asks for the EOT again (a receiver that empties its
            // input after each request may have dropped it).
            if (b == ymodem::Ack) {
                eotAcked = true;
                engine.noteProgress();
            } else if (b == ymodem::Crc && eotAcked) {
                engine.transmitStep();  // closing block
            } else if (b == ymodem::Nak || b == ymodem::Crc) {
                resend();  // EOT again
            }
            break;
        case VtYmodem::StageClosing:
            if (b == ymodem::Ack)
                result = ymodem::Result::Done;
            else if (b == ymodem::Nak || b == ymodem::Crc)
                engine.transmitStep();  // closing block again, counted
            break;
        default:
            result = ymodem::Result::Failed;
            break;
        }
    }
    void idle()
    {
        const int stage = engine.getStage();
        if (stage == VtYmodem::StageData || stage == VtYmodem::StageEndOfFile) {
            // Data and end of file are the owner's: give up after as long as the engine would.
            const uint64_t limit = (uint64_t(engine.getTimeoutPeriods()) + 1) * (uint64_t(engine.getTickDivider()) + 1);
            if (uint64_t(++silentTicks) > limit) {
                engine.abort();
                result = ymodem::Result::Failed;
            }
            return;
        }
        engine.transmitTick();
    }

    ByteLine &line;
    QByteArray contents;
    QVector<QByteArray> blocks;
    int current = 0;  // block being sent, from 1
    bool started = false;
    bool eotSent = false;
    bool eotAcked = false;
    int ownErrors = 0;
    int silentTicks = 0;
    int cans = 0;
};

class YmodemFileReceiver
{
public:
    YmodemFileReceiver(ByteLine &line, uint32_t divider, uint32_t periods, uint32_t errors)
        : engine(line, divider, periods, errors), line(line)
    {
        // A NAK or 'C' asks for the block again: a partial one will not be completed.
        engine.onWrite = [this](const QByteArray &w) {
            if (w.size() == 1 && (w[0] == ymodem::Nak || w[0] == ymodem::Crc))
                pending.clear();
        };
        engine.receiveStart();
    }

    LineYmodem engine;
    ymodem::Result result = ymodem::Result::Running;
    QByteArray name;
    QByteArray contents;
    int badBlocks = 0;
    std::function<QByteArray(const QByteArray &)> filter;  // changes what the owner reads (faults)
    std::function<void(int)> afterBlock;                   // called with each data block number taken

    void cancel()
    {
        engine.abort();
        result = ymodem::Result::Cancelled;
    }

    void poll()
    {
        if (result != ymodem::Result::Running)
            return;
        QByteArray in = line.receive();
        if (filter && !in.isEmpty())
            in = filter(in);
        if (in.isEmpty()) {
            engine.receiveTick();
        } else {
            pending += in;
            process();
        }
        if (result == ymodem::Result::Running && !engine.events.empty())
            result = ymodem::Result::Failed;  // 5 or 6: the engine gave up
    }

private:
    void ack() { line.send(QByteArray(1, ymodem::Ack)); }
    void process()
    {
        while (!pending.isEmpty() && result == ymodem::Result::Running) {
            const char b = pending[0];
            if (b == ymodem::Can) {
                if (pending.size() < 2)
                    return;
                if (pending[1] == ymodem::Can) {
                    result = ymodem::Result::Cancelled;
                    return;
                }
                pending.remove(0, 1);
            } else if (b == ymodem::Eot) {
                pending.remove(0, 1);
                if (engine.getStage() == VtYmodem::StageData) {
                    ack();
                    contents.truncate(declaredSize);
                    engine.receiveStart();  // 'C' for the closing block
                    engine.setStage(VtYmodem::StageEndOfFile);
                } else if (engine.getStage() == VtYmodem::StageEndOfFile) {
                    ack();  // our ACK was lost
                }
            } else if (b == ymodem::Soh || b == ymodem::Stx) {
                const int data = b == ymodem::Soh ? 128 : 1024;
                if (pending.size() < data + 5)
                    return;  // the rest may come; if not, the tick asks again
                const QByteArray whole = pending.left(data + 5);
                pending.remove(0, data + 5);
                const uint8_t number = uint8_t(whole[1]);
                const QByteArray payload = whole.mid(3, data);
                const uint16_t crc = uint16_t(uint8_t(whole[data + 3]) << 8 | uint8_t(whole[data + 4]));
                if (uint8_t(whole[2]) != uint8_t(~number) || crc != ymodem::crcOf(payload)) {
                    ++badBlocks;  // dropped; the tick's NAK asks for it again
                    pending.clear();
                    continue;
                }
                take(number, payload);
            } else {
                pending.remove(0, 1);
            }
        }
    }
    void take(uint8_t number, const QByteArray &payload)
    {
        const int stage = engine.getStage();
        if (stage == VtYmodem::StageConnecting || stage == VtYmodem::StageEndOfFile) {
            if (number != 0)
                return;
            const int end = payload.indexOf('\0');
            const QByteArray blockName = payload.left(end);
            ack();
            if (blockName.isEmpty()) {
                result = ymodem::Result::Done;  // closing block
                return;
            }
            name = blockName;
            QByteArray size = payload.mid(end + 1);
            for (int i = 0; i < size.size(); ++i) {
                if (size[i] == ' ' || size[i] == '\0') {
                    size.truncate(i);
                    break;
                }
            }
            declaredSize = size.toInt();
            contents.clear();
            expected = 1;
            engine.receiveStart();  // 'C' for the first data block
            engine.setStage(VtYmodem::StageData);
            return;
        }
        if (number == expected) {
            contents += payload;
            ack();
            engine.noteProgress();
            ++expected;
            if (afterBlock)
                afterBlock(number);
        } else if (number == uint8_t(expected - 1) || (number == 0 && expected == 1)) {
            ack();  // a repeat after a lost ACK
        } else {
            engine.abort();
            result = ymodem::Result::Failed;
        }
    }

    ByteLine &line;
    QByteArray pending;
    uint8_t expected = 1;
    int declaredSize = 0;
};
