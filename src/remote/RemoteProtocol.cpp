/*
 * Converts the frame header between its in-memory record and the little-endian wire bytes, and
 * sorts command ids into known and reserved. Sending goes through writeTo; receiving goes through
 * readFrom and then hasMagic, since readFrom accepts whatever bytes it gets. Both directions share
 * two byte helpers that do not depend on the host's byte order.
 */
#include "remote/RemoteProtocol.h"

#include <QAbstractSocket>

#include <cstring>

namespace RemoteFrameFormat {
const char Magic[MagicSize] = {'V', 'E', 'L', 'T', 'R', 'A', 'H', 'E', 'A', 'D', '\0'};
}

namespace {

// Lowest byte first: value 0x0102 in 2 bytes gives 02 01.
void putLittle(char *out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xff);
}

quint64 getLittle(const char *in, int bytes)
{
    quint64 value = 0;
    // Through quint8 because char may be signed: a byte of 0xF0 would otherwise widen to a
    // negative number and set all the higher bits.
    for (int i = 0; i < bytes; ++i)
        value |= quint64(quint8(in[i])) << (8 * i);
    return value;
}

} // namespace

VELTRA_HEAD::VELTRA_HEAD()
    : VELTRA_HEAD(0, 0)
{
}

VELTRA_HEAD::VELTRA_HEAD(qint64 payloadLength, qint32 id)
{
    // Zero the whole record first so the alignment bytes hold nothing stray either.
    std::memset(static_cast<void *>(this), 0, sizeof(*this));
    std::memcpy(magic, RemoteFrameFormat::Magic, RemoteFrameFormat::MagicSize);
    length = payloadLength;
    commandId = id;
}

bool VELTRA_HEAD::hasMagic() const
{
    return std::memcmp(magic, RemoteFrameFormat::Magic, RemoteFrameFormat::MagicSize) == 0;
}

void VELTRA_HEAD::writeTo(char *out) const
{
    std::memset(out, 0, RemoteFrameFormat::HeaderSize);
    std::memcpy(out, magic, RemoteFrameFormat::MagicSize);
    putLittle(out + 16, quint64(length), 8);
    putLittle(out + 24, quint64(quint32(commandId)), 4);
}

VELTRA_HEAD VELTRA_HEAD::readFrom(const char *in)
{
    VELTRA_HEAD head(qint64(getLittle(in + 16, 8)), qint32(quint32(getLittle(in + 24, 4))));
    // Replaces the constructor's magic with the received one, so that hasMagic judges the peer's
    // bytes.
    std::memcpy(head.magic, in, RemoteFrameFormat::MagicSize);
    return head;
}

bool isKnownRemoteCommand(int id)
{
    return id >= commandNumber(RemoteCommandId::SetIntegralTime)
        && id <= commandNumber(RemoteCommandId::GetTheProcessedSpectrum);
}

bool isReservedRemoteCommand(int id)
{
    return id >= commandNumber(RemoteCommandId::Reserved25) && id <= commandNumber(RemoteCommandId::Reserved27);
}

void registerRemoteMetaTypes()
{
    // A static initialiser runs once, so repeated calls register nothing again.
    static const bool registered = [] {
        qRegisterMetaType<VELTRA_HEAD>("VELTRA_HEAD");
        qRegisterMetaType<ERemoteType>("ERemoteType");
        qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
        qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
        return true;
    }();
    Q_UNUSED(registered);
}
