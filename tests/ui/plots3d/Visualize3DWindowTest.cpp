// "三维谱图" from the window: parentless windows deleted on close, each fed by the real record
// page, closed before the devices go, and following a continuous run on the simulated SDK.
#include "MainWindowFixture.h"
#include "Plot3DTestSupport.h"
#include "ui/plots3d/Q3DVisualizePanel.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "ui/plots3d/WT3DPlotBase.h"
#include "plots3d/WaterfallFeed.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/plots/VisualizePanel.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QPointer>
#include <QSignalSpy>
#include "MainWindowProbe.h"
#include "LiveArrays.h"

namespace {


// Commits a flat record whose level k serves as its name: drawnLevels() reads it back from the
// line. The acquisition has to be set before the commit, which publishes what is set; the
// acquisition record is passed back unchanged.
void commitLevel(MainWindow *w, double k)
{
    panelsOf(w).dataSource->setLastAcquisition(flatLiveArrays(8, 500.0, k), panelsOf(w).dataSource->lastAcquisitionRecord());
    panelsOf(w).dataSourcePanel->commitLastAcquisition();
}

// The levels of the lines a window draws, front to back, up to the first empty line.
QList<double> drawnLevels(Q3DVisualizePanel *view)
{
    // After commits of 101, 102 and 103 this gives {103, 102, 101}: lines fill from the front, so
    // the first empty one ends the list.
    QList<double> levels;
    for (const WaterfallLine &line : view->plot()->model().lines()) {
        if (line.y.isEmpty())
            break;
        levels << line.y.first();
    }
    return levels;
}

// Drawing happens some time after a commit, on the window's own tick and worker, so the levels are
// polled. The whole list is compared, so a missing, extra or misplaced line fails too.
bool drawsLevels(Q3DVisualizePanel *view, const QList<double> &levels)
{
    return TestSupport::waitFor([&] { return drawnLevels(view) == levels; });
}

// The windows have no parent to be found through, so they are searched for among the live widgets.
QList<Q3DVisualizePanel *> openViews()
{
    return TestSupport::liveWidgets<Q3DVisualizePanel>();
}

TEST_F(MainWindowTest, EachTriggerOpensAnotherParentlessViewDeletedWhenClosed)
{
    MainWindow *w = open();
    ASSERT_NE(w->action("visualize3DAct"), nullptr);
    EXPECT_EQ(w->action("visualize3DAct")->text(), QString::fromUtf8("三维谱图"));
    w->action("visualize3DAct")->trigger();
    ASSERT_EQ(openViews().size(), 1);
    // A QPointer turns null when its window is deleted, which is how the test sees the deletion
    // that follows the close.
    QPointer<Q3DVisualizePanel> first = openViews().first();
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    w->action("visualize3DAct")->trigger();
    EXPECT_EQ(openViews().size(), 2);
    first->close();
    // Deletion on close is deferred to the event loop, so it has to be waited for.
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(openViews().size(), 1);
}

TEST_F(MainWindowTest, TwoViewsDrawTheirOwnRecordsAndClosingOneLeavesTheOther)
{
    MainWindow *w = open();
    w->action("visualize3DAct")->trigger();
    QPointer<Q3DVisualizePanel> a = openViews().first();
    for (int k : {101, 102, 103})
        commitLevel(w, k);
    // The second window may only open once these three are drawn, so that they clearly belong to
    // the first alone.
    ASSERT_TRUE(drawsLevels(a, {103, 102, 101}));

    w->action("visualize3DAct")->trigger();
    QPointer<Q3DVisualizePanel> b;
    // Picks the window that is not the first one, without relying on the order of the list.
    for (Q3DVisualizePanel *v : openViews())
        if (v != a)
            b = v;
    ASSERT_FALSE(b.isNull());
    commitLevel(w, 104);
    commitLevel(w, 105);
    ASSERT_TRUE(drawsLevels(a, {105, 104, 103, 102, 101}));
    // The second window starts empty: it shows what was committed after it opened and inherits
    // nothing from the first.
    ASSERT_TRUE(drawsLevels(b, {105, 104}));
    // Each window labels its own lines: b's line 1 is 104's time, a's line 1 is 104's too, but
    // a's line 3 has a time that b never had.
    EXPECT_FALSE(a->plot()->model().timeTickLabel(3).isEmpty());
    EXPECT_TRUE(b->plot()->model().timeTickLabel(3).isEmpty());

    a->close();
    ASSERT_TRUE(waitFor([&] { return a.isNull(); }));
    commitLevel(w, 106);
    ASSERT_TRUE(drawsLevels(b, {106, 105, 104}));
}

TEST_F(MainWindowTest, TheViewFollowsThePlotPagesUnitAndStopsListeningWhenClosed)
{
    MainWindow *w = open();
    w->action("visualize3DAct")->trigger();
    QPointer<Q3DVisualizePanel> view = openViews().first();
    // The signal is emitted on the plot page's behalf, which tests the connection without going
    // through that page's controls.
    Q_EMIT w->visualizePanel()->viewModeChange(2);
    EXPECT_EQ(view->plot()->xTitle(), QString("Raman Shift(cm-1)"));

    // Closed but kept alive for a look: neither the records nor the unit reach it any more.
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    // With deletion on close switched off, the closed window stays in memory for the checks below,
    // and the test has to delete it itself.
    view->close();
    commitLevel(w, 7);
    Q_EMIT w->visualizePanel()->viewModeChange(0);
    // Gives any queued delivery its chance to arrive before the test claims that nothing did.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->feed()->xQueue().isEmpty());
    EXPECT_EQ(view->plot()->xTitle(), QString("Raman Shift(cm-1)"));
    delete view.data();
}

TEST_F(MainWindowTest, TheShutdownClosesTheOpenViews)
{
    MainWindow *w = open();
    w->action("visualize3DAct")->trigger();
    w->action("visualize3DAct")->trigger();
    ASSERT_EQ(openViews().size(), 2);
    // Guarded pointers, because the shutdown deletes the windows and plain pointers could not be
    // asked about it.
    QList<QPointer<Q3DVisualizePanel>> views;
    for (Q3DVisualizePanel *v : openViews())
        views << v;
    w->quit();
    for (const QPointer<Q3DVisualizePanel> &v : views)
        EXPECT_TRUE(waitFor([&] { return v.isNull(); }));
}

// Adds one simulated USB spectrometer to the window fixture, so that a real continuous run can
// feed the views.
class ContinuousRunViewsTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since its sdk and store are used right below.
        SimulatedSdkWindowTest::SetUp();
        ZelSimDeviceScript device;
        // The views must later show lines of this many points.
        device.pixelCount = 256;
        sdk->attachUsbDevice(0, device);
        // The plain spectrometer mode: no laser wavelength to check, a light the operator switches.
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
        store->setLaser(LaserInterfaceManual);
    }
    void TearDown() override
    {
        // The window may be missing if a test failed before opening it. A run still going is
        // stopped and waited for before the base fixture takes the window down.
        if (window && panelsOf(window).devicePanel) {
            panelsOf(window).devicePanel->stopCollect();
            panelsOf(window).devicePanel->session().waitForAcquisitionEnd(TestSupport::waitCeilingMs);
        }
        SimulatedSdkWindowTest::TearDown();
    }
};

TEST_F(ContinuousRunViewsTest, BothViewsFollowTheAcquisitions)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    // The run may start only when the device is listed and no acquisition is under way.
    ASSERT_TRUE(waitFor([&] {
        return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning();
    }));
    w->action("visualize3DAct")->trigger();
    w->action("visualize3DAct")->trigger();
    const QList<Q3DVisualizePanel *> views = openViews();
    ASSERT_EQ(views.size(), 2);

    // Set up before the run so that no frame is missed; the count also explains a wait that timed
    // out.
    QSignalSpy frames(panelsOf(w).dataSourcePanel, &DataSourcePanel::lastDataChange);
    w->continueCollect();
    ASSERT_TRUE(waitFor([&] {
        for (Q3DVisualizePanel *v : views)
            if (drawnLevels(v).size() < 3)
                return false;
        return true;
    })) << frames.count() << " frames; state " << MainWindowProbe(w).workbenchState().collectState() << "; "
        << prompter.texts().join('|').toStdString();
    // The same call that started the run ends it. Frames already taken can still be on their way
    // to the views.
    w->continueCollect();
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(TestSupport::waitCeilingMs));
    ASSERT_TRUE(waitFor([&] { return w->action("continueCollectAct")->isEnabled(); }));
    // After the run both draw the same last frames: the live record's pixels, newest in front.
    for (Q3DVisualizePanel *v : views) {
        // The last frame may still be queued or being built when the run ends. Only with nothing
        // pending, the worker idle and the front line equal to the live record has a view caught
        // up.
        ASSERT_TRUE(waitFor([&] {
            return !v->feed()->pendingUpdate() && !v->feed()->worker()->isRunning() &&
                   v->plot()->model().lines().first().y == panelsOf(w).dataSource->getYDataList(-1).value(0);
        })) << frames.count();
        EXPECT_EQ(v->plot()->model().lines().first().x.size(), 256);
    }
    // Each view had to draw three lines, so at least three frames must have been announced.
    EXPECT_GE(frames.count(), 3);
}

} // namespace
