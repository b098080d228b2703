#pragma once

#include "devices/firmware/FirmwareImage.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>

// Upgrades the firmware of one spectrometer from an encrypted upgrade file:
// decrypts it, checks header, descriptor checksum and the MD5 of both parts, then
// sends the parts packet by packet over the raw endpoints of SpectrometerManager.
// It reports only through its two signals; every failure ends the run with one
// status text and a progress below 100.
class VtFirmwareUpgradesThread : public QThread
{
    Q_OBJECT
public:
    // Raw endpoints: packets out on 1, answers in on 0x81.
    static constexpr uint8_t OutEndpoint = 0x01;
    static constexpr uint8_t InEndpoint = 0x81;
    // First byte of a part announcement and the device's acceptance, per part.
    enum PartCode : uint8_t {
        AnnouncePart1 = 0xFE,
        AnnouncePart2 = 0xFD,
        AcceptPart1 = 0xEF,
        AcceptPart2 = 0xDF,
    };
    static constexpr int AnnouncementSize = 7;
    static constexpr int AnswerSize = 3;         // index uint16 LE, status
    static constexpr uint8_t StatusAccepted = 1;
    static constexpr int Part1Chunk = FirmwareImage::Part1Chunk;
    static constexpr int Part2Chunk = FirmwareImage::Part2Chunk;
    static constexpr int Part1Base = 20;
    static constexpr int Part2Base = 60;
    // Every answer read gives up after this long (nominal, through FixedWaits).
    static constexpr int AnswerWaitMs = 2000;
    static constexpr int AnnouncementPauseMs = 10;

    // Layout of the decrypted file.
    static constexpr int HeaderSize = FirmwareImage::HeaderSize;
    static constexpr int DescriptorUsed = FirmwareImage::DescriptorUsed;
    static constexpr int MinimumSize = FirmwareImage::MinimumSize;  // 640

    VtFirmwareUpgradesThread(const QString &deviceKey, const QString &filePath, QObject *parent = nullptr);

    // The progress after packet i of count accepted: base + trunc(40 × i / count),
    // with i / count and the product in single precision.
    static int packetProgress(int base, int i, int count);

    // FirmwareImage::verify.
    static bool verifyFile(const QByteArray &data, QString &error, QByteArray &part1, QByteArray &part2,
                           const std::function<void(int)> &progress = {});

Q_SIGNALS:
    void transmitProgress(int percent);
    void transmitStatus(const QString &text);

protected:
    void run() override;

private:
    bool sendPart(int part, const QByteArray &bytes);
    // Reads exactly length answer bytes from the in endpoint; false on a short
    // read, an error or the time-out.
    bool readAnswer(uint8_t *buffer, uint32_t length);

    QString filePath;
    QString deviceKey;
};
