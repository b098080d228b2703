/*
 * Tests choose() on two prompters: DialogPrompter, which opens a real message box, and
 * ScriptedPrompter, which answers from a list. Since the real call blocks until its box closes,
 * the reaction is scheduled beforehand and runs from a timer inside the box's own event loop.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

// Acts on the question box once it is shown (the real dialog, offscreen), polling until it is there.
void whenBoxShown(const std::function<void(QMessageBox *)> &act)
{
    // Captures act by value, because the caller's function object may be gone when the timer
    // fires. Each retry is a new timer, so polling does not deepen the stack.
    QTimer::singleShot(10, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            whenBoxShown(act);
            return;
        }
        act(box);
    });
}

TEST(PrompterChoice, realBoxAnswersTheIndexOfTheClickedButton)
{
    DialogPrompter prompter;
    QStringList seen;
    whenBoxShown([&seen](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons())
            seen << b->text();
        for (QAbstractButton *b : box->buttons()) {
            // Matching by text keeps the test independent of the order in which the box lists its
            // buttons.
            if (b->text() == "second")
                b->click();
        }
    });
    EXPECT_EQ(prompter.choose(nullptr, "title", "text", {"first", "second", "third"}, 0, -1), 1);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen.contains("first") && seen.contains("third"));
}

TEST(PrompterChoice, realBoxClosedWithoutAButtonAnswersTheEscapeValue)
{
    DialogPrompter prompter;
    whenBoxShown([](QMessageBox *box) { box->reject(); });
    // The default index is 0 here, so -1 can only be the escape value.
    EXPECT_EQ(prompter.choose(nullptr, "title", "text", {"a", "b"}, 0, -1), -1);
}

TEST(PrompterChoice, scriptedAnswersInOrderThenTheDefault)
{
    ScriptedPrompter prompter;
    prompter.choiceAnswers << 2;
    EXPECT_EQ(prompter.choose(nullptr, "t", "q", {"a", "b", "c"}, 0, -1), 2);
    // The single scripted answer is used up, so this call falls back to its default index, 1, and
    // not to the escape value.
    EXPECT_EQ(prompter.choose(nullptr, "t", "q", {"a", "b", "c"}, 1, -1), 1);
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "choice");
    EXPECT_EQ(prompter.choiceButtons, (QStringList{"a", "b", "c"}));
}

} // namespace
