/*
 * Drives the main window step by step on a scripted scene, for tests that derive from it.
 * openShipped has to come first: it sets the panel the other steps use and connects the counter
 * that single relies on. The steps then act through the window's own commands and controls and
 * wait for the result, so a test can run them one after another.
 */
#pragma once

// The window on the shipped simulated scene (resources/sim/default.json, both of its
// spectrometers listed), with the single frame and the integration time as an operator gives them.
#include "MainWindowFixture.h"

#include "PlotOf.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "app/WorkbenchState.h"
#include "measurement/ReferenceSlots.h"

#include <QSpinBox>

#include "MainWindowProbe.h"

class ShippedSceneWindowTest : public SimulatedSdkWindowTest
{
protected:
    // The collect state, the acquisition thread and the command must all have settled before the
    // next step.
    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE
               && !panel->session().status().acquisitionRunning() && window->action("singleCollectAct")->isEnabled();
    }

    void openShipped(int runningMode)
    {
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        store->setLaser(LaserInterfaceOnBoard);
        store->setRunningMode(runningMode);
        open();
        panel = panelsOf(window).devicePanel;
        ASSERT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 2 && idle(); }));
        QObject::connect(panelsOf(window).dataSourcePanel, &DataSourcePanel::lastDataChange, [this] { ++commits; });
    }

    void single()
    {
        // Taken before the command, so an earlier data change cannot satisfy the wait.
        const int before = commits;
        window->singleCollect();
        ASSERT_TRUE(waitFor([&] { return commits > before && idle(); }));
        QCoreApplication::processEvents();
    }

    void setTimeMs(int ms)
    {
        childNamed<QSpinBox>(*panel, "integrationSpin")->setValue(ms);
        QCoreApplication::processEvents();
        // Widened before the multiplication: 50 ms is compared as 50000 µs.
        ASSERT_TRUE(waitFor([&] { return panel->integrationTimeInForceUs() == quint64(ms) * 1000; }));
    }

    // The transmission mode's dark (behind the scene's shutter) and white, both at 50 ms.
    void saveTransmissionReferences()
    {
        MainWindowProbe(window).workbenchState().chooseRunningMode(RUNNING_MODE_TRANSMISSION);
        childNamed<NoWheelComboBox>(*panel, "shutterCombo")->setCurrentIndex(ShutterPwm1);
        const ReferenceSlots &refs = panel->referenceSpectra();
        setTimeMs(50);
        window->signalDarkCollect();
        // The dark is looked up under the mode's number plus 1, the white under plus 2.
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(RUNNING_MODE_TRANSMISSION + 1).known() && idle(); }));
        single();
        window->lightCollect();
        ASSERT_TRUE(waitFor([&] { return refs.timingOf(RUNNING_MODE_TRANSMISSION + 2).known() && idle(); }));
    }

    QCustomPlot *shownPlot() const { return plotOf(*window->visualizePanel()); }

    DevicePanel *panel = nullptr;
    int commits = 0;
};
