/*
 * Drives the motor port form through its buttons and the probe's access to its boxes, and checks
 * what it shows and what it stores. The offered serial lines come from an environment variable and
 * the stored choices from a sandboxed settings store, so tests prepare both before they build a
 * widget. Pressing apply carries the form's values back to that store, where they are read again.
 * The last test needs no widget and checks only how port names map to device paths.
 */
#include "MotorComWidgetProbe.h"
#include "ui/imaging/MotorComWidget.h"
#include "platform/serialport/SerialPort.h"
#include "imaging/stage/MotorPortName.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

class MotorComWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the process and outlives the fixture, so its old value is kept
        // for TearDown to put back.
        previousExtra = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        // Emptied so that a list inherited from the shell adds no entries to the port box.
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", "");
        sandbox = std::make_unique<SettingsSandbox>("motorcom");
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // The registered prompter is a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        Prompter::setInstance(nullptr);
        sandbox.reset();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousExtra);
    }
    ConfigManager *config() { return sandbox->store(); }
    // The click runs the form's handler before it returns, so callers can read the store straight
    // afterwards.
    static void apply(MotorComWidget &w) { w.findChild<QPushButton *>("applyButton")->click(); }

    QByteArray previousExtra;
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
};

// The list offers the lines the machine has (here two offered for tests besides its own), never
// names of lines that are not there; a stored port that is not there selects nothing.
TEST_F(MotorComWidgetTest, StoredPortSelectsItsEntry)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/a:/tmp/motor-test-pty/b");
    struct Case { const char *stored; const char *selected; };
    // COM1 and COM12 are names motorDevicePath can translate, yet as stored values they select
    // nothing, because the match is against the entries in the list.
    const Case cases[] = {
        {"/tmp/motor-test-pty/b", "/tmp/motor-test-pty/b"}, {"/tmp/motor-test-pty/a", "/tmp/motor-test-pty/a"},
        {"/tmp/motor-test-pty/gone", nullptr}, {"COM12", nullptr}, {"COM1", nullptr}, {"", nullptr}, {"abc", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before the widget is built, since the form picks its entry on construction; each
        // case therefore gets a widget of its own.
        config()->setMotorCom(c.stored);
        MotorComWidget w;
        if (c.selected) {
            EXPECT_EQ(MotorComWidgetProbe::portBox(w)->currentText(), c.selected);
        } else {
            EXPECT_EQ(MotorComWidgetProbe::portBox(w)->currentIndex(), -1);
        }
    }
}

TEST_F(MotorComWidgetTest, FormAndDefaults)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/a");
    MotorComWidget w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("电机端口设置"));
    EXPECT_GE(w.minimumWidth(), 300);
    EXPECT_EQ(MotorComWidgetProbe::generationBox(w)->count(), 2);
    EXPECT_EQ(MotorComWidgetProbe::generationBox(w)->itemText(0), QStringLiteral("第一代"));
    EXPECT_EQ(MotorComWidgetProbe::generationBox(w)->itemText(1), QStringLiteral("第二代"));
    EXPECT_EQ(MotorComWidgetProbe::generationBox(w)->currentIndex(), 0);
    // The lines the machine offers, and only those: no "COM" name of a line that is not there.
    QStringList items;
    for (int i = 0; i < MotorComWidgetProbe::portBox(w)->count(); ++i)
        items << MotorComWidgetProbe::portBox(w)->itemText(i);
    // Compared with the live list, not a fixed one, because the machine may have lines of its own
    // besides the one offered here. The order must agree too.
    EXPECT_EQ(items, SerialPort::listPortNames());
    for (const QString &item : items)
        EXPECT_FALSE(item.startsWith("COM")) << item.toStdString();
    // Nothing stored and no line found answering yet: none chosen (not "COM3", not the first line).
    EXPECT_EQ(MotorComWidgetProbe::portBox(w)->currentIndex(), -1);
    EXPECT_EQ(MotorComWidgetProbe::screwLengthEdit(w)->text(), "50");
    EXPECT_EQ(w.findChild<QPushButton *>("applyButton")->text(), QStringLiteral("应  用"));
    EXPECT_EQ(w.findChild<QPushButton *>("closeButton")->text(), QStringLiteral("关  闭"));
}

TEST_F(MotorComWidgetTest, NothingStoredShowsTheLineTheStageFoundItsMotorOn)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/first:/tmp/motor-test-pty/second");
    // The second line is the one found, so a form that simply took the first entry would fail.
    setFoundMotorPort("/tmp/motor-test-pty/second");
    {
        MotorComWidget w;
        EXPECT_EQ(MotorComWidgetProbe::portBox(w)->currentText(), QString("/tmp/motor-test-pty/second"));
        // Applying it stores it: from then on it is the configured line.
        apply(w);
    }
    // Cleared before the checks, so that motorPortSetting can answer only from the stored value,
    // and so that later tests don't inherit a found port.
    setFoundMotorPort(QString());
    EXPECT_EQ(config()->getMotorCom(), QString("/tmp/motor-test-pty/second"));
    EXPECT_EQ(motorPortSetting(), QString("/tmp/motor-test-pty/second"));
}

TEST_F(MotorComWidgetTest, PseudoTerminalOfferedForTestsIsListedAndSelectable)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/a:/tmp/motor-test-pty/b");
    config()->setMotorCom("/tmp/motor-test-pty/a");
    MotorComWidget w;
    EXPECT_EQ(MotorComWidgetProbe::portBox(w)->currentText(), "/tmp/motor-test-pty/a");
    MotorComWidgetProbe::portBox(w)->setCurrentIndex(MotorComWidgetProbe::portBox(w)->findText("/tmp/motor-test-pty/b"));
    apply(w);
    EXPECT_EQ(config()->getMotorCom(), "/tmp/motor-test-pty/b");
    // The same widget applies twice, so the second apply must replace what the first one stored.
    MotorComWidgetProbe::portBox(w)->setCurrentIndex(MotorComWidgetProbe::portBox(w)->findText("/tmp/motor-test-pty/a"));
    apply(w);
    EXPECT_EQ(config()->getMotorCom(), "/tmp/motor-test-pty/a");
}

TEST_F(MotorComWidgetTest, SecondGenerationHidesTheLeadScrewRow)
{
    config()->setMotorGeneration(2);
    MotorComWidget w;
    w.show();
    // Generations count from 1 and box entries from 0, so stored generation 2 is index 1.
    EXPECT_EQ(MotorComWidgetProbe::generationBox(w)->currentIndex(), 1);
    EXPECT_TRUE(MotorComWidgetProbe::screwLengthEdit(w)->isHidden());
    EXPECT_TRUE(MotorComWidgetProbe::screwLengthLabel(w)->isHidden());
    // Changing the box is enough to bring the row back; nothing is applied in between.
    MotorComWidgetProbe::generationBox(w)->setCurrentIndex(0);
    EXPECT_FALSE(MotorComWidgetProbe::screwLengthEdit(w)->isHidden());
    EXPECT_FALSE(MotorComWidgetProbe::screwLengthLabel(w)->isHidden());
}

TEST_F(MotorComWidgetTest, ApplyStoresWhatTheFormShows)
{
    struct Case { const char *length; float stored; int warnings; };
    // Text that is no number ("abc" or nothing) keeps the stored 50 silently. "0" and "-3" are
    // numbers but not positive: they keep 50 too, with one warning. The port and the generation
    // are stored in all five cases.
    const Case cases[] = {
        {"12.5", 12.5f, 0}, {"abc", 50.0f, 0}, {"0", 50.0f, 1}, {"-3", 50.0f, 1}, {"", 50.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // Each case starts from stored values that differ from what the form will send, so a
        // result left by the case before can't pass for a new one.
        config()->setMotorScrewRodLen(50.0f);
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/a:/tmp/motor-test-pty/b");
        config()->setMotorCom("/tmp/motor-test-pty/a");
        config()->setMotorGeneration(1);
        prompter.prompts.clear();
        MotorComWidget w;
        MotorComWidgetProbe::portBox(w)->setCurrentIndex(MotorComWidgetProbe::portBox(w)->findText("/tmp/motor-test-pty/b"));
        MotorComWidgetProbe::generationBox(w)->setCurrentIndex(1);
        MotorComWidgetProbe::screwLengthEdit(w)->setText(c.length);
        apply(w);
        EXPECT_FLOAT_EQ(config()->getMotorScrewRodLen(), c.stored);
        EXPECT_EQ(config()->getMotorCom(), "/tmp/motor-test-pty/b");
        EXPECT_EQ(config()->getMotorGeneration(), 2u);
        EXPECT_EQ(prompter.prompts.size(), c.warnings);
    }
}

TEST(MotorPortNameTest, DevicePaths)
{
    // COMn becomes ttyS(n-1): COM12 gives ttyS11. COM0 would need a negative number and comes back
    // unchanged, as does a name that is already a device path.
    EXPECT_EQ(motorDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(motorDevicePath("COM12"), "/dev/ttyS11");
    EXPECT_EQ(motorDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(motorDevicePath("COM0"), "COM0");
}
