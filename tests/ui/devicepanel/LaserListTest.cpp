// The laser scan's list on the device panel.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/LaserList.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace {
// One row of the table: the scan's entries and two flags go in, the remaining fields are the
// expected outcome.
struct ListCase
{
    const char *name;
    QStringList entries;
    bool spectrometers;
    bool ledRow;
    int setting;      // the setting "laser" after (stored before: 6)
    // Can differ from the setting: beside an LED row the manual laser shows interface 4 while the
    // setting stays 6.
    int interface;
    const char *status;
    // Not the same as having items: a manual laser is listed, yet counts as not present.
    bool present;
    QStringList items;
};
}

TEST(LaserList, FirstEntryDecides)
{
    // In the module rows the leading "STM Laser" is dropped once a module follows it, and a
    // module's name is cut at the colon: "LM-785:L785" becomes "LM-785". Alone, the marker itself
    // is listed. A first entry matching none of the fixed names is taken as USB and the whole list
    // is kept. A single empty string leaves the interface at the stored 6, whereas an empty list
    // gives 0.
    const ListCase cases[] = {
        {"on board", {"ZelSDK Laser"}, true, false, 0, 0, "已连接", true, {"ZelSDK Laser"}},
        {"on board without spectrometer", {"ZelSDK Laser"}, false, false, 6, 0, "未连接", false, {}},
        {"manual", {"Manual Laser"}, true, false, 4, 4, "外部手动连接", false, {"Manual Laser"}},
        {"manual beside an LED", {"Manual Laser"}, true, true, 6, 4, "外部手动连接", false, {"Manual Laser"}},
        {"serial", {"Serial Laser"}, true, false, 2, 2, "已连接", true, {"Serial Laser"}},
        {"module", {"STM Laser", "LM-785:L785"}, true, false, 3, 3, "已连接", true, {"LM-785"}},
        {"module odd entry", {"STM Laser", "LM-785"}, true, false, 3, 3, "已连接", true, {"LM-785"}},
        {"module alone", {"STM Laser"}, true, false, 3, 3, "已连接", true, {"STM Laser"}},
        {"usb", {"VL785-0012", "x"}, true, false, 1, 1, "已连接", true, {"VL785-0012", "x"}},
        {"nothing answered", {""}, true, false, 6, 6, "未连接", false, {}},
        {"empty list", {}, true, false, 6, 0, "未连接", false, {}},
    };
    for (const ListCase &c : cases) {
        const LaserListOutcome out = laserListOutcome(c.entries, c.spectrometers, c.ledRow, 6);
        // A negative laserSetting means the stored setting is to be left alone, so it is compared
        // as the 6 passed in.
        EXPECT_EQ(out.laserSetting < 0 ? 6 : out.laserSetting, c.setting) << c.name;
        EXPECT_EQ(out.interfaceIndex, c.interface) << c.name;
        EXPECT_EQ(out.status, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(out.present, c.present) << c.name;
        EXPECT_EQ(out.items, c.items) << c.name;
    }
}

TEST(LaserList, PowerBoundsByWavelength)
{
    // The limits follow bands, not single wavelengths: 450 still gives 100, while 451 lies outside
    // and gets 500, as 785 does.
    const struct { double w; int max; } cases[] = {{390, 100}, {450, 100}, {500, 100}, {532, 100}, {550, 100},
                                                   {610, 30},  {633, 30},  {650, 30},  {785, 500}, {451, 500}};
    for (const auto &c : cases)
        EXPECT_EQ(laserPowerMaximum(c.w), c.max) << c.w;
}

TEST(LaserList, ThePanelShowsTheOutcome)
{
    SettingsSandbox sandbox("laser");
    // Stored as 1 so that the serial entry's change to 2 is visible.
    sandbox.store()->setLaser(1);
    DevicePanel panel;
    EXPECT_FALSE(childNamed<NoWheelComboBox>(panel, "laserInterfaceCombo")->isEnabled());
    EXPECT_FALSE(childNamed<QRadioButton>(panel, "laserAutoRadio")->isEnabled());
    EXPECT_EQ(childNamed<QLabel>(panel, "laserStatusLabel")->text(), QString::fromUtf8("未连接"));

    childNamed<QLineEdit>(panel, "laserWavelengthEdit")->setText("532");
    // At 532 the maximum is 100, so the 350 asked for has to come out as 100 once the list is
    // applied.
    childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->setValue(350);
    panel.lightControls().updateLaserDevice({"Serial Laser"});
    EXPECT_EQ(sandbox.store()->getLaser(), 2);
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "laserInterfaceCombo")->currentIndex(), 2);
    EXPECT_TRUE(childNamed<NoWheelComboBox>(panel, "laserInterfaceCombo")->isEnabled());
    EXPECT_EQ(childNamed<QLabel>(panel, "laserStatusLabel")->text(), QString::fromUtf8("已连接"));
    EXPECT_TRUE(DevicePanelProbe::isLaserReady(panel));
    EXPECT_TRUE(childNamed<QRadioButton>(panel, "laserAutoRadio")->isChecked());
    EXPECT_TRUE(childNamed<QRadioButton>(panel, "laserOffRadio")->isEnabled());
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->maximum(), 100);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->value(), 100);
    // The rebuilding mark must be down again when the update returns.
    EXPECT_FALSE(DevicePanelProbe::laserListRebuilding(panel));

    childNamed<QLineEdit>(panel, "laserWavelengthEdit")->setText("785");
    // One empty entry means no laser answered: the device list empties and the off button is
    // selected, but the stored setting keeps its 2.
    panel.lightControls().updateLaserDevice({""});
    EXPECT_EQ(sandbox.store()->getLaser(), 2);
    EXPECT_FALSE(DevicePanelProbe::isLaserReady(panel));
    EXPECT_TRUE(childNamed<QRadioButton>(panel, "laserOffRadio")->isChecked());
    EXPECT_FALSE(childNamed<QRadioButton>(panel, "laserAutoRadio")->isEnabled());
    EXPECT_EQ(childNamed<NoWheelComboBox>(panel, "laserDeviceCombo")->count(), 0);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->maximum(), 500);
    // Raising the maximum from 100 to 500 does not bring the earlier 350 back; a spin box keeps
    // the value it was clamped to.
    EXPECT_EQ(childNamed<NoWheelSpinBox>(panel, "laserPowerSpin")->value(), 100);
}
