/*
 * Runs a real SerialPortThread against a simulated temperature stage and checks both ends: the
 * commands that reach the stage and the events the worker reports. Usually a test starts the stage
 * first, because the worker needs its port name, then attaches the event recorder and starts the
 * thread. Requests go in through requestTarget and requestSwitch, and their outcome is read from
 * later states, messages and the stage's command log. The worker runs on its own thread, so tests
 * wait for a state, message or command before they compare. They shorten FixedWaits where a wait
 * has to run out.
 */
#include "TemperatureStageFixture.h"
#include "SettingsSandbox.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The queries of one cycle in the order the worker must send them; the poll test compares the
// command log with this list, so the order matters.
const QStringList kPolls{"TC1:TCACTUALTEMP?", "TC1:TCSW?", "TC1:TCADJUSTTEMP?"};

class WorkerTest : public StageFixture
{
protected:
    // The worker ends its cycle while the shortened waits still hold.
    void TearDown() override
    {
        // The worker goes before the recorder that was built on it. Left to the members'
        // destructors the order would be the reverse, since events is declared last.
        worker.reset();
        events.reset();
        StageFixture::TearDown();
    }
    // Starts the stage and a worker on it and waits for the first state.
    void connectStage(const QJsonObject &config = QJsonObject())
    {
        startStage(config);
        startWorker(sim.portName());
        // ASSERT_TRUE leaves the function with a plain return, so this helper has to stay void.
        ASSERT_TRUE(events->waitForMoreStates(1));
    }
    void startWorker(const QString &portName)
    {
        worker = std::make_unique<SerialPortThread>(portName);
        // The recorder is attached before start(), so that even a message sent right at the start,
        // such as a failed open, is caught.
        events = std::make_unique<StageEvents>(worker.get());
        worker->start();
    }
    // The events after the first one equal to message: what followed it.
    QVector<StageEvents::Event> eventsAfter(const QString &message) const
    {
        // The search stops at the first match. With the events "", state, "设置失败", "", state,
        // asking for "设置失败" gives the last two. The result is empty both when the message never
        // came and when nothing has followed it yet, so callers wait on its size.
        for (int i = 0; i < events->events.size(); ++i)
            if (!events->events[i].isState && events->events[i].message == message)
                return events->events.mid(i + 1);
        return {};
    }

    std::unique_ptr<SerialPortThread> worker;
    std::unique_ptr<StageEvents> events;
};

struct PollCase {
    const char *name;
    bool split;
};
void PrintTo(const PollCase &c, std::ostream *os) { *os << c.name; }

class WorkerPollTest : public WorkerTest, public ::testing::WithParamInterface<PollCase>
{
};

TEST_P(WorkerPollTest, ReadsTheModelThenPollsEveryCycleMessageBeforeState)
{
    connectStage(QJsonObject{{"model", "ABC-1"}, {"target", 30}, {"actual", 25.5}, {"on", true},
                             {"split", GetParam().split}});
    // connectStage has already seen one state; with this one there are two full cycles to check.
    ASSERT_TRUE(events->waitForMoreStates(1));
    const StageEvents::Event state = events->lastState();
    EXPECT_EQ(state.model, "ABC-1");
    EXPECT_FLOAT_EQ(state.target, 30.0f);
    EXPECT_FLOAT_EQ(state.actual, 25.5f);
    EXPECT_TRUE(state.on);
    // Every cycle: its (empty) message, then the state.
    const QVector<StageEvents::Event> seen = events->events;
    // Two cycles of two events each, a message and a state.
    ASSERT_GE(seen.size(), 4);
    // Steps through the events in pairs. The bound i + 1 leaves out a last message whose state has
    // not arrived yet.
    for (int i = 0; i + 1 < seen.size(); i += 2) {
        EXPECT_FALSE(seen[i].isState);
        EXPECT_EQ(seen[i].message, "");
        EXPECT_TRUE(seen[i + 1].isState);
    }
    const QStringList sent = commands();
    ASSERT_GE(sent.size(), 7);
    // Seven commands are one model query plus two cycles of three polls, so the model is asked
    // once and not again in the second cycle.
    EXPECT_EQ(sent.mid(0, 7), QStringList{"SYSTEM:SYSMODEL?"} + kPolls + kPolls);
}

// Both ways of delivering replies must give the same events and commands; a reply that arrives in
// pieces has to be put together before it is read.
INSTANTIATE_TEST_SUITE_P(Replies, WorkerPollTest,
                         ::testing::Values(PollCase{"whole", false}, PollCase{"inPieces", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WorkerTest, ConfirmedTargetIsCommittedAfterThePause)
{
    connectStage();
    ASSERT_TRUE(worker->requestTarget(37.5));
    ASSERT_TRUE(waitForCommand("TC1:TCADJUSTTEMP!"));
    // The wait above ends with the committing command, so the assignment that precedes it should
    // be in the log too. A negative arrival would make the difference below meaningless, hence the
    // check.
    const double sent = arrival("TC1:TCADJUSTTEMP=37.5");
    ASSERT_GE(sent, 0.0);
    EXPECT_GE(arrival("TC1:TCADJUSTTEMP!") - sent, 0.050);
    // 37.5 has an exact binary form, so comparing the float with == is sound here. The value has
    // to come back in a reported state, not merely be sent.
    ASSERT_TRUE(TestSupport::waitFor([&] { return events->lastState().target == 37.5f; }));
    EXPECT_FALSE(events->messages().contains("设置失败"));
}

// One request that the stage does not confirm. notSent is the committing command, which must not
// follow an unconfirmed assignment.
struct RefusalCase {
    const char *name;
    QJsonObject config;
    bool target; // a target request, else a switch request
    const char *message;
    const char *notSent;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class WorkerRefusalTest : public WorkerTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(WorkerRefusalTest, UnconfirmedRequestIsReportedThenReplacedByTheCyclesMessage)
{
    const RefusalCase &c = GetParam();
    connectStage(c.config);
    if (c.target)
        ASSERT_TRUE(worker->requestTarget(40.0));
    else
        worker->requestSwitch(true);
    const QString message = QString::fromUtf8(c.message);
    ASSERT_TRUE(events->waitForMessage(message));
    // Two events are needed after the failure text: the cycle's own message and its state. The
    // failure is thus an extra event ahead of the usual pair, and the empty message then replaces
    // it.
    ASSERT_TRUE(TestSupport::waitFor([&] { return eventsAfter(message).size() >= 2; }));
    const QVector<StageEvents::Event> after = eventsAfter(message);
    EXPECT_FALSE(after[0].isState);
    EXPECT_EQ(after[0].message, "");
    EXPECT_TRUE(after[1].isState);
    // Looked at only after the following state, when the worker has finished with the request.
    EXPECT_FALSE(commands().contains(c.notSent));
    // The stage kept its own values.
    EXPECT_FLOAT_EQ(after[1].target, 0.0f);
    EXPECT_FALSE(after[1].on);
}

// An answer of "0" to a target is appended to the text, giving "设置失败0", while no answer leaves the
// bare "设置失败". A switch request reports the same text in both situations.
INSTANTIATE_TEST_SUITE_P(
    Confirmations, WorkerRefusalTest,
    ::testing::Values(
        RefusalCase{"targetAnsweredZero", QJsonObject{{"confirm", "0"}}, true, "设置失败0", "TC1:TCADJUSTTEMP!"},
        RefusalCase{"targetUnanswered", QJsonObject{{"silent", QJsonArray{"TC1:TCADJUSTTEMP="}}}, true,
                    "设置失败", "TC1:TCADJUSTTEMP!"},
        RefusalCase{"switchAnsweredZero", QJsonObject{{"confirm", "0"}}, false, "操作失败", "TC1:TCSW!"},
        RefusalCase{"switchUnanswered", QJsonObject{{"silent", QJsonArray{"TC1:TCSW="}}}, false, "操作失败",
                    "TC1:TCSW!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WorkerTest, SwitchesControlOnAndOff)
{
    connectStage();
    EXPECT_FALSE(events->lastState().on);
    worker->requestSwitch(true);
    // The on state must be seen before off is requested; a newer request could otherwise replace
    // one that is still pending.
    ASSERT_TRUE(TestSupport::waitFor([&] { return events->lastState().on; }));
    EXPECT_EQ(commands().filter("TC1:TCSW="), QStringList{"TC1:TCSW=1"});
    worker->requestSwitch(false);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !events->lastState().on; }));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(commands().filter("TC1:TCSW="), (QStringList{"TC1:TCSW=1", "TC1:TCSW=0"}));
    EXPECT_EQ(commands().filter("TC1:TCSW!").size(), 2);
    EXPECT_FALSE(events->messages().contains("操作失败"));
}

// One poll command whose reply is replaced by a fixed text, with the temperature and switch the
// worker must then report.
struct ReplyCase {
    const char *name;
    const char *command;
    const char *reply;
    float actual;
    bool on;
};
void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }

class WorkerReplyTest : public WorkerTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(WorkerReplyTest, PollRepliesFollowTheRules)
{
    const ReplyCase &c = GetParam();
    // The stage's own state differs from the worker's starting values (0 ℃, off), so
    // a value that was not taken shows as the starting one.
    connectStage(QJsonObject{{"actual", 25.5}, {"target", 30}, {"on", false},
                             {"replies", QJsonObject{{c.command, c.reply}}}});
    ASSERT_TRUE(events->waitForMoreStates(1));
    const StageEvents::Event state = events->lastState();
    EXPECT_FLOAT_EQ(state.actual, c.actual);
    EXPECT_EQ(state.on, c.on);
    EXPECT_FLOAT_EQ(state.target, 30.0f); // the queries after it are still read right
    // The pattern "." keeps messages with at least one character, so the empty ones of normal
    // cycles drop out and any failure text would show.
    EXPECT_EQ(events->messages().filter(QRegularExpression(".")), QStringList());
}

// The number is what follows the last "=", so "A=1=27.25\r" gives 27.25, but an "=" as the very
// first byte does not count and "=99\r" leaves 0. The switch is decided by the character before
// "\r": "1\r" is enough for on, while "\r" alone has none and leaves it off. In the switch cases
// the temperature stays 25.5, as only one reply is replaced.
INSTANTIATE_TEST_SUITE_P(
    Replies, WorkerReplyTest,
    ::testing::Values(
        ReplyCase{"switchEndingInOne", "TC1:TCSW?", "TC1:TCSW=1\r", 25.5f, true},
        ReplyCase{"switchEndingInZero", "TC1:TCSW?", "TC1:TCSW=0\r", 25.5f, false},
        ReplyCase{"switchTwoBytes", "TC1:TCSW?", "1\r", 25.5f, true},
        ReplyCase{"switchTooShortIsIgnored", "TC1:TCSW?", "\r", 25.5f, false},
        ReplyCase{"equalsOnlyAsFirstByte", "TC1:TCACTUALTEMP?", "=99\r", 0.0f, false},
        ReplyCase{"noEquals", "TC1:TCACTUALTEMP?", "TC1:TCACTUALTEMP 99\r", 0.0f, false},
        ReplyCase{"notANumber", "TC1:TCACTUALTEMP?", "TC1:TCACTUALTEMP=abc\r", 0.0f, false},
        ReplyCase{"notFinite", "TC1:TCACTUALTEMP?", "TC1:TCACTUALTEMP=nan\r", 0.0f, false},
        ReplyCase{"whiteSpaceAroundTheNumber", "TC1:TCACTUALTEMP?", "TC1:TCACTUALTEMP= 26.5 \r", 26.5f, false},
        ReplyCase{"lastEqualsCounts", "TC1:TCACTUALTEMP?", "A=1=27.25\r", 27.25f, false},
        // Cut off before its "\r": the wait for the rest runs out and the reply is empty.
        ReplyCase{"truncated", "TC1:TCACTUALTEMP?", "TC1:TCACTUALTEMP=2", 0.0f, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct StartFailureCase {
    const char *name;
    QJsonObject config;
};
void PrintTo(const StartFailureCase &c, std::ostream *os) { *os << c.name; }

class WorkerStartTest : public WorkerTest, public ::testing::WithParamInterface<StartFailureCase>
{
};

TEST_P(WorkerStartTest, ModelQueryFailureEndsTheWorker)
{
    startStage(GetParam().config);
    if (GetParam().config.contains("silent_after"))
        FixedWaits::setScale(0.05); // nothing must answer: only the wait that runs out is shortened
    startWorker(sim.portName());
    ASSERT_TRUE(TestSupport::waitFor([&] { return worker->isFinished(); }));
    // Signals from the worker's thread may still be queued for this one when the thread has
    // finished; this delivers them before the events are checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(events->waitForMessage("设备无响应,请检查设备。"));
    EXPECT_EQ(events->states(), 0);
    // The simulator logs on its own side, so the entry is awaited before the whole list is
    // compared. The exact list also proves that no poll followed the failed model query.
    ASSERT_TRUE(waitForCommand("SYSTEM:SYSMODEL?"));
    EXPECT_EQ(commands(), QStringList{"SYSTEM:SYSMODEL?"});
}

// With silent_after at 0 not even the first query is answered. The other case does answer, but its
// only "=" is the first byte, so no model can be read and the result is the same.
INSTANTIATE_TEST_SUITE_P(
    Model, WorkerStartTest,
    ::testing::Values(StartFailureCase{"unanswered", QJsonObject{{"silent_after", 0}}},
                      StartFailureCase{"equalsOnlyAsFirstByte",
                                       QJsonObject{{"replies", QJsonObject{{"SYSTEM:SYSMODEL?", "=ABC-1\r"}}}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WorkerTest, PortThatCannotBeOpenedEndsTheWorker)
{
    const QString missing = TestSupport::makeTempDir("stage") + "/no-such-tty";
    startWorker(missing);
    ASSERT_TRUE(events->waitForMessage("串口打开失败"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return worker->isFinished(); }));
    // The exact list also shows that no cycle ran, since a cycle would have added an empty
    // message.
    EXPECT_EQ(events->messages(), QStringList{"串口打开失败"});
    EXPECT_EQ(events->states(), 0);
}

TEST_F(WorkerTest, SilentStageStillReportsTheLastValuesEveryCycle)
{
    // The model query and one cycle's three polls are answered, then nothing.
    connectStage(QJsonObject{{"target", 30}, {"actual", 25.5}, {"on", true}, {"silent_after", 4}});
    const StageEvents::Event known = events->lastState();
    EXPECT_FLOAT_EQ(known.actual, 25.5f);
    // Shortened only after the first state; the model query and the first polls need real time to
    // be answered.
    FixedWaits::setScale(0.02); // only waits that must run out remain
    ASSERT_TRUE(events->waitForMoreStates(2));
    const StageEvents::Event later = events->lastState();
    EXPECT_EQ(later.model, known.model);
    EXPECT_FLOAT_EQ(later.target, 30.0f);
    EXPECT_FLOAT_EQ(later.actual, 25.5f);
    EXPECT_TRUE(later.on);
}

TEST_F(WorkerTest, VanishedStageAndLineNeitherCrashNorStopTheReports)
{
    connectStage(QJsonObject{{"target", 30}, {"actual", 25.5}});
    sim.killDevice(); // the stage is unplugged; the line stays
    FixedWaits::setScale(0.02);
    ASSERT_TRUE(events->waitForMoreStates(2));
    EXPECT_FLOAT_EQ(events->lastState().actual, 25.5f);
    sim.stop(); // now the line goes too
    // Three further states, so that cycles which began after the line went are among them before
    // the last message is checked.
    ASSERT_TRUE(events->waitForMoreStates(3));
    EXPECT_FLOAT_EQ(events->lastState().actual, 25.5f);
    EXPECT_EQ(events->messages().last(), "设备通讯异常");
    worker.reset(); // stops after its cycle
}

TEST_F(WorkerTest, TargetsOutsideTheRangeAreRefusedAndNothingIsSent)
{
    connectStage();
    // Just outside both ends, far outside, and the values that are not finite. NaN compares false
    // with everything, so a check written only as "below 0 or above 110" would let it through.
    for (double refused : {-0.01, 110.01, -300.0, std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(worker->requestTarget(refused)) << refused;
    // Gives the worker two more cycles in which a wrongly accepted request would have been sent.
    ASSERT_TRUE(events->waitForMoreStates(2));
    // The "=" in the filter matters: the polls keep sending "TC1:TCADJUSTTEMP?", which must not
    // match.
    EXPECT_TRUE(commands().filter("TC1:TCADJUSTTEMP=").isEmpty());
    // The ends of the range are taken.
    ASSERT_TRUE(worker->requestTarget(110.0));
    // Awaited before the next request, so that 0 cannot replace a pending 110.
    ASSERT_TRUE(waitForCommand("TC1:TCADJUSTTEMP=110"));
    ASSERT_TRUE(worker->requestTarget(0.0));
    ASSERT_TRUE(waitForCommand("TC1:TCADJUSTTEMP=0"));
}

} // namespace

// A stage that answered with its model keeps its line stored when the worker ends; a line where
// the model query went unanswered is not stored.
TEST_F(WorkerTest, TheLineOfAStageThatAnsweredIsStored)
{
    SettingsSandbox settings;
    startStage(QJsonObject{{"silent_after", 0}});
    FixedWaits::setScale(0.05); // nothing must answer: only the wait that runs out is shortened
    startWorker(sim.portName());
    ASSERT_TRUE(TestSupport::waitFor([&] { return worker->isFinished(); }));
    EXPECT_EQ(settings.store()->getTemperatureStagePort(), QString());
    // The next stage really answers, so it gets the full waits back.
    FixedWaits::setScale(1.0);

    SerialDeviceSimulator answering;
    ASSERT_TRUE(answering.start(QJsonObject(), "tests/accessories/temperature_stage_device.py"));
    // The old worker and its recorder go first, in the same order as in TearDown; startWorker
    // would otherwise replace the worker while the old recorder still stood.
    worker.reset();
    events.reset();
    startWorker(answering.portName());
    ASSERT_TRUE(events->waitForMoreStates(1));
    // The port is stored when the worker ends, so the worker must be gone before the setting is
    // read. It also has to go before the local simulator does at the end of this body, which is
    // earlier than TearDown.
    worker.reset();
    events.reset();
    EXPECT_EQ(settings.restart()->getTemperatureStagePort(), answering.portName());
}
