// The time sequences' window adapter over the workbench state, a device panel, the record page's
// host, the window's actions and the period page.
#include "PeriodCollectWidgetProbe.h"
#include "ui/mainwindow/wiring/WindowSequenceHost.h"
#include "TestSpectrometers.h"

#include "../records/RecordTestHost.h"
#include "SettingsSandbox.h"
#include "app/WorkbenchState.h"
#include "ui/acquisition/PeriodCollectHost.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/acquisition/PeriodDeviceHost.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/wiring/SequenceWindowActions.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <memory>

namespace {

// Writes each window call down as text in one list, so a test can compare the commands, their
// arguments and their order at once.
class RecordedWindow : public SequenceWindowActions
{
public:
    bool periodCollect(QString path, int mode) override
    {
        // Logged before the answer is given, so a refused collection appears in the list too.
        events << QString("collect %1 %2").arg(path).arg(mode);
        return accept;
    }
    void collectFinished() override { events << "finished"; }
    void setSequenceCollectActionsEnabled(bool on) override { events << (on ? "actions on" : "actions off"); }
    void setTimeSeriesTabVisible(bool show) override { events << (show ? "tab shown" : "tab hidden"); }

    QStringList events;
    bool accept = true;
};

class SequenceWindowLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set up before the panel and released after it, so the panel's whole life falls inside
        // the sandbox.
        sandbox = std::make_unique<SettingsSandbox>("sequencehost");
        device = std::make_unique<DevicePanel>(state);
        // The panel has to exist by now, since the host is built on a reference to it.
        host = std::make_unique<WindowSequenceHost>(state, *device, records, window);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the host refers to the panel, so it has to go
        // first.
        host.reset();
        device.reset();
        sandbox.reset();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    // The state, records and window are plain members, so they outlive the panel and the host,
    // which TearDown releases before any member is destroyed.
    WorkbenchState state;
    RecordTestHost records;
    RecordedWindow window;
    std::unique_ptr<DevicePanel> device;
    std::unique_ptr<WindowSequenceHost> host;
};

TEST_F(SequenceWindowLink, TheRunStateIsTheDevicePanels)
{
    EXPECT_EQ(host->sequenceState(), int(SEQUENCE_STOPPED));
    host->setSequenceState(SEQUENCE_PAUSED);
    // Set through the host but read from the panel, which shows that the change reaches the panel
    // itself.
    EXPECT_EQ(device->files().sequenceRunState(), int(SEQUENCE_PAUSED));
    EXPECT_EQ(host->sequenceState(), int(SEQUENCE_PAUSED));
    // No spectrometer is listed in a fresh panel; its laser list is passed on as it is.
    EXPECT_EQ(host->deviceCount(), 0);
    // Compared with the panel's own count instead of a fixed number, so the check holds however
    // many lasers are listed.
    EXPECT_EQ(host->laserCount(), device->lightControls().listedLaserCount());
}

TEST_F(SequenceWindowLink, WindowCommandsPassOnAndStateIsTheWorkbenchs)
{
    // The window refuses, and the host has to return that refusal to its caller unchanged.
    window.accept = false;
    EXPECT_FALSE(host->periodCollect("/tmp/run", 2));
    host->setCollectActionsEnabled(false);
    host->setTimeSeriesTabVisible(true);
    host->collectFinished();
    // Comparing the whole list also rules out extra calls and a changed order.
    EXPECT_EQ(window.events, QStringList({"collect /tmp/run 2", "actions off", "tab shown", "finished"}));

    host->setPeriodSavePath("/data/period");
    EXPECT_EQ(state.periodSavePath(), QString("/data/period"));
    const QUuid live = QUuid::createUuid();
    // Written straight to the workbench state after the host was built, so the host must look the
    // id up when asked.
    state.setLastAcquisitionId(live);
    EXPECT_EQ(host->liveRecordId(), live);
    // The addresses are compared: the host has to hand out the record page's own store, not a
    // copy.
    EXPECT_EQ(host->recordStore(), &records.store);
    host->resetPlotItems();
    EXPECT_EQ(records.itemResets, 1);
}

TEST_F(SequenceWindowLink, ThePeriodPageShowsTheRunOnceItIsGiven)
{
    // Before the page exists the calls reach nothing.
    host->showRunStart("08:00:00");
    host->showSample(1, "08:00:01");
    host->setRunControlsEnabled(false);

    // Both hosts are declared before the page that is built on them, so they are destroyed after
    // it.
    PeriodCollectHost periodWindow;
    PeriodDeviceHost periodDevice;
    PeriodCollectWidget page(testSpectrometers(), periodWindow, periodDevice);
    host->setPeriodPage(page);
    // The calls made before the page was given are not replayed: the fields show this start and a
    // count of 0, not 08:00:00 and 1.
    host->showRunStart("09:30:00");
    EXPECT_EQ(PeriodCollectWidgetProbe::savedFramesEdit(page)->text(), QString("0"));
    EXPECT_EQ(PeriodCollectWidgetProbe::startTimeEdit(page)->text(), QString("09:30:00"));
    // A new run has saved nothing yet, so the last save shows a placeholder until the first sample
    // arrives.
    EXPECT_EQ(PeriodCollectWidgetProbe::lastSaveEdit(page)->text(), QString("-:-:-"));
    host->showSample(3, "09:30:20");
    EXPECT_EQ(PeriodCollectWidgetProbe::savedFramesEdit(page)->text(), QString("3"));
    EXPECT_EQ(PeriodCollectWidgetProbe::lastSaveEdit(page)->text(), QString("09:30:20"));
    // Disabling has to reach the interval, the count and the start button alike, so that none of
    // them can be changed during a run.
    host->setRunControlsEnabled(false);
    EXPECT_FALSE(PeriodCollectWidgetProbe::intervalEdit(page)->isEnabled());
    EXPECT_FALSE(PeriodCollectWidgetProbe::countEdit(page)->isEnabled());
    EXPECT_FALSE(PeriodCollectWidgetProbe::periodButton(page)->isEnabled());
    host->setRunControlsEnabled(true);
    EXPECT_TRUE(PeriodCollectWidgetProbe::periodButton(page)->isEnabled());
}

} // namespace
