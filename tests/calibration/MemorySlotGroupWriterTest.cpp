/*
 * Checks how numbers are put into memory slots and read back as text, and how four slots are
 * written as one group to a simulated device. The writer first reads the old contents of all four
 * slots, then writes them one by one with a pause between, and uses the old contents to undo the
 * earlier writes when a later one fails. The fixture replaces the pause with a callback that
 * records it and lets a test make the next write fail. The tests then compare the writer's answer,
 * the bytes in the slots and the SDK's call log.
 */
#include "app/FixedWaits.h"
#include "calibration/MemorySlotGroupWriter.h"
#include "calibration/MemorySlotText.h"
#include "SimulatedSdkFixture.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The result has exactly the size asked for: shorter bytes are filled with zeros, and longer ones
// are cut.
QByteArray padded(const QByteArray &bytes, int size)
{
    return bytes.leftJustified(size, '\0', true);
}

} // namespace

TEST(MemorySlotTextTest, NumberBuffers)
{
    // Fifteen characters are the most a buffer takes, so the number with 16 digits is refused
    // although it is valid. "inf" is refused too, although Qt can read it as a number.
    const struct { const char *text; bool ok; } rows[] = {
        {"1.5", true}, {"198.123", true}, {"1.23457e-05", true}, {"-2.7e-09", true}, {"123456789012345", true},
        {"1234567890123456", false}, {"abc", false}, {"", false}, {"1,5", false}, {"inf", false}, {"1.5x", false},
    };
    for (const auto &row : rows) {
        // The starting text shows whether a refused number left the caller's buffer alone.
        QByteArray buffer("unchanged");
        EXPECT_EQ(MemorySlotText::numberBuffer(QString::fromLatin1(row.text), &buffer), row.ok) << row.text;
        if (row.ok)
            EXPECT_EQ(buffer, padded(row.text, 15)) << row.text;
        else
            EXPECT_EQ(buffer, QByteArray("unchanged")) << row.text;
    }
}

TEST(MemorySlotTextTest, SlotsReadBack)
{
    // The text ends at the first zero byte, or after 16 bytes if there is none. A slot counts as
    // erased when its first 15 bytes are all 0xFF, whatever the sixteenth holds, and a count of 0
    // or less gives an empty text.
    const struct { QByteArray bytes; int count; const char *text; } rows[] = {
        {QByteArray(16, '\xFF'), 16, ""},
        {QByteArray(16, '\0'), 16, ""},
        {QByteArray(15, '\xFF') + QByteArray(1, '\0'), 15, ""},
        {padded("198.5", 16), 16, "198.5"},
        {padded(QByteArray("abc\0xyz", 7), 16), 16, "abc"},
        {QByteArray("0123456789abcdef"), 16, "0123456789abcdef"},
        {padded("198.5", 16), 0, ""},
        {padded("198.5", 16), -2, ""},
        // Fewer than 15 bytes answered cannot say the slot is erased.
        {QByteArray(14, '\xFF') + QByteArray(2, '\0'), 14, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MemorySlotText::decode(row.bytes, row.count), QString::fromLatin1(row.text)) << row.bytes.toHex().constData();
}

class MemorySlotGroupWriterTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript s;
        s.channels = {ZelSimDeviceScript::Channel{"SIM64", "SIB~SLOT0001"}};
        s.pixelCount = 64;
        for (int slot = 1; slot <= 4; ++slot)
            s.eeprom.insert(slot, old(slot));
        key = openUsb(0, s);
        writer = std::make_unique<MemorySlotGroupWriter>(*manager);
        // Nothing sleeps here: the nominal and the scaled wait are only recorded. The callback
        // gets the number of pauses so far, so 2 means that slots 1 and 2 are written and slot 3
        // comes next.
        writer->setPause([this](int nominal) {
            pauses << nominal;
            scaled << FixedWaits::ms(nominal);
            if (onPause)
                onPause(pauses.size());
        });
        // This comes last so that the calls made while opening the device do not count in the
        // tests.
        sdk->clearCallLog();
    }

    static QByteArray old(int slot) { return QByteArray("old-") + QByteArray::number(slot); }
    static QList<QByteArray> newBuffers()
    {
        return {padded("198.5", 15), padded("0.42", 15), padded("-2.7e-05", 15), padded("3.1e-09", 15)};
    }
    // The slot's 16 bytes as a caller reads them.
    QByteArray slot(int n) const { return padded(sdk->eepromSlot(0, n), 16); }
    // Only the EEPROM calls are kept, in the order they were made, so other SDK calls cannot upset
    // the comparison.
    QStringList calls() const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method.contains("EEPROM"))
                out << call.method + " " + call.args;
        return out;
    }

    QString key;
    std::unique_ptr<MemorySlotGroupWriter> writer;
    QList<int> pauses;
    QList<int> scaled;
    std::function<void(int)> onPause;
};

TEST_F(MemorySlotGroupWriterTest, ReadsTheOldSlotsThenWritesEachWithPausesBetween)
{
    EXPECT_EQ(writer->write(key, 1, newBuffers()), MemorySlotGroupWriter::Written);
    const QStringList expected = {
        "readEEPROMSlot slot=1 length=16", "readEEPROMSlot slot=2 length=16", "readEEPROMSlot slot=3 length=16",
        "readEEPROMSlot slot=4 length=16",
    };
    // The bytes are what each buffer holds: its text, then zeros to 15 bytes.
    QStringList built;
    for (int i = 0; i < 4; ++i)
        built << QString("writeEEPROMSlot slot=%1 length=15 bytes=%2").arg(i + 1).arg(QString::fromLatin1(newBuffers()[i].toHex()));
    EXPECT_EQ(calls().mid(0, 4), expected);
    // The whole rest of the log is compared, so a write too many would fail as well as a missing
    // one.
    EXPECT_EQ(calls().mid(4), built);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(slot(i + 1), padded(newBuffers()[i], 16));
    // Four writes have three pauses between them, and none follows the last.
    EXPECT_EQ(pauses, QList<int>({300, 300, 300}));
    EXPECT_EQ(scaled, QList<int>({3, 3, 3})) << "the pauses are the fixed waits, shortened by the test's scale";
}

TEST_F(MemorySlotGroupWriterTest, AFailedWriteGivesTheEarlierSlotsTheirOldBytesBack)
{
    // The device refuses the third slot.
    onPause = [this](int n) {
        if (n == 2)
            sdk->failNext(0, "writeEEPROMSlot", 9);
    };
    EXPECT_EQ(writer->write(key, 1, newBuffers()), MemorySlotGroupWriter::WriteFailed);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(slot(n), padded(old(n), 16)) << "slot " << n;
    // Five calls are three attempts, of which the third is refused, and two that restore slots 1
    // and 2. Slot 4 is never tried.
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 5) << calls().join("\n").toStdString();
    EXPECT_TRUE(logContains("was not written"));
}

TEST_F(MemorySlotGroupWriterTest, AFailedRestoreIsReportedAndLogged)
{
    onPause = [this](int n) {
        // Two calls in a row fail: the write of slot 3 and then the first restore, which is that
        // of slot 1. Slot 1 therefore keeps its new bytes, while slot 2 must still get its old
        // ones back.
        if (n == 2)
            sdk->failNext(0, "writeEEPROMSlot", 9, 2);
    };
    EXPECT_EQ(writer->write(key, 1, newBuffers()), MemorySlotGroupWriter::RestoreFailed);
    EXPECT_EQ(slot(1), padded(newBuffers()[0], 16));
    EXPECT_EQ(slot(2), padded(old(2), 16));
    EXPECT_TRUE(logContains("could not get its old contents back"));
}

TEST_F(MemorySlotGroupWriterTest, NothingIsWrittenWhenTheOldContentsCannotBeRead)
{
    sdk->failNext(0, "readEEPROMSlot", 9);
    EXPECT_EQ(writer->write(key, 1, newBuffers()), MemorySlotGroupWriter::NotRead);
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 0);
    // A key that belongs to no open device gives the same answer as a failed read.
    EXPECT_EQ(writer->write("NONE-1", 1, newBuffers()), MemorySlotGroupWriter::NotRead);
}

// The simulated device takes slots 1 to 4 as its wavelength polynomial when it is opened again,
// and only when all four hold numbers.
TEST_F(MemorySlotGroupWriterTest, TheDeviceTakesTheStoredPolynomialOnItsNextOpen)
{
    QVector<double> before;
    ASSERT_EQ(manager->getWavelengths(key, before), 0);
    // Before any polynomial is stored, the simulated device counts from 200 in steps of 0.4, so
    // pixel 10 lies at 204.
    EXPECT_DOUBLE_EQ(before[10], 200.0 + 0.4 * 10);
    ASSERT_EQ(writer->write(key, 1, newBuffers()), MemorySlotGroupWriter::Written);
    QVector<double> still;
    manager->getWavelengths(key, still);
    EXPECT_EQ(still, before) << "nothing changes before a restart";

    ASSERT_EQ(manager->closeSpectrometer(key), 0);
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(0, keys), 0);
    QVector<double> after;
    // The key is taken from the list that the new opening returned, not from the one the fixture
    // stored.
    ASSERT_EQ(manager->getWavelengths(keys.value(0), after), 0);
    // The four slots are the coefficients from the constant term upwards: pixel 10 gives 198.5 +
    // 4.2 - 0.0027 + 0.0000031, about 202.6973.
    for (int p : {0, 10, 63})
        EXPECT_NEAR(after[p], 198.5 + 0.42 * p - 2.7e-05 * p * p + 3.1e-09 * p * p * p, 1e-9) << p;

    // A slot that is no number leaves the polynomial as it was.
    sdk->setEEPROMSlot(0, 3, "abc");
    ASSERT_EQ(manager->closeSpectrometer(keys.value(0)), 0);
    ASSERT_EQ(manager->openSpectrometer(0, keys), 0);
    QVector<double> kept;
    manager->getWavelengths(keys.value(0), kept);
    // Slots 1, 2 and 4 still hold numbers, so this shows that a single bad slot is enough to have
    // the whole group ignored.
    EXPECT_EQ(kept, after);
}
