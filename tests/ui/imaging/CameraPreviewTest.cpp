/*
 * Drives the small and big camera previews and their rulers with synthetic mouse events, resizes
 * and simulated camera frames, then reads back the overlay state and the painted pixels. The
 * fixture puts the frame shape of both previews back to 4:3 before a test, because it is static
 * state that some tests change. smallPreview() supplies a visible 400 x 300 preview with its
 * rulers. A field of view in millimetres then gives the mouse and the rulers their scale. Painting
 * is forced with grab(), so ticks and images are read after that call.
 */
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraDividingRule.h"
#include "CameraFixture.h"
#include "ui/imaging/CameraPreview.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include <memory>

namespace {

// The margins leave room for blended edge pixels. White fails here because its green and blue are
// far above 60, so a measuring line is not counted as part of the red cross.
bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isWhite(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// Any pixel of the 5 x 5 square around the point passes.
bool near(const QImage &image, QPoint p, bool (*test)(const QColor &))
{
    // The bounds test comes first in the condition, so a point at the image border never leads to
    // a read outside the image.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) && test(image.pixelColor(p + QPoint(dx, dy))))
                return true;
    return false;
}

// Counts both end columns and does no bounds check: for an image 400 wide, to may be 399 at most.
int redInRow(const QImage &image, int y, int from, int to)
{
    int n = 0;
    for (int x = from; x <= to; ++x)
        n += isRed(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// A left-button drag as the window system delivers it: press, a move with the button held, release.
void drag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    // A move is caused by no button, hence NoButton as the button, while the set of held buttons
    // carries the left one. A widget that looks at buttons() sees a drag only because of that
    // second value.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

QPixmap filled(QSize size, QColor colour)
{
    // A new QPixmap has undefined contents until it is filled.
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

class CameraPreviewTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        // Other tests leave 2048 x 1024 or 64 x 48 behind in these static sizes. With 4:3 a width
        // of 400 gives the height of 300 that the pixel positions below count on.
        CameraPreview::setFrameSize(4, 3);
        BigWindowCameraPreview::setFrameSize(4, 3);
    }
    void TearDown() override
    {
        // The rulers were built on the preview, and the previews are connected to the fixture's
        // camera, so the order is rulers, then preview, then the base class.
        big.reset();
        xRuler.reset();
        yRuler.reset();
        standalone.reset();
        CameraFixture::TearDown();
    }
    // A small preview on its own, shown at 400 x 300, with its two rulers.
    CameraPreview *smallPreview()
    {
        standalone = std::make_unique<CameraPreview>();
        // Replaces the constructor's minimum of 240 x 280, which is taller than the 240 rows one
        // of the tests asks for.
        standalone->setMinimumSize(1, 1);
        standalone->connectCamera(ownCamera.get());
        // Shown before the resize because Qt holds back the resize event of a hidden widget until
        // it is shown.
        standalone->show();
        standalone->resize(400, 300);
        xRuler = std::make_unique<CameraDividingRule>(true, *standalone);
        yRuler = std::make_unique<CameraDividingRule>(false, *standalone);
        return standalone.get();
    }

    // Members are destroyed in reverse order, so the preview, declared before its rulers, also
    // outlives them when TearDown() has not run.
    std::unique_ptr<CameraPreview> standalone;
    std::unique_ptr<CameraDividingRule> xRuler, yRuler;
    std::unique_ptr<BigCameraWidget> big;
};

TEST_F(CameraPreviewTest, ConstructedBlackWithoutCrosshairAndWithTheRulesFields)
{
    // Built directly and not by smallPreview(), which would already have changed the minimum size
    // and sent a resize.
    CameraPreview preview;
    EXPECT_EQ(preview.minimumSize(), QSize(240, 280));
    EXPECT_EQ(preview.palette().color(QPalette::Active, QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(preview.palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(preview.autoFillBackground());
    EXPECT_EQ(preview.backgroundImage.size(), QSize(5, 5));
    EXPECT_EQ(preview.backgroundImage.pixelColor(2, 2), QColor(Qt::black));
    const PreviewOverlay &o = preview.overlay();
    EXPECT_FALSE(o.crosshairVisible);
    EXPECT_EQ(o.crossHalfLength, 20);
    EXPECT_EQ(o.penWidth, 2);
    EXPECT_EQ(o.penStyle, Qt::DashLine);
    EXPECT_EQ(o.overlayColor, Qt::red);
    EXPECT_DOUBLE_EQ(o.tickMm, 0.02);
    EXPECT_DOUBLE_EQ(o.pxPerTickX, 1.0);
    EXPECT_FALSE(o.rulerValid);
    EXPECT_FALSE(preview.showingFrames);
}

TEST_F(CameraPreviewTest, FieldOfViewSetsTickScaleAndValidity)
{
    CameraPreview *preview = smallPreview();
    ASSERT_EQ(preview->size(), QSize(400, 300));
    // Up to 0.3 mm a tick is 0.01 mm. The width then holds 0.3 / 0.01 = 30 ticks over 400 pixels,
    // the height 0.2 / 0.01 = 20 ticks over 300 pixels.
    preview->setFieldOfView(0.3, 0.2);
    EXPECT_DOUBLE_EQ(preview->overlay().tickMm, 0.01);
    EXPECT_DOUBLE_EQ(preview->overlay().pxPerTickX, 400 / 30.0);
    EXPECT_DOUBLE_EQ(preview->overlay().pxPerTickY, 300 / 20.0);
    // Just past 0.3 mm on one side the tick doubles to 0.02 mm, so 0.3 itself still belongs to the
    // fine scale.
    preview->setFieldOfView(0.31, 0.2);
    EXPECT_DOUBLE_EQ(preview->overlay().tickMm, 0.02);
    EXPECT_TRUE(preview->overlay().rulerValid);

    // A zero side: no measurement, the mouse does nothing, the rulers draw no ticks.
    preview->setFieldOfView(0.5, 0);
    EXPECT_FALSE(preview->overlay().rulerValid);
    drag(preview, QPoint(10, 10), QPoint(10, 200));
    // A QPoint is null when both coordinates are 0, which is how the overlay shows that no line
    // was begun.
    EXPECT_TRUE(preview->overlay().lineStart.isNull());
    EXPECT_FALSE(preview->overlay().pressed);
    // Each ruler draws no ticks while its own side is 0.
    xRuler->grab();
    yRuler->grab();
    // 0.5 mm at 0.02 mm a tick makes 25 intervals, and with both ends counted 26 ticks.
    EXPECT_EQ(xRuler->ticks().size(), 26);
    EXPECT_TRUE(yRuler->ticks().isEmpty());
    preview->setFieldOfView(0, 0.5);
    xRuler->grab();
    yRuler->grab();
    EXPECT_TRUE(xRuler->ticks().isEmpty());
    EXPECT_EQ(yRuler->ticks().size(), 26);
}

TEST_F(CameraPreviewTest, DragMeasuresInMillimetresAndPaintsTheLine)
{
    CameraPreview *preview = smallPreview();
    // 0.16 mm over 400 pixels at 0.02 mm a tick (the other side is over 0.3 mm): 50 pixels a tick.
    preview->setFieldOfView(0.16, 0.5);
    ASSERT_DOUBLE_EQ(preview->overlay().pxPerTickX, 50.0);
    drag(preview, QPoint(100, 100), QPoint(100, 200));
    // The drag is 100 pixels long. At 50 pixels a tick that is 2 ticks of 0.02 mm, so 0.04 mm,
    // written with four decimals.
    EXPECT_EQ(preview->overlay().measurement(), "0.0400(mm)");
    const QImage shown = preview->grab().toImage();
    // (100, 150) is the middle of the dragged line, while (150, 150) lies 50 pixels beside it.
    EXPECT_TRUE(isWhite(shown.pixelColor(100, 150)));
    EXPECT_FALSE(isWhite(shown.pixelColor(150, 150)));
    // The overlays stay until the right button.
    EXPECT_EQ(preview->overlay().lineEnd, QPoint(100, 200));
}

TEST_F(CameraPreviewTest, RightClickClearsLineAndCircleAndCentresTheCross)
{
    CameraPreview *preview = smallPreview();
    // Both sides must be above 0, or the preview ignores the mouse and the Control drag would
    // leave nothing to clear.
    preview->setFieldOfView(1.0, 0.75);
    preview->setCrosshairVisible(true);
    drag(preview, QPoint(60, 50), QPoint(90, 50), Qt::ControlModifier);
    ASSERT_TRUE(preview->overlay().circleMode);
    // The click is well away from the centre, so a cross found at (200, 150) cannot have been
    // placed by the click position.
    QTest::mouseClick(preview, Qt::RightButton, Qt::NoModifier, QPoint(300, 250));
    const PreviewOverlay &o = preview->overlay();
    EXPECT_FALSE(o.circleMode);
    EXPECT_TRUE(o.circleCentre.isNull() && o.circleStart.isNull() && o.circleEdge.isNull());
    EXPECT_TRUE(o.lineStart.isNull() && o.lineEnd.isNull());
    // The dashes leave gaps, so more than 10 red pixels among the 41 columns from 180 to 220 are
    // enough to prove the cross.
    const QImage shown = preview->grab().toImage();
    // A dashed cross of half-length 20 at the centre (200, 150), nothing red far from it.
    EXPECT_GT(redInRow(shown, 150, 180, 220), 10);
    EXPECT_EQ(redInRow(shown, 150, 0, 170), 0);
    // Row 50 is where the Control drag was pressed. A full-width line left over from it would show
    // here.
    EXPECT_EQ(redInRow(shown, 50, 0, 399), 0);
}

TEST_F(CameraPreviewTest, ControlDragDrawsFullLinesThroughThePressAndACircleThroughThePoint)
{
    CameraPreview *preview = smallPreview();
    preview->setFieldOfView(1.0, 0.75);
    preview->setCrosshairVisible(true);
    // A plain drag first: the move with Control clears its measuring line.
    drag(preview, QPoint(10, 10), QPoint(10, 60));
    drag(preview, QPoint(100, 80), QPoint(150, 80), Qt::ControlModifier);
    EXPECT_TRUE(preview->overlay().lineStart.isNull());
    EXPECT_EQ(preview->overlay().circleEdge, QPoint(150, 80));
    const QImage shown = preview->grab().toImage();
    // These four points lie 2 pixels from the image borders, so they are red only if the lines run
    // across the whole preview and are not the short cross of half-length 20.
    EXPECT_TRUE(isRed(shown.pixelColor(2, 80)));
    EXPECT_TRUE(isRed(shown.pixelColor(397, 80)));
    EXPECT_TRUE(isRed(shown.pixelColor(100, 2)));
    EXPECT_TRUE(isRed(shown.pixelColor(100, 297)));
    // The circle of radius 50 around the press point.
    EXPECT_TRUE(near(shown, QPoint(135, 115), isRed));
    // Both points are 35 pixels across and 35 down or up from (100, 80), a distance of about 49.5,
    // which the 5 x 5 square evens out.
    EXPECT_TRUE(near(shown, QPoint(65, 45), isRed));
    // A circle with the drag as its diameter would have its centre at (125, 80) and radius 25, and
    // would pass exactly through this point. The check tells the two readings of the drag apart.
    EXPECT_FALSE(near(shown, QPoint(125, 105), isRed));
    // Control and the right button: nothing.
    QTest::mousePress(preview, Qt::RightButton, Qt::ControlModifier, QPoint(10, 10));
    // Without Control the right button would have ended circle mode, so the modifier decides.
    EXPECT_TRUE(preview->overlay().circleMode);
}

TEST_F(CameraPreviewTest, OverlaysAreKeptInTheFrameForTheSnapshot)
{
    CameraPreview *preview = smallPreview();
    preview->setFieldOfView(0.16, 0.5);
    preview->setCrosshairVisible(true);
    // The frame has the size of the preview, so widget positions and image positions are the same
    // in the checks below.
    preview->updateMyImg(filled(QSize(400, 300), QColor(0, 0, 255)));
    EXPECT_TRUE(preview->showingFrames);
    drag(preview, QPoint(100, 100), QPoint(100, 200));
    // Called for its painting alone: the overlays have to be painted before savedImage is read.
    preview->grab();
    const QImage kept = preview->savedImage;
    ASSERT_EQ(kept.size(), QSize(400, 300));
    EXPECT_TRUE(isWhite(kept.pixelColor(100, 150)));
    EXPECT_GT(redInRow(kept, 150, 180, 220), 10);
    // A point away from the line, the cross and the text keeps the blue of the frame, so the
    // overlays were added to it and did not replace it.
    EXPECT_EQ(kept.pixelColor(300, 50), QColor(0, 0, 255));
    // The measurement text stands right of the line's end.
    bool text = false;
    // The scan starts 10 pixels right of the white line at x = 100, so the line itself cannot pass
    // for text. It stops at the first white pixel.
    for (int x = 110; x < 200 && !text; ++x)
        for (int y = 185; y < 205 && !text; ++y)
            text = isWhite(kept.pixelColor(x, y));
    EXPECT_TRUE(text);
}

TEST_F(CameraPreviewTest, BeforeFramesAResizeShowsTheBlackBackgroundWithTheCross)
{
    CameraPreview *preview = smallPreview();
    preview->resize(320, 240);
    // The constructor leaves the cross off and nothing in this test asks for it: it comes on with
    // the resizing before the first frame.
    EXPECT_TRUE(preview->overlay().crosshairVisible);
    QImage shown = preview->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::black));
    // The centre is now (160, 120), so the arms of length 20 cover columns 140 to 180.
    EXPECT_GT(redInRow(shown, 120, 140, 180), 10);
    // Once frames come, a resize keeps the frame.
    preview->updateMyImg(filled(QSize(320, 240), QColor(0, 255, 0)));
    preview->resize(400, 300);
    // The 240 rows of the frame sit at 30 to 269 of the 300. Column 10 is inside because the frame
    // starts at the left edge.
    shown = preview->grab().toImage();
    // The 320 x 240 frame stands centred vertically in the 400 x 300 label.
    EXPECT_EQ(shown.pixelColor(10, 100), QColor(0, 255, 0));
}

TEST_F(CameraPreviewTest, ResizeKeepsTheFrameAspect)
{
    CameraPreview::setFrameSize(2048, 1024);
    CameraPreview *preview = smallPreview();
    // The width is kept and the height follows the 2:1 frame: 400 / 2 = 200, whatever height was
    // asked for.
    preview->resize(400, 400);
    EXPECT_EQ(preview->size(), QSize(400, 200));
    EXPECT_EQ(preview->minimumHeight(), 200);
    EXPECT_EQ(ownCamera->smallPreviewWidth.load(), 400);
    EXPECT_EQ(ownCamera->smallPreviewHeight.load(), 200);
    // A camera without a size leaves the shape as it was.
    CameraPreview::setFrameSize(0, 0);
    // The zero size is ignored as a whole. The big preview keeps a size of its own, which is why
    // it still has the 4 x 3 from SetUp().
    EXPECT_EQ(CameraPreview::frameSize(), QSize(2048, 1024));
    EXPECT_EQ(BigWindowCameraPreview::frameSize(), QSize(4, 3));
}

TEST_F(CameraPreviewTest, RulersPaintTheTicksOfThePreviewsFieldOfView)
{
    CameraPreview *preview = smallPreview();
    // 1.0 mm / 0.02 mm is 50 intervals over 500 pixels, so 10 pixels a tick and 51 ticks.
    preview->resize(500, 375);
    preview->setFieldOfView(1.0, 0.75);
    CameraDividingRule *x = xRuler.get();
    x->resize(520, 30);
    const QImage xImage = x->grab().toImage();
    ASSERT_EQ(x->ticks().size(), 51);
    EXPECT_DOUBLE_EQ(x->pxPerTickX, 10.0);
    // Tick i = 5 at x = 50 runs from y 0 to 10; i = 1 at x = 10 from 0 to 5.
    EXPECT_EQ(xImage.pixelColor(50, 8), QColor(Qt::black));
    EXPECT_EQ(xImage.pixelColor(10, 3), QColor(Qt::black));
    EXPECT_NE(xImage.pixelColor(10, 9), QColor(Qt::black));
    CameraDividingRule *y = yRuler.get();
    y->resize(35, 400);
    const QImage yImage = y->grab().toImage();
    // 0.75 mm / 0.02 mm is 37.5, so 37 whole intervals fit and the ruler has 38 ticks.
    ASSERT_EQ(y->ticks().size(), 38);
    // k = 1 at y = int(10 + 8): a short tick from x 25 to 30.
    EXPECT_EQ(yImage.pixelColor(27, 18), QColor(Qt::black));
    EXPECT_NE(yImage.pixelColor(22, 18), QColor(Qt::black));
}

TEST_F(CameraPreviewTest, CameraFramesReachBothPreviews)
{
    ToupcamSim::setFrameSize(64, 48);
    CameraPreview *preview = smallPreview();
    big = std::make_unique<BigCameraWidget>(ownCamera.get());
    // With preview as the context object, the function runs in the preview's thread and the
    // connection ends when the preview is destroyed.
    QObject::connect(ownCamera.get(), &ToupCameraThread::frameSizeKnown, preview, [](int w, int h) {
        CameraPreview::setFrameSize(w, h);
        BigWindowCameraPreview::setFrameSize(w, h);
    });
    big->show();
    ASSERT_TRUE(ownCamera->bigWindowVisible.load());
    ownCamera->openCamera(0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return CameraPreview::frameSize() == QSize(64, 48); }));
    EXPECT_EQ(BigWindowCameraPreview::frameSize(), QSize(64, 48));
    ASSERT_TRUE(TestSupport::waitFor([&] { return preview->showingFrames && !preview->keptFrame.isNull(); }));
    // The 64 x 48 frame is scaled up to the preview before it is kept.
    EXPECT_EQ(preview->keptFrame.size(), preview->size());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !big->preview()->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(big->preview()->pixmap(Qt::ReturnByValue).size(), big->size());
    // Frames keep coming: each preview hands the flag back.
    const QImage first = preview->keptFrame;
    ASSERT_TRUE(TestSupport::waitFor([&] { return preview->keptFrame.cacheKey() != first.cacheKey(); }));
    big->close();
    EXPECT_FALSE(big->isVisible());
    EXPECT_FALSE(ownCamera->bigWindowVisible.load());
}

TEST_F(CameraPreviewTest, BigWindowTitleSizeAndHiddenOnClose)
{
    big = std::make_unique<BigCameraWidget>(ownCamera.get());
    EXPECT_EQ(big->windowTitle(), QString::fromUtf8("显微镜摄像头"));
    EXPECT_EQ(big->minimumWidth(), 400);
    big->show();
    // 800 wide: 800 / (4 / 3) + 10 = 610 high.
    big->resize(800, 600);
    EXPECT_EQ(big->height(), 610);
    EXPECT_EQ(big->minimumHeight(), 610);
    EXPECT_EQ(ownCamera->bigWindowWidth.load(), 800);
    EXPECT_EQ(ownCamera->bigWindowHeight.load(), 610);
    big->preview()->setFieldOfView(1.0, 0.75);
    big->xRuler()->grab();
    ASSERT_FALSE(big->xRuler()->ticks().isEmpty());
    // In the big window the ticks begin at y = 8, unlike those of the small preview's ruler, which
    // begin at 0.
    EXPECT_EQ(big->xRuler()->ticks()[1].line.y1(), 8);
    EXPECT_TRUE(big->close());
    EXPECT_FALSE(big->isVisible());
    // The camera is never opened in this test, so no frame can have set this flag.
    EXPECT_TRUE(big->preview()->showingFrames);
}

TEST_F(CameraPreviewTest, AHiddenPreviewTakesNoFramesAndAGrabStillSeesTheScene)
{
    ToupcamSim::setPattern(true);
    ToupcamSim::setFrameSize(64, 48);
    ToupcamSim::setFrameRate(100);
    CameraPreview *preview = smallPreview();
    preview->hide();
    ownCamera->grabPause = [](int) {};
    ownCamera->openCamera(0);
    // Waiting for six announced frames gives the empty pull log below its meaning: there were
    // frames that could have been pulled.
    ASSERT_TRUE(TestSupport::waitFor([] { return ToupcamSim::framesAnnounced() >= 6; }));
    // Delivers whatever is still queued, so a frame wrongly sent to the hidden preview would be
    // noticed.
    QCoreApplication::processEvents();
    // The camera streams, but nothing is pulled or sent while no preview is on screen.
    EXPECT_FALSE(preview->showingFrames);
    EXPECT_TRUE(ToupcamSim::callLog().filter("Toupcam_PullImageV2").isEmpty());
    // A grab takes the scene as it is now: every pattern pixel where it belongs.
    QImage still;
    ASSERT_TRUE(ownCamera->grabFrameImage(still));
    ASSERT_EQ(still.size(), QSize(64, 48));
    // The pattern holds the row in green and the column in blue. With 5 and 40 a swap of axes or
    // channels shows, and an upside-down picture would give 7 for the row.
    EXPECT_EQ(qGreen(still.pixel(5, 40)), 40);
    EXPECT_EQ(qBlue(still.pixel(5, 40)), 5);
    // Shown again, the preview gets frames at once.
    preview->show();
    EXPECT_TRUE(TestSupport::waitFor([&] { return preview->showingFrames && !preview->keptFrame.isNull(); }));
}
