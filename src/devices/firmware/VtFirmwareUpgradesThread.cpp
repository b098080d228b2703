/*
 * Carries an upgrade file from disk to the device in one pass on the worker thread. run reads,
 * decrypts and verifies the whole file before the first byte is sent, so a damaged file is
 * rejected without touching the device. sendPart then announces a part and sends its packets in
 * lockstep, each waiting for its own answer before the next goes out. Part 2 starts only after
 * part 1 was fully accepted, and the first failure stops the run.
 */
#include "devices/firmware/VtFirmwareUpgradesThread.h"
#include "app/RegularFileReading.h"

#include "app/ConfigManager.h"
#include "app/Crc16Modbus.h"
#include "devices/firmware/FirmwareCrypto.h"
#include "devices/firmware/FirmwareImage.h"
#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Writes low byte first, the order used for packet count, packet index and CRC: 0x1234 becomes
// 0x34 0x12.
void putLe16(uint8_t *to, uint16_t v)
{
    to[0] = uint8_t(v & 0xFF);
    to[1] = uint8_t(v >> 8);
}

} // namespace

VtFirmwareUpgradesThread::VtFirmwareUpgradesThread(const QString &deviceKey, const QString &filePath, QObject *parent)
    : QThread(parent), filePath(filePath), deviceKey(deviceKey)
{
}

// Each part spans 40 points: with base 20, packet 1 of 3 gives 20 + trunc(13.33) = 33 and packet 3
// gives 60, where part 2 begins. A count of zero or less returns base instead of dividing by it.
int VtFirmwareUpgradesThread::packetProgress(int base, int i, int count)
{
    if (count <= 0)
        return base;
    const float share = float(i) / float(count);
    const float scaled = 40.0f * share;
    return base + int(scaled);
}

// Executes in the new thread although the object belongs to the thread that created it, so with
// automatic connections receivers living elsewhere get the signals through their event loop.
void VtFirmwareUpgradesThread::run()
{
    Q_EMIT transmitStatus(tr("开始升级..."));
    const QFileInfo info(filePath);
    if (!info.exists()) {
        Q_EMIT transmitStatus(tr("升级文件不存在！"));
        return;
    }
    Q_EMIT transmitProgress(1);

    // Only a regular file: opening a FIFO or a device would block or never end.
    QFile file(filePath);
    if (!info.isFile() || !openRegularFile(file, QIODevice::ReadOnly)) {
        Q_EMIT transmitStatus(tr("文件打开失败！"));
        return;
    }
    Q_EMIT transmitProgress(2);
    const QByteArray encrypted = file.readAll();

    // The passphrase is a secret: it is read here and handed to the cipher, never
    // logged or shown. It only decrypts; the format carries no authentication, so
    // a file made with the passphrase is trusted on its MD5 and CRC alone.
    const QString passphrase = ConfigManager::getInstance()->getFirmwarePassphrase();
    if (passphrase.isEmpty()) {
        file.close();
        Q_EMIT transmitStatus(tr("文件解析失败:") + tr("未配置升级密码。"));
        return;
    }
    // A cipher failure or a bad length returns an empty array; it needs no test here because
    // verifyFile refuses anything below the minimum size.
    const QByteArray decrypted = FirmwareCrypto::decrypt(encrypted, passphrase.toUtf8());
    Q_EMIT transmitProgress(10);
    file.close();

    QString error;
    QByteArray part1;
    QByteArray part2;
    Q_EMIT transmitStatus(tr("校验文件"));
    if (!verifyFile(decrypted, error, part1, part2, [this](int percent) { Q_EMIT transmitProgress(percent); })) {
        Q_EMIT transmitStatus(tr("文件解析失败:") + error);
        return;
    }
    Q_EMIT transmitStatus(tr("文件校验通过"));

    Q_EMIT transmitProgress(20);
    Q_EMIT transmitStatus(tr("写入数据..."));
    // sendPart has already emitted the status text when it returns false, so nothing is added
    // here.
    if (!sendPart(1, part1))
        return;
    Q_EMIT transmitProgress(60);
    if (!sendPart(2, part2))
        return;
    Q_EMIT transmitProgress(100);
}

bool VtFirmwareUpgradesThread::verifyFile(const QByteArray &data, QString &error, QByteArray &part1, QByteArray &part2,
                                          const std::function<void(int)> &progress)
{
    return FirmwareImage::verify(data, error, part1, part2, progress);
}

// A negative error code and a partial read both differ from length, so one comparison covers them.
bool VtFirmwareUpgradesThread::readAnswer(uint8_t *buffer, uint32_t length)
{
    const int read = SpectrometerManager::getInstance()->readRawData(deviceKey, InEndpoint, buffer, length,
                                                                     uint32_t(FixedWaits::ms(AnswerWaitMs)));
    return read == int(length);
}

bool VtFirmwareUpgradesThread::sendPart(int part, const QByteArray &bytes)
{
    const int chunk = part == 1 ? Part1Chunk : Part2Chunk;
    const int base = part == 1 ? Part1Base : Part2Base;
    const uint32_t size = uint32_t(bytes.size());
    // Rounds up, so a short remainder gets its own packet: 61 bytes in chunks of 60 need 2. The
    // parts come from verifyFile, which limits this count to 65535, so the 16-bit casts below lose
    // nothing.
    const int count = int((uint64_t(size) + uint64_t(chunk) - 1) / uint64_t(chunk));
    SpectrometerManager *manager = SpectrometerManager::getInstance();

    // Seven bytes: the part's code, its size in four bytes and its packet count in two, both low
    // byte first.
    uint8_t announcement[AnnouncementSize];
    announcement[0] = part == 1 ? AnnouncePart1 : AnnouncePart2;
    announcement[1] = uint8_t(size & 0xFF);
    announcement[2] = uint8_t((size >> 8) & 0xFF);
    announcement[3] = uint8_t((size >> 16) & 0xFF);
    announcement[4] = uint8_t(size >> 24);
    putLe16(announcement + 5, uint16_t(count));
    const int written = manager->writeRawData(deviceKey, OutEndpoint, announcement, AnnouncementSize);
    QThread::msleep(unsigned(FixedWaits::ms(AnnouncementPauseMs)));
    uint8_t accepted = 0;
    // The order matters: no answer is awaited after a failed write, and accepted is compared only
    // once it has been read. Each part has its own acceptance code, so an answer for the other
    // part does not count.
    if (written != AnnouncementSize || !readAnswer(&accepted, 1)
        || accepted != (part == 1 ? AcceptPart1 : AcceptPart2)) {
        Q_EMIT transmitStatus(tr("设备不支持升级"));
        return false;
    }
    // An empty part is complete once its announcement has been accepted.
    if (count == 0)
        return true;

    // A part that fits one packet is filled with 0x00, a longer one with 0xFF.
    std::vector<uint8_t> packet(size_t(chunk) + 4, count == 1 ? 0x00 : 0xFF);
    // Packets are numbered from 1, and the device must echo that number; the byte offset is
    // therefore taken from i - 1.
    for (int i = 1; i <= count; ++i) {
        putLe16(packet.data(), uint16_t(i));
        const int from = (i - 1) * chunk;
        // Only the last packet can be short: with 61 bytes in chunks of 60, packet 2 starts at 60
        // and takes 1 byte, leaving 59 bytes of filler.
        const int take = std::min(chunk, bytes.size() - from);
        std::copy(bytes.constBegin() + from, bytes.constBegin() + from + take, packet.begin() + 2);
        // The CRC covers index, data and filler, so it must be computed after all three are in
        // place. For part 1 that is 62 bytes, making a packet of 64; for part 2 it is 34 of 36.
        putLe16(packet.data() + 2 + chunk, crc16Modbus(packet.data(), size_t(chunk) + 2));

        uint8_t answer[AnswerSize] = {};
        const int sent = manager->writeRawData(deviceKey, OutEndpoint, packet.data(), uint32_t(packet.size()));
        // Going on takes a complete write, a complete answer, the echoed index and the accepted
        // status. There is no retry: a single miss ends the upgrade.
        if (sent != int(packet.size()) || !readAnswer(answer, AnswerSize)
            || (answer[0] | answer[1] << 8) != i || answer[2] != StatusAccepted) {
            Q_EMIT transmitStatus(tr("数据传输出错！"));
            return false;
        }
        Q_EMIT transmitProgress(packetProgress(base, i, count));
        // Removes the data just sent, so a short last packet does not carry leftovers of the one
        // before it.
        std::fill(packet.begin(), packet.end(), uint8_t(0xFF));
    }
    return true;
}
