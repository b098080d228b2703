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

#include <QSpinBox>

#include "MainWindowProbe.h"

class ShippedSceneWindowTest : public SimulatedSdkWindowTest
{
protected:
    bool idle() const
    {
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE
               && !panel->session().acquisitionRunning() && window->action("singleCollectAct")->isEnabled();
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
        const int before = commits;
        window->singleCollect();
        ASSERT_TRUE(waitFor([&] { return commits > before && idle(); }));
        QCoreApplication::processEvents();
    }

    void setTimeMs(int ms)
    {
        childNamed<QSpinBox>(*panel, "integrationSpin")->setValue(ms);
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return panel->integrationTimeInForceUs() == quint64(ms) * 1000; }));
    }

    QCustomPlot *shownPlot() const { return plotOf(*window->visualizePanel()); }

    DevicePanel *panel = nullptr;
    int commits = 0;
};
