/*
 * Pins how LogWidget sorts short texts (blank, numeric, with letters) by tables of input and
 * expected answer, and that its shared instance is created hidden. The input is streamed after
 * each expectation, so a failing row names itself.
 */
#include "ui/widgets/LogWidget.h"

#include <gtest/gtest.h>

namespace {
struct TextCase
{
    QString text;
    bool expected;
};
}

TEST(LogWidget, IsBlankCountsOnlyPlainSpacesAsNothing)
{
    const TextCase cases[] = {
        {"", true},
        {"   ", true},
        {"\t", false},
        {"\n", false},
        {QString::fromUtf8("\u3000"), false}, // ideographic space
        {" a ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogWidget::isBlank(c.text), c.expected) << c.text.toStdString();
}

// The check goes by characters and does not parse a number: "1.2.3" and "." pass, so a true answer
// does not promise a convertible value.
TEST(LogWidget, IsNumericAcceptsDigitsAndStopsOnly)
{
    const TextCase cases[] = {
        {"", false},   {"   ", false}, {"12", true},  {"0.5", true},  {"1.2.3", true},
        {" 12", false}, {"12 ", false}, {"-5", false}, {"+5", false},  {"1e3", false},
        {"1,5", false}, {".", true},    {QString::fromUtf8("１２"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogWidget::isNumeric(c.text), c.expected) << c.text.toStdString();
}

// Empty and blank texts answer true as well, so true alone is no proof that letters are present.
TEST(LogWidget, ContainsLettersNeedsTwoAsciiLetters)
{
    const TextCase cases[] = {
        {"", true},
        {"  ", true},
        {"a1", false},
        {QString::fromUtf8("拉曼光谱"), false},
        {"ab", true},
        {"a b", true},
        {"XUNIT", true},
        {"1-2", false},
        {QString::fromUtf8("ａｂ"), false}, // full-width letters are not ASCII
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogWidget::containsLetters(c.text), c.expected) << c.text.toStdString();
}

TEST(LogWidget, OneHiddenInstance)
{
    LogWidget *first = LogWidget::getInstance();
    EXPECT_EQ(first, LogWidget::getInstance());
    EXPECT_FALSE(first->isVisible());
    // No result is checked here; the two static calls only have to run without the widget being
    // shown.
    LogWidget::logText("log line");
    LogWidget::logTextWithTime("timed log line");
}
