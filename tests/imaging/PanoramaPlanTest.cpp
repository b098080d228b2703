#include "imaging/camera/PanoramaPlan.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

// A stage that records its moves and a camera whose frame shows where the stage stands: the
// frame's colour encodes the X and Y position (red = 100 + 40 x, green = 100 + 40 y).
class ScriptedPanoramaRig : public PanoramaRig
{
public:
    double at[2] = {5.0, 7.0};
    QSize frameSize{2048, 1536};
    QStringList moves;
    int refuseMove = -1; // the number of the move to refuse (0-based); -1: none
    int grabs = 0;

    double position(int axis) override { return at[axis]; }
    bool moveTo(int axis, double position) override
    {
        moves << QString("%1 to %2").arg(axis ? "Y" : "X").arg(position);
        if (refused())
            return false;
        at[axis] = position;
        return true;
    }
    bool moveByDistance(int axis, double mm) override
    {
        moves << QString("%1 by %2").arg(axis ? "Y" : "X").arg(mm);
        if (refused())
            return false;
        at[axis] += mm;
        return true;
    }
    bool grabFrame(QImage &frame) override
    {
        ++grabs;
        frame = QImage(frameSize, QImage::Format_RGB888);
        frame.fill(QColor(int(100 + 40 * (at[0] - 5.0)), int(100 + 40 * (at[1] - 7.0)), 0));
        return true;
    }

private:
    bool refused() { return refuseMove >= 0 && moves.size() - 1 == refuseMove; }
};

} // namespace

TEST(PanoramaPlan, TileCountsRoundHalvesAwayFromZero)
{
    struct Case
    {
        double x, y, fx, fy;
        bool ok;
        int tx, ty;
    };
    const Case cases[] = {
        {2, 1.5, 1.0, 0.75, true, 2, 2},  {20, 20, 1.0, 0.75, true, 20, 27}, {1.6, 1, 1.0, 1, true, 2, 1},
        {2.5, 1, 1.0, 1, true, 3, 1},     {0.4, 1, 1.0, 1, false, 0, 0},     {1, 1, 0, 1, false, 0, 0},
        {1, 1, 1, -0.5, false, 0, 0},
    };
    for (const Case &c : cases) {
        int tx = -1, ty = -1;
        EXPECT_EQ(PanoramaPlan::tileCounts(c.x, c.y, c.fx, c.fy, tx, ty), c.ok) << c.x << " " << c.y;
        EXPECT_EQ(tx, c.tx);
        EXPECT_EQ(ty, c.ty);
    }
}

TEST(PanoramaPlan, TilesKeepTheFrameAspect)
{
    const PanoramaPlan a = PanoramaPlan::forFrame(2, 2, QSize(2048, 1536));
    EXPECT_EQ(QSize(a.tileWidth, a.tileHeight), QSize(1024, 768));
    EXPECT_EQ(a.imageSize(), QSize(2048, 1536));
    const PanoramaPlan b = PanoramaPlan::forFrame(3, 1, QSize(2048, 1536));
    EXPECT_EQ(b.tileWidth, 682);
    EXPECT_EQ(b.imageSize().width(), 2046);
    EXPECT_EQ(b.tilePlace(0, 2), QPoint(1364, 0));
    EXPECT_FALSE(PanoramaPlan::forFrame(0, 1, QSize(2048, 1536)).valid());
}

TEST(PanoramaWalk, WorkedExampleMovesPaintsAndReports)
{
    ScriptedPanoramaRig rig;
    std::vector<double> progress;
    bool failed = true;
    const QImage image = PanoramaWalk::run(rig, 2, 2, 1.0, 0.75, [&](double p) { progress.push_back(p); }, &failed);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(failed);
    EXPECT_EQ(image.size(), QSize(2048, 1536));
    EXPECT_EQ(progress, (std::vector<double>{25, 50, 75, 100}));
    EXPECT_EQ(rig.moves, QStringList({"X by -1", "X to 5", "Y by 0.75", "X by -1", "X to 5", "X to 5", "Y to 7"}));
    // Each tile shows the scene at its own position.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(100, 100, 0));
    EXPECT_EQ(image.pixelColor(1024 + 10, 10), QColor(60, 100, 0));
    EXPECT_EQ(image.pixelColor(10, 768 + 10), QColor(100, 130, 0));
    EXPECT_EQ(image.pixelColor(1024 + 10, 768 + 10), QColor(60, 130, 0));
    EXPECT_EQ(rig.at[0], 5.0);
    EXPECT_EQ(rig.at[1], 7.0);
}

TEST(PanoramaWalk, RefusedMoveSendsTheStageBackAndGivesNoImage)
{
    ScriptedPanoramaRig rig;
    rig.refuseMove = 2; // "Y by 0.75"
    bool failed = false;
    const QImage image = PanoramaWalk::run(rig, 2, 2, 1.0, 0.75, {}, &failed);
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(failed);
    EXPECT_EQ(rig.moves.mid(3), QStringList({"X to 5", "Y to 7"}));
    EXPECT_EQ(rig.at[0], 5.0);
    EXPECT_EQ(rig.at[1], 7.0);
}

namespace {

// A camera over a scene: the frame is the part of the scene under the stage, a field of view of
// fovX x fovY mm seen as frameSize pixels. X - fovX looks one field to the right, Y + fovY one
// field down (the walk's directions), from the stage's start at the scene's top left.
class SceneRig : public PanoramaRig
{
public:
    SceneRig(double fovX, double fovY, QSize frameSize, int columns, int rows)
        : fovX(fovX), fovY(fovY), frameSize(frameSize)
    {
        scene = QImage(frameSize.width() * columns, frameSize.height() * rows, QImage::Format_RGB888);
        for (int y = 0; y < scene.height(); ++y)
            for (int x = 0; x < scene.width(); ++x)
                scene.setPixelColor(x, y, QColor(x * 255 / scene.width(), y * 255 / scene.height(), (x / 7 + y / 5) % 256));
    }
    double position(int axis) override { return at[axis]; }
    bool moveTo(int axis, double position) override
    {
        at[axis] = position;
        return true;
    }
    bool moveByDistance(int axis, double mm) override
    {
        at[axis] += mm;
        return true;
    }
    bool grabFrame(QImage &frame) override
    {
        const int left = int(std::lround((start[0] - at[0]) / fovX * frameSize.width()));
        const int top = int(std::lround((at[1] - start[1]) / fovY * frameSize.height()));
        frame = scene.copy(QRect(QPoint(left, top), frameSize));
        return true;
    }

    double fovX, fovY;
    QSize frameSize;
    QImage scene;
    double start[2] = {10.0, 20.0};
    double at[2] = {10.0, 20.0};
};

} // namespace

TEST(PanoramaWalk, TheStitchedImageIsTheAskedAreaAsAGridOfTiles)
{
    struct Case { double areaX, areaY; int columns, rows; };
    // A 1.2 x 0.9 mm field of view seen as 1280 x 960 pixels.
    const Case cases[] = {{2.4, 1.8, 2, 2}, {3.6, 1.8, 3, 2}};
    for (const Case &c : cases) {
        int tilesX = 0, tilesY = 0;
        ASSERT_TRUE(PanoramaPlan::tileCounts(c.areaX, c.areaY, 1.2, 0.9, tilesX, tilesY));
        EXPECT_EQ(tilesX, c.columns) << c.areaX;
        EXPECT_EQ(tilesY, c.rows) << c.areaY;
        SceneRig rig(1.2, 0.9, QSize(1280, 960), c.columns, c.rows);
        const QImage image = PanoramaWalk::run(rig, tilesX, tilesY, 1.2, 0.9, nullptr);
        const PanoramaPlan plan = PanoramaPlan::forFrame(tilesX, tilesY, QSize(1280, 960));
        ASSERT_TRUE(plan.valid());
        // The plan: every tile the frame's aspect, columns x rows of them, the area's aspect.
        EXPECT_EQ(image.size(), QSize(c.columns * plan.tileWidth, c.rows * plan.tileHeight)) << c.areaX;
        EXPECT_NEAR(double(image.width()) / image.height(), c.areaX / c.areaY, 0.01) << c.areaX;
        // Each tile shows its own field of the scene, scaled into its place.
        const QImage expected = rig.scene.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .convertToFormat(QImage::Format_RGB888);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                const QPoint place = plan.tilePlace(r, col);
                EXPECT_EQ(place, QPoint(col * plan.tileWidth, r * plan.tileHeight));
                const QPoint middle = place + QPoint(plan.tileWidth / 2, plan.tileHeight / 2);
                const QColor seen = image.pixelColor(middle), wanted = expected.pixelColor(middle);
                EXPECT_NEAR(seen.red(), wanted.red(), 3) << c.areaX << " tile " << r << "," << col;
                EXPECT_NEAR(seen.green(), wanted.green(), 3) << c.areaX << " tile " << r << "," << col;
            }
        EXPECT_EQ(rig.at[0], rig.start[0]);
        EXPECT_EQ(rig.at[1], rig.start[1]);
    }
}
