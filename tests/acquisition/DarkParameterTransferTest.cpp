// The dark model's transfer into the spectrometer's memory: header and packet
// bytes (decoded by Python's struct), the device's answers that stop it, and what
// each outcome tells the operator (the dialog shows it: DarkCalibrateDialogTest).
#include "acquisition/DarkParameterTransfer.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"

#include <QFile>

#include <memory>

namespace {
// The simulator keeps raw traffic by these pipe numbers: sent packets are read back from kOut, and
// scripted answers are queued on kIn.
constexpr uint8_t kOut = 1;
constexpr uint8_t kIn = 0x81;
}

// The settings sandbox encloses the base fixture's set-up and tear-down. Each test starts with an
// open device of 2048 pixels and a matching parameter list.
class DarkParameterTransferTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("darktransfer");
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript s;
        s.channels = { { "DKT", "DK~3003" } };
        s.pixelCount = 2048;
        key = openUsb(0, s);
        // Three floats per pixel, 6144 in total. The second and third change with the pixel, so a
        // misplaced value shows: pixel 2 holds 1, -0.498 and 1000.5.
        for (int i = 0; i < 2048; ++i)
            values << 1.0f << 0.001f * float(i) - 0.5f << 1000.0f + 0.25f * float(i);
    }
    void TearDown() override
    {
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }
    // Queues one answer for the transfer to read; the tests queue them in the order of the packets
    // they answer, the header's first.
    void answer(const QByteArray &packet) { sdk->queueRawInput(0, kIn, packet); }

    std::unique_ptr<SettingsSandbox> settings;
    QString key;
    QVector<float> values;
};

TEST_F(DarkParameterTransferTest, TwoThousandPixelsGoInFiftyPacketsThatPythonDecodes)
{
    // The explicit lengths matter because the answers contain zero bytes. 01 00 accepts the
    // header, and 00 00 01 accepts a packet.
    answer(QByteArray("\x01\x00", 2));
    for (int i = 1; i <= 50; ++i)
        answer(QByteArray("\x00\x00\x01", 3));
    ASSERT_EQ(writeDarkParametersToDevice(key, values.constData(), 2048), DarkParameterWrite::Written);

    const QVector<QByteArray> sent = sdk->rawOutput(0, kOut);
    ASSERT_EQ(sent.size(), 51);
    // After the first byte come the data length and the packet count, both high byte first: 0x6000
    // is 24576, or 6144 floats of 4 bytes, and 0x0032 is 50.
    EXPECT_EQ(sent[0], QByteArray("\x7B\x60\x00\x00\x32", 5));

    // Python reads the packets back with struct and compares them with the values.
    const QString dir = TestSupport::makeTempDir("darkpackets");
    QFile bytes(dir + "/packets.bin");
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    // Starts at 1 to leave out the header, so that the script can cut the data into packets of 502
    // bytes: a 2-byte number and 125 floats. 49 full packets take 6125 values, leaving 19 for the
    // last.
    for (int i = 1; i < sent.size(); ++i)
        bytes.write(sent[i]);
    bytes.close();
    std::vector<double> expected;
    for (float v : values)
        expected.push_back(double(v));
    // The script packs these decimals to 32-bit floats again before comparing, so both sides have
    // the same precision.
    const QString list = TestSupport::writeNumbers(dir + "/values.txt", expected);
    const std::vector<double> check = TestSupport::pythonNumbers(
        "import sys, struct\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "want=[struct.unpack('<f',struct.pack('<f',float(l)))[0] for l in open(sys.argv[2])]\n"
        "packets=[data[i:i+502] for i in range(0,len(data),502)]\n"
        "numbers=[struct.unpack('<H',p[:2])[0] for p in packets]\n"
        "floats=[]\n"
        "for p in packets: floats+=struct.unpack('<125f',p[2:])\n"
        "last=struct.unpack('<125f',packets[-1][2:])\n"
        "tail_zero=all(x==0.0 for x in last[19:])\n"
        "print(len(packets), int(numbers==list(range(1,len(packets)+1))), int(floats[:len(want)]==want),\n"
        "      int(all(x==0.0 for x in floats[len(want):])), int(tail_zero), int(last[18]==want[-1]))\n",
        { dir + "/packets.bin", list });
    ASSERT_EQ(check.size(), 6u);
    EXPECT_EQ(check[0], 50);
    EXPECT_EQ(check[1], 1) << "packet numbers 1..50, low byte first";
    EXPECT_EQ(check[2], 1) << "the floats in order, little-endian";
    EXPECT_EQ(check[3], 1) << "zeros after the last value";
    EXPECT_EQ(check[4], 1) << "the last packet holds 19 floats";
    EXPECT_EQ(check[5], 1);
}

TEST_F(DarkParameterTransferTest, RefusedHeaderSendsNoPacketAndSaysNothing)
{
    for (const QByteArray &reply : { QByteArray("\x00\x00", 2), QByteArray() }) {
        // A fresh simulator and manager keep the first reply's traffic out of the second round.
        // The manager pointer and the key must be fetched again because both belong to the
        // discarded state.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        ZelSimDeviceScript s;
        s.channels = { { "DKT", "DK~3003" } };
        key = openUsb(0, s);
        if (!reply.isEmpty())
            answer(reply);  // else the read times out
        EXPECT_EQ(writeDarkParametersToDevice(key, values.constData(), 2048), DarkParameterWrite::NotReady);
        EXPECT_EQ(sdk->rawOutput(0, kOut).size(), 1) << "the header only";
    }
}

TEST_F(DarkParameterTransferTest, PacketNotTakenStopsTheRest)
{
    answer(QByteArray("\x01\x00", 2));
    answer(QByteArray("\x00\x00\x01", 3));
    answer(QByteArray("\x00\x00\x01", 3));
    answer(QByteArray("\x00\x00\x00", 3));  // packet 3 fails
    EXPECT_EQ(writeDarkParametersToDevice(key, values.constData(), 2048), DarkParameterWrite::PacketRefused);
    // The header and three packets went out: the refused packet itself was sent, and packets 4 to
    // 50 were not.
    EXPECT_EQ(sdk->rawOutput(0, kOut).size(), 1 + 3);
    EXPECT_TRUE(logContains("dark parameter packet 3"));
}

TEST_F(DarkParameterTransferTest, PackerSizesAndLimits)
{
    struct Case
    {
        int pixels;
        bool ok;
        QByteArray header;
        int packets;
    };
    // The limit comes from the header's 16-bit length: 5461 pixels take 65532 bytes and fit, while
    // 5462 would need 65544. With 125 pixels the 375 floats fill three packets exactly, and no
    // empty fourth may follow.
    const Case cases[] = {
        { 1, true, QByteArray("\x7B\x00\x0C\x00\x01", 5), 1 },
        { 125, true, QByteArray("\x7B\x05\xDC\x00\x03", 5), 3 },  // 1500 bytes: exactly 3 packets
        { 2048, true, QByteArray("\x7B\x60\x00\x00\x32", 5), 50 },
        { kDarkParameterMaxPixels, true, QByteArray("\x7B\xFF\xFC\x00\x84", 5), 132 },
        { kDarkParameterMaxPixels + 1, false, QByteArray(), 0 },
        { 0, false, QByteArray(), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixels);
        // A new object per case, so a refused size must leave both the header and the packet list
        // empty.
        DarkParameterPackets packed;
        EXPECT_EQ(packDarkParameters(QVector<float>(3 * c.pixels, 2.0f), packed), c.ok);
        EXPECT_EQ(packed.header, c.header);
        EXPECT_EQ(packed.packets.size(), c.packets);
        // Even a single pixel's 12 bytes travel in a packet of full size.
        for (const QByteArray &p : packed.packets)
            EXPECT_EQ(p.size(), 502);
    }
    DarkParameterPackets packed;
    EXPECT_FALSE(packDarkParameters(QVector<float>(4, 1.0f), packed)) << "not 3 values per pixel";
}

TEST_F(DarkParameterTransferTest, TooManyPixelsAreRefusedBeforeAnythingIsSent)
{
    // The list really has the length that is claimed, so the refusal is about the limit and not
    // about missing data.
    const QVector<float> many(3 * (kDarkParameterMaxPixels + 1), 1.0f);
    EXPECT_EQ(writeDarkParametersToDevice(key, many.constData(), kDarkParameterMaxPixels + 1),
              DarkParameterWrite::BadPixelCount);
    EXPECT_EQ(writeDarkParametersToDevice(key, values.constData(), 0), DarkParameterWrite::BadPixelCount);
    // A null pointer is reported as a bad pixel count too, even though 2048 itself is acceptable.
    EXPECT_EQ(writeDarkParametersToDevice(key, nullptr, 2048), DarkParameterWrite::BadPixelCount);
    EXPECT_TRUE(sdk->rawOutput(0, kOut).isEmpty());
}

TEST(DarkParameterMessages, EachOutcomeTellsItsBoxAndANotReadyDeviceNothing)
{
    struct Case
    {
        DarkParameterWrite outcome;
        bool warning;
        QString title;
        QString text;
    };
    // Empty title and text mean that no box is to be shown. The 5461 in the message is fixed text
    // here and has to change together with kDarkParameterMaxPixels.
    const Case cases[] = {
        { DarkParameterWrite::Written, false, "成功", "参数写入成功" },
        { DarkParameterWrite::BadPixelCount, true, "错误", "暗噪声参数无法写入设备：像素数须在 1 到 5461 之间。" },
        { DarkParameterWrite::NotReady, false, "", "" },
        { DarkParameterWrite::PacketRefused, true, "错误", "参数传输错误，请重新连接设备" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        const DarkParameterMessage m = darkParameterWriteMessage(c.outcome);
        EXPECT_EQ(m.warning, c.warning);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.text, c.text);
    }
}
