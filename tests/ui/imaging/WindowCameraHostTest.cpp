// The camera windows' adapter over the two previews, the field-of-view window and the stage panel,
// each of which may be missing.
#include "ui/mainwindow/wiring/WindowCameraHost.h"

#include "ui/imaging/CameraPreview.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CameraWindowLink, AnswersTheDefaultsWithoutItsParts)
{
    WindowCameraHost host;
    host.applyFieldOfView(3.0, 2.0);
    host.showCollectProgress(50);
    EXPECT_TRUE(host.savedImage().isNull());
    EXPECT_EQ(host.fieldOfViewX(), 0.0);
    EXPECT_EQ(host.fieldOfViewY(), 0.0);
    EXPECT_EQ(host.tickMm(), 0.02);
    EXPECT_FALSE(host.rulersWanted());
    EXPECT_FALSE(host.rulerSet());
}

TEST(CameraWindowLink, HandsTheFieldOfViewToBothPreviewsAndReadsTheSmallOne)
{
    CameraPreview small;
    BigWindowCameraPreview big;
    WindowCameraHost host;
    host.smallPreview = &small;
    host.bigPreview = &big;
    host.applyFieldOfView(3.0, 2.0);
    EXPECT_EQ(big.overlay().fovX, 3.0);
    EXPECT_EQ(big.overlay().fovY, 2.0);
    EXPECT_EQ(host.fieldOfViewX(), 3.0);
    EXPECT_EQ(host.fieldOfViewY(), 2.0);
}

TEST(CameraWindowLink, ForgetsAPreviewThatIsGone)
{
    auto small = std::make_unique<CameraPreview>();
    WindowCameraHost host;
    host.smallPreview = small.get();
    host.applyFieldOfView(3.0, 2.0);
    small.reset();
    EXPECT_EQ(host.fieldOfViewX(), 0.0);
    EXPECT_EQ(host.tickMm(), 0.02);
    host.applyFieldOfView(1.0, 1.0);
}

} // namespace
