/*
 * Plays the receiving end of a two-part firmware transfer, one packet per call to take. An
 * announcement selects a part and resets its buffer and the expected index; each data packet is
 * then checked against that state and appended, and the packet whose index equals the announced
 * count closes the part. Scripted faults are weighed before a packet is stored, except the wrong
 * index, which alters only the answer.
 */
#include "platform/zelsdk/ZelSimFirmwareReceiver.h"

namespace {
constexpr uint8_t AnnouncePart1 = 0xFE;
constexpr uint8_t AnnouncePart2 = 0xFD;
constexpr uint8_t AcceptPart1 = 0xEF;
constexpr uint8_t AcceptPart2 = 0xDF;
constexpr int AnnouncementSize = 7;

// Each byte passes through uint8_t first, since a signed char of 0x80 or more would otherwise
// spread its sign into the higher bytes. The caller ensures that four bytes exist from the offset
// on.
uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
} // namespace

uint16_t ZelSimFirmwareReceiver::modbusCrc(const uint8_t *data, int length)
{
    // The byte enters the low half and bits leave at the low end, as the reflected polynomial
    // requires; a length of 0 returns 0xFFFF.
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

QByteArray ZelSimFirmwareReceiver::answerData(uint16_t index, uint8_t status) const
{
    QByteArray answer(3, '\0');
    answer[0] = char(index & 0xFF);
    answer[1] = char(index >> 8);
    answer[2] = char(status);
    return answer;
}

QByteArray ZelSimFirmwareReceiver::take(const QByteArray &packet, bool *writeFails)
{
    *writeFails = false;
    const uint8_t first = packet.isEmpty() ? 0 : uint8_t(packet[0]);
    if (packet.size() == AnnouncementSize && (first == AnnouncePart1 || first == AnnouncePart2)) {
        const int n = first == AnnouncePart1 ? 1 : 2;
        const uint32_t size = le32(packet, 1);
        const uint16_t count = le16(packet, 5);
        const int chunk = n == 1 ? Part1Chunk : Part2Chunk;
        // Rounds up: 100 bytes in chunks of 60 need (100 + 59) / 60 = 2 packets. 64 bits keep the
        // sum from wrapping for sizes near 2^32.
        const uint64_t needed = (uint64_t(size) + uint64_t(chunk) - 1) / uint64_t(chunk);
        // A new announcement drops what this part held, even in mid-transfer; the other part's
        // bytes stay.
        received[n - 1].clear();
        complete[n - 1] = false;
        if (needed != count) {
            // A count that does not fit the size cannot be received.
            currentPart = 0;
            return QByteArray(1, '\0');
        }
        currentPart = n;
        announcedSize = size;
        announcedCount = count;
        nextIndex = 1;
        // An empty part has no last packet to complete it, so it is complete at once.
        complete[n - 1] = count == 0;
        if (count == 0)
            currentPart = 0;
        // The state is already set here, so data packets are still taken after a scripted answer.
        if (faults.announcementAnswer >= 0)
            return QByteArray(1, char(uint8_t(faults.announcementAnswer)));
        return QByteArray(1, char(n == 1 ? AcceptPart1 : AcceptPart2));
    }

    const int chunk = currentPart == 2 ? Part2Chunk : Part1Chunk;
    const uint16_t index = packet.size() >= 2 ? le16(packet, 0) : 0;
    // Index, chunk and CRC make 64 bytes for part 1 and 36 for part 2.
    if (currentPart == 0 || packet.size() != chunk + 4)
        return answerData(index, 0);

    const bool faulted = faults.faultPart == currentPart;
    if (faulted && faults.failedWriteAt == index) {
        *writeFails = true;
        return QByteArray();
    }
    if (faulted && faults.silentAt == index)
        return QByteArray();
    if (faulted && faults.zeroStatusAt == index)
        return answerData(index, 0);

    const auto *bytes = reinterpret_cast<const uint8_t *>(packet.constData());
    const uint16_t crc = le16(packet, chunk + 2);
    // A refused packet leaves nextIndex alone, so the same index can be sent again.
    if (index != nextIndex || crc != modbusCrc(bytes, chunk + 2))
        return answerData(index, 0);

    QByteArray &part = received[currentPart - 1];
    part.append(packet.mid(2, chunk));
    ++nextIndex;
    const uint16_t answered = faulted && faults.wrongIndexAt == index ? uint16_t(index + 1) : index;
    if (index == announcedCount) {
        // With 100 bytes announced, two chunks give 120, and the last 20 are cut.
        part.truncate(int(announcedSize));  // the fill of the last chunk
        complete[currentPart - 1] = true;
        currentPart = 0;
    }
    return answerData(answered, 1);
}

QByteArray ZelSimFirmwareReceiver::part(int n) const
{
    return n == 1 || n == 2 ? received[n - 1] : QByteArray();
}

bool ZelSimFirmwareReceiver::partComplete(int n) const
{
    return (n == 1 || n == 2) && complete[n - 1];
}
