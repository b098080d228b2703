// The YMODEM engine driven by a peer's replies: each input byte is what the line
// brought in one tick, handed to the handler an owner picks for it ('C' starts or
// steps the transfer, ACK steps, NAK repeats, CAN aborts, anything else is a tick);
// the first bytes choose the engine's limits and the header length the owner gives.
#include "FuzzSupport.h"
#include "devices/firmware/VtYmodem.h"

#include <algorithm>
#include <cstring>

namespace {
class Engine : public VtYmodem
{
public:
    Engine(uint32_t divider, uint32_t periods, uint32_t errors, uint32_t headerLength)
        : VtYmodem(divider, periods, errors), headerLength(headerLength) {}

    uint32_t headerLength;
    uint64_t written = 0;

protected:
    int onEvent(int status, uint8_t *data, uint32_t *length) override
    {
        if (status == EventHeaderRequested) {
            FUZZ_CHECK(data && length);
            std::memset(data, 'h', std::min<uint32_t>(headerLength, BlockDataSize));
            *length = headerLength;
            return AnswerGoOn;
        }
        FUZZ_CHECK(!data && !length);
        return 0;
    }
    int readBytes(uint8_t *, uint32_t) override { return 0; }
    int writeBytes(const uint8_t *buffer, uint32_t length) override
    {
        FUZZ_CHECK(length <= FrameSize);
        volatile uint8_t last = length ? buffer[length - 1] : 0; // inside the buffer
        (void)last;
        written += length;
        return int(length);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t headerLength = data[3] < 0xF0 ? data[3] : 0xFFFFFF00u | data[3];
    Engine engine(data[0] == 0xFF ? 0xFFFFFFFFu : data[0] % 8, data[1] % 16, data[2] % 16, headerLength * 8);
    const bool receiver = data[3] & 1;
    if (receiver)
        engine.receiveStart();
    else
        engine.transmitStart();
    for (size_t i = 4; i < size; ++i) {
        switch (data[i]) {
        case VtYmodem::CrcRequest:
        case 0x06: // ACK
            if (receiver)
                engine.receiveTick();
            else
                engine.transmitStep();
            break;
        case VtYmodem::Nak:
            engine.resendCounted();
            break;
        case VtYmodem::Can:
            engine.abort();
            break;
        case 0x04: // the owner's end of file
            engine.setStage(VtYmodem::StageEndOfFile);
            engine.transmitStep();
            break;
        default:
            if (receiver)
                engine.receiveTick();
            else
                engine.transmitTick();
            break;
        }
        FUZZ_CHECK(engine.getStage() >= VtYmodem::StageIdle && engine.getStage() <= VtYmodem::StageClosing + 1);
        FUZZ_CHECK(engine.getTxLength() <= VtYmodem::FrameSize);
    }
    return 0;
}
