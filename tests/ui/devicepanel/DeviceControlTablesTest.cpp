// The rules behind the light, integration and trigger controls, without a window: power gears,
// which preset a running mode takes and what it does, the trigger-mode numbers, the xenon timing,
// the linearity file and the serial spectrometer's entry.
#include "ui/devicepanel/DeviceControlTables.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QFile>

// Calls the device panel's decision functions directly with tables of inputs and expected results,
// chosen mostly at the edges of each band. A running mode first selects a light preset; preset and
// mode together then decide which window pages are placed, and the mode alone decides the boxes on
// the pages. The functions return descriptions of what to show, hide or leave alone, so no widget
// is needed. The remaining tests cover number rules, one calibration file and the text of device
// entries, and no test depends on another.
TEST(DeviceControlTablesTest, PowerGearIsTheFiftiethLessOneNeverBelowZero)
{
    struct Case { int value; int gear; };
    // The gear is value / 50 - 1 in whole numbers, held at 0 from below: 149 / 50 is 2, so gear 1,
    // while 150 gives 3 and gear 2. The value 0 would give -1 and -200 would give -5; both become
    // 0.
    for (const Case &c : {Case{0, 0}, Case{1, 0}, Case{50, 0}, Case{99, 0}, Case{100, 1}, Case{120, 1}, Case{149, 1},
                          Case{150, 2}, Case{500, 9}, Case{-200, 0}})
        EXPECT_EQ(laserPowerGear(c.value), c.gear) << c.value;
}

TEST(DeviceControlTablesTest, EachModeBandTakesItsPreset)
{
    struct Case { int mode; LightPreset preset; };
    // Bands are the last digits 1 to 4 within a ten, so both ends are tried. Modes 51 and 54 take
    // the concentration preset, while 0, -1 and the other listed tens bands take the manual one.
    // Numbers just past a band, such as 15, 55 and 65, fall back to the laser preset, as does 99.
    const Case cases[] = {
        {1, LightPresetLaser},           {2, LightPresetLaser},         {3, LightPresetLaser},
        {-1, LightPresetManualLaser},    {0, LightPresetManualLaser},   {11, LightPresetManualLaser},
        {14, LightPresetManualLaser},    {21, LightPresetManualLaser},  {24, LightPresetManualLaser},
        {31, LightPresetManualLaser},    {34, LightPresetManualLaser},  {41, LightPresetManualLaser},
        {44, LightPresetManualLaser},    {61, LightPresetManualLaser},  {64, LightPresetManualLaser},
        {51, LightPresetConcentration},  {54, LightPresetConcentration}, {15, LightPresetLaser},
        {55, LightPresetLaser},          {65, LightPresetLaser},        {99, LightPresetLaser},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lightPresetForMode(c.mode), c.preset) << c.mode;
}

TEST(DeviceControlTablesTest, TheManualPresetPlacesTheOperationsColourAndSearchPagesByMode)
{
    // Only the reflection band keeps the search page and the "DB" tool bar with "识别检测"; the
    // library pages and menu stay away in every mode of the preset.
    struct Case { int mode; WindowPresetRows::Operate operate; WindowPresetRows::Colour colour; bool search; };
    const Case cases[] = {
        {0, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourRemoved, false},
        {-1, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, false},
        {11, WindowPresetRows::OperateAt4, WindowPresetRows::ColourAt4, false},
        {14, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, false},
        {21, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, true},
        {22, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, true},
        {24, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, true},
        {31, WindowPresetRows::OperateAt4, WindowPresetRows::ColourRemoved, false},
        {41, WindowPresetRows::OperateAt4, WindowPresetRows::ColourAt4, false},
        {61, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, false},
        {64, WindowPresetRows::OperateRemoved, WindowPresetRows::ColourAt4, false},
    };
    for (const Case &c : cases) {
        // The preset is passed in directly, so a fault in choosing it from the mode would show in
        // the test above and not here.
        const WindowPresetRows r = windowPresetRows(LightPresetManualLaser, c.mode);
        EXPECT_EQ(r.operatePanel, c.operate) << c.mode;
        EXPECT_EQ(r.colourPage, c.colour) << c.mode;
        EXPECT_EQ(r.searchPageAfterColour, c.search) << c.mode;
        // The tool bar has to be hidden explicitly outside the search modes; leaving it unchanged
        // would keep it visible after a switch from a mode that showed it.
        EXPECT_EQ(r.dbToolBar, c.search ? Change::Show : Change::Hide) << c.mode;
        EXPECT_FALSE(r.libraryPagesPlaced) << c.mode;
        EXPECT_FALSE(r.databaseMenuVisible) << c.mode;
        // Unlike the tool bar, the library actions are left as they are outside the search modes.
        EXPECT_EQ(r.libraryActions, c.search ? WindowPresetRows::LibraryActionsShown : WindowPresetRows::LibraryActionsUnchanged) << c.mode;
    }
    // 20 and 25 sit just outside the band from 21 to 24; 1 and 51 have a fitting last digit but
    // the wrong ten.
    for (int mode : {20, 21, 24, 25, 1, 51}) {
        EXPECT_EQ(searchesNearInfraredLibrary(mode), mode >= 21 && mode <= 24) << mode;
        // The other presets never place the search page alone.
        for (LightPreset other : {LightPresetLaser, LightPresetConcentration, LightPresetLed})
            EXPECT_FALSE(windowPresetRows(other, mode).searchPageAfterColour) << mode << " " << other;
    }
    EXPECT_TRUE(windowPresetRows(LightPresetLaser, 1).libraryPagesPlaced);
    EXPECT_EQ(windowPresetRows(LightPresetLaser, 1).dbToolBar, Change::Show);
    EXPECT_EQ(windowPresetRows(LightPresetConcentration, 51).dbToolBar, Change::Hide);
    EXPECT_EQ(windowPresetRows(LightPresetLaser, 1).libraryActions, WindowPresetRows::LibraryActionsShown);
    // The LED preset does not touch the tool bar, even for a mode that would show it under the
    // manual preset.
    EXPECT_EQ(windowPresetRows(LightPresetLed, 21).dbToolBar, Change::Unchanged);
}

TEST(DeviceControlTablesTest, ModePagesFollowTheModeBands)
{
    struct Case { int mode; Change trans; Change radia; Change display; Change radiation; int search; bool dynamic; };
    // Unchanged is an expectation of its own: the rule must leave that box as an earlier mode set
    // it. Modes 0 and 22 differ in just this way, since 22 hides the radiation file and boxes
    // while 0 leaves them alone. Only mode 12 shows the display box, and only 62 asks for the
    // dynamic peak box.
    const Case cases[] = {
        {0, Change::Hide, Change::Unchanged, Change::Hide, Change::Unchanged, 1, false},
        {-1, Change::Hide, Change::Unchanged, Change::Hide, Change::Unchanged, 1, false},
        {12, Change::Hide, Change::Unchanged, Change::Show, Change::Hide, -1, false},
        {22, Change::Hide, Change::Hide, Change::Hide, Change::Hide, 1, false},
        {33, Change::Unchanged, Change::Show, Change::Hide, Change::Show, -1, false},
        {41, Change::Unchanged, Change::Unchanged, Change::Hide, Change::Unchanged, -1, false},
        {54, Change::Unchanged, Change::Unchanged, Change::Hide, Change::Unchanged, -1, false},
        {62, Change::Hide, Change::Unchanged, Change::Hide, Change::Unchanged, 1, true},
        {1, Change::Unchanged, Change::Show, Change::Hide, Change::Show, 0, false},
    };
    for (const Case &c : cases) {
        const ModePageRows r = modePageRows(c.mode);
        EXPECT_EQ(r.transFile, c.trans) << c.mode;
        EXPECT_EQ(r.radiaFile, c.radia) << c.mode;
        EXPECT_EQ(r.displayModeBox, c.display) << c.mode;
        EXPECT_EQ(r.radiationBoxes, c.radiation) << c.mode;
        EXPECT_EQ(r.searchType, c.search) << c.mode;
        EXPECT_EQ(r.dynamicPeakBox, c.dynamic) << c.mode;
    }
    EXPECT_EQ(modePageRows(21).reflexFile, Change::Hide);
}

TEST(DeviceControlTablesTest, TriggerNumbersOfEveryRowWithAndWithoutTheXenonBox)
{
    struct Case { int data; int plain; int flash; };
    // Ticking the box adds one to the row's number, so 2 becomes 3 and 8 becomes 9. Row 4 is the
    // exception and keeps its number either way.
    for (const Case &c : {Case{0, 0, 1}, Case{4, 4, 4}, Case{2, 2, 3}, Case{6, 6, 7}, Case{8, 8, 9}}) {
        EXPECT_EQ(triggerModeNumber(c.data, false), c.plain) << c.data;
        EXPECT_EQ(triggerModeNumber(c.data, true), c.flash) << c.data;
    }
}

TEST(DeviceControlTablesTest, XenonTimingSplitsEachFlashPeriod)
{
    // 100,000 us and 4 flashes: periods of 25,000 us, 12,500 each for delay and hold.
    XenonTiming t = xenonTiming(100000, 4, 5, 5);
    // The last two arguments are the present field values; the 5s are replaced because there are
    // flashes to divide by.
    EXPECT_EQ(t.delay, 12500u);
    EXPECT_EQ(t.hold, 12500u);
    EXPECT_EQ(t.hold / 10, 1250u);
    // Unsigned integer division at each step: (1001 / 3) / 2 = 333 / 2 = 166.
    t = xenonTiming(1001, 3, 5, 5);
    EXPECT_EQ(t.delay, 166u);
    // No flashes: the fields stay.
    t = xenonTiming(100000, 0, 7, 9);
    // Dividing by zero flashes is impossible, so the values passed in, 7 and 9, come back
    // untouched.
    EXPECT_EQ(t.delay, 7u);
    EXPECT_EQ(t.hold, 9u);
    // The largest time the device layer carries does not overflow.
    t = xenonTiming(4294967295u, 1, 0, 0);
    // 4294967295 / 1 / 2 drops the half and gives 2147483647. The time itself is the largest
    // 32-bit unsigned value and would not fit a signed int.
    EXPECT_EQ(t.delay, 2147483647u);
}

TEST(DeviceControlTablesTest, IntensityCalibrationFillsOneEntryPerLineAndDropsLinesBeyondThePixels)
{
    const QString dir = TestSupport::makeTempDir("intensity");
    const QString path = dir + "/IntensityCalibration.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five lines with mixed endings, the last without one, so the reader must cope with \r\n, \n
    // and the plain end of the file.
    file.write("1,2,3\r\n4.5,5,6\n7,8,9\n10,11,12\n13,14,15");
    file.close();

    QVector<QVector<double>> table;
    // Starts at a value that no count can have, so the check below shows that the function wrote
    // it.
    int ignored = -1;
    ASSERT_TRUE(readIntensityCalibration(path, 3, &table, &ignored));
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], (QVector<double>{1, 2, 3}));
    EXPECT_EQ(table[1], (QVector<double>{4.5, 5, 6}));
    EXPECT_EQ(table[2], (QVector<double>{7, 8, 9}));
    // Five lines for three pixels leave two without a place. They are counted, and the call still
    // succeeds.
    EXPECT_EQ(ignored, 2);

    // More pixels than lines: the entries without a line stay empty.
    ASSERT_TRUE(readIntensityCalibration(path, 7, &table, &ignored));
    // The same table is passed again and ends up with one entry per pixel, whatever the earlier
    // call left in it.
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(table[4], (QVector<double>{13, 14, 15}));
    EXPECT_TRUE(table[5].isEmpty());
    // The count is set anew by each call; the 2 from before does not remain.
    EXPECT_EQ(ignored, 0);

    EXPECT_FALSE(readIntensityCalibration(dir + "/missing.txt", 3, &table));
    // A failed read also empties the table, so old calibration values cannot be mistaken for new
    // ones.
    EXPECT_TRUE(table.isEmpty());
}

TEST(DeviceControlTablesTest, SerialEntriesAreKnownByTheirPortPart)
{
    EXPECT_TRUE(isSerialSpectrometerEntry("COM3"));
    EXPECT_TRUE(isSerialSpectrometerEntry("COM3:SN01"));
    EXPECT_TRUE(isSerialSpectrometerEntry("/dev/ttyUSB0"));
    EXPECT_TRUE(isSerialSpectrometerEntry("/dev/pts/12:VS2048-0001"));
    EXPECT_FALSE(isSerialSpectrometerEntry("SIM2048-SIM0001"));
    // Having "com" somewhere in the name is not enough for a serial entry. The next call accepts
    // the same text only because its second argument is true.
    EXPECT_FALSE(isSerialSpectrometerEntry("SIMcom-1"));
    EXPECT_TRUE(isSerialSpectrometerEntry("SIMcom-1", true));

    // The port is everything before the colon, so slashes in a device path do not disturb the
    // split. Without a colon the whole text is the port.
    EXPECT_EQ(serialEntryPort("/dev/pts/12:VS2048"), QString("/dev/pts/12"));
    EXPECT_EQ(serialEntryPort("COM3"), QString("COM3"));
    // The raw serial number has a leading control byte and zero padding, 1 + 7 + 3 = 11 bytes, and
    // only the seven readable characters reach the entry. The explicit length keeps the padding in
    // the test data, which a plain C string would drop.
    EXPECT_EQ(serialEntryText("/dev/ttyACM0", QByteArray("\x05VS-0042\0\0\0", 11)), QString("/dev/ttyACM0:VS-0042"));
}
