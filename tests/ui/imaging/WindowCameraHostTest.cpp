// The camera windows' adapter over the two previews, the field-of-view window and the stage panel,
// each of which may be missing.
#include "ui/mainwindow/wiring/WindowCameraHost.h"

#include "ui/imaging/CameraPreview.h"
#include "app/ImageFiles.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The panorama's file name as asked: the ending names the format the image is written in, a
// bare name getting the chosen type's.
TEST(CameraWindowLink, ThePanoramaFileNamesTheFormatItHolds)
{
    SettingsSandbox sandbox("panoramaname");
    ScriptedPrompter prompter;
    // The prompter is a local object behind a global pointer, which is why the pointer is cleared
    // before the test ends.
    Prompter::setInstance(&prompter);
    WindowCameraHost host;
    const QString folder = TestSupport::makeTempDir("panoname");
    struct Case
    {
        const char *typed;
        const char *filter; // chosen in the dialog
        const char *name;
        const char *format;
    };
    // A known ending in the typed name wins over the chosen filter, whatever its case. An unknown
    // one such as .bmp is kept as part of the name and .png is added, and a file called just png
    // has no ending at all, so it gets .jpg.
    const Case cases[] = {
        {"/tmp/pano/stage", "PNG File(*.png)", "/tmp/pano/stage.png", "PNG"},
        {"/tmp/pano/stage", "JPG File(*.jpg)", "/tmp/pano/stage.jpg", "JPG"},
        {"/tmp/pano/stage.PNG", "JPG File(*.jpg)", "/tmp/pano/stage.PNG", "PNG"},
        {"/tmp/pano/stage.jpg", "PNG File(*.png)", "/tmp/pano/stage.jpg", "JPG"},
        {"/tmp/pano/stage.bmp", "PNG File(*.png)", "/tmp/pano/stage.bmp.png", "PNG"},
        {"/tmp/pano/png", "JPG File(*.jpg)", "/tmp/pano/png.jpg", "JPG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The folder in the table is a placeholder, replaced by a real temporary folder in both
        // the answer and the expected name.
        prompter.pathAnswers = QStringList{QString::fromUtf8(c.typed).replace("/tmp/pano", folder)};
        prompter.filterAnswers = QStringList{QString::fromUtf8(c.filter)};
        const QString name = host.askFileName();
        EXPECT_EQ(name, QString::fromUtf8(c.name).replace("/tmp/pano", folder));
        EXPECT_STREQ(ImageFiles::formatForName(name), c.format);
    }
    // Cancelled: no name.
    prompter.pathAnswers = QStringList{QString()};
    EXPECT_TRUE(host.askFileName().isEmpty());
    Prompter::setInstance(nullptr);
}

TEST(CameraWindowLink, AnswersTheDefaultsWithoutItsParts)
{
    WindowCameraHost host;
    // With no preview attached, the calls that hand something on must do nothing, and the ones
    // that ask must give fixed defaults.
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
    host.setSmallPreview(&small);
    host.setBigPreview(&big);
    host.applyFieldOfView(3.0, 2.0);
    EXPECT_EQ(big.overlay().fovX, 3.0);
    EXPECT_EQ(big.overlay().fovY, 2.0);
    // Both previews hold the same values here; the small one is the source, as the next test shows
    // by removing it.
    EXPECT_EQ(host.fieldOfViewX(), 3.0);
    EXPECT_EQ(host.fieldOfViewY(), 2.0);
}

TEST(CameraWindowLink, ForgetsAPreviewThatIsGone)
{
    auto small = std::make_unique<CameraPreview>();
    WindowCameraHost host;
    host.setSmallPreview(small.get());
    host.applyFieldOfView(3.0, 2.0);
    // The preview is destroyed without telling the host, which has to notice by itself and return
    // to the defaults.
    small.reset();
    EXPECT_EQ(host.fieldOfViewX(), 0.0);
    EXPECT_EQ(host.tickMm(), 0.02);
    // Handing on a new field of view must not touch the destroyed preview either.
    host.applyFieldOfView(1.0, 1.0);
}

} // namespace
