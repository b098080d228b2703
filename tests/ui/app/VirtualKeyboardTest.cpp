// The touch keypad: key edits, what OK and Cancel leave for the caller.
#include "VirtualKeyboardDialogProbe.h"
#include "ui/app/VirtualKeyboardDialog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {
// Runs the dialog and does `action` once it is on screen; returns exec()'s answer.
int runWith(VirtualKeyboardDialog &dialog, const std::function<void()> &action)
{
    // The timer is armed before exec() but cannot fire until exec() runs its event loop, so the
    // action finds a running dialog. With the dialog as context object, Qt drops the call if the
    // dialog is gone first.
    QTimer::singleShot(0, &dialog, action);
    // This blocks until the action ends the dialog, so an action must finish with OK, Cancel or a
    // close.
    return dialog.exec();
}

// Finds each key by its visible text and clicks it. A text that no button shows is skipped without
// a failure, so a misspelt key only turns up as a wrong result.
void press(VirtualKeyboardDialog &dialog, const QStringList &keys)
{
    for (const QString &key : keys) {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == key) {
                QTest::mouseClick(button, Qt::LeftButton);
                // One click for each listed key, even if a second button had the same text.
                break;
            }
        }
    }
}
}

// Del drops the last character and does nothing on empty text; the other keys append. There is no
// check for a valid number, so "." after "." gives "..".
TEST(KeypadText, KeyEdits)
{
    const struct { const char *before, *key, *after; } cases[] = {
        {"", "Del", ""}, {"12", "Del", "1"}, {"1", "Del", ""}, {"12", "3", "123"}, {"", ".", "."}, {".", ".", ".."},
        {"..", "5", "..5"}, {"1.2", ".", "1.2."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VirtualKeyboardDialog::applyKey(c.before, c.key), QString(c.after)) << c.before << " + " << c.key;
    // OK on an empty field yields "1", while "0" is a real entry and stays.
    EXPECT_EQ(VirtualKeyboardDialog::confirmedText(""), "1");
    EXPECT_EQ(VirtualKeyboardDialog::confirmedText("0"), "0");
    EXPECT_EQ(VirtualKeyboardDialog::confirmedText("1.2.3"), "1.2.3");
}

TEST(VirtualKeyboardDialog, Layout)
{
    VirtualKeyboardDialog dialog(1, QString::fromUtf8("延时设置"), 300);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("延时设置"));
    // Equal minimum and maximum sizes are what makes the dialog fixed.
    EXPECT_EQ(dialog.minimumSize(), QSize(380, 340));
    EXPECT_EQ(dialog.maximumSize(), QSize(380, 340));
    EXPECT_EQ(dialog.font().pointSize(), 20);
    EXPECT_EQ(dialog.kind, 1);
    // Until OK is pressed the caller sees accepted false and an empty result, although the field
    // already shows the starting value.
    EXPECT_FALSE(dialog.accepted);
    EXPECT_TRUE(dialog.result.isEmpty());
    EXPECT_EQ(VirtualKeyboardDialogProbe::valueEdit(dialog)->text(), "300");
    EXPECT_TRUE(VirtualKeyboardDialogProbe::valueEdit(dialog)->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(VirtualKeyboardDialogProbe::okButton(dialog)->text(), QString::fromUtf8("确   定"));
    EXPECT_EQ(VirtualKeyboardDialogProbe::cancelButton(dialog)->text(), QString::fromUtf8("取   消"));

    auto *grid = dialog.findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 25);
    EXPECT_EQ(grid->contentsMargins(), QMargins(35, 35, 35, 35));
    const char *texts[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {".", "0", "Del"}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto *key = qobject_cast<QPushButton *>(grid->itemAtPosition(r, c)->widget());
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->text(), texts[r][c]);
            EXPECT_EQ(key->minimumSize(), QSize(80, 40));
            EXPECT_EQ(key->maximumSize(), QSize(80, 40));
        }
    }
    // Ties the probe's named keys to their grid cells, since other tests click by those names.
    EXPECT_EQ(grid->itemAtPosition(3, 2)->widget(), VirtualKeyboardDialogProbe::delKey(dialog));
    EXPECT_EQ(grid->itemAtPosition(3, 0)->widget(), VirtualKeyboardDialogProbe::pointKey(dialog));
    EXPECT_EQ(grid->itemAtPosition(3, 1)->widget(), VirtualKeyboardDialogProbe::key0(dialog));
}

// Each row starts from "100", which is why three Del presses come first where a fresh entry is
// wanted. The last row goes 100, 1007, 100, 1005.
TEST(VirtualKeyboardDialog, KeySequencesPassThroughUnchanged)
{
    const struct { QStringList keys; const char *result; } cases[] = {
        {{"Del", "Del", "Del", ".", ".", "5"}, "..5"},
        {{"Del", "Del", "Del", "1", ".", "2", ".", "3"}, "1.2.3"},
        {{"Del", "Del", "Del", "Del", "Del"}, "1"}, // Del on empty does nothing; OK on empty gives "1"
        {{"7", "Del", "5"}, "1005"},
    };
    for (const auto &c : cases) {
        VirtualKeyboardDialog dialog(1, "t", 100);
        const int answer = runWith(dialog, [&] {
            press(dialog, c.keys);
            QTest::mouseClick(VirtualKeyboardDialogProbe::okButton(dialog), Qt::LeftButton);
        });
        // exec() answers Rejected even after OK, so a caller has to read accepted and result, not
        // the return value.
        EXPECT_EQ(answer, QDialog::Rejected);
        EXPECT_TRUE(dialog.accepted);
        EXPECT_EQ(dialog.result, QString(c.result)) << c.keys.join(' ').toStdString();
    }
}

TEST(VirtualKeyboardDialog, KeysAppendAtTheEndWhateverTheCursor)
{
    VirtualKeyboardDialog dialog(1, "t", 12);
    // Inserting at the cursor would give "312"; the expected "123" shows that a key works on the
    // end of the text.
    VirtualKeyboardDialogProbe::valueEdit(dialog)->setCursorPosition(0);
    QTest::mouseClick(VirtualKeyboardDialogProbe::key3(dialog), Qt::LeftButton);
    EXPECT_EQ(VirtualKeyboardDialogProbe::valueEdit(dialog)->text(), "123");
}

TEST(VirtualKeyboardDialog, TypedTextBecomesTheResult)
{
    VirtualKeyboardDialog dialog(1, "t", 100);
    runWith(dialog, [&] {
        // Selecting first makes the typed text replace the starting 100 instead of joining it.
        VirtualKeyboardDialogProbe::valueEdit(dialog)->selectAll();
        // The letter is deliberate: the field takes it, and OK passes "25a" on unchanged.
        QTest::keyClicks(VirtualKeyboardDialogProbe::valueEdit(dialog), "25a");
        QTest::mouseClick(VirtualKeyboardDialogProbe::okButton(dialog), Qt::LeftButton);
    });
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(dialog.result, "25a");
}

TEST(VirtualKeyboardDialog, CancelAndTheCloseButtonLeaveNothing)
{
    const std::function<void(VirtualKeyboardDialog &)> endings[] = {
        [](VirtualKeyboardDialog &d) { QTest::mouseClick(VirtualKeyboardDialogProbe::cancelButton(d), Qt::LeftButton); },
        [](VirtualKeyboardDialog &d) {
            // What the title-bar button does: a close request from the window system.
            QCloseEvent request;
            // The event goes to the QWindow, not the widget. That window handle exists once the
            // dialog has been shown, so this ending has to run from inside runWith().
            QCoreApplication::sendEvent(d.windowHandle(), &request);
        },
    };
    for (const auto &end : endings) {
        VirtualKeyboardDialog dialog(1, "t", 100);
        const int answer = runWith(dialog, [&] {
            // Changes the field before leaving, so the empty result below also proves that the
            // edit was dropped.
            QTest::mouseClick(VirtualKeyboardDialogProbe::key5(dialog), Qt::LeftButton);
            end(dialog);
        });
        // The same answer as after OK; only accepted tells the two endings apart.
        EXPECT_EQ(answer, QDialog::Rejected);
        EXPECT_FALSE(dialog.accepted);
        EXPECT_TRUE(dialog.result.isEmpty());
        EXPECT_FALSE(dialog.isVisible());
    }
}
