// The on/off switch: knob geometry, the one-toggle-at-a-time rule and the painted track.
#include "ui/widgets/SwitchButton.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {
using TestSupport::waitFor;

QRgb pixelAt(QWidget *widget, int x, int y)
{
    // grab() renders the widget and its children on demand, so the switch need not be shown, and
    // the knob hides the track wherever it lies over it.
    return widget->grab().toImage().pixel(x, y);
}

// Compares the three channels exactly and ignores alpha, so sample points must stay clear of
// smoothed edges.
bool sameColour(QRgb pixel, const QColor &colour)
{
    return qRed(pixel) == colour.red() && qGreen(pixel) == colour.green() && qBlue(pixel) == colour.blue();
}
}

TEST(SwitchButton, StartsAt60By30WithTheKnobAtTheLeft)
{
    SwitchButton sw;
    EXPECT_EQ(sw.size(), QSize(60, 30));
    EXPECT_EQ(sw.knobWidget()->geometry(), QRect(2, 2, 26, 26));
    EXPECT_EQ(sw.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(sw.isChecked());
    EXPECT_TRUE(sw.isReady());
    EXPECT_EQ(sw.knobWidget()->color(), QColor(Qt::white));
}

TEST(SwitchButton, KnobSizeAndTravelFollowSetSize)
{
    // The knob is the height less a 2 px margin on both sides, and it stops 2 px before the right
    // edge: 80 - 2 - 26 = 52 and 40 - 2 - 16 = 22.
    const struct { int w, h, knob, endX; } cases[] = {{80, 30, 26, 52}, {40, 20, 16, 22}};
    for (const auto &c : cases) {
        SwitchButton sw;
        sw.setSize(c.w, c.h);
        EXPECT_EQ(sw.minimumSize(), QSize(c.w, c.h));
        EXPECT_EQ(sw.maximumSize(), QSize(c.w, c.h));
        EXPECT_EQ(sw.knobWidget()->geometry(), QRect(2, 2, c.knob, c.knob)) << c.w;
        QSignalSpy spy(&sw, &SwitchButton::Clicked);
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(5, 5));
        // Until the switch is ready the knob is still between its ends and a further click would
        // be ignored.
        ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
        EXPECT_EQ(sw.knobWidget()->geometry(), QRect(c.endX, 2, c.knob, c.knob)) << c.w;
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toBool(), true);

        // And back to the left with a click of another button.
        QTest::mouseClick(&sw, Qt::RightButton, {}, QPoint(5, 5));
        ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
        EXPECT_EQ(sw.knobWidget()->geometry(), QRect(2, 2, c.knob, c.knob)) << c.w;
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(1).at(0).toBool(), false);
        EXPECT_FALSE(sw.isChecked());
    }
}

TEST(SwitchButton, SetCheckedWithTheCurrentValueEmitsNothing)
{
    SwitchButton sw;
    QSignalSpy spy(&sw, &SwitchButton::Clicked);
    sw.setChecked(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(sw.isReady());
    sw.setChecked(true);
    // The signal comes with the call itself, before the knob has arrived.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // Waiting first makes sure that the next call is dropped for its equal value and not because
    // the knob is still moving.
    ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
    sw.setChecked(true);
    EXPECT_EQ(spy.count(), 1);
}

TEST(SwitchButton, ToggleDuringTheAnimationIsIgnored)
{
    SwitchButton sw;
    sw.setSize(80, 30);
    QSignalSpy spy(&sw, &SwitchButton::Clicked);
    QTest::mouseClick(&sw, Qt::LeftButton);
    // Guards the test itself: the click and the setChecked below must fall within the animation to
    // prove anything.
    ASSERT_FALSE(sw.isReady());
    QTest::mouseClick(&sw, Qt::LeftButton);
    sw.setChecked(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(sw.isChecked());
    ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
    // Counted again after the animation, to show that the requests made meanwhile were dropped and
    // not queued.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(sw.isChecked());
    EXPECT_EQ(sw.knobWidget()->x(), 52);
}

TEST(SwitchButton, TrackTakesTheNewColourAtOnce)
{
    SwitchButton sw;
    sw.setSize(80, 30);
    const QColor on(26, 250, 41), off(192, 192, 192);
    // A point of the track the knob covers only at its right end.
    EXPECT_TRUE(sameColour(pixelAt(&sw, 45, 15), off));
    QTest::mouseClick(&sw, Qt::LeftButton);
    ASSERT_FALSE(sw.isReady()); // the knob has not arrived
    // With its left edge below 19 the 26 px knob ends before x = 45, so the next sample reads the
    // track and not the knob.
    EXPECT_LT(sw.knobWidget()->x(), 45 - 26);
    EXPECT_TRUE(sameColour(pixelAt(&sw, 45, 15), on));
    ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
    // The knob is now over the right end and painted white.
    EXPECT_TRUE(sameColour(pixelAt(&sw, 65, 15), Qt::white));

    QTest::mouseClick(&sw, Qt::LeftButton);
    // Sampled straight after the click: the knob sets out from x = 52 and passes over this point
    // on its way left.
    EXPECT_TRUE(sameColour(pixelAt(&sw, 45, 15), off));
    ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
    EXPECT_TRUE(sameColour(pixelAt(&sw, 65, 15), off));
    // Outside the rounded ends the track is not painted.
    EXPECT_FALSE(sameColour(pixelAt(&sw, 0, 0), off));
}

TEST(SwitchButton, ColoursTakeEffectAtTheNextRepaint)
{
    SwitchButton sw;
    sw.setSize(80, 30);
    sw.setOffColor(QColor(10, 20, 200));
    EXPECT_TRUE(sameColour(pixelAt(&sw, 45, 15), QColor(10, 20, 200)));
    sw.setChecked(true);
    ASSERT_TRUE(waitFor([&] { return sw.isReady(); }));
    sw.setOnColor(QColor(200, 30, 30));
    // With the switch on, the knob covers x = 52 to 77, so x = 15 now shows bare track.
    EXPECT_TRUE(sameColour(pixelAt(&sw, 15, 15), QColor(200, 30, 30)));
    sw.setKnobColor(QColor(0, 0, 0));
    EXPECT_EQ(sw.knobWidget()->color(), QColor(0, 0, 0));
    EXPECT_TRUE(sameColour(pixelAt(&sw, 65, 15), QColor(0, 0, 0)));
}

TEST(SwitchButton, KnobIsPaintedAsACircle)
{
    Slider knob;
    knob.resize(26, 26);
    knob.setColor(QColor(50, 60, 70));
    const QImage image = knob.grab().toImage();
    // The corner lies about 18 px from the centre, outside the circle's radius of 13.
    EXPECT_FALSE(sameColour(image.pixel(0, 0), QColor(50, 60, 70)));
    EXPECT_FALSE(sameColour(image.pixel(25, 25), QColor(50, 60, 70)));
    EXPECT_TRUE(sameColour(image.pixel(13, 13), QColor(50, 60, 70)));
    // A point just under the top edge, about 12 px from the centre, shows that the circle fills
    // the widget's whole height.
    EXPECT_TRUE(sameColour(image.pixel(13, 1), QColor(50, 60, 70)));
}
