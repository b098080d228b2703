// The escaped frame codec: decoding any bytes, and encoding then decoding gives
// back the body of the template.
#include "platform/serialport/EscapedFrameCodec.h"
#include "FuzzSupport.h"

// Uses the same input twice: as a received frame to decode, then as a template to encode and
// decode again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray decoded = EscapedFrameCodec::decodeFrame(bytes);
    FUZZ_CHECK(decoded.size() <= bytes.size());
    QByteArray into;
    EscapedFrameCodec::unescapeInto(bytes.constData(), bytes.size(), into);
    FUZZ_CHECK(into == EscapedFrameCodec::unescape(bytes));

    const QByteArray frame = EscapedFrameCodec::encodeFrame(bytes);
    FUZZ_CHECK(frame.size() >= 2 && frame.front() == EscapedFrameCodec::Start && frame.back() == EscapedFrameCodec::End);
    // Between the two delimiters neither marker value may remain, or a receiver could mistake
    // payload for a frame boundary.
    FUZZ_CHECK(!frame.mid(1, frame.size() - 2).contains(EscapedFrameCodec::Start));
    FUZZ_CHECK(!frame.mid(1, frame.size() - 2).contains(EscapedFrameCodec::End));
    // The template's outer bytes are not body: five bytes give the middle three, while fewer than
    // two give an empty body.
    const QByteArray body = bytes.size() >= 2 ? bytes.mid(1, bytes.size() - 2) : QByteArray();
    const QByteArray back = EscapedFrameCodec::decodeFrame(frame);
    FUZZ_CHECK(back.mid(1, back.size() - 2) == body);
    return 0;
}
