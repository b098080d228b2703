// An acquisition in an external trigger mode on a spectrometer whose reads wait for their trigger
// (the simulator's "triggerWaits"): with no trigger, the single's and the continuous run's stop
// tell on the status line that no trigger came, never that they were done; with a trigger the
// single is done.
#include "ChildWidget.h"
#include "MainWindowFixture.h"
#include "MainWindowProbe.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/DeviceSession.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/DevicePanelTriggerModes.h"
#include "ui/widgets/NoWheelComboBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>

namespace {

class ExternalTriggerWindowTest : public SimulatedSdkWindowTest
{
protected:
    int readsBegun() const
    {
        return sdk->callCount("getFormattedSpectrum", 0) + sdk->callCount("getFloatFormattedSpectrum", 0);
    }
    bool idleAgain(MainWindow *w)
    {
        return waitFor([&] {
            return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE
                   && !panelsOf(w).devicePanel->session().status().acquisitionRunning() && w->action("singleCollectAct")->isEnabled();
        });
    }
};

} // namespace

TEST_F(ExternalTriggerWindowTest, AnAcquisitionThatNoTriggerEndedSaysSo)
{
    QString why;
    ASSERT_TRUE(sdk->loadScenario("{\"triggerWaits\":[0],\"devices\":[{\"usb\":0,\"pixelCount\":512,"
                                  "\"channels\":[{\"model\":\"SIM512\",\"serial\":\"SIB~T001\"}]}]}",
                                  &why))
        << why.toStdString();
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QSignalSpy listed(panel, &DevicePanel::spectrometersListed);
    ASSERT_TRUE(waitFor([&] {
        return listed.count() >= 1 && childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 1
               && !panel->session().status().acquisitionRunning();
    }));
    // The window's stored settings follow the list (queued): they reach the device before a read
    // holds it waiting for a trigger.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    const QString noTrigger = QString::fromUtf8("没有收到外触发信号，光谱仪没有给出光谱");

    panel->triggerModes().handOnTriggerMode(TriggerExternal);
    ASSERT_TRUE(waitFor([&] { return sdk->settingValue(0, 0, "TriggerMode").toInt() != 0; }));

    // A single with no trigger waits until the operator stops it: it got none, and says so.
    int before = readsBegun();
    w->singleCollect();
    ASSERT_TRUE(waitFor([&] { return readsBegun() > before; }));
    w->continueCollect();
    ASSERT_TRUE(idleAgain(w));
    QCoreApplication::processEvents();
    // The stop has told itself already: the line is the reason.
    EXPECT_EQ(status->text(), noTrigger);

    // With a trigger for each read the single makes, it has its spectrum and is done.
    before = readsBegun();
    int fired = 0;
    w->singleCollect();
    ASSERT_TRUE(waitFor([&] {
        if (readsBegun() - before > fired) {
            sdk->fireExternalTrigger(0);
            ++fired;
        }
        return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE
               && !panel->session().status().acquisitionRunning() && w->action("singleCollectAct")->isEnabled();
    })) << fired << " triggers fired";
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：完成"));

    // A continuous run that no trigger reached: its stop tells the same.
    before = readsBegun();
    w->continueCollect();
    ASSERT_TRUE(waitFor([&] { return readsBegun() > before; }));
    w->continueCollect();
    ASSERT_TRUE(idleAgain(w));
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().endsWith(noTrigger)) << status->text().toStdString();
}
