/*
 * Checks what the settings store does beyond a plain write and read back: which ini file a value
 * lands in, how unusual names, paths and texts are stored, and what an absent or unusable value
 * reads as. The tests act through the fixture's store pointer and then look at the files, by
 * existence or through a separate QSettings on the same path. A test that needs hand-written file
 * content first resets the instance, then writes the text, and only then fetches a new instance,
 * which starts from that text. Where a value has to outlive the running store, restart() stands
 * between the write and the read.
 */
#include "ConfigStoreFixture.h"
#include "app/SpectrumAdvancedSetting.h"
#include "app/WorkbenchState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace {
// Makes the parent folder first, because opening a QFile does not create directories. ASSERT_TRUE
// requires a function returning void, and on failure it leaves only this helper: the failure is
// recorded, but the calling test runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The QFile destructor closes the file on return, so the whole text is written out before the
    // caller makes a new store.
    f.write(text);
}
} // namespace

// ---- file choice and caching -----------------------------------------------------

TEST_F(ConfigStoreTest, FirstStartCreatesOnlyTheDataFolder)
{
    // The store alone makes the folder; an ini file appears with the first value written to it.
    // The check after setSnr has no restart before it, so the setter itself must bring the file
    // into being.
    EXPECT_TRUE(QDir(dataDir()).exists());
    EXPECT_FALSE(QFile::exists(dataDir() + "/soft.ini"));
    EXPECT_FALSE(QFile::exists(dataDir() + "/general_device.ini"));
    EXPECT_FALSE(QFile::exists(dataDir() + "/pulseBoard.ini"));
    store->setSnr(3);
    EXPECT_TRUE(QFile::exists(dataDir() + "/soft.ini"));
}

TEST_F(ConfigStoreTest, EmptyNameFollowsTheCurrentDevice)
{
    // With no current device, the empty name stands for general_device.ini directly in the data
    // folder.
    store->setAvgCount(4, "");
    EXPECT_TRUE(QFile::exists(dataDir() + "/general_device.ini"));
    EXPECT_EQ(store->getAvgCount(""), 4);
    EXPECT_EQ(store->getDeviceDir(""), dataDir());

    // A named device returns a non-null result and the empty name a null one. ABC then reads 1,
    // the key's default, and not the 4 stored before: a device does not inherit from
    // general_device.ini.
    EXPECT_NE(store->setCurrentDevice("ABC"), nullptr);
    EXPECT_EQ(store->getAvgCount(""), 1);
    store->setAvgCount(6, "");
    EXPECT_TRUE(QFile::exists(dataDir() + "/ABC/device.ini"));
    EXPECT_EQ(store->getAvgCount("ABC"), 6);
    EXPECT_EQ(store->getDeviceDir(""), dataDir() + "/ABC");

    // Going back to no device finds the 4 again, so the 6 written while ABC was current went to
    // ABC's file alone.
    EXPECT_EQ(store->setCurrentDevice(""), nullptr);
    EXPECT_EQ(store->getAvgCount(""), 4);
    EXPECT_EQ(store->getDeviceDir(""), dataDir());
}

TEST_F(ConfigStoreTest, ReadingANewDeviceCreatesItsFolderButNoFile)
{
    // The read answers the default 50000 and makes the device's folder on the way. device.ini has
    // to wait for a write, so looking at a device leaves no file of defaults behind.
    EXPECT_EQ(store->getUsIntegration("NEW-7"), 50000u);
    EXPECT_TRUE(QDir(dataDir() + "/NEW-7").exists());
    EXPECT_FALSE(QFile::exists(dataDir() + "/NEW-7/device.ini"));
}

TEST_F(ConfigStoreTest, NamesDifferingInCaseAreTwoEntries)
{
    // Entries are told apart by the exact spelling of the name. A second request for "Dev" must
    // return the same pointer, which shows the entry is kept and not rebuilt. The empty name has
    // no entry here and gives null, although getters accept it as the current device.
    QSettings *upper = store->deviceSettings("Dev");
    QSettings *lower = store->deviceSettings("dev");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(store->deviceSettings("Dev"), upper);
    EXPECT_EQ(store->deviceSettings(""), nullptr);
}

TEST_F(ConfigStoreTest, WrittenThroughNameReadThroughCurrentDevice)
{
    // The value is written by name before the device is current. Reading it through the empty name
    // afterwards shows that both ways lead to the same settings.
    store->setLaserPower(275, "XYZ-0042");
    store->setCurrentDevice("XYZ-0042");
    EXPECT_EQ(store->getLaserPower(""), 275);
}

TEST_F(ConfigStoreTest, HostileDeviceNamesStayInsideTheDataFolder)
{
    const struct { QString name; QString folder; } cases[] = {
        {"../../escape", ".._.._escape"},
        {"..", "__"},
        {"192.168.1.5::8000", "192.168.1.5__8000"},
        {"a/b\\c", "a_b_c"},
    };
    for (const auto &c : cases) {
        // Writing a value makes device.ini, so the mapping is checked on a real file as well as on
        // the text getDeviceDir returns. Both must agree on the same folder for one raw name.
        store->setBoxcar(2, c.name);
        EXPECT_EQ(store->getDeviceDir(c.name), dataDir() + "/" + c.folder) << c.name.toStdString();
        EXPECT_TRUE(QFile::exists(dataDir() + "/" + c.folder + "/device.ini")) << c.name.toStdString();
    }
}

TEST_F(ConfigStoreTest, AdjustFilesFolderBelongsToTheCurrentDevice)
{
    // Without a current device the folder sits directly under the data folder; with QE-1 it moves
    // below that device's folder. The call also leaves the folder existing, so a caller can write
    // into it at once.
    EXPECT_EQ(store->getAdjustFilesDir(), dataDir() + "/adjustfiles");
    store->setCurrentDevice("QE-1");
    const QString dir = store->getAdjustFilesDir();
    EXPECT_EQ(dir, dataDir() + "/QE-1/adjustfiles");
    EXPECT_TRUE(QDir(dir).exists());
}

TEST_F(ConfigStoreTest, GenericDeviceValues)
{
    // A key that was never written gives an invalid QVariant, which a caller can tell apart from a
    // stored 0. The setter takes the value as its second argument, so "refs" and "D1" stand one
    // place later than in the getter.
    EXPECT_FALSE(store->getDeviceValue("ref_integration", "refs", "D1").isValid());
    store->setDeviceValue("ref_integration", 1234, "refs", "D1");
    restart();
    EXPECT_EQ(store->getDeviceValue("ref_integration", "refs", "D1").toInt(), 1234);
}

// ---- palette -----------------------------------------------------------------------

TEST_F(ConfigStoreTest, FreshPaletteIsTheBuiltInOne)
{
    // Sampled at the first, sixth and last place. Other tests here use the size 20 as the sign
    // that the built-in palette is in use.
    const QList<QColor> p = store->getRainbowColors();
    ASSERT_EQ(p.size(), 20);
    EXPECT_EQ(p.first(), QColor(128, 255, 0));
    EXPECT_EQ(p.at(5), QColor(128, 128, 192));
    EXPECT_EQ(p.last(), QColor(128, 128, 64));
}

TEST_F(ConfigStoreTest, PaletteIsStoredAsHexWithTrailingComma)
{
    // Each colour is stored as alpha, red, green and blue in two hex digits each, followed by a
    // comma, the last one included. QColor(0, 128, 255) gives ff, 00, 80, ff and so "ff0080ff,".
    store->setRainbowColors({QColor(255, 0, 0), QColor(0, 128, 255)});
    QSettings raw(dataDir() + "/soft.ini", QSettings::IniFormat);
    // QSettings returns a quoted text as one string and an unquoted one as a list split at the
    // commas. Joining with a comma gives the same text in both cases.
    EXPECT_EQ(raw.value("rainbow").toStringList().join(','), "ffff0000,ff0080ff,");
    restart();
    EXPECT_EQ(store->getRainbowColors(), QList<QColor>({QColor(255, 0, 0), QColor(0, 128, 255)}));
}

TEST_F(ConfigStoreTest, PaletteTextCases)
{
    // An empty expected list stands for the built-in palette, not for a palette without colours;
    // the loop then checks only the size. In the last case 12 is dropped and ff, 80, 00 give 255,
    // 128, 0.
    const struct { QByteArray line; QList<QColor> expected; } cases[] = {
        {"rainbow=ff112233\n", {}},                        // no comma: built-in palette
        {"rainbow=\"ff112233,\"\n", {QColor(17, 34, 51)}}, // one colour
        {"rainbow=ff112233,zz,\n", {QColor(17, 34, 51), QColor(0, 0, 0)}}, // unquoted; not hex gives black
        {"rainbow=12ff8000,\n", {QColor(255, 128, 0)}},   // high byte ignored
    };
    for (const auto &c : cases) {
        // The old instance goes before the file is replaced, so the new one reads this case's text
        // and not values held from the case before.
        ConfigManager::resetInstance();
        writeText(dataDir() + "/soft.ini", "[General]\n" + c.line);
        store = ConfigManager::getInstance();
        const QList<QColor> got = store->getRainbowColors();
        if (c.expected.isEmpty())
            EXPECT_EQ(got.size(), 20) << c.line.constData();
        else
            EXPECT_EQ(got, c.expected) << c.line.constData();
    }
}

TEST_F(ConfigStoreTest, EmptyPaletteFallsBackToBuiltIn)
{
    // Storing an empty list does not leave the program without colours: after the restart it reads
    // as the 20 built-in ones.
    store->setRainbowColors({});
    restart();
    EXPECT_EQ(store->getRainbowColors().size(), 20);
}

TEST_F(ConfigStoreTest, NextPlotColorTakesTurnsAndWraps)
{
    // The argument -1 asks for the next colour in turn. Twenty calls use up places 0 to 19, and
    // the call after them starts again at 0.
    const QList<QColor> p = store->getRainbowColors();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(store->nextPlotColor(-1), p.at(i)) << i;
    EXPECT_EQ(store->nextPlotColor(-1), p.at(0));
    // The next turn would now be place 1, and 25 wrapped round 20 would be place 5. Getting place
    // 0 shows that an index out of range falls back to the first colour. A negative index other
    // than -1 gives the first colour too.
    EXPECT_EQ(store->nextPlotColor(25), p.at(0));
    EXPECT_EQ(store->nextPlotColor(-5), p.at(0));
    EXPECT_EQ(store->nextPlotColor(3), p.at(3));
}

// ---- remembered paths, clip, legend, fixed getters ---------------------------------------

TEST_F(ConfigStoreTest, DialogPathRules)
{
    // Backslashes become slashes. In these cases a path with a dot anywhere loses its last part,
    // and one without a dot is kept whole. That is why "/home/op/v1.2/runs" is stored as
    // "/home/op/v1.2": the dot in the folder name counts as well.
    const struct { QString in; QString stored; } cases[] = {
        {"D:\\data\\run.csv", "D:/data"},
        {"D:\\data", "D:/data"},
        {"D:\\data\\cal.d", "D:/data"},
        {"/home/op/spectra/a.spc", "/home/op/spectra"},
        {"/home/op/v1.2/runs", "/home/op/v1.2"},
    };
    for (const auto &c : cases) {
        store->setLastExportPath(c.in);
        store->setLastImportPath(c.in);
        EXPECT_EQ(store->getLastExportPath(), c.stored) << c.in.toStdString();
        EXPECT_EQ(store->getLastImportPath(), c.stored) << c.in.toStdString();
    }
    // An empty path is ignored, so the folder from the last case of the loop stays.
    store->setLastExportPath("");
    EXPECT_EQ(store->getLastExportPath(), "/home/op/v1.2");
}

// The program's folder is no user's folder (on Linux it is the build tree): the spectrum
// dialogs start in the documents folder until one is chosen.
TEST_F(ConfigStoreTest, DialogPathsDefaultToTheDocumentsFolder)
{
    EXPECT_EQ(store->getLastExportPath(), QDir::homePath() + "/Documents");
    EXPECT_EQ(store->getLastImportPath(), QDir::homePath() + "/Documents");
    EXPECT_NE(store->getLastImportPath(), QString::fromLocal8Bit(qgetenv("TARVEX_APP_DIR")));
}

TEST_F(ConfigStoreTest, ClipWithEmptyRangeIsOff)
{
    // The clip is switched on each time, but the getter answers false when the start is equal to
    // or above the end. The bounds still come back through the pointers, so a caller has to go by
    // the return value and not by the numbers.
    store->setXAxisClip(true, 500, 500);
    double s = 0, e = 0;
    EXPECT_FALSE(store->getXAxisClip(&s, &e));
    EXPECT_EQ(s, 500.0);
    EXPECT_EQ(e, 500.0);
    store->setXAxisClip(true, 600, 500);
    EXPECT_FALSE(store->getXAxisClip(&s, &e));
}

TEST_F(ConfigStoreTest, LegendGetterAnswersOneOrZero)
{
    // The first read takes the value from a restarted store and the second directly after the
    // setter. Both must come out as the number 0 or 1, although the setter is given a bool.
    store->setShowLegend(false);
    restart();
    EXPECT_EQ(store->getShowLegend(), 0);
    store->setShowLegend(true);
    EXPECT_EQ(store->getShowLegend(), 1);
}

TEST_F(ConfigStoreTest, MaxZPositionUnsavedIsZero)
{
    // The 0.0 means nothing has been saved yet. 7321.5 has an exact binary form, so the plain
    // comparison of doubles holds.
    EXPECT_EQ(store->getMaxZPosition(), 0.0);
    store->setMaxZPosition(7321.5);
    EXPECT_EQ(store->getMaxZPosition(), 7321.5);
}

TEST_F(ConfigStoreTest, SplicePointsAreNumberedFromOne)
{
    // The point's number is part of the key, so point 1 is stored as SplicePoints_1 in the OFS
    // group. In the vector it stands at index 0, one lower. Asking for three points when two are
    // stored gives 0 for the third.
    store->setSplicePoint(1, 650.5);
    store->setSplicePoint(2, 900);
    QSettings raw(dataDir() + "/soft.ini", QSettings::IniFormat);
    EXPECT_EQ(raw.value("OFS/SplicePoints_1").toDouble(), 650.5);
    EXPECT_EQ(store->getSplicePoints(3), QVector<double>({650.5, 900, 0}));
}

// ---- device and trigger-board keys ---------------------------------------------------------

TEST_F(ConfigStoreTest, AdvancedRecordKeepsUnstoredFieldsAndMissingLaserFlag)
{
    // The getter works on the caller's record. grace_laser_enable has no stored value yet, so the
    // caller's true stays, and analog_gain keeps its 3. The op_ fields and the two occlusions have
    // defaults of their own, which are filled in.
    SPECTRUM_ADVANCED_SETTING rec;
    rec.grace_laser_enable = true;
    rec.analog_gain = 3;
    store->getAdvancedSetting(rec, "ADV-1");
    EXPECT_TRUE(rec.grace_laser_enable);
    EXPECT_EQ(rec.analog_gain, 3);
    EXPECT_EQ(rec.op_autobasing, 2);
    EXPECT_EQ(rec.op_stretch, 1);
    EXPECT_EQ(rec.op_boxcar, 1);
    EXPECT_EQ(rec.left_occlusion, 10);
    EXPECT_EQ(rec.right_occlusion, 10);

    // The op_ values and occlusions differ from the defaults seen above, for example 4 against 10
    // for the left one, so a read that fell back to defaults would show.
    SPECTRUM_ADVANCED_SETTING w;
    w.op_autobasing = 0;
    w.op_stretch = 2;
    w.op_boxcar = 0;
    w.float_data = true;
    w.grace_laser_enable = false;
    w.grace_laser_clock_Hz = 2000;
    w.left_occlusion = 4;
    w.right_occlusion = 6;
    store->setAdvancedSetting(w, "ADV-1");
    restart();
    SPECTRUM_ADVANCED_SETTING r;
    // Preset to the opposite of the stored false. Since a missing flag leaves the field alone,
    // only a flag really read from the file can turn it to false.
    r.grace_laser_enable = true;
    store->getAdvancedSetting(r, "ADV-1");
    EXPECT_EQ(r.op_autobasing, 0);
    EXPECT_EQ(r.op_stretch, 2);
    EXPECT_EQ(r.op_boxcar, 0);
    EXPECT_TRUE(r.float_data);
    EXPECT_FALSE(r.grace_laser_enable);
    EXPECT_EQ(r.grace_laser_clock_Hz, 2000);
    EXPECT_EQ(r.left_occlusion, 4);
    EXPECT_EQ(r.right_occlusion, 6);
    // The single getter and the record share one stored key, so a change to its name or group has
    // to cover both.
    EXPECT_EQ(store->getOpAutobasing("ADV-1"), 0);
}

TEST_F(ConfigStoreTest, TriggerTimingRoundTripAndSixteenBitParts)
{
    EXPECT_EQ(store->setTriggerTiming(5, 4, 3, 2, "", "cycle", "BOARD-1"), 0);
    quint16 ns10 = 0, us = 0, ms = 0, s = 0;
    // Filled beforehand, so that the empty result proves the getter writes this text even when
    // nothing is inherited.
    QString inherit = "x";
    store->getTriggerTiming(&ns10, &us, &ms, &s, &inherit, "cycle", "BOARD-1");
    EXPECT_EQ(ns10, 5);
    EXPECT_EQ(us, 4);
    EXPECT_EQ(ms, 3);
    EXPECT_EQ(s, 2);
    EXPECT_TRUE(inherit.isEmpty());

    // 70000 does not fit in 16 bits: the part read back is 70000 - 65536 = 4464.
    store->setTriggerTiming(70000, 0, 0, 0, "cycle", "hight", "BOARD-1");
    store->getTriggerTiming(&ns10, &us, &ms, &s, &inherit, "hight", "BOARD-1");
    EXPECT_EQ(ns10, 70000 % 65536);
    EXPECT_EQ(inherit, "cycle");
    QSettings raw(dataDir() + "/BOARD-1/device.ini", QSettings::IniFormat);
    // The key is the timing's name with "inherit" added and nothing between them. The spelling
    // "hight" is therefore part of the file format, and a caller using another spelling would not
    // find the stored values.
    EXPECT_EQ(raw.value("hightinherit").toString(), "cycle");

    // No board named: pulseBoard.ini.
    store->setTriggerTiming(1, 1, 1, 1, "", "cycle", "");
    // Trigger timing has its own file for the empty name, unlike setAvgCount, which goes to
    // general_device.ini.
    EXPECT_TRUE(QFile::exists(dataDir() + "/pulseBoard.ini"));
}

TEST_F(ConfigStoreTest, LaserPowerSteps)
{
    EXPECT_EQ(store->getLaserPowerGearSetting("L1"), QVector<int>({50, 100, 150, 200, 250, 300, 350, 400, 450, 500}));
    // Three steps replace all ten defaults. They are stored with a comma after each number, and
    // the last comma must not add a fourth, empty step when read.
    store->setLaserPowerGearSetting({10, 20, 35}, "L1");
    QSettings raw(dataDir() + "/L1/device.ini", QSettings::IniFormat);
    EXPECT_EQ(raw.value("LaserPowerGearSetting").toStringList().join(','), "10,20,35,");
    EXPECT_EQ(store->getLaserPowerGearSetting("L1"), QVector<int>({10, 20, 35}));
}

TEST_F(ConfigStoreTest, ConstantInThisBuildGettersReturnStoredValues)
{
    // The first three checks are the defaults; the values set afterwards all differ from them, so
    // a getter with a fixed answer would fail.
    EXPECT_FALSE(store->getBatchCollect());
    EXPECT_EQ(store->getMotorAxisType(), 0);
    EXPECT_EQ(store->getMultiSpectrum(), 0);
    store->setBatchCollect(true);
    store->setMotorAxisType(1);
    store->setMultiSpectrum(3);
    EXPECT_TRUE(store->getBatchCollect());
    EXPECT_EQ(store->getMotorAxisType(), 1);
    EXPECT_EQ(store->getMultiSpectrum(), 3);
}

// ---- texts with commas ---------------------------------------------------------------

TEST_F(ConfigStoreTest, CommaTextsSurviveRoundTripAndHandEditing)
{
    // QSettings writes a text with commas in quotes, so these three come back from the restarted
    // store as single strings.
    store->setCameraSettings("1,7,6000,1000,1,0,0,1,2");
    store->setConcentrationParam("milk,785,3,4");
    store->setXNeonParam("15,250", "XE-1");
    restart();
    EXPECT_EQ(store->getCameraSettings(), "1,7,6000,1000,1,0,0,1,2");
    EXPECT_EQ(store->getConcentrationParam(), "milk,785,3,4");
    EXPECT_EQ(store->getXNeonParam("XE-1"), "15,250");

    ConfigManager::resetInstance();
    // Without quotes QSettings splits each value at its commas into a list. The getters must join
    // the parts again to give the same text as before.
    writeText(dataDir() + "/soft.ini",
              "[General]\ncamerasettings=2,6,6235,1104,0,0,0,0,1\nconcentrationparam=sample,263,10,10\n"
              "rainbow=ff010203,ff040506,\n");
    // The line ends here are CR LF; the CR must not end up in the value. writeText also makes the
    // folder of XE-2, which no store has used yet.
    writeText(dataDir() + "/XE-2/device.ini", "[General]\r\nxneonparam=3,9\r\n");
    store = ConfigManager::getInstance();
    EXPECT_EQ(store->getCameraSettings(), "2,6,6235,1104,0,0,0,0,1");
    EXPECT_EQ(store->getConcentrationParam(), "sample,263,10,10");
    EXPECT_EQ(store->getXNeonParam("XE-2"), "3,9");
    EXPECT_EQ(store->getRainbowColors(), QList<QColor>({QColor(1, 2, 3), QColor(4, 5, 6)}));
}

TEST_F(ConfigStoreTest, TextThatDoesNotConvertReadsAsTheKeysDefault)
{
    ConfigManager::resetInstance();
    // Each value fails in its own way: 1e99 is too large for an int, 2.5 is not whole, -5 does not
    // fit an unsigned value, and nan is no usable number. The valid xaxis_autorange=0 among them
    // shows that the file was read and that one bad value does not spoil its neighbours.
    writeText(dataDir() + "/soft.ini",
              "[General]\nsnr=abc\nspecparallelmode=1e99\nnormal_exit=-\nrunning_mode=2.5\n"
              "auto_integral_time_max_intensity=-5\nstray_light_correction=maybe\nFWHM_shift=nan\n"
              "[Plot]\nxaxis_max=wide\nxaxis_autorange=0\n");
    ASSERT_TRUE(QDir().mkpath(dataDir() + "/DEV-1"));
    writeText(dataDir() + "/DEV-1/device.ini", "[General]\nlaser_wavelength=785nm\nlasertime=-1\n"
                                                "[advanced]\nop_autobasing=x\n");
    ASSERT_TRUE(QDir().mkpath(root + "/config/TarvexPlus"));
    writeText(registryFile(), "[General]\nshow_notice=yes\nmotor_screwrod_len=long\nlanguage=3\n");
    store = ConfigManager::getInstance();
    EXPECT_EQ(store->getSnr(), 100);
    EXPECT_EQ(store->getSpecParallelMode(), 3);
    EXPECT_EQ(store->getNormalExit(), 1);
    EXPECT_EQ(store->getRunningMode(), 1);
    unsigned int maxIntensity = 0;
    // Only the value delivered through the pointer matters here; the returned on/off state is not
    // checked.
    store->getAutoIntegralTime(&maxIntensity);
    EXPECT_EQ(maxIntensity, 30000u);
    EXPECT_TRUE(store->getStrayLightCorrection());
    EXPECT_EQ(store->getFwhmShift(), 0.0);
    EXPECT_EQ(store->getXAxisMax(), 3200.0);
    // A value that converts is kept.
    EXPECT_FALSE(store->getXAxisAutoRange());
    EXPECT_EQ(store->getLaserWavelength("DEV-1"), 785.0);
    // The stored -1 must give the default 1 and not wrap round to a huge unsigned number.
    EXPECT_EQ(store->getLaserTime("DEV-1"), 1u);
    EXPECT_EQ(store->getOpAutobasing("DEV-1"), 2);
    EXPECT_EQ(store->getShowNotice(), 1);
    EXPECT_EQ(store->getMotorScrewRodLen(), 50.0f);
    EXPECT_EQ(store->getLanguage(), 3);
}

TEST_F(ConfigStoreTest, RegistryValuesLiveInTheRegistryFile)
{
    // Both values belong to the per-user registry file. soft.ini must stay absent, which works as
    // a check only because a fresh store makes no ini file by itself.
    store->setLanguage(3);
    store->setMotorScrewRodLen(12.5f);
    EXPECT_TRUE(QFile::exists(registryFile()));
    EXPECT_FALSE(QFile::exists(dataDir() + "/soft.ini"));
    restart();
    EXPECT_EQ(store->getLanguage(), 3);
    EXPECT_EQ(store->getMotorScrewRodLen(), 12.5f);
}

// The workbench state owns the running mode: it takes the stored one once, and the store keeps
// what is chosen there (not a reference sub-code), as the file holds it after a restart.
TEST_F(ConfigStoreTest, TheStateTakesTheStoredModeOnceAndTheStoreKeepsEachChoice)
{
    // Stored before the state exists; keepRunningMode then hands 21 to the state as both the
    // chosen and the running mode.
    store->setRunningMode(21);
    WorkbenchState state;
    store->keepRunningMode(state);
    EXPECT_EQ(state.chosenRunningMode(), 21);
    EXPECT_EQ(state.runningMode(), 21);

    // Choosing a mode reaches the store through the connection keepRunningMode made.
    // setRunningMode changes only the running mode, so the file must still hold 31 and not 32.
    state.chooseRunningMode(31);
    state.setRunningMode(32); // the dark slot of mode 31, waiting for its spectrum
    EXPECT_EQ(QSettings(dataDir() + "/soft.ini", QSettings::IniFormat).value("running_mode").toString(), "31");

    restart();
    EXPECT_EQ(store->getRunningMode(), 31);
    WorkbenchState next;
    store->keepRunningMode(next);
    EXPECT_EQ(next.chosenRunningMode(), 31);
    // The first store's connection ended with it; the new one keeps the next choice.
    next.chooseRunningMode(0);
    restart();
    // The default of this key is 1, so reading 0 proves that the choice was stored.
    EXPECT_EQ(store->getRunningMode(), 0);
}
