// The window's "波长校准" command: the wavelength calibration page as the right tab "校准", kept
// with its state between showings, measuring the spectrometer selected in the device panel and
// drawing on the current plot.
#include "WavelengthCalibrationProbe.h"
#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/calibration/WavelengthCalibration.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include "ui/plots/QcpInclude.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "MainWindowProbe.h"

using WavelengthCalibrationWindowTest = SimulatedSdkWindowTest;

TEST_F(WavelengthCalibrationWindowTest, TheCommandShowsTheRealPageAndKeepsIt)
{
    ZelSimDeviceScript script;
    script.channels = {ZelSimDeviceScript::Channel{"SIM2048", "SIB~WCAL0001"}};
    script.pixelCount = 2048;
    script.wavelengthPolynomial = {200.0, 0.4};
    script.darkSlope = 0.0;
    for (double nm : {253.952, 303.65, 578.0, 696.343})
        script.peaks << ZelSimDeviceScript::Peak{nm, 0.6, 400.0}; // 20000 counts at the panel's 50 ms
    sdk->attachUsbDevice(0, script);
    // The calibration finds its lines on the pixel axis (a first start in Raman mode would show
    // the Raman axis).
    store->setXAxisType(XAXIS_PIXEL);
    MainWindow *w = open();
    auto *combo = childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
    ASSERT_TRUE(waitFor([&] { return combo->count() == 1; }));

    QTabWidget *right = panelsOf(w).rightTabWidget;
    const int before = right->count();
    w->action("wavelengthCalibrationAct")->setEnabled(true);
    w->action("wavelengthCalibrationAct")->trigger();
    ASSERT_TRUE(w->action("wavelengthCalibrationAct")->isChecked());
    WavelengthCalibration *page = MainWindowProbe(w).wavelengthCalibrationTool();
    ASSERT_TRUE(page);
    EXPECT_EQ(right->currentWidget(), page);
    EXPECT_EQ(right->tabText(right->currentIndex()), QString("校准"));

    // The device panel's spectrometer is measured and its lamp drawn on the current plot.
    WavelengthCalibrationProbe::measureButton(*page)->click();
    ASSERT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(), 29);
    EXPECT_EQ(page->peaks.size(), 4);
    EXPECT_EQ(page->measurement.pixels.size(), 2048);
    QCustomPlot *plot = MainWindowProbe(w).recordLinks().currentPlot();
    ASSERT_TRUE(plot);
    ASSERT_GE(plot->graphCount(), 1);
    EXPECT_EQ(plot->graph(plot->graphCount() - 1)->dataCount(), 2048);
    int labels = 0;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto *text = qobject_cast<QCPItemText *>(plot->item(i)))
            labels += text->text().contains("->Pixel:") ? 1 : 0;
    EXPECT_EQ(labels, 4);
    WavelengthCalibrationProbe::thresholdEdit(*page)->setText("2500");

    w->action("wavelengthCalibrationAct")->trigger();
    EXPECT_FALSE(w->action("wavelengthCalibrationAct")->isChecked());
    EXPECT_EQ(right->indexOf(page), -1);
    EXPECT_EQ(right->count(), before);

    w->action("wavelengthCalibrationAct")->trigger();
    EXPECT_EQ(MainWindowProbe(w).wavelengthCalibrationTool(), page);
    EXPECT_EQ(right->currentWidget(), page);
    EXPECT_EQ(WavelengthCalibrationProbe::thresholdEdit(*page)->text(), QString("2500"));
    EXPECT_EQ(WavelengthCalibrationProbe::calibrationTable(*page)->rowCount(), 29);
}
