#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The dark model as the spectrometer's memory takes it: 3 floats per pixel
// (1.0, slope, offset) announced by a 5-byte header (0x7B, length high and low
// byte, 0, packet count) and sent in 502-byte packets (packet number low and
// high byte, then 125 little-endian floats, zero-filled after the last value).
struct DarkParameterPackets
{
    QByteArray header;
    QVector<QByteArray> packets;
};

// Largest pixel count whose 12 bytes per pixel the header's two length bytes can announce.
constexpr int kDarkParameterMaxPixels = 65535 / 12;

// Packs the values (3 per pixel). False, leaving out empty, when the count is
// not a positive multiple of 3 or the pixel count exceeds kDarkParameterMaxPixels.
bool packDarkParameters(const QVector<float> &values, DarkParameterPackets &out);

// How a transfer of the parameters ended.
enum class DarkParameterWrite {
    Written,        // every packet was taken
    BadPixelCount,  // nothing sent: the pixel count is 0 or above kDarkParameterMaxPixels
    NotReady,       // the device did not answer the header with 1: no packet sent
    PacketRefused,  // a packet's answer did not end in 1: the rest not sent
};

// Sends the parameters of pixelCount pixels (3·pixelCount floats) to the
// device: the header to endpoint 1, a 2-byte answer from 0x81 that must start
// with 1 (else it stops), then each packet with a 3-byte answer whose third
// byte must be 1. Tells nobody: the caller shows darkParameterWriteMessage.
DarkParameterWrite writeDarkParametersToDevice(const QString &key, const float *values, int pixelCount);

// What the operator is told of an outcome: a warning or an information box with
// this title and text. A device that did not get ready is not told (empty text).
struct DarkParameterMessage
{
    bool warning = false;
    QString title;
    QString text;
};
DarkParameterMessage darkParameterWriteMessage(DarkParameterWrite outcome);
