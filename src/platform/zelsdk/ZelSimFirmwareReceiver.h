#pragma once

#include <QByteArray>

#include <cstdint>

// What a simulated device's firmware receiver does wrong, for tests. Packet
// faults apply to one data packet (index from 1) of faultPart; 0 switches a
// fault off.
struct ZelSimFirmwareFaults
{
    int announcementAnswer = -1;  // byte answered to every announcement; -1: the right acceptance
    int faultPart = 1;
    int zeroStatusAt = 0;   // answered with its index and status 0
    int wrongIndexAt = 0;   // answered with status 1 but the index plus one
    int silentAt = 0;       // not answered at all
    int failedWriteAt = 0;  // the write moves one byte less and the device does not take the packet
};

// The device side of the firmware upgrade transfer on the raw endpoints: part
// announcements (0xFE part 1, 0xFD part 2; size uint32 LE; packet count uint16
// LE) are accepted with 0xEF / 0xDF, data packets (index uint16 LE from 1,
// 60 or 32 bytes, CRC-16/MODBUS of index and chunk, LE) are answered with the
// index and status 1 once sequence and CRC check out. It can only receive:
// anything it cannot take (a packet out of sequence, a bad CRC, a wrong size, a
// packet count that does not fit the size, data with no part announced) is
// answered with status 0, never accepted. The parts received are kept with the
// fill removed. Not locked itself: the SDK object serialises access.
class ZelSimFirmwareReceiver
{
public:
    static constexpr int Part1Chunk = 60;
    static constexpr int Part2Chunk = 32;

    ZelSimFirmwareFaults faults;

    // Takes one packet written to endpoint 1. Answers the packet the device sends
    // back on endpoint 0x81 (empty: none); *writeFails is set when the scripted
    // fault makes this write fail, and then nothing is taken or answered.
    QByteArray take(const QByteArray &packet, bool *writeFails);

    // Part 1 or 2 as received so far (complete once its last packet was accepted).
    QByteArray part(int n) const;
    // Whether every announced packet of the part has been accepted.
    bool partComplete(int n) const;

    // CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
    static uint16_t modbusCrc(const uint8_t *data, int length);

private:
    QByteArray answerData(uint16_t index, uint8_t status) const;

    int currentPart = 0;  // 0: no part announced
    uint32_t announcedSize = 0;
    uint16_t announcedCount = 0;
    uint16_t nextIndex = 1;
    QByteArray received[2];
    bool complete[2] = { false, false };
};
