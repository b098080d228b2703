// Correction data: profile.db records, EEPROM coefficients and the laser wavelength.
#include "SpectrometerFixture.h"

#include "app/AppPaths.h"
#include "devices/spectrometer/DarkNoiseRecord.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

using V = QVector<double>;

// Tests here leave either an SQLite file, a junk file or a directory at the one fixed path
// profile.db, so clean-up has to cope with both files and directories before the next test looks
// there.
class ProfileDbTest : public SpectrometerFixture
{
protected:
    void TearDown() override
    {
        const QString path = AppPaths::applicationDir() + "/profile.db";
        // QFile::remove deletes a plain file and fails quietly on a directory; removeRecursively
        // on the next line covers the directory, and does nothing harmful when the path is already
        // gone.
        QFile::remove(path);
        QDir(path).removeRecursively();
        SpectrometerFixture::TearDown();
    }
};

TEST_F(ProfileDbTest, RecordsAreReadByModelAndSerial)
{
    // A key is the model, a dash and the part of the serial after the tilde, so these three are
    // PRO-0001, ODD-0002 and A-B-C. The last one has a dash inside its model on purpose.
    const QString keyPro = openUsb(0, script("PRO", "PPB~0001"));
    const QString keyOdd = openUsb(1, script("ODD", "PPB~0002"));
    const QString keyDash = openUsb(2, script("A-B", "PPB~C"));
    bool ok = false;
    // Python's own sqlite3 and struct write the records, which checks the reader against an
    // independent encoder. '<10d' is ten little-endian doubles, 80 bytes, and '<4d' is 32 bytes,
    // that is two dark-noise records of 16 bytes. The ODD rows are damaged by length alone: 79
    // bytes and 17 bytes.
    TestSupport::runPython(
        "import sqlite3, struct, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "db.execute('CREATE TABLE profile (device_model TEXT, device_serial TEXT, info_type TEXT, info_data BLOB)')\n"
        "rows = [\n"
        "  ('PRO', '0001', 'linearity', struct.pack('<10d', *[0.5 * i for i in range(10)])),\n"
        "  ('PRO', '0001', 'dark_noise', struct.pack('<4d', 1.25, -2.5, 3.0, 4e-3)),\n"
        "  ('PRO', '0001', 'other', b'x'),\n"
        "  ('ODD', '0002', 'linearity', struct.pack('<10d', *range(10))[:79]),\n"
        "  ('ODD', '0002', 'dark_noise', b'\\x00' * 17),\n"
        "  ('A', 'B-C', 'linearity', struct.pack('<10d', *range(10))),\n"
        "  ('A-B', 'C', 'linearity', struct.pack('<10d', *range(10))),\n"
        "]\n"
        "db.executemany('INSERT INTO profile VALUES (?, ?, ?, ?)', rows)\n"
        "db.commit()\n",
        { AppPaths::applicationDir() + "/profile.db" }, &ok);
    ASSERT_TRUE(ok);
    // The reader has to run after the rows are committed, because the getters below answer from
    // what it stored.
    ASSERT_TRUE(readCorrectionData());

    EXPECT_EQ(manager->getLinearityBlock(keyPro), V({ 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5 }));
    const QVector<DarkNoiseRecord> dark = manager->getDarkNoiseRecords(keyPro);
    ASSERT_EQ(dark.size(), 2);
    EXPECT_EQ(dark[0].first, 1.25);
    EXPECT_EQ(dark[0].second, -2.5);
    EXPECT_EQ(dark[1].first, 3.0);
    EXPECT_EQ(dark[1].second, 4e-3);
    // The row of type 'other' is reported in the log but does not cost the same device its
    // linearity and dark-noise data. The text is matched with the spelling the reader logs.
    EXPECT_TRUE(logContains("CorrectionCoefReaderThread: unkonw info_type"));
    EXPECT_TRUE(manager->getLinearityBlock(keyOdd).isEmpty());   // 79 bytes
    EXPECT_TRUE(manager->getDarkNoiseRecords(keyOdd).isEmpty()); // not a multiple of 16
    // The table has a row for both ways of splitting this key, A with B-C and A-B with C, so an
    // empty block shows that neither split is tried.
    EXPECT_TRUE(manager->getLinearityBlock(keyDash).isEmpty());  // "A-B-C" has three parts
}

TEST_F(ProfileDbTest, MissingOrBrokenDatabaseOnlyLogs)
{
    openUsb(0, script("PRO", "PPB~0001"));
    // Unusable databases are reported through the log; the read itself still has to succeed in all
    // three situations of this test.
    ASSERT_TRUE(readCorrectionData());
    EXPECT_TRUE(logContains("CorrectionCoefReaderThread DB not exists"));

    // The log is emptied before each situation, otherwise a message from the one before could
    // satisfy the next check.
    clearLog();
    QDir().mkpath(AppPaths::applicationDir() + "/profile.db");  // exists but cannot be opened
    ASSERT_TRUE(readCorrectionData());
    // Either message will do, because SQLite may refuse a path when opening it or not until the
    // first query.
    const bool failedOpen = logContains("CorrectionCoefReaderThread run DB open faild");
    const bool failedQuery = logContains("Error code:") && logContains("Error text:");
    EXPECT_TRUE(failedOpen || failedQuery);
    // The directory must go now, since the junk file below is created at the same path.
    QDir(AppPaths::applicationDir() + "/profile.db").removeRecursively();

    clearLog();
    QFile junk(AppPaths::applicationDir() + "/profile.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These 4096 bytes carry no SQLite header. SQLite reads the header lazily, so the failure may
    // first appear at the query, which is why both texts are accepted again.
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    ASSERT_TRUE(readCorrectionData());
    EXPECT_TRUE(logContains("CorrectionCoefReaderThread run DB open faild") || logContains("Error text:"));
}

class EepromTest : public SpectrometerFixture
{
protected:
    QString openWithSlot16(const QByteArray &text, int index = 0)
    {
        ZelSimDeviceScript s = script("LAS", "LLB~" + QByteArray::number(index));
        // A null text leaves slot 16 unset, while an empty but non-null one would still be
        // written. The index serves as both device index and serial, so index 0 gives the key
        // LAS-0.
        if (!text.isNull())
            s.eeprom.insert(16, text);
        return openUsb(index, s);
    }
};

TEST_F(EepromTest, LaserWavelengthFromSlotSixteen)
{
    // The last case fills the slot exactly: seven letters, a comma and the eight characters of
    // L:532.25 make 16 bytes. No zero ends the text, so the parser has to stop at the slot's
    // length.
    struct Case { const char *name; QByteArray text; float expected; } cases[] = {
        { "marked item", "V:1.2,L:785.5", 785.5f },
        { "lower-case mark", "l:532", 532.0f },
        { "out of range uses the setting", "L:50", 633.0f },
        { "upper bound is exclusive", "L:2000", 633.0f },
        { "later mark wins", "L:532,L:1064", 1064.0f },
        { "not a number uses the setting", "L:abc", 633.0f },
        { "sixteen bytes without a zero", "AAAAAAA,L:532.25", 532.25f },
    };
    int index = 0;
    for (const Case &c : cases) {
        // The setting is stored under the future key before opening, since the wavelength is
        // already worked out while the device opens. No slot text contains 633, so that result can
        // come from nothing but the setting.
        ConfigManager::getInstance()->setLaserWavelength(633.0, QString("LAS-%1").arg(index));
        const QString key = openWithSlot16(c.text, index);
        EXPECT_EQ(manager->getLaserLength(key), c.expected) << c.name;
        EXPECT_EQ(manager->getDeviceInfo(key).laserWavelengthNm, c.expected) << c.name;
        ++index;
    }
}

TEST_F(EepromTest, LaserWavelengthIsKeptOnceFoundAndAskedAgainOtherwise)
{
    const QString found = openWithSlot16("L:785", 0);
    const QString unmarked = openWithSlot16("V:1.2", 1);
    sdk->clearCallLog();
    EXPECT_EQ(manager->getLaserLength(found), 785.0f);
    // The value found at opening is kept, so asking again costs no slot read.
    EXPECT_EQ(sdk->callCount("readEEPROMSlot", 0), 0);
    EXPECT_EQ(manager->getLaserLength(unmarked), 0.0f);
    EXPECT_EQ(manager->getLaserLength(unmarked), 0.0f);
    // Without a mark or a setting the answer is 0 and is not remembered: two questions cause two
    // reads of the slot.
    EXPECT_EQ(sdk->callCount("readEEPROMSlot", 1), 2);
    ConfigManager::getInstance()->setLaserWavelength(1064.0, "NONE-1");
    EXPECT_EQ(manager->getLaserLength("NONE-1"), 1064.0f);
}

TEST_F(EepromTest, NonlinearCoefficientSlots)
{
    ZelSimDeviceScript numeric = script("CO", "CCB~1");
    ZelSimDeviceScript letters = script("CO", "CCB~2");
    // Eight slots, 6 to 13, hold one coefficient each; here they run from 3 to 6.5. The second
    // device has a single bad text, in slot 9, which is enough to reject its whole set.
    for (int slot = 6; slot <= 13; ++slot) {
        numeric.eeprom.insert(slot, QByteArray::number(slot * 0.5));
        letters.eeprom.insert(slot, slot == 9 ? "abc" : "1");
    }
    const QString a = openUsb(0, numeric);
    const QString b = openUsb(1, letters);
    EXPECT_EQ(manager->readNonlinearCoefficients(a), 0);
    EXPECT_EQ(manager->readNonlinearCoefficients(b), SpectrometerReturnCodes::CoefficientNotNumeric);
    // The returned bool is the state the switch ends up in, so false here means the correction
    // stayed off for lack of coefficients.
    EXPECT_TRUE(manager->setNonlinearCorrectionEnabled(a, true));
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled(b, true));
    EXPECT_EQ(manager->readNonlinearCoefficients("NONE-1"), -2);

    // A failed slot read answers its error and stores nothing.
    const QString c = openUsb(2, [&] { ZelSimDeviceScript s = numeric; s.channels[0].serial = "CCB~3"; return s; }());
    // Coefficients stored at opening are replaced only by a complete read.
    SpectrometerManager::resetInstance();
    // The fixture's pointer still refers to the instance just reset, so it has to be fetched again
    // before use.
    manager = SpectrometerManager::getInstance();
    QStringList keys;
    sdk->failNext(2, "readEEPROMSlot", 11, 2);  // slot 16 at opening, then slot 6
    ASSERT_EQ(manager->openSpectrometer(2, keys), 0);
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled(c, true));
    sdk->failNext(2, "readEEPROMSlot", 11, 1);
    EXPECT_EQ(manager->readNonlinearCoefficients(c), 11);
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled(c, true));
    // This read has no failure queued, so all eight slots arrive, the set is stored and the switch
    // can now be turned on.
    EXPECT_EQ(manager->readNonlinearCoefficients(c), 0);
    EXPECT_TRUE(manager->setNonlinearCorrectionEnabled(c, true));
}

TEST_F(EepromTest, TenCoefficientSlots)
{
    // Validity hangs on slots 6 to 8: each text must begin with a number, and the first number
    // must not be zero, though it may be negative. Slots 9 to 14 stay unset even in the valid
    // cases.
    struct Case { const char *name; QList<QByteArray> texts; bool valid; } cases[] = {
        { "three numbers", { "1.5", "2e-3", "-7" }, true },
        { "leading number of a text", { "3.25xyz", "  4", ".5" }, true },
        { "second slot letters", { "1", "abc", "3" }, false },
        { "first slot zero", { "0", "1", "1" }, false },
        { "negative first", { "-2", "1", "1" }, true },
        { "third slot empty", { "1", "1", "" }, false },
    };
    int index = 0;
    for (const Case &c : cases) {
        ZelSimDeviceScript s = script("TEN", "TTB~" + QByteArray::number(index));
        for (int i = 0; i < c.texts.size(); ++i)
            s.eeprom.insert(6 + i, c.texts[i]);
        s.eeprom.insert(15, "99");
        const QString key = openUsb(index, s);
        // Starting from the opposite of the expected value makes the test fail if the call never
        // writes the flag.
        bool valid = !c.valid;
        // Zero means that the slots could be read; whether their contents are usable is told by
        // the flag alone.
        EXPECT_EQ(manager->readEEPROMCoefficients(key, &valid), 0) << c.name;
        EXPECT_EQ(valid, c.valid) << c.name;
        ++index;
    }
    const QString last = QString("TEN-%1").arg(index - 1);
    // Ten failures cover one read for each of the slots 6 to 15, so a failed slot does not end the
    // loop over the others.
    sdk->failNext(index - 1, "readEEPROMSlot", 11, 10);
    bool valid = true;
    EXPECT_EQ(manager->readEEPROMCoefficients(last, &valid), 11);  // the last slot's error
    EXPECT_FALSE(valid);
    EXPECT_EQ(manager->readEEPROMCoefficients("NONE-1", &valid), -2);
}

} // namespace
