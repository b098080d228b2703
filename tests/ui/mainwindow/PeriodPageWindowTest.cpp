// The period page and the external-trigger delay dialog inside the real window: the page is the
// frame store behind the acquisition thread, its start button follows the device list, and a
// periodic run on the simulated spectrometer goes through the window's periodic command to the
// device panel's periodic file.
#include "PeriodCollectWidgetProbe.h"
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "measurement/MeasurementHub.h"
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "MainWindowFixture.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "app/WorkbenchState.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include "MainWindowProbe.h"

namespace {

class PeriodPageWindowTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        if (window && panelsOf(window).devicePanel) {
            panelsOf(window).devicePanel->stopCollect();
            panelsOf(window).devicePanel->session().waitForAcquisitionEnd(20000);
        }
        FixedWaits::setScale(1.0);
        MainWindowTest::TearDown();
    }
    MainWindow *ready()
    {
        MainWindow *w = open();
        EXPECT_TRUE(waitFor([&] {
            return childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->count() > 0 && !panelsOf(w).devicePanel->session().status().acquisitionRunning();
        }));
        QCoreApplication::processEvents();
        return w;
    }
};

} // namespace

TEST_F(PeriodPageWindowTest, ThePageIsTheFrameStoreBehindTheAcquisitionThread)
{
    MainWindow *w = ready();
    PeriodCollectWidget *page = panelsOf(w).periodCollectWidget;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(panelsOf(w).leftTabWidget->tabText(panelsOf(w).leftTabWidget->indexOf(page)), "周期");
    EXPECT_TRUE(PeriodCollectWidgetProbe::periodButton(*page)->isEnabled()) << "the device list has arrived";
    AcquisitionThreadHost &host = *DeviceSessionProbe::threadHost(panelsOf(w).devicePanel->session());
    EXPECT_EQ(host.values.batchStore, &page->store);
    EXPECT_EQ(panelsOf(w).devicePanel->measurementHub().attachedPeriodPage().target(), page);
    page->store.state.store(BatchRunning);
    EXPECT_EQ(host.view.batchState(), BatchRunning);
    EXPECT_EQ(panelsOf(w).devicePanel->periodHost().ultraFastState(), BatchRunning);
    page->store.state.store(BatchIdle);
    PeriodCollectWidgetProbe::efficiencyUpdateBox(*page)->setCurrentIndex(2);
    EXPECT_EQ(host.view.efficiencyUpdateIndex(), 2);
    // The external trigger delays go to the workbench's selection, which is the device panel's.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().selectedSpectrometer(), childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->currentText());
}

TEST_F(PeriodPageWindowTest, APeriodicRunWritesThePeriodicFileThroughTheDevicePanel)
{
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    FixedWaits::setScale(0.001);
    PeriodCollectWidget *page = panelsOf(w).periodCollectWidget;
    DevicePanel *panel = panelsOf(w).devicePanel;
    const QString path = TestSupport::makeTempDir("period") + "/period.csv";
    // The Raman processing saves each periodic sample as an appended row (the header with the
    // first) and asks the page for the next tick; the page's counter as each sample arrives.
    QList<int> counters;
    QObject::connect(panel, &DevicePanel::spectrumArrived, page, [&] {
        if (MainWindowProbe(w).workbenchState().collectState() == COLLECT_PERIODIC)
            counters << panel->measurementHosts().sequences->periodRunCounter();
    });
    PeriodCollectWidgetProbe::intervalEdit(*page)->setText("1");
    PeriodCollectWidgetProbe::countEdit(*page)->setText("2");
    PeriodCollectWidgetProbe::saveModeCombo(*page)->setCurrentIndex(1);
    prompter.pathAnswers << path;
    PeriodCollectWidgetProbe::periodButton(*page)->click();
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().periodicRunActive());
    EXPECT_EQ(DevicePanelProbe::periodFileLayout(*panel), 1);
    ASSERT_TRUE(waitFor([&] { return prompter.texts().contains("周期采集完成"); }));
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().periodicRunActive());
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().periodSavePath().isEmpty());
    EXPECT_EQ(counters, QList<int>({1, 2}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(",,")) << "the periodic header has the counter column";
    EXPECT_TRUE(lines[1].startsWith("1,")) << qPrintable(lines[1].left(40));
    EXPECT_TRUE(lines[2].startsWith("2,")) << qPrintable(lines[2].left(40));
}
