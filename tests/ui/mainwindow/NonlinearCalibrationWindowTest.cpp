// The window's "非线性校正" command: the non-linearity calibration page as the plot tab
// "非线性校准", sweeping the spectrometer selected in the device panel.
#include "ChildWidget.h"
#include "NonlinearCalibrationDataManagerProbe.h"
#include "MainWindowFixture.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include "MainWindowProbe.h"

using NonlinearCalibrationWindowTest = SimulatedSdkWindowTest;

TEST_F(NonlinearCalibrationWindowTest, TheCommandShowsTheRealPageThatSweepsTheSelectedDevice)
{
    ZelSimDeviceScript script;
    script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~NLW0001"}};
    script.pixelCount = 512;
    script.wavelengthPolynomial = {200.0, 1.5};
    script.darkLevel = 0.0;
    script.darkSlope = 0.0;
    script.peaks = {ZelSimDeviceScript::Peak{500.0, 300.0, 200.0}};
    sdk->attachUsbDevice(0, script);
    MainWindow *w = open();
    auto *combo = childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
    // The sweep runs on the spectrometer selected in this combo, so the device has to be listed
    // before the page is used.
    ASSERT_TRUE(waitFor([&] { return combo->count() == 1; }));

    NonlinearCalibrationDataManager *page = w->nonlinearityPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("poltPanelType").toInt(), 7);
    EXPECT_EQ(page->windowTitle(), QString("非线性校准"));
    QTabWidget *tabs = panelsOf(w).plotTabWidget;
    // indexOf gives -1 for a widget that is not a tab: the page already exists but is not in the
    // tab widget yet.
    EXPECT_LT(tabs->indexOf(page), 0) << "shown only on request";
    // Enabled by hand because trigger() does nothing on a disabled action.
    w->action("intensityCalibrationAct")->setEnabled(true);
    w->action("intensityCalibrationAct")->trigger();
    ASSERT_TRUE(w->action("intensityCalibrationAct")->isChecked());
    EXPECT_EQ(tabs->currentWidget(), page);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QString("非线性校准"));

    NonlinearCalibrationDataManagerProbe::splitSpin(*page)->setValue(0);
    NonlinearCalibrationDataManagerProbe::startSpin(*page)->setValue(10);
    NonlinearCalibrationDataManagerProbe::endSpin(*page)->setValue(50);
    NonlinearCalibrationDataManagerProbe::stepSpin(*page)->setValue(10);
    NonlinearCalibrationDataManagerProbe::averageSpin(*page)->setValue(1);
    // An empty pause takes the page's waits out of the sweep. The checks follow the click without
    // a waitFor, so the sweep must have ended when click() returns.
    page->data.setPause([](int) {});
    NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
    EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1), QString("氘灯数据采集成功"));
    EXPECT_EQ(page->data.pixelCount, 512);
    // From 10 to 50 in steps of 10 with both ends included: 10, 20, 30, 40, 50.
    EXPECT_EQ(page->data.stepIntensities.size(), 5);
    // The last step stays set on the device: 50 on the page is 50000 in the SDK's unit, a factor
    // of 1000.
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 50000u) << "the device panel's spectrometer was swept";

    // The action is checkable, so this second trigger unchecks it and takes the page out of the
    // tabs again.
    w->action("intensityCalibrationAct")->trigger();
    EXPECT_LT(tabs->indexOf(page), 0);
}
