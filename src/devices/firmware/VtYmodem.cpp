/*
 * Runs the handshake ends of a YMODEM transfer as a state machine with one transmit buffer. The
 * block builders leave their frame in that buffer, and the tick and resend handlers send whatever
 * it holds, so a repeat is byte for byte the last frame. Sending begins with transmitStart, the
 * peer's request leads to the header block, and the owner moves the stage through the data blocks.
 * Giving up goes through cancel, which overwrites the buffer.
 */
#include "devices/firmware/VtYmodem.h"

#include <cstring>

VtYmodem::VtYmodem(uint32_t tickDivider, uint32_t timeoutPeriods, uint32_t errorLimit)
    : tickDivider(tickDivider), timeoutPeriods(timeoutPeriods), errorLimit(errorLimit)
{
    clearCounters();
    stage = StageIdle;
    std::memset(rxBuffer, 0, sizeof rxBuffer);
    std::memset(txBuffer, 0, sizeof txBuffer);
    rxLength = 0;
    txLength = 0;
}

uint16_t VtYmodem::crc16(const uint8_t *data, uint32_t length)
{
    uint16_t crc = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Each byte enters at the top of the register, since bits are shifted out from the most
        // significant end.
        crc ^= static_cast<uint16_t>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// Also drops stageStep, so an owner that wants a step must set it after any handler that calls
// this.
void VtYmodem::clearCounters()
{
    tickCount = 0;
    errorCount = 0;
    stageStep = 0;
    spareCount = 0;
}

void VtYmodem::writeSingle(uint8_t byte)
{
    writeBytes(&byte, 1);
}

void VtYmodem::writeTx()
{
    writeBytes(txBuffer, txLength);
}

void VtYmodem::cancel()
{
    clearCounters();
    stage = StageIdle;
    std::memset(txBuffer, Can, 5);
    txLength = 5;
    writeTx();
}

void VtYmodem::abort()
{
    cancel();
}

// With a divider of 9 and 3 periods, the repeat goes out at ticks 10, 20 and 30, and tick 40
// cancels because 40 / 10 exceeds 3.
void VtYmodem::tick(int repeatByte, int timeoutStatus)
{
    const uint64_t period = uint64_t(tickDivider) + 1;  // a divider of 0xFFFFFFFF must not wrap to 0
    tickCount += 1;
    const uint64_t periods = tickCount / period;
    if (periods > timeoutPeriods) {
        // Cancelling comes first, so the hook finds the engine idle and a transfer it starts is
        // not wiped afterwards.
        cancel();
        onEvent(timeoutStatus, nullptr, nullptr);
    } else if (tickCount % period == 0) {
        if (repeatByte >= 0)
            writeSingle(static_cast<uint8_t>(repeatByte));
        else
            writeTx();
    }
}

void VtYmodem::receiveStart()
{
    clearCounters();
    stage = StageConnecting;
    writeSingle(CrcRequest);
}

void VtYmodem::receiveTick()
{
    if (stage == StageIdle)
        receiveStart();
    else if (stage == StageConnecting)
        tick(CrcRequest, EventConnectTimeout);
    else
        tick(Nak, EventTransferFailed);
}

// Sends nothing: the receiver opens the exchange, and its request is what leads to the header
// block.
void VtYmodem::transmitStart()
{
    clearCounters();
    stage = StageConnecting;
}

void VtYmodem::sendHeaderBlock()
{
    uint8_t *data = txBuffer + 3;
    // Zeroing clears what an earlier frame left, so the hook has to write only the bytes it needs.
    std::memset(data, 0, BlockDataSize);
    txLength = 0;
    const int answer = onEvent(EventHeaderRequested, data, &txLength);
    // A length beyond the data room would send bytes past the buffer: refuse it like a
    // refused header.
    if (answer != AnswerGoOn || txLength > MaxDataSize) {
        cancel();
        return;
    }
    // Only the data bytes enter the CRC, not the three bytes in front.
    const uint16_t crc = crc16(data, txLength);
    clearCounters();
    stage = StageHeader;
    txBuffer[0] = Soh;
    // Block number 0 and its complement 0xFF let the receiver check the number.
    txBuffer[1] = 0x00;
    txBuffer[2] = 0xFF;
    txBuffer[3 + txLength] = static_cast<uint8_t>(crc >> 8);
    txBuffer[4 + txLength] = static_cast<uint8_t>(crc & 0xFF);
    // Three bytes in front and two of CRC: 128 data bytes make a frame of 133.
    txLength += 5;
    writeTx();
}

// An all-zero block in place of another header tells the receiver that no file follows. Its CRC is
// 0, since the register starts at 0 and nothing sets a bit.
void VtYmodem::sendClosingBlock()
{
    std::memset(txBuffer + 3, 0, BlockDataSize);
    const uint16_t crc = crc16(txBuffer + 3, BlockDataSize);
    clearCounters();
    stage = StageClosing;
    txBuffer[0] = Soh;
    txBuffer[1] = 0x00;
    txBuffer[2] = 0xFF;
    txBuffer[3 + BlockDataSize] = static_cast<uint8_t>(crc >> 8);
    txBuffer[4 + BlockDataSize] = static_cast<uint8_t>(crc & 0xFF);
    txLength = BlockDataSize + 5;
    writeTx();
}

// A limit of 3 allows three resends; the fourth call cancels and reports the failure.
void VtYmodem::resendCounted()
{
    errorCount += 1;
    if (errorCount > errorLimit) {
        cancel();
        onEvent(EventTransferFailed, nullptr, nullptr);
    } else {
        writeTx();
    }
}

void VtYmodem::resendStepped()
{
    const uint32_t n = errorCount + 1;
    // The counts are reset one by one because clearCounters would also zero stageStep, which is
    // still needed below.
    tickCount = 0;
    errorCount = 0;
    spareCount = 0;
    if (n > errorLimit) {
        cancel();
        onEvent(EventTransferFailed, nullptr, nullptr);
    } else {
        // With stageStep 1 the header stage advances to data (2 to 3) while the same frame goes
        // out once more; with 0 the stage stays.
        stage += stageStep;
        writeTx();
    }
}

void VtYmodem::transmitTick()
{
    // -1 selects the whole buffered frame for the repeat instead of a single byte.
    tick(-1, EventTransferFailed);
}

// Picks one handler by the current stage. The closing stage and any value outside the list fall to
// the counted resend, so repeated calls there end at the error limit.
void VtYmodem::transmitStep()
{
    switch (stage) {
    case StageIdle: transmitStart(); break;
    case StageConnecting: sendHeaderBlock(); break;
    case StageHeader: resendStepped(); break;
    case StageData: transmitTick(); break;
    case StageEndOfFile: sendClosingBlock(); break;
    default: resendCounted(); break;
    }
}
