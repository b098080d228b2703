/*
 * Drives the constant temperature station window against a simulated stage and checks two ends of
 * it: what the widgets show and which commands arrive at the stage. A test starts the stage,
 * builds the window with the stage's port on offer, and clicks connect, which makes the window
 * create its worker. A recorder then listens to the same worker, so tests wait on the recorder and
 * run the event loop once more before reading the widgets. The fixture's raw combo and field
 * pointers belong to the window and are good only while it lives. The closing test needs no stage
 * and looks only at which port a new window selects.
 */
#include "ui/accessories/ConstantTempStationWidget.h"
#include "TemperatureStageFixture.h"
#include "SettingsSandbox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class StationTest : public StageFixture
{
protected:
    void TearDown() override
    {
        // Ends the window, and with it a worker still connected, before the base fixture's own
        // teardown runs.
        window.reset();
        qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
        StageFixture::TearDown();
    }
    // Builds the window with the port in its list and selects it.
    void makeWindow(const QString &portName)
    {
        // Has to be set before the constructor on the next line, because the port list is already
        // filled when the window is built.
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", portName.toLocal8Bit());
        window = std::make_unique<ConstantTempStationWidget>();
        combo = window->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        // Searches by item data, since the visible text carries extra characters: the port name is
        // followed by "()". A port that is not listed gives -1.
        const int index = combo->findData(portName);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        field = window->findChild<QDoubleSpinBox *>();
        ASSERT_NE(field, nullptr);
    }
    // Starts the stage, builds the window and connects; waits for the first report.
    void connectStage(const QJsonObject &config = QJsonObject())
    {
        startStage(config);
        makeWindow(sim.portName());
        QTest::mouseClick(button("连接"), Qt::LeftButton);
        ASSERT_NE(window->worker(), nullptr);
        // The worker exists only from the click onwards, so the recorder cannot be attached any
        // earlier.
        events = std::make_unique<StageEvents>(window->worker());
        ASSERT_TRUE(events->waitForMoreStates(1));
        QCoreApplication::processEvents(); // the window's own queued copy
    }
    // The connect button changes its text between "连接" and "断开", so finding one of them by text
    // also tells which state the window is in.
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QLabel *label(const QString &text) const
    {
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
    // Matches the ending shared by "开启温度控制" and "关闭温度控制", so the button is found whether control
    // is on or off.
    QPushButton *switchButton() const
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text().endsWith("温度控制"))
                return b;
        return nullptr;
    }

    std::unique_ptr<ConstantTempStationWidget> window;
    std::unique_ptr<StageEvents> events;
    QComboBox *combo = nullptr;
    QDoubleSpinBox *field = nullptr;
};

TEST_F(StationTest, BuiltDisconnectedWithThePortListAndTheTargetField)
{
    startStage();
    makeWindow(sim.portName());
    EXPECT_EQ(window->windowTitle(), "恒温台控制");
    EXPECT_EQ(combo->currentText(), sim.portName() + "()");
    EXPECT_EQ(combo->currentData().toString(), sim.portName());
    EXPECT_EQ(field->minimum(), 0.0);
    EXPECT_EQ(field->maximum(), 110.0);
    EXPECT_EQ(field->decimals(), 2);
    EXPECT_EQ(field->suffix(), "℃");
    EXPECT_EQ(field->font().pointSize(), 16);
    QLabel *actual = label("-");
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->font().pointSize(), 24);
    EXPECT_NE(label("目标温度"), nullptr);
    EXPECT_NE(label("实际温度"), nullptr);
    EXPECT_NE(button("设置"), nullptr);
    ASSERT_NE(switchButton(), nullptr);
    // isHidden() asks whether the button itself was hidden. isVisible() would be false for any
    // child here, because the window is not shown.
    EXPECT_TRUE(switchButton()->isHidden());
    EXPECT_EQ(window->worker(), nullptr);
}

TEST_F(StationTest, ConnectShowsTheModelTemperaturesAndSwitchState)
{
    connectStage(QJsonObject{{"model", "ABC-1"}, {"target", 30}, {"actual", 25.5}, {"on", false}});
    EXPECT_EQ(window->windowTitle(), "恒温台控制(ABC-1)");
    EXPECT_NE(button("断开"), nullptr);
    EXPECT_EQ(field->value(), 30.0);
    EXPECT_NE(label("25.5 ℃"), nullptr);
    QPushButton *sw = switchButton();
    ASSERT_NE(sw, nullptr);
    EXPECT_FALSE(sw->isHidden());
    EXPECT_EQ(sw->text(), "开启温度控制");
    EXPECT_EQ(sw->property("opened"), QVariant(false));

    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_TRUE(waitForCommand("TC1:TCSW=1"));
    // The same button object is retitled, so the pointer stays good; the new text arrives some
    // time after the command and has to be waited for.
    ASSERT_TRUE(TestSupport::waitFor([&] { return sw->text() == "关闭温度控制"; }));
    EXPECT_EQ(sw->property("opened"), QVariant(true));
    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_TRUE(waitForCommand("TC1:TCSW=0"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return sw->text() == "开启温度控制"; }));
}

TEST_F(StationTest, SetSendsTheFieldsTarget)
{
    connectStage(QJsonObject{{"target", 30}});
    field->setValue(37.5);
    // Clicked straight after setValue(): the field has no focus, so a report handled in between
    // would put the stage's 30 back.
    QTest::mouseClick(button("设置"), Qt::LeftButton);
    ASSERT_TRUE(waitForCommand("TC1:TCADJUSTTEMP=37.5"));
    ASSERT_TRUE(waitForCommand("TC1:TCADJUSTTEMP!"));
    // 37.5 has an exact float form, so comparing with == holds.
    ASSERT_TRUE(TestSupport::waitFor([&] { return events->lastState().target == 37.5f; }));
}

TEST_F(StationTest, FailuresShowInTheStatusLine)
{
    connectStage(QJsonObject{{"confirm", "0"}});
    QTest::mouseClick(button("设置"), Qt::LeftButton);
    ASSERT_TRUE(events->waitForMessage("设置失败0"));
    // The cycle's own (empty) message follows and clears the line.
    ASSERT_TRUE(events->waitForMoreStates(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(label("设置失败0"), nullptr);
}

TEST_F(StationTest, TypingInTheFocusedFieldSurvivesStateUpdates)
{
    connectStage(QJsonObject{{"target", 30}});
    window->show();
    // A widget has focus only inside the active window, so the window is shown and activated
    // before the field is focused.
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    ASSERT_TRUE(TestSupport::waitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, "12.34");
    // The whole text is kept for comparison; it may end in the "℃" suffix, hence the check on its
    // beginning only.
    const QString typed = field->text();
    ASSERT_TRUE(typed.startsWith("12.34")) << typed.toStdString();
    // Both reports carry the target 30, and either would replace the typed text if the window
    // wrote into a focused field.
    ASSERT_TRUE(events->waitForMoreStates(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(field->text(), typed);

    // Focus elsewhere: the stage's target comes back.
    window->findChild<QComboBox *>()->setFocus();
    ASSERT_TRUE(TestSupport::waitFor([&] { return !field->hasFocus(); }));
    ASSERT_TRUE(TestSupport::waitFor([&] { return field->value() == 30.0; }));
}

TEST_F(StationTest, SetWhileDisconnectedSendsNothing)
{
    startStage();
    makeWindow(sim.portName());
    field->setValue(50.0);
    QTest::mouseClick(button("设置"), Qt::LeftButton);
    QTest::mouseClick(button("连接"), Qt::LeftButton);
    events = std::make_unique<StageEvents>(window->worker());
    // Connecting after the refused click shows that the 50 was not kept for later: two reports
    // pass and still no target is sent.
    ASSERT_TRUE(events->waitForMoreStates(2));
    // The "=" limits the filter to commands that set a target; the query form ends in "!" and may
    // well be present.
    EXPECT_TRUE(commands().filter("TC1:TCADJUSTTEMP=").isEmpty());
}

TEST_F(StationTest, DisconnectEndsTheWorkerAndResetsTheWindow)
{
    connectStage(QJsonObject{{"model", "ABC-1"}, {"target", 30}});
    // QPointer turns null when the worker is destroyed. Checked right after the click, it shows
    // that disconnecting does not return before the worker is gone.
    QPointer<SerialPortThread> worker = window->worker();
    QTest::mouseClick(button("断开"), Qt::LeftButton);
    EXPECT_TRUE(worker.isNull());
    EXPECT_EQ(window->worker(), nullptr);
    // Reports still on their way when it ended are dropped.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), "恒温台控制");
    EXPECT_NE(button("连接"), nullptr);
    EXPECT_EQ(field->value(), 0.0);
    EXPECT_EQ(label("25.5 ℃"), nullptr);
    EXPECT_TRUE(switchButton()->isHidden());
    const int sent = commands().size();
    QTest::mouseClick(button("设置"), Qt::LeftButton);
    EXPECT_EQ(commands().size(), sent);
}

TEST_F(StationTest, PortThatCannotBeOpenedIsReportedAndTheWindowStaysConnected)
{
    // The directory exists but nothing is created under this name, so opening it fails.
    const QString missing = TestSupport::makeTempDir("stage") + "/no-such-tty";
    makeWindow(missing);
    QTest::mouseClick(button("连接"), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitFor([&] { return label("串口打开失败") != nullptr; }));
    // A failed open still leaves a worker behind, and the operator has to disconnect, which also
    // clears the message.
    EXPECT_NE(button("断开"), nullptr);
    QTest::mouseClick(button("断开"), Qt::LeftButton);
    EXPECT_EQ(window->worker(), nullptr);
    EXPECT_EQ(label("串口打开失败"), nullptr);
}

TEST_F(StationTest, ClosingAConnectedWindowStopsTheWorker)
{
    connectStage();
    QPointer<SerialPortThread> worker = window->worker();
    window.reset();
    EXPECT_TRUE(worker.isNull());
}

} // namespace

// The window offers the line the stage last worked on first, when the port list still has it.
TEST_F(StationTest, ThePortComboStartsOnTheStoredLine)
{
    SettingsSandbox settings;
    const QStringList offered{"/dev/offered-one", "/dev/offered-two"};
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", offered.join(':').toLocal8Bit());
    // The second port is stored on purpose: a combo that just started on its first row would fail
    // the check. It must be stored before the window is built.
    settings.store()->setTemperatureStagePort("/dev/offered-two");
    ConstantTempStationWidget station;
    EXPECT_EQ(station.findChild<QComboBox *>()->currentData().toString(), "/dev/offered-two");
}
