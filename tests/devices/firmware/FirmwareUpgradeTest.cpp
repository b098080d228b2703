// The upgrade thread against upgrade files from the independent generator and the
// simulated device's firmware receiver behind the real SpectrometerManager.
#include "devices/firmware/FirmwareCrypto.h"
#include "FirmwareFixture.h"

#include <QTemporaryFile>

namespace {

// Common start of the statuses for a file that fails to parse; the cause follows it directly, with
// no space.
const QString Failed = QStringLiteral("文件解析失败:");
const QString Invalid = QStringLiteral("不是有效的升级文件。");

// Gives these tests their own suite name. The fixture's SetUp runs before each test, so device,
// settings store and folder start fresh every time.
class FirmwareUpgrade : public FirmwareFixture
{
};

// Every encrypted file below is checked to its final status; none of the bad ones
// reaches the device.
struct FileCase
{
    // Serves as the file name, as the trace label and as the mark of the one valid case.
    const char *name;
    // Extra arguments for the generator, each spoiling one property of an otherwise good file.
    QStringList options;
    QString finalStatus;
    const char *passphrase = nullptr;
};

// The good file runs first and leaves packets in the device's record. The bad files after it are
// therefore judged by whether the count grows, not by whether the record is empty.
TEST_F(FirmwareUpgrade, FilesEndWithTheirStatus)
{
    // At 60 bytes a packet, 130 bytes make three packets (60, 60, 10); part 2 at 32 bytes a packet
    // also makes three (32, 32, 6). The different seeds make swapped parts show.
    const QByteArray part1 = pattern(130, 1);
    const QByteArray part2 = pattern(70, 2);
    // A successful upgrade also ends on the "写入数据..." status; only progress 100 tells that it
    // finished.
    const FileCase cases[] = {
        {"valid.bin", {}, "写入数据..."},
        {"version2.bin", {"--version", "2"}, Failed + "版本异常,不是有效的升级文件。"},
        {"checksum-high.bin", {"--checksum-high"}, Failed + "文件校验失败。"},
        {"descriptor-byte.bin", {"--flip-descriptor"}, Failed + "文件校验失败。"},
        {"md5-part1.bin", {"--bad-md5", "1"}, Failed + "文件数据异常。"},
        {"md5-part2.bin", {"--bad-md5", "2"}, Failed + "文件数据异常。"},
        {"not-whole-blocks.bin", {"--extra-byte"}, Failed + Invalid},
        {"short.bin", {"--plain-size", "624"}, Failed + Invalid},
        {"descriptor-583.bin", {"--descriptor-length", "583"}, Failed + Invalid},
        {"descriptor-past-end.bin", {"--descriptor-past-end"}, Failed + Invalid},
        {"part1-past-end.bin", {"--part-past-end", "1"}, Failed + Invalid},
        {"part2-past-end.bin", {"--part-past-end", "2"}, Failed + Invalid},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        sdk->enableFirmwareReceiver(DeviceIndex, true);
        // Taken before the upgrade, as the baseline for the bad files.
        const int before = packetsOut().size();
        const QString path = makeFile(c.name, part1, part2, c.options);
        ASSERT_FALSE(path.isEmpty());
        const Run run = upgrade(key, path);
        const bool valid = QString(c.name) == "valid.bin";
        // Stops here on an empty list, since first() and last() below need at least one entry.
        ASSERT_FALSE(run.statuses.isEmpty());
        EXPECT_EQ(run.statuses.first(), "开始升级...");
        EXPECT_EQ(run.statuses.last(), c.finalStatus);
        // Compares two truth values, so it fails both when a good file stops short and when a bad
        // one reaches 100.
        EXPECT_EQ(run.lastProgress() == 100, valid);
        if (valid) {
            EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 1), part1);
            EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 2), part2);
        } else {
            EXPECT_EQ(packetsOut().size(), before) << "a bad file reached the device";
        }
    }
}

// Only the common prefix of the status is checked, so the test does not depend on which parsing
// check catches the wrongly decrypted content.
TEST_F(FirmwareUpgrade, WrongPassphraseNeverReachesTheDevice)
{
    const QString path = makeFile("other-key.bin", pattern(100, 3), pattern(40, 4), {}, "ASDFGH87654321");
    const Run run = upgrade(key, path);
    ASSERT_FALSE(run.statuses.isEmpty());
    EXPECT_TRUE(run.statuses.last().startsWith(Failed)) << run.statuses.last().toStdString();
    EXPECT_LT(run.lastProgress(), 100);
    EXPECT_TRUE(packetsOut().isEmpty());
}

TEST_F(FirmwareUpgrade, MissingPassphraseStopsBeforeDecryptionAndIsNeverLogged)
{
    // The generator gets the passphrase as an argument, not from the settings store, so the file
    // itself is good and only the upgrade thread misses the passphrase.
    const QString path = makeFile("valid.bin", pattern(100, 3), pattern(40, 4));
    settings->store()->setFirmwarePassphrase(QString());
    const Run run = upgrade(key, path);
    EXPECT_EQ(run.statuses, (QStringList{"开始升级...", Failed + "未配置升级密码。"}));
    EXPECT_EQ(run.progress, (std::vector<int>{1, 2}));
    EXPECT_TRUE(packetsOut().isEmpty());

    settings->store()->setFirmwarePassphrase(Passphrase);
    // Leaves only the lines of the next run to search. That run has to reach 100, which shows that
    // the passphrase was in use while those lines were written.
    clearLog();
    EXPECT_EQ(upgrade(key, path).lastProgress(), 100);
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(Passphrase)) << line.toStdString();
}

TEST_F(FirmwareUpgrade, MissingOrUnreadableFile)
{
    Run run = upgrade(key, dir + "/nothing.bin");
    EXPECT_EQ(run.statuses, (QStringList{"开始升级...", "升级文件不存在！"}));
    // A missing file is noticed before any progress is sent; the folder below gets as far as 1
    // because it exists and fails only on opening.
    EXPECT_TRUE(run.progress.empty());

    // A folder exists but cannot be read as an upgrade file.
    run = upgrade(key, dir);
    EXPECT_EQ(run.statuses, (QStringList{"开始升级...", "文件打开失败！"}));
    EXPECT_EQ(run.progress, std::vector<int>{1});
}

// Packets as they go out: announcement, data packets with index, chunk, fill and
// CRC-16/MODBUS (checked by crcmod), reassembled by the device to the source bytes.
TEST_F(FirmwareUpgrade, PacketsOfParts)
{
    struct PartsCase { int size1, size2; };
    // The sizes sit around the packet limits of 60 and 32 bytes. 121 bytes give three packets in
    // part 1 (the last with one byte) and four in part 2 (the last with 25), 120 fills two packets
    // of part 1 exactly, 10 fits in one, and 0 sends an announcement with no data packets.
    const PartsCase cases[] = {{10, 120}, {121, 0}, {0, 121}, {120, 10}};
    for (const PartsCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size1 << " + " << c.size2);
        // The checker below accepts no extra packets, so each round starts from an empty
        // simulation. The manager is replaced after that reset, and the device is then opened
        // again through the new one.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        key = openUsb(DeviceIndex, ZelSimDeviceScript());
        sdk->enableFirmwareReceiver(DeviceIndex, true);
        const QByteArray part1 = pattern(c.size1, 5);
        const QByteArray part2 = pattern(c.size2, 6);
        const QString path = makeFile(QString("parts-%1-%2.bin").arg(c.size1).arg(c.size2), part1, part2);
        ASSERT_EQ(upgrade(key, path).lastProgress(), 100);
        EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 1), part1);
        EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 2), part2);
        EXPECT_TRUE(sdk->firmwarePartComplete(DeviceIndex, 1));
        EXPECT_TRUE(sdk->firmwarePartComplete(DeviceIndex, 2));

        // All packets in one file, each as hex on a line, for the Python checker.
        QFile list(dir + "/packets.txt");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray &packet : packetsOut())
            list.write(packet.toHex() + "\n");
        // Closing writes out buffered data before the Python process opens the file.
        list.close();
        bool ok = false;
        // Rebuilds both parts from the formula of pattern() with seeds 5 and 6, which must stay
        // equal to the seeds above. An announcement is the code, the length in four bytes and the
        // packet count in two, low byte first: 121 bytes in part 1 give FE 79 00 00 00 03 00. A
        // data packet is a two-byte index from 1, the chunk and a two-byte CRC, so 64 or 36 bytes.
        // A part's only packet is filled with 00, otherwise with FF.
        const QString verdict = TestSupport::runPython(R"(
import sys, math, crcmod.predefined
modbus = crcmod.predefined.mkCrcFun('modbus')
packets = [bytes.fromhex(l) for l in open(sys.argv[1]).read().split()]
parts = [bytes((i * 7 + 5) % 251 for i in range(int(sys.argv[2]))),
         bytes((i * 7 + 6) % 251 for i in range(int(sys.argv[3])))]
at = 0
for n, (code, chunk) in enumerate([(0xFE, 60), (0xFD, 32)]):
    part = parts[n]
    count = math.ceil(len(part) / chunk)
    expected = bytes([code]) + len(part).to_bytes(4, 'little') + count.to_bytes(2, 'little')
    assert packets[at] == expected, ('announcement', n + 1, packets[at].hex())
    at += 1
    fill = b'\x00' if count == 1 else b'\xff'
    for i in range(1, count + 1):
        p = packets[at]
        at += 1
        assert len(p) == chunk + 4, ('size', len(p))
        assert int.from_bytes(p[:2], 'little') == i, ('index', i)
        data = part[(i - 1) * chunk: i * chunk]
        assert p[2:2 + chunk] == data + fill * (chunk - len(data)), ('chunk', n + 1, i)
        assert int.from_bytes(p[-2:], 'little') == modbus(p[:-2]), ('crc', n + 1, i)
assert at == len(packets), ('extra packets', len(packets) - at)
print('ok')
)", {dir + "/packets.txt", QString::number(c.size1), QString::number(c.size2)}, &ok);
        // False when the script fails, as on a broken assertion; "ok" is printed only after the
        // last one holds.
        EXPECT_TRUE(ok);
        EXPECT_EQ(verdict.trimmed(), "ok");
    }
}

// The whole progress list for part 1 of 600 bytes (10 packets) and part 2 of 96
// (3 packets), against the same arithmetic in numpy float32.
TEST_F(FirmwareUpgrade, ProgressSequenceInSinglePrecision)
{
    const QString path = makeFile("progress.bin", pattern(600, 7), pattern(96, 8));
    const Run run = upgrade(key, path);
    // Eight fixed values come first, and they are not rising: 3 follows 10. Then each part adds
    // one value per packet, cut to a whole number, and its end value once more. Part 2 gives 60 +
    // 13 = 73, 60 + 26 = 86, 100 and again 100.
    const std::vector<double> oracle = TestSupport::pythonNumbers(R"(
import numpy as np
seq = [1, 2, 10, 3, 6, 12, 20, 20]
for base, count, last in ((20, 10, 60), (60, 3, 100)):
    for i in range(1, count + 1):
        share = np.float32(i) / np.float32(count)
        seq.append(base + int(np.float32(40) * share))
    seq.append(last)
print(*seq)
)");
    ASSERT_FALSE(oracle.empty());
    const std::vector<int> expected(oracle.begin(), oracle.end());
    EXPECT_EQ(run.progress, expected);
    // Packet 7 of 10: 48 in single precision (a double product would give 47).
    ASSERT_GT(run.progress.size(), 14u);
    // Index 8 is the first packet after the eight fixed values, so 8 + 6 is the seventh.
    EXPECT_EQ(run.progress[8 + 6], 48);
    EXPECT_EQ(VtFirmwareUpgradesThread::packetProgress(20, 7, 10), 48);
    EXPECT_EQ(run.statuses, (QStringList{"开始升级...", "校验文件", "文件校验通过", "写入数据..."}));
}

// Device faults, each ending the upgrade with one status and below 100.
struct FaultCase
{
    const char *name;
    ZelSimFirmwareFaults faults;
    QString status;
    // Progress after the last packet that the device accepted, or the part's base value when there
    // was none.
    int lastProgress;
};

// Builds a fault set inside the case table: everything keeps its default except what the given
// function changes.
ZelSimFirmwareFaults fault(std::function<void(ZelSimFirmwareFaults &)> set)
{
    ZelSimFirmwareFaults f;
    set(f);
    return f;
}

TEST_F(FirmwareUpgrade, DeviceFaults)
{
    const QByteArray part1 = pattern(300, 9);  // five packets: 28, 36, 44, 52, 60
    // Two packets of 32 bytes.
    const QByteArray part2 = pattern(64, 10);
    const QString path = makeFile("faults.bin", part1, part2);
    // Progress stops one packet before the fault: with a zero status at packet 3, two of five
    // packets count, so 20 + 40 * 2 / 5 = 36. Answer 0xEF passes for part 1 and is refused for
    // part 2, hence 60 there against 20 for 0x00.
    const FaultCase cases[] = {
        {"other announcement answer", fault([](auto &f) { f.announcementAnswer = 0x00; }), "设备不支持升级", 20},
        {"part 2 refused", fault([](auto &f) { f.announcementAnswer = 0xEF; }), "设备不支持升级", 60},
        {"status 0", fault([](auto &f) { f.zeroStatusAt = 3; }), "数据传输出错！", 36},
        {"wrong index", fault([](auto &f) { f.wrongIndexAt = 2; }), "数据传输出错！", 28},
        {"silent device", fault([](auto &f) { f.silentAt = 4; }), "数据传输出错！", 44},
        {"failed write", fault([](auto &f) { f.failedWriteAt = 1; }), "数据传输出错！", 20},
        {"part 2 silent", fault([](auto &f) { f.faultPart = 2; f.silentAt = 1; }), "数据传输出错！", 60},
    };
    // All cases send the same file, so the fault alone accounts for the different endings.
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        sdk->enableFirmwareReceiver(DeviceIndex, true);
        sdk->setFirmwareFaults(DeviceIndex, c.faults);
        const Run run = upgrade(key, path);
        ASSERT_FALSE(run.statuses.isEmpty());
        EXPECT_EQ(run.statuses.last(), c.status);
        EXPECT_EQ(run.lastProgress(), c.lastProgress);
    }
}

TEST_F(FirmwareUpgrade, PartOneRefusedOnlyWhenAnnouncementAnswerDiffers)
{
    // 0xDF accepts part 2 only; offered for part 1 it is a refusal.
    sdk->setFirmwareFaults(DeviceIndex, fault([](auto &f) { f.announcementAnswer = 0xDF; }));
    const Run run = upgrade(key, makeFile("df.bin", pattern(10, 1), pattern(10, 2)));
    EXPECT_EQ(run.statuses.last(), "设备不支持升级");
    // 20 is the value before the first data packet, so the refusal came at the announcement.
    EXPECT_EQ(run.lastProgress(), 20);
}

TEST_F(FirmwareUpgrade, SilentDeviceWaitsTheAnswerTimeOutOnce)
{
    sdk->setFirmwareFaults(DeviceIndex, fault([](auto &f) { f.silentAt = 1; }));
    // Ten bytes fit in one packet, so the silence falls on the first and only packet of part 1.
    const Run run = upgrade(key, makeFile("silent.bin", pattern(10, 1), pattern(10, 2)));
    EXPECT_EQ(run.statuses.last(), "数据传输出错！");
    // Every answer read carries the (shortened) finite time-out, never -1.
    int reads = 0;
    for (const SdkCall &call : sdk->callLog()) {
        if (call.method != "readRawData")
            continue;
        // Counted so that a repeated read after the time-out would show as a third one.
        ++reads;
        EXPECT_TRUE(call.args.contains(QString("timeout=%1").arg(FixedWaits::ms(2000)))) << call.args.toStdString();
    }
    EXPECT_EQ(reads, 2);  // the announcement's answer, then the silent packet's
}

// The file is good and gets through all checks up to 20; the unknown key shows only when the
// device is addressed, and ends like a refused announcement.
TEST_F(FirmwareUpgrade, UnknownDeviceKeyIsNotSupported)
{
    const Run run = upgrade("no such device", makeFile("valid.bin", pattern(10, 1), pattern(10, 2)));
    EXPECT_EQ(run.statuses.last(), "设备不支持升级");
    EXPECT_EQ(run.lastProgress(), 20);
}

// Silence at the announcement counts as an unsupported device, while silence after a data packet
// is reported as a transfer error.
TEST_F(FirmwareUpgrade, ReceiverSwitchedOffAnswersNothing)
{
    sdk->enableFirmwareReceiver(DeviceIndex, false);
    const Run run = upgrade(key, makeFile("valid.bin", pattern(10, 1), pattern(10, 2)));
    EXPECT_EQ(run.statuses.last(), "设备不支持升级");
}

// The cipher itself against the openssl command line tool.
TEST(FirmwareCrypto, MatchesOpensslEnc)
{
    // 64 bytes are four whole AES blocks, which the command line tool needs because padding is
    // off.
    QByteArray plain(64, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 13);
    const QByteArray cipher = FirmwareCrypto::encrypt(plain, "QWERTY20240101");
    bool ok = false;
    // The key is the SHA-256 of the passphrase and the IV is the first 16 bytes of that key. The
    // plain text wraps at 256 on both sides: byte 20 is 260, stored as 4.
    const QString hex = TestSupport::runPython(R"(
import hashlib, subprocess, sys
key = hashlib.sha256(b'QWERTY20240101').digest()
plain = bytes((i * 13) % 256 for i in range(64))
out = subprocess.run(['openssl', 'enc', '-aes-256-cbc', '-nopad', '-K', key.hex(), '-iv', key[:16].hex()],
                     input=plain, stdout=subprocess.PIPE, check=True).stdout
print(out.hex())
)", {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(cipher.toHex(), hex.trimmed().toLatin1());
    EXPECT_EQ(FirmwareCrypto::decrypt(cipher, "QWERTY20240101"), plain);
    // 63 bytes are not a whole number of 16-byte blocks, so decryption returns an empty array
    // instead of a partial result; empty input gives the same.
    EXPECT_TRUE(FirmwareCrypto::decrypt(cipher.left(63), "QWERTY20240101").isEmpty());
    EXPECT_TRUE(FirmwareCrypto::decrypt(QByteArray(), "QWERTY20240101").isEmpty());
    EXPECT_EQ(FirmwareCrypto::md5("abc").toHex(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
