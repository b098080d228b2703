#pragma once

#include <cstdint>

// YMODEM (CRC variant) transfer engine for any byte channel. It keeps the protocol
// state, builds the header and closing blocks, repeats requests and blocks on a
// tick schedule and gives up with the cancel sequence after a time-out or too many
// errors. It owns no thread, no timer and never reads: the owner calls the handlers
// once per tick or when the peer's request arrives, and a subclass supplies the hooks.
// Data blocks between header and closing block, the end-of-file exchange and the
// choice of handler per incoming byte are the owner's.
class VtYmodem
{
public:
    // Protocol bytes.
    static constexpr uint8_t Soh = 0x01;
    static constexpr uint8_t Nak = 0x15;
    static constexpr uint8_t Can = 0x18;
    static constexpr uint8_t CrcRequest = 0x43;  // 'C': asks for a transfer in CRC mode

    // Statuses passed to onEvent, and the answer that lets the engine go on.
    enum Event : int {
        EventHeaderRequested = 1,  // data: 128 zeroed bytes to fill, length: their count
        EventConnectTimeout = 5,
        EventTransferFailed = 6,   // time-out or too many errors after connecting
    };
    static constexpr int AnswerGoOn = 6;

    // Stages: 0 idle, 1 connecting, 2 header block sent or expected, 3 data,
    // 4 end of file, 5 closing block sent.
    enum Stage : int { StageIdle = 0, StageConnecting = 1, StageHeader = 2, StageData = 3,
                       StageEndOfFile = 4, StageClosing = 5 };

    static constexpr uint32_t BlockDataSize = 128;
    static constexpr uint32_t MaxDataSize = 1024;
    static constexpr uint32_t FrameSize = 3 + MaxDataSize + 2;

    VtYmodem(uint32_t tickDivider, uint32_t timeoutPeriods, uint32_t errorLimit);
    virtual ~VtYmodem() = default;
    VtYmodem(const VtYmodem &) = delete;
    VtYmodem &operator=(const VtYmodem &) = delete;

    uint32_t getTickDivider() const { return tickDivider; }
    void setTickDivider(uint32_t value) { tickDivider = value; }
    uint32_t getTimeoutPeriods() const { return timeoutPeriods; }
    void setTimeoutPeriods(uint32_t value) { timeoutPeriods = value; }
    uint32_t getErrorLimit() const { return errorLimit; }
    void setErrorLimit(uint32_t value) { errorLimit = value; }

    // Clears the counters, returns to idle and writes five CAN bytes.
    void abort();
    // CRC-16/XMODEM: polynomial 0x1021, initial 0, most significant bit first, no final
    // XOR ("123456789" gives 0x31C3). Blocks carry it high byte first.
    static uint16_t crc16(const uint8_t *data, uint32_t length);

    // Receiver side.
    void receiveStart();
    void receiveTick();

    // Transmitter side.
    void transmitStart();
    void sendHeaderBlock();
    void sendClosingBlock();
    void resendCounted();
    void resendStepped();
    void transmitTick();
    void transmitStep();

    // The owner saw progress it handles itself (a data block taken or acknowledged):
    // the time-out and error counts start again, as the handlers do on theirs.
    void noteProgress() { clearCounters(); }

    // State, for the owner and for tests.
    int getStage() const { return stage; }
    void setStage(int value) { stage = value; }
    uint8_t getStageStep() const { return stageStep; }
    void setStageStep(uint8_t value) { stageStep = value ? 1 : 0; }
    uint32_t getTickCount() const { return tickCount; }
    uint32_t getErrorCount() const { return errorCount; }
    const uint8_t *getTxBuffer() const { return txBuffer; }
    uint32_t getTxLength() const { return txLength; }

protected:
    // status 1: fill data (128 zeroed bytes) with the header contents, set *length,
    // answer AnswerGoOn; statuses 5 and 6 report failures with null data and length.
    virtual int onEvent(int status, uint8_t *data, uint32_t *length) = 0;
    // For the subclass's own use; the engine never calls it.
    virtual int readBytes(uint8_t *buffer, uint32_t length) = 0;
    virtual int writeBytes(const uint8_t *buffer, uint32_t length) = 0;

private:
    void clearCounters();
    void cancel();                         // counters cleared, idle, five CAN bytes
    void writeSingle(uint8_t byte);
    void writeTx();
    // Shared tick rule: repeat every tickDivider + 1 ticks, time out after more than
    // timeoutPeriods periods. repeatByte < 0 repeats txBuffer.
    void tick(int repeatByte, int timeoutStatus);

    uint32_t tickDivider;
    uint32_t timeoutPeriods;
    uint32_t errorLimit;
    uint32_t tickCount = 0;
    uint32_t errorCount = 0;
    uint8_t stageStep = 0;
    uint32_t spareCount = 0;  // cleared with the counters; no handler reads it
    int stage = StageIdle;
    uint8_t rxBuffer[FrameSize];
    uint8_t txBuffer[FrameSize];
    uint32_t rxLength = 0;
    uint32_t txLength = 0;
};
