#pragma once

#include <QByteArray>

// The escaped frame shared by the serial spectrometer and the serial lasers:
//   0xBD | body | 0xBE
// Inside the body 0xBD travels as DB E7, 0xBE as DB E8 and 0xDB as DB 00, so the
// start and end bytes never occur inside a frame.
namespace EscapedFrameCodec {
constexpr char Start = char(0xBD);
constexpr char End = char(0xBE);
constexpr char Escape = char(0xDB);

// Writes 0xBD, every byte of the unescaped frame from the second to the last but
// one escaped, then 0xBE; the template's own first and last bytes are not copied.
// A template shorter than two bytes gives the empty frame 0xBD 0xBE.
QByteArray encodeFrame(const QByteArray &unescapedFrame);

// Undoes the escapes byte by byte: DB E7 → BD, DB E8 → BE, DB 00 → DB; a 0xDB
// followed by any other byte, or as the last byte, stays as it is.
QByteArray unescape(const QByteArray &bytes);
// Appends the unescaped bytes to out (no allocation when out has the capacity).
void unescapeInto(const char *bytes, int length, QByteArray &out);

// A received frame: its first and last bytes copied unchanged, the bytes between unescaped.
QByteArray decodeFrame(const QByteArray &frame);
}
