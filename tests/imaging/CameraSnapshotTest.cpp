#include "CameraFixture.h"
#include "imaging/camera/CameraSnapshot.h"
#include "imaging/camera/CameraSnapshotHost.h"
#include "app/ImageFiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// The window's part of the snapshot, scripted: a frame, the rulers' scale, the fields' answer
// and the file name.
class ScriptedSnapshotHost : public CameraSnapshotHost
{
public:
    QImage frame;
    double x = 1.0, y = 0.8, tick = 0.02;
    bool rulers = true;
    QString name;
    int asked = 0;

    QImage savedImage() override { return frame; }
    double fieldOfViewX() override { return x; }
    double fieldOfViewY() override { return y; }
    double tickMm() override { return tick; }
    bool rulersWanted() override { return rulers; }
    QString askFileName() override
    {
        ++asked;
        return name;
    }
};

// The image type and size from the file's own bytes, read by Python: PNG signature and IHDR,
// JPEG SOI and the first SOF marker.
const char *const imageHeader = R"(
import sys, struct
b = open(sys.argv[1], 'rb').read()
if b[:8] == b'\x89PNG\r\n\x1a\n' and b[12:16] == b'IHDR':
    w, h = struct.unpack('>II', b[16:24]); print(1, w, h)
elif b[:2] == b'\xff\xd8':
    i = 2
    while i < len(b):
        if b[i] != 0xff: break
        m = b[i + 1]
        if m in (0xc0, 0xc1, 0xc2):
            h, w = struct.unpack('>HH', b[i + 5:i + 9]); print(2, w, h); break
        i += 2 + struct.unpack('>H', b[i + 2:i + 4])[0]
else:
    print(0, 0, 0)
)";

std::vector<double> headerOf(const QString &path)
{
    return TestSupport::pythonNumbers(imageHeader, {path});
}

// A 640 x 480 frame, grey with a mark in its top-left corner.
QImage frame()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::green);
    return image;
}

} // namespace

class CameraSnapshotTest : public CameraFixture
{
protected:
    void TearDown() override
    {
        ownCamera->setSnapshotHost(nullptr);
        CameraFixture::TearDown();
    }
    ScriptedSnapshotHost host;
};

TEST_F(CameraSnapshotTest, WithBothFieldsTheRulersFrameTheImage)
{
    host.frame = frame();
    host.name = TestSupport::makeTempDir("snap") + "/shot.png";
    ownCamera->setSnapshotHost(&host);
    ASSERT_TRUE(ownCamera->saveCameraImage());
    EXPECT_EQ(headerOf(host.name), (std::vector<double>{1, 1415, 1090}));
    const QImage saved(host.name);
    // The frame at (90, 25), scaled to 1280 x 960: the mark (20 px of 640) is 40 px wide.
    EXPECT_EQ(saved.pixelColor(95, 30), QColor(Qt::green));
    EXPECT_EQ(saved.pixelColor(90 + 45, 25 + 45), QColor(128, 128, 128));
    EXPECT_EQ(saved.pixelColor(90 + 1279, 25 + 959), QColor(128, 128, 128));
    // The large X ruler at (90, 985): its first tick runs down from y 985 at x 90.
    EXPECT_EQ(saved.pixelColor(91, 1000), QColor(Qt::black));
    // Its tick at i = 5 is at x = 90 + 128.
    EXPECT_EQ(saved.pixelColor(90 + 128, 1005), QColor(Qt::black));
    EXPECT_EQ(saved.pixelColor(90 + 140, 1005), QColor(Qt::white));
    // The large Y ruler at (0, 15): its ticks end at x 90, under the frame's left edge; the first
    // one (y 15 + 11) shows left of the frame from x 60.
    EXPECT_EQ(saved.pixelColor(70, 15 + 11), QColor(Qt::black));
    EXPECT_EQ(saved.pixelColor(70, 15 + 2), QColor(Qt::white));
    // The corner right of the X ruler is canvas.
    EXPECT_EQ(saved.pixelColor(1414, 1089), QColor(Qt::white));
}

TEST_F(CameraSnapshotTest, WithoutRulersTheFrameAlone)
{
    host.frame = frame();
    host.rulers = false;
    host.name = TestSupport::makeTempDir("snap") + "/shot.jpg";
    ownCamera->setSnapshotHost(&host);
    ASSERT_TRUE(ownCamera->saveCameraImage());
    EXPECT_EQ(headerOf(host.name), (std::vector<double>{2, 1280, 960}));
}

TEST_F(CameraSnapshotTest, TheSuffixChoosesTheFormatInAnyCase)
{
    const QString dir = TestSupport::makeTempDir("snap");
    QDir(dir).mkdir("png");
    host.frame = frame();
    host.rulers = false;
    ownCamera->setSnapshotHost(&host);
    const struct
    {
        QString name;
        double kind;
    } cases[] = {{"x.PNG", 1}, {"x.png", 1}, {"png/x.jpg", 2}, {"x.png.jpg", 2}, {"x.Jpg", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        host.name = dir + "/" + c.name;
        ASSERT_TRUE(ownCamera->saveCameraImage());
        EXPECT_EQ(headerOf(host.name), (std::vector<double>{c.kind, 1280, 960}));
    }
    EXPECT_STREQ(ImageFiles::formatForName("a/b.PnG"), "PNG");
    EXPECT_STREQ(ImageFiles::formatForName("png"), "JPG");
}

TEST_F(CameraSnapshotTest, NoFrameNoNameOrNoWindowSavesNothing)
{
    EXPECT_FALSE(ownCamera->saveCameraImage()); // no host
    const QString dir = TestSupport::makeTempDir("snap");
    host.name = dir + "/shot.png";
    ownCamera->setSnapshotHost(&host);
    EXPECT_FALSE(ownCamera->saveCameraImage()); // no frame
    EXPECT_EQ(host.asked, 0);
    host.frame = frame();
    host.name.clear();
    EXPECT_FALSE(ownCamera->saveCameraImage()); // cancelled
    EXPECT_EQ(host.asked, 1);
    // A folder that does not exist cannot take the file: false, not success.
    host.name = dir + "/missing/shot.png";
    EXPECT_FALSE(ownCamera->saveCameraImage());
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST(CameraSnapshot, ComposeScalesTheFrameIgnoringItsAspect)
{
    QImage tall(100, 400, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    EXPECT_EQ(CameraSnapshot::compose(tall, false, 1, 1, 0.02).size(), QSize(1280, 960));
    EXPECT_EQ(CameraSnapshot::compose(tall, true, 1, 1, 0.02).size(), QSize(1415, 1090));
    EXPECT_TRUE(CameraSnapshot::compose(QImage(), true, 1, 1, 0.02).isNull());
}
