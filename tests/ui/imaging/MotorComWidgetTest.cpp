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
        previousExtra = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", "");
        sandbox = std::make_unique<SettingsSandbox>("motorcom");
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        sandbox.reset();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousExtra);
    }
    ConfigManager *config() { return sandbox->store(); }
    static void apply(MotorComWidget &w) { w.findChild<QPushButton *>("applyButton")->click(); }

    QByteArray previousExtra;
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
};

TEST_F(MotorComWidgetTest, StoredPortSelectsItsEntry)
{
    struct Case { const char *stored; const char *selected; };
    const Case cases[] = {
        {"COM12", "COM12"}, {"COM0", "COM1"}, {"", "COM1"}, {"abc", "COM1"}, {"COM49", "COM49"}, {"COM50", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        config()->setMotorCom(c.stored);
        MotorComWidget w;
        if (c.selected) {
            EXPECT_EQ(w.portBox->currentText(), c.selected);
        } else {
            EXPECT_EQ(w.portBox->currentIndex(), -1);
        }
    }
}

TEST_F(MotorComWidgetTest, FormAndDefaults)
{
    MotorComWidget w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("电机端口设置"));
    EXPECT_GE(w.minimumWidth(), 300);
    EXPECT_EQ(w.generationBox->count(), 2);
    EXPECT_EQ(w.generationBox->itemText(0), QStringLiteral("第一代"));
    EXPECT_EQ(w.generationBox->itemText(1), QStringLiteral("第二代"));
    EXPECT_EQ(w.generationBox->currentIndex(), 0);
    // Nothing stored: the first serial line the machine offers; "COM3" only where it offers none.
    const QStringList offered = SerialPort::listPortNames();
    EXPECT_EQ(w.portBox->currentText(), offered.isEmpty() ? QString("COM3") : offered.first());
    EXPECT_EQ(w.portBox->itemText(w.portBox->count() - 1), "COM49");
    EXPECT_EQ(w.screwLengthEdit->text(), "50");
    EXPECT_EQ(w.findChild<QPushButton *>("applyButton")->text(), QStringLiteral("应  用"));
    EXPECT_EQ(w.findChild<QPushButton *>("closeButton")->text(), QStringLiteral("关  闭"));
}

TEST_F(MotorComWidgetTest, NothingStoredChoosesTheFirstLineOffered)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/first");
    MotorComWidget w;
    EXPECT_EQ(w.portBox->currentText(), SerialPort::listPortNames().first());
    EXPECT_NE(w.portBox->currentText(), QString("COM3"));
    qunsetenv("TARVEX_EXTRA_SERIAL_PORTS");
}

TEST_F(MotorComWidgetTest, PseudoTerminalOfferedForTestsIsListedAndSelectable)
{
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", "/tmp/motor-test-pty/a");
    config()->setMotorCom("/tmp/motor-test-pty/a");
    MotorComWidget w;
    EXPECT_EQ(w.portBox->currentText(), "/tmp/motor-test-pty/a");
    EXPECT_LT(w.portBox->currentIndex(), w.portBox->findText("COM1"));
    w.portBox->setCurrentIndex(w.portBox->findText("COM7"));
    apply(w);
    EXPECT_EQ(config()->getMotorCom(), "COM7");
    w.portBox->setCurrentIndex(w.portBox->findText("/tmp/motor-test-pty/a"));
    apply(w);
    EXPECT_EQ(config()->getMotorCom(), "/tmp/motor-test-pty/a");
}

TEST_F(MotorComWidgetTest, SecondGenerationHidesTheLeadScrewRow)
{
    config()->setMotorGeneration(2);
    MotorComWidget w;
    w.show();
    EXPECT_EQ(w.generationBox->currentIndex(), 1);
    EXPECT_TRUE(w.screwLengthEdit->isHidden());
    EXPECT_TRUE(w.screwLengthLabel->isHidden());
    w.generationBox->setCurrentIndex(0);
    EXPECT_FALSE(w.screwLengthEdit->isHidden());
    EXPECT_FALSE(w.screwLengthLabel->isHidden());
}

TEST_F(MotorComWidgetTest, ApplyStoresWhatTheFormShows)
{
    struct Case { const char *length; float stored; int warnings; };
    const Case cases[] = {
        {"12.5", 12.5f, 0}, {"abc", 50.0f, 0}, {"0", 50.0f, 1}, {"-3", 50.0f, 1}, {"", 50.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        config()->setMotorScrewRodLen(50.0f);
        config()->setMotorCom("COM3");
        config()->setMotorGeneration(1);
        prompter.prompts.clear();
        MotorComWidget w;
        w.portBox->setCurrentIndex(w.portBox->findText("COM5"));
        w.generationBox->setCurrentIndex(1);
        w.screwLengthEdit->setText(c.length);
        apply(w);
        EXPECT_FLOAT_EQ(config()->getMotorScrewRodLen(), c.stored);
        EXPECT_EQ(config()->getMotorCom(), "COM5");
        EXPECT_EQ(config()->getMotorGeneration(), 2u);
        EXPECT_EQ(prompter.prompts.size(), c.warnings);
    }
}

TEST(MotorPortNameTest, DevicePaths)
{
    EXPECT_EQ(motorDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(motorDevicePath("COM12"), "/dev/ttyS11");
    EXPECT_EQ(motorDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(motorDevicePath("COM0"), "COM0");
}
