/*
 * Converts frames between plain and escaped form, handling the two outer bytes apart from the
 * body. Both decoding functions rely on unescapeInto, which appends to the caller's buffer. No
 * state is kept, and malformed input is not reported.
 */
#include "platform/serialport/EscapedFrameCodec.h"

namespace EscapedFrameCodec {

QByteArray encodeFrame(const QByteArray &unescapedFrame)
{
    QByteArray out;
    // Worst case, every body byte doubles, so appending never reallocates.
    out.reserve(2 * unescapedFrame.size() + 2);
    out.append(Start);
    for (int i = 1; i + 1 < unescapedFrame.size(); ++i) {
        const char b = unescapedFrame.at(i);
        if (b == Start) {
            out.append(Escape);
            out.append(char(0xE7));
        } else if (b == End) {
            out.append(Escape);
            out.append(char(0xE8));
        } else if (b == Escape) {
            out.append(Escape);
            out.append(char(0x00));
        } else {
            out.append(b);
        }
    }
    out.append(End);
    return out;
}

void unescapeInto(const char *bytes, int length, QByteArray &out)
{
    const int start = out.size();
    // Unescaping never lengthens data, so length bytes suffice; bytes must not point into out,
    // which may move here.
    out.resize(start + length);
    char *dst = out.data() + start;
    int n = 0;
    int i = 0;
    while (i < length) {
        const char b = bytes[i];
        if (b == Escape && i + 1 < length) {
            // Unsigned, because a signed char holding 0xE7 would compare as negative.
            const unsigned char next = static_cast<unsigned char>(bytes[i + 1]);
            if (next == 0xE7) {
                dst[n++] = Start;
                i += 2;
                continue;
            }
            if (next == 0xE8) {
                dst[n++] = End;
                i += 2;
                continue;
            }
            if (next == 0x00) {
                dst[n++] = Escape;
                i += 2;
                continue;
            }
        }
        // After an unknown pair only the escape is consumed: DB DB E7 gives DB BD.
        dst[n++] = b;
        ++i;
    }
    out.resize(start + n);
}

QByteArray unescape(const QByteArray &bytes)
{
    QByteArray out;
    unescapeInto(bytes.constData(), bytes.size(), out);
    return out;
}

QByteArray decodeFrame(const QByteArray &frame)
{
    // Below two bytes, the body length would be negative.
    if (frame.size() < 2)
        return frame;
    QByteArray out;
    out.reserve(frame.size());
    out.append(frame.at(0));
    unescapeInto(frame.constData() + 1, frame.size() - 2, out);
    out.append(frame.at(frame.size() - 1));
    return out;
}

} // namespace EscapedFrameCodec
