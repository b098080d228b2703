// The spectrum-quality bar: how much of it is filled and the colours of its gradient.
#include "ui/widgets/GradeProgressBar.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace {
using TestSupport::waitFor;

QImage barImage(const GradeProgressBar &bar)
{
    // Qt::ReturnByValue selects the overload that returns a pixmap object instead of a pointer;
    // the image form is needed to read single pixels.
    return bar.barLabel()->pixmap(Qt::ReturnByValue).toImage();
}

// Looks only at the middle row and counts a pixel with any opacity as painted. It gives a number
// of columns, not their position, so a test that cares where they lie has to check that
// separately.
int paintedColumns(const QImage &image)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, image.height() / 2)) > 0)
            ++count;
    return count;
}

// The gradient colour at a pixel centre of a W x H bar, from the six stops alone.
QColor expectedColour(int x, int y, int w, int h)
{
    const double px = x + 0.5, py = y + 0.5;
    // Projects the pixel centre onto the diagonal from (0, 0) to (w, h), giving 0 at the start and
    // 1 at the end. For x 99, y 10 in a 200 x 20 bar this is (99.5 * 200 + 10.5 * 20) / 40400,
    // about 0.498. That lies between the stops 0.4 and 0.6 with f about 0.489, so the colour is
    // (130, 255, 0).
    const double t = (px * w + py * h) / (double(w) * w + double(h) * h);
    const struct { double at; int r, g, b; } stops[] = {
        {0.0, 255, 0, 0}, {0.2, 255, 165, 0}, {0.4, 255, 255, 0}, {0.6, 0, 255, 0}, {0.8, 0, 255, 255}, {1.0, 0, 0, 128},
    };
    // The stops ascend, so the first one at or above t closes the segment that holds it.
    for (int i = 0; i < 5; ++i) {
        if (t <= stops[i + 1].at) {
            const double f = (t - stops[i].at) / (stops[i + 1].at - stops[i].at);
            auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
            return QColor(mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g), mix(stops[i].b, stops[i + 1].b));
        }
    }
    return QColor(0, 0, 128);
}
}

TEST(GradeProgressBar, PartsAndLayout)
{
    GradeProgressBar bar;
    EXPECT_EQ(bar.caption(), QString::fromUtf8("光谱质量："));
    EXPECT_EQ(bar.maximumHeight(), 35);
    EXPECT_EQ(bar.barLabel()->minimumSize(), QSize(100, 20));
    EXPECT_EQ(bar.barLabel()->styleSheet(), "QLabel{background-color:rgb(211,211,211);}");
    EXPECT_EQ(bar.fraction(), 1.0);
}

TEST(GradeProgressBar, FilledColumnsFollowTheGrade)
{
    // Grades count out of ten, so one grade is 20 of the 200 columns. 3.33 gives 66.6 and is cut
    // to 66, not rounded. 12 and -1 keep their fractions of 1.2 and -0.1; only the drawing is
    // limited to the bar.
    const struct { double grade; int columns; } cases[] = {{10, 200}, {5, 100}, {0, 0}, {12, 200}, {-1, 0}, {3.33, 66}};
    for (const auto &c : cases) {
        GradeProgressBar bar;
        bar.barLabel()->resize(200, 20);
        bar.setGrade(c.grade);
        EXPECT_EQ(bar.fraction(), c.grade / 10) << c.grade;
        const QImage image = barImage(bar);
        // The image spans the whole label even at grade 0, with the unfilled part transparent. The
        // check also guards the pixel reads that follow.
        ASSERT_EQ(image.size(), QSize(200, 20));
        EXPECT_EQ(paintedColumns(image), c.columns) << c.grade;
        // The painted part is the left one.
        if (c.columns > 0) {
            // A fill of 66 columns pushed to the right would start at column 134 and leave column
            // 65 transparent, so this pixel tells the two apart.
            EXPECT_GT(qAlpha(image.pixel(c.columns - 1, 10)), 0);
        }
    }
}

TEST(GradeProgressBar, FilledWidthClampsOnlyForDrawing)
{
    EXPECT_EQ(GradeProgressBar::filledWidth(200, 0.5), 100);
    EXPECT_EQ(GradeProgressBar::filledWidth(201, 0.5), 100);
    EXPECT_EQ(GradeProgressBar::filledWidth(200, 1.2), 200);
    EXPECT_EQ(GradeProgressBar::filledWidth(200, -0.1), 0);
    // Every ordered comparison with NaN is false, so limits alone need not catch it; it has to end
    // as an empty bar.
    EXPECT_EQ(GradeProgressBar::filledWidth(200, std::nan("")), 0);
}

TEST(GradeProgressBar, GradientRunsAlongTheDiagonal)
{
    GradeProgressBar bar;
    bar.barLabel()->resize(200, 20);
    bar.setGrade(10);
    const QImage image = barImage(bar);
    // The columns include both edges, and the rows the top and bottom. Going from row 0 to 19
    // moves t by only 19 * 20 / 40400, about 0.009, so most of the colour change runs along x.
    for (int x : {0, 20, 45, 90, 99, 130, 160, 185, 199}) {
        for (int y : {0, 10, 19}) {
            const QColor want = expectedColour(x, y, 200, 20);
            const QRgb got = image.pixel(x, y);
            EXPECT_NEAR(qRed(got), want.red(), 2) << x << "," << y;
            EXPECT_NEAR(qGreen(got), want.green(), 2) << x << "," << y;
            EXPECT_NEAR(qBlue(got), want.blue(), 2) << x << "," << y;
        }
    }
}

TEST(GradeProgressBar, NewBarIsFullAndResizeKeepsTheFraction)
{
    GradeProgressBar bar;
    bar.resize(240, 35);
    bar.show();
    QLabel *label = bar.barLabel();
    // The layout sets the label's width only once events are processed, and the picture must match
    // that width as well, so both are waited for before counting.
    ASSERT_TRUE(waitFor([&] { return label->width() > 100 && barImage(bar).width() == label->width(); }));
    EXPECT_EQ(paintedColumns(barImage(bar)), label->width());

    bar.setGrade(5);
    bar.resize(400, 35);
    // The label cannot be wider than 300 inside the earlier 240 pixel bar, so this cannot succeed
    // on the old geometry.
    ASSERT_TRUE(waitFor([&] { return label->width() > 300 && barImage(bar).width() == label->width(); }));
    EXPECT_EQ(paintedColumns(barImage(bar)), label->width() / 2);

    // It also gets narrower again.
    bar.resize(160, 35);
    ASSERT_TRUE(waitFor([&] { return label->width() < 200 && barImage(bar).width() == label->width(); }));
    // Integer division drops the half column of an odd width, just as the fill does: 201 gives
    // 100.
    EXPECT_EQ(paintedColumns(barImage(bar)), label->width() / 2);
}
