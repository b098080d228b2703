/*
 * Tests the toast popup at two levels: the static placement and hold-time arithmetic on plain
 * values, and the live popups that showTip raises. The live tests find their popups by listing the
 * toasts that exist, so each of them first clears leftovers; otherwise the counts and the stacking
 * would depend on the test that ran before. A popup is then told apart by its label's text or by
 * being the only one. Tests with long holds delete their toasts at the end, while the fading test
 * waits for the popup to delete itself.
 */
#include "ui/widgets/Toast.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>

#include <functional>

namespace {
QList<Toast *> liveToasts()
{
    return TestSupport::liveWidgets<Toast>();
}

using TestSupport::waitFor;

void dropAllToasts()
{
    // The loop walks a returned list of pointers, so deleting a toast does not disturb the
    // iteration. Plain delete, unlike deleteLater, has them gone before the next line of the test
    // runs.
    for (Toast *t : liveToasts())
        delete t;
}
}

TEST(Toast, PlacedCentredWithItsTopAtSixTenthsOfTheReference)
{
    // In the second case x is 100 + (800 - 211) / 2 = 100 + 294, the half pixel dropped, and y is
    // 200 + 600 * 6 / 10 = 560. The popup's height plays no part in y.
    const struct { QRect reference; QSize popup; QPoint expected; } cases[] = {
        {QRect(0, 0, 1000, 500), QSize(200, 70), QPoint(400, 300)},
        {QRect(100, 200, 800, 600), QSize(211, 70), QPoint(100 + 294, 200 + 360)},
        {QRect(0, 0, 101, 9), QSize(100, 70), QPoint(0, 5)},   // 1/2 -> 0, 54/10 -> 5
        {QRect(0, 0, 100, 100), QSize(301, 70), QPoint(-100, 60)}, // -201/2 truncates toward zero
    };
    for (const auto &c : cases)
        EXPECT_EQ(Toast::popupPosition(c.reference, c.popup), c.expected);
}

TEST(Toast, HoldTimeDefaultsTo500)
{
    // Zero and negative times fall back to 500, while 1 is the smallest time taken as asked.
    const struct { int asked, used; } cases[] = {{0, 500}, {-20, 500}, {1, 1}, {500, 500}, {1500, 1500}};
    for (const auto &c : cases)
        EXPECT_EQ(Toast::holdTime(c.asked), c.used) << c.asked;
}

TEST(Toast, ShowsOverItsParentFadesAndDeletesItself)
{
    dropAllToasts();
    QWidget reference;
    reference.setGeometry(100, 200, 800, 600);
    reference.show();
    // A hold of 1 ms lets the whole life of the popup, fade-in to deletion, pass within the waits
    // below.
    Toast::showTip("hello", 1, &reference);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 1);
    // The popup deletes itself during this test; a QPointer turns null then, where a raw pointer
    // would dangle.
    QPointer<Toast> toast = toasts.first();
    EXPECT_EQ(toast->label()->text(), "hello");
    EXPECT_EQ(toast->holdMilliseconds(), 1);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(toast->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(toast->pos(), Toast::popupPosition(reference.geometry(), toast->size()));
    // Fades in from transparent to opaque (the opacity is clamped at 1), then
    // fades out and deletes itself.
    EXPECT_EQ(toast->windowOpacity(), 0.0);
    // Null is accepted too, and tested first: after so short a hold the popup may be opaque and
    // gone between two looks at it.
    EXPECT_TRUE(waitFor([&] { return toast.isNull() || toast->windowOpacity() == 1.0; }));
    EXPECT_TRUE(waitFor([&] { return toast.isNull(); })) << "the popup never deleted itself";
}

// Opaque, the tip is held without an animation: nothing wakes the GUI thread while it only shows.
TEST(Toast, HeldOpaqueWithoutARunningAnimation)
{
    dropAllToasts();
    QWidget reference;
    reference.setGeometry(100, 200, 800, 600);
    reference.show();
    Toast::showTip("held", 8000, &reference);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 1);
    QPointer<Toast> toast = toasts.first();
    // Counts only animations in the running state, so one that has finished but still exists as a
    // child does not matter.
    const auto running = [&] {
        int n = 0;
        for (QPropertyAnimation *animation : toast->findChildren<QPropertyAnimation *>())
            n += animation->state() == QAbstractAnimation::Running ? 1 : 0;
        return n;
    };
    EXPECT_EQ(running(), 1) << "the fade-in";
    // The hold starts out long enough that the toast is still there for the checks after this
    // wait.
    ASSERT_TRUE(waitFor([&] { return toast->windowOpacity() == 1.0; }));
    EXPECT_EQ(running(), 0);
    EXPECT_TRUE(toast->isVisible());
    dropAllToasts();
}

TEST(Toast, LongTextWidensThePillButNotItsHeight)
{
    dropAllToasts();
    QWidget reference;
    reference.setGeometry(0, 0, 1200, 800);
    Toast::showTip("short", 1000, &reference);
    Toast::showTip("a much, much longer message for the operator to read", 1000, &reference);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 2);
    // The order of the list is not relied on; the text tells which toast was raised first.
    Toast *shortOne = toasts[0]->label()->text() == "short" ? toasts[0] : toasts[1];
    Toast *longOne = shortOne == toasts[0] ? toasts[1] : toasts[0];
    EXPECT_GT(longOne->width(), shortOne->width());
    EXPECT_EQ(longOne->label()->height(), 52);
    EXPECT_EQ(shortOne->label()->height(), 52);
    // Shown together, the second lies under the first, neither covering the other.
    EXPECT_GT(longOne->y(), shortOne->y());
    EXPECT_FALSE(longOne->frameGeometry().intersects(shortOne->frameGeometry()));
    EXPECT_EQ(longOne->holdMilliseconds(), 1000);
    dropAllToasts();
}

// A text longer than the screen is wide breaks into lines: the pill stays on the screen, as tall
// as its lines, every word of the text in it.
TEST(Toast, ATextWiderThanTheScreenBreaksIntoLinesOnIt)
{
    dropAllToasts();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget reference;
    reference.setGeometry(screen);
    QString text;
    // Grows the text until it measures at least three screen widths, so that it needs several
    // lines on a screen of any size: 5760 pixels or more on one 1920 wide.
    while (QFontMetrics(QFont("microsoft yahei", 12)).horizontalAdvance(text) < 3 * screen.width())
        text += QString::fromUtf8("暗光谱与当前光谱的积分时间不一致，请重新保存暗光谱 ");
    Toast::showTip(text, 1000, &reference);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 1);
    Toast *toast = toasts[0];
    EXPECT_LE(toast->width(), screen.width());
    EXPECT_GE(toast->x(), screen.left());
    // QRect::right() is left + width - 1, so the edge just past the screen is right() + 1: 1920
    // for a screen from 0 to 1919.
    EXPECT_LE(toast->x() + toast->width(), screen.right() + 1);
    EXPECT_TRUE(toast->label()->wordWrap());
    EXPECT_EQ(toast->label()->text(), text);
    // Its lines, three or more, stand in the label's height.
    EXPECT_GE(toast->label()->height(), toast->label()->heightForWidth(toast->label()->width()));
    EXPECT_GT(toast->label()->height(), 2 * QFontMetrics(toast->label()->font()).lineSpacing());
    dropAllToasts();
}

TEST(Toast, FormMatchesItsDesign)
{
    // Built directly rather than through showTip, so the checks see the form as constructed,
    // before any text or placement.
    Toast toast;
    EXPECT_EQ(toast.objectName(), "ToastClass");
    EXPECT_EQ(toast.label()->objectName(), "label");
    EXPECT_EQ(toast.label()->minimumHeight(), 52);
    EXPECT_EQ(toast.label()->maximumHeight(), 52);
    EXPECT_EQ(toast.label()->alignment(), Qt::AlignCenter);
    // Compared character for character, line breaks included. The radius of 26 is half the fixed
    // height of 52, which makes the ends of the pill half circles.
    EXPECT_EQ(toast.label()->styleSheet(),
              "background-color: rgba(0,0,0,0.80);\nborder-radius: 26px;\ncolor: #FFFFFF;\n"
              "font-family: microsoft yahei;\nfont-size: 16px;\npadding-left:25px;\npadding-right:25px;");
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(toast.windowFlags() & Qt::Tool);
}

// Tips raised together never cover each other: the next goes below the last while there is room,
// then above the first.
TEST(Toast, AFreePlaceIsBelowTheTipsShownWhileThereIsRoomThenAbove)
{
    const QRect reference(0, 0, 1000, 500);
    const QSize popup(200, 70);
    const QPoint preferred(400, 300);
    // In the third case a place below the second tip would start at 376 + 70 + 6 = 452 and end at
    // 522, past the reference's 500, so the tip goes above the first: 300 - 6 - 70 = 224. With
    // that taken as well, the next is 224 - 6 - 70 = 148. The x stays the preferred 400
    // throughout.
    const struct { QList<QRect> taken; QPoint expected; } cases[] = {
        {{}, QPoint(400, 300)},
        {{QRect(380, 300, 240, 70)}, QPoint(400, 376)},                            // 300 + 70 + 6
        {{QRect(380, 300, 240, 70), QRect(390, 376, 220, 70)}, QPoint(400, 224)},  // no room below: above
        {{QRect(0, 0, 100, 50)}, QPoint(400, 300)},                               // elsewhere: no matter
        {{QRect(380, 300, 240, 70), QRect(390, 376, 220, 70), QRect(400, 224, 200, 70)}, QPoint(400, 148)},
    };
    for (const auto &c : cases) {
        const QPoint place = Toast::freePlace(reference, preferred, popup, c.taken);
        EXPECT_EQ(place, c.expected);
        for (const QRect &other : c.taken)
            EXPECT_FALSE(other.intersects(QRect(place, popup)));
    }
}

TEST(Toast, TipsShownAtOnceAreStackedAndEachKeepsItsTime)
{
    dropAllToasts();
    QWidget window;
    window.setGeometry(100, 100, 1000, 800);
    window.show();
    Toast::showTip(QStringLiteral("first"), 8000, &window);
    Toast::showTip(QStringLiteral("second"), 5000, &window);
    // The test does not return to the event loop between here and its checks, so the 500 ms tip
    // cannot time out before it is counted.
    Toast::showTip(QStringLiteral("third"), 500, &window);
    const QList<Toast *> toasts = liveToasts();
    ASSERT_EQ(toasts.size(), 3);
    for (Toast *a : toasts) {
        for (Toast *b : toasts) {
            if (a != b) {
                EXPECT_FALSE(a->frameGeometry().intersects(b->frameGeometry()))
                    << a->label()->text().toStdString() << " / " << b->label()->text().toStdString();
            }
        }
    }
    // Keyed by text, so the comparison does not depend on the order in which the toasts are
    // listed.
    QMap<QString, int> holds;
    for (Toast *t : toasts)
        holds[t->label()->text()] = t->holdMilliseconds();
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ(holds, (QMap<QString, int> {{"first", 8000}, {"second", 5000}, {"third", 500}}));
    dropAllToasts();
}
