/*
 * Packs the dark model into a header and numbered packets, sends them to the device, and words the
 * outcome for the operator. Packing touches no device, so a bad pixel count is refused before
 * anything is sent. Sending goes in lockstep: each write is followed by a read of the answer, and
 * the first answer other than 1 ends the transfer. Packets taken before that point are not undone.
 */
#include "acquisition/DarkParameterTransfer.h"

#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {
constexpr int kFloatsPerPacket = 125;
constexpr int kPacketBytes = 2 + kFloatsPerPacket * 4;
constexpr uint8_t kOutEndpoint = 1;
constexpr uint8_t kInEndpoint = 0x81;
constexpr uint32_t kReplyTimeoutMs = 500;

// The context must stay the one the translations are filed under; otherwise the lookup falls back
// to the source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("DarkCalibrateDialog", text);
}

void putFloatLE(char *at, float v)
{
    // Shifting the bit pattern gives the same byte order on any host: 1.0 is 0x3F800000 and goes
    // out as 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i)
        at[i] = char((bits >> (8 * i)) & 0xFF);
}
} // namespace

bool packDarkParameters(const QVector<float> &values, DarkParameterPackets &out)
{
    out = DarkParameterPackets();
    const int count = values.size();
    if (count < 3 || count % 3 != 0 || count / 3 > kDarkParameterMaxPixels)
        return false;
    const int length = count * 4;
    // The 500 is kFloatsPerPacket * 4 written out, so both must change together. For 2048 pixels,
    // 24576 bytes make 49 full packets and a last one with 19 floats, 50 in all. The largest
    // allowed model needs 132, which still fits the header's single count byte.
    const int packets = length / 500 + (length % 500 ? 1 : 0);
    out.header = QByteArray(5, '\0');
    out.header[0] = char(0x7B);
    out.header[1] = char((length >> 8) & 0xFF);
    out.header[2] = char(length & 0xFF);
    out.header[3] = char(0);
    out.header[4] = char(packets & 0xFF);
    // The index next runs on across packets, so a pixel may be split: 125 is not a multiple of 3,
    // and packet 1 ends with the 42nd pixel's slope while packet 2 starts with its offset.
    for (int i = 1, next = 0; i <= packets; ++i) {
        QByteArray packet(kPacketBytes, '\0');
        packet[0] = char(i & 0xFF);
        packet[1] = char((i >> 8) & 0xFF);
        for (int k = 0; k < kFloatsPerPacket && next < count; ++k, ++next)
            putFloatLE(packet.data() + 2 + 4 * k, values[next]);
        out.packets.append(packet);
    }
    return true;
}

DarkParameterWrite writeDarkParametersToDevice(const QString &key, const float *values, int pixelCount)
{
    DarkParameterPackets packed;
    // A null pointer or a count of 0 or less becomes an empty list, which packDarkParameters
    // refuses. Otherwise values must really hold 3 * pixelCount floats, because they are copied
    // before the upper limit is checked.
    const QVector<float> list = (values && pixelCount > 0) ? QVector<float>(values, values + 3 * pixelCount)
                                                           : QVector<float>();
    if (!packDarkParameters(list, packed))
        return DarkParameterWrite::BadPixelCount;
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->writeRawData(key, kOutEndpoint, reinterpret_cast<const uint8_t *>(packed.header.constData()),
                          uint32_t(packed.header.size()));
    // Starts at zero because the read's own result is not looked at: a buffer left unfilled then
    // counts as not ready. The packet replies below work the same way.
    uint8_t ready[2] = { 0, 0 };
    manager->readRawData(key, kInEndpoint, ready, 2, kReplyTimeoutMs);
    if (ready[0] != 1)
        return DarkParameterWrite::NotReady;
    for (int i = 0; i < packed.packets.size(); ++i) {
        const QByteArray &packet = packed.packets[i];
        manager->writeRawData(key, kOutEndpoint, reinterpret_cast<const uint8_t *>(packet.constData()),
                              uint32_t(packet.size()));
        uint8_t reply[3] = { 0, 0, 0 };
        manager->readRawData(key, kInEndpoint, reply, 3, kReplyTimeoutMs);
        if (reply[2] != 1) {
            qDebug() << "dark parameter packet" << i + 1 << "was not taken";
            return DarkParameterWrite::PacketRefused;
        }
    }
    return DarkParameterWrite::Written;
}

DarkParameterMessage darkParameterWriteMessage(DarkParameterWrite outcome)
{
    DarkParameterMessage message;
    switch (outcome) {
    case DarkParameterWrite::Written:
        message.title = tr("成功");
        message.text = tr("参数写入成功");
        break;
    case DarkParameterWrite::BadPixelCount:
        message.warning = true;
        message.title = tr("错误");
        message.text = tr("暗噪声参数无法写入设备：像素数须在 1 到 %1 之间。").arg(kDarkParameterMaxPixels);
        break;
    case DarkParameterWrite::NotReady:
        break;
    case DarkParameterWrite::PacketRefused:
        message.warning = true;
        message.title = tr("错误");
        message.text = tr("参数传输错误，请重新连接设备");
        break;
    }
    return message;
}
