// The splice-point dialog on simulated spectrometers: the device list and the rows it builds from
// the synchronised set, and what applying stores, rebuilds and tells its owner.
#include "SplicePointsSettingDlgProbe.h"
#include "app/ConfigManager.h"
#include "TestSpectrometers.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/devices/SplicePointsSettingDlg.h"
#include "ui/widgets/Toast.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Opens simulated spectrometers with chosen wavelength bands and leaves it to each test to build
// the synchronised set, since the dialog takes its rows from that set and its stored points from
// the settings store.
class SplicePointsDialogTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        settings = std::make_unique<SettingsSandbox>("splice");
        store = settings->store();
    }
    void TearDown() override
    {
        // The devices are torn down while the settings store still exists; the sandbox goes last.
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // A spectrometer of 512 pixels whose axis is first + step * pixel.
    QString openDevice(int index, const QByteArray &serial, double first, double step)
    {
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        script.pixelCount = 512;
        // The coefficients run from the constant term upward. The last of the 512 pixels has index
        // 511, so {200, 0.9} ends at 200 + 0.9 * 511 = 659.9.
        script.wavelengthPolynomial = {first, step};
        return openUsb(index, script);
    }

    // The search is recursive, so labels inside the group boxes are found too. Tests look for a
    // text in the list without relying on its position.
    static QStringList labelTexts(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    std::unique_ptr<SettingsSandbox> settings;
    // Borrowed from the sandbox and fetched once in SetUp. After a restart() the tests ask for the
    // current store again instead of using this pointer.
    ConfigManager *store = nullptr;
};

// Lower band 200 .. 659.9 nm (200 + 0.9 * 511), upper band 600 .. 1111 nm (600 + 1.0 * 511).
TEST_F(SplicePointsDialogTest, ListsTheSynchronisedDevicesAndOneRowPerNeighbouringPair)
{
    // The upper band is opened first on purpose: the dialog must list the lower one first, so its
    // order follows the wavelengths and not the order of opening.
    const QString upper = openDevice(0, "SIB~U001", 600, 1.0);
    const QString lower = openDevice(1, "SIB~L001", 200, 0.9);
    manager->rebuildDataSyncManager({630});
    ASSERT_TRUE(manager->getDataSyncManager());

    // 0.0 stands for no stored point. 630.5 differs from the 630 the set was built with, so
    // finding it in the spin box shows that the value comes from the store and not from the set.
    for (const double stored : {0.0, 630.5}) {
        store->setSplicePoint(1, stored);
        SplicePointsSettingDlg dialog(testSpectrometers());
        EXPECT_EQ(dialog.windowTitle(), QString("光谱拼接点设置"));
        ASSERT_EQ(dialog.devices.size(), 2);
        EXPECT_EQ(dialog.devices[0].serialNumber, manager->getSerialNumber(lower));
        EXPECT_DOUBLE_EQ(dialog.devices[0].firstWavelength, 200.0);
        EXPECT_NEAR(dialog.devices[0].lastWavelength, 659.9, 1e-9);
        EXPECT_DOUBLE_EQ(dialog.devices[1].firstWavelength, 600.0);
        EXPECT_DOUBLE_EQ(dialog.devices[1].lastWavelength, 1111.0);

        const QStringList texts = labelTexts(&dialog);
        EXPECT_TRUE(texts.contains(lower + " 波长:[200nm~659.9nm]")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(upper + " 波长:[600nm~1111nm]")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains("拼接点1:"));

        ASSERT_EQ(SplicePointsSettingDlgProbe::spliceSpins(dialog).size(), 1);
        QDoubleSpinBox *spin = SplicePointsSettingDlgProbe::spliceSpins(dialog)[0];
        // The range is the overlap of the two neighbours: it begins where the upper band starts,
        // at 600, and ends where the lower one stops, at 659.9.
        EXPECT_DOUBLE_EQ(spin->minimum(), 600.0);
        EXPECT_NEAR(spin->maximum(), 659.9, 1e-9);
        // No stored point: the spin box stays at the lower end of its range.
        EXPECT_DOUBLE_EQ(spin->value(), stored > 0 ? stored : 600.0);
        EXPECT_FALSE(texts.contains("光谱仪数量大于2才需要拼接。"));
    }
}

TEST_F(SplicePointsDialogTest, ApplyingStoresThePointsAndTheSwitchRebuildsTheSetAndTellsTheOwner)
{
    openDevice(0, "SIB~U001", 600, 1.0);
    openDevice(1, "SIB~L001", 200, 0.9);
    // The set starts with 630, so the handlers below can tell whether it has already been rebuilt
    // with the new point.
    manager->rebuildDataSyncManager({630});
    store->setBaseLineAlignment(true);
    SplicePointsSettingDlg dialog(testSpectrometers());
    EXPECT_TRUE(SplicePointsSettingDlgProbe::correctionCheck(dialog)->isChecked());
    // 645.25 lies inside the overlap of 600 to 659.9; a value outside would be clamped and the
    // stored point would differ.
    SplicePointsSettingDlgProbe::spliceSpins(dialog)[0]->setValue(645.25);
    SplicePointsSettingDlgProbe::correctionCheck(dialog)->setChecked(false);

    QStringList order;
    // The handlers run directly within the click, so each sees the set exactly as it is when its
    // signal goes out: still 630 here, already 645.25 in the one below.
    QObject::connect(&dialog, &SplicePointsSettingDlg::baseLineAlignmentApplied, [&](bool on) {
        order << QString("alignment %1").arg(on);
        // The set is rebuilt only after the switch has gone out.
        EXPECT_EQ(manager->getDataSyncManager()->getSplicePoints(), QVector<double>{630});
    });
    QObject::connect(&dialog, &SplicePointsSettingDlg::splicePointsApplied, [&] {
        order << "applied";
        EXPECT_EQ(manager->getDataSyncManager()->getSplicePoints(), QVector<double>{645.25});
    });
    dialog.show();
    SplicePointsSettingDlgProbe::applyButton(dialog)->click();

    EXPECT_EQ(order, (QStringList{"alignment 0", "applied"}));
    EXPECT_DOUBLE_EQ(settings->restart()->getSplicePoint(1), 645.25);
    // Asked from the current instance, because the line above has just restarted the store.
    EXPECT_FALSE(ConfigManager::getInstance()->getBaseLineAlignment());
    bool tipShown = false;
    // The confirmation is a top-level window and not a child of the dialog, so it has to be
    // searched for among all top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<Toast *>(top))
            tipShown = tipShown || toast->label()->text() == "设置已保存";
    EXPECT_TRUE(tipShown);
    // The dialog stays open for another try.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SplicePointsDialogTest, OneDeviceOrNoSetGivesNoSpliceRows)
{
    openDevice(0, "SIB~A001", 200, 0.9);
    // The first pass has no synchronised set at all; the second has one with a single device and
    // no splice points. Both must give the same page.
    for (const bool withSet : {false, true}) {
        if (withSet)
            manager->rebuildDataSyncManager({});
        SplicePointsSettingDlg dialog(testSpectrometers());
        EXPECT_TRUE(SplicePointsSettingDlgProbe::spliceSpins(dialog).isEmpty());
        EXPECT_TRUE(dialog.findChildren<QGroupBox *>().size() == 1); // "光谱仪" only
        EXPECT_TRUE(labelTexts(&dialog).contains("光谱仪数量大于2才需要拼接。"));
        // Applying still stores the correction switch and notifies the owner when there is no
        // splice row, and it leaves point 1 at 0.0, meaning not stored.
        QSignalSpy applied(&dialog, &SplicePointsSettingDlg::splicePointsApplied);
        SplicePointsSettingDlgProbe::correctionCheck(dialog)->setChecked(true);
        SplicePointsSettingDlgProbe::applyButton(dialog)->click();
        EXPECT_EQ(applied.count(), 1);
        EXPECT_TRUE(store->getBaseLineAlignment());
        EXPECT_EQ(store->getSplicePoint(1), 0.0);
    }
}

TEST_F(SplicePointsDialogTest, BandsThatDoNotOverlapLeaveOnlyTheLowerBound)
{
    openDevice(0, "SIB~U001", 700, 1.0);  // 700 .. 1211
    openDevice(1, "SIB~L001", 200, 0.5);  // 200 .. 455.5
    manager->rebuildDataSyncManager({700});
    SplicePointsSettingDlg dialog(testSpectrometers());
    ASSERT_EQ(SplicePointsSettingDlgProbe::spliceSpins(dialog).size(), 1);
    EXPECT_DOUBLE_EQ(SplicePointsSettingDlgProbe::spliceSpins(dialog)[0]->minimum(), 700.0);
    // The lower band ends at 455.5, below the 700 where the upper one starts, so there is no
    // overlap. The row is still created, but 700 is its only possible value and the 300 set below
    // is pulled back to it.
    EXPECT_DOUBLE_EQ(SplicePointsSettingDlgProbe::spliceSpins(dialog)[0]->maximum(), 700.0);
    SplicePointsSettingDlgProbe::spliceSpins(dialog)[0]->setValue(300);
    EXPECT_DOUBLE_EQ(SplicePointsSettingDlgProbe::spliceSpins(dialog)[0]->value(), 700.0);
}

} // namespace
