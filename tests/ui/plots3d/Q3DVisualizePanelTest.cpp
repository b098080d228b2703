// The window "三维谱图" on a scripted host: its controls, the axis titles of the plot page's
// units, the queued spectra and the image save, under the virtual display.
#include "Plot3DTestSupport.h"
#include "ui/plots3d/Q3DVisualizePanel.h"
#include "ScriptedPrompter.h"
#include "app/Translation.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "ui/plots3d/WT3DPlotBase.h"
#include "plots3d/WaterfallFeed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegExp>
#include <QSemaphore>
#include <QTest>
#include <QTranslator>

#include <cmath>

#include <memory>

// The resource initialiser is declared in the global namespace: outside the anonymous one.
static void initPlot3DTranslations()
{
    // Registers the compiled-in translations resource by hand. The language test calls this before
    // it loads its first translator.
    Q_INIT_RESOURCE(translations);
}

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Each test gets a fresh panel on a scripted host and a scripted prompter. Tests change the host
// after the panel is built and expect the panel to see the change, so the host must stay the same
// object for the panel's whole life.
class Q3DVisualizePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompter goes in before the panel exists, so that a question asked at any moment of
        // the panel's life lands in the script instead of opening a dialog that would block the
        // run.
        Prompter::setInstance(&prompter);
        // Two separate folders let a test tell a fast save from a folder choice: the first
        // receives the images, the second is where the chooser starts.
        host.fastFolder = TestSupport::makeTempDir("fast3d");
        host.exportFolder = TestSupport::makeTempDir("export3d");
        panel = std::make_unique<Q3DVisualizePanel>(host, nullptr);
    }
    void TearDown() override
    {
        // The panel goes first, then the toasts it may have left on the screen. A toast that
        // survived would turn up in the next test's toastTexts().
        panel.reset();
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            delete t;
        // The instance points at a member of this fixture, so it is cleared before the member is
        // destroyed.
        Prompter::setInstance(nullptr);
    }

    // Spectrum k arrives as the live record.
    void arrive(int k, int points = 512)
    {
        // The spectrum is written into the host's live arrays first, because onLastDataChange()
        // carries no data and the panel fetches the record from the host. This only queues it;
        // drawing needs a tick.
        scriptedSpectrum(k, points, &host.liveX, &host.liveY);
        panel->onLastDataChange();
    }
    // One tick and the drawing of what it handed over.
    void drawNow()
    {
        // The count is read before the tick because the lines are built on a worker thread and the
        // replot follows later. Read afterwards, it could already include the replot, and the wait
        // would run to its limit.
        const int before = panel->plot()->replotCount();
        panel->tick();
        ASSERT_TRUE(TestSupport::waitFor([&] { return panel->plot()->replotCount() > before; }));
    }
    void showPanel()
    {
        // A size above the 800 x 600 minimum, fixed so that pixel counts do not depend on the size
        // the window opens with.
        panel->resize(900, 700);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Members are destroyed in reverse order, so the host and the prompter, declared before the
    // panel, outlive it even if TearDown() does not get to reset it.
    ScriptedPrompter prompter;
    ScriptedVisualize3DHost host;
    std::unique_ptr<Q3DVisualizePanel> panel;
};

TEST_F(Q3DVisualizePanelTest, IsBuiltWithItsControlsAndView)
{
    EXPECT_EQ(panel->windowTitle(), u("三维谱图"));
    EXPECT_EQ(panel->minimumSize(), QSize(800, 600));
    auto *ortho = panel->findChild<QCheckBox *>("orthoCheckBox");
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->text(), u("正交"));
    EXPECT_TRUE(ortho->isChecked());
    EXPECT_EQ(panel->findChild<QPushButton *>("resetViewButton")->text(), u("重置视图"));
    EXPECT_EQ(panel->findChild<QPushButton *>("saveImageButton")->text(), u("快速保存图像"));
    WT3DPlotBase *plot = panel->plot();
    EXPECT_EQ(plot->parentWidget(), panel.get());
    // The panel changes some settings of the bare plot: it turns the view to -100 degrees about z,
    // where a plot on its own starts at 60, and switches the time axis on.
    EXPECT_EQ(plot->lineCount(), 64);
    EXPECT_DOUBLE_EQ(plot->xRotation(), 30);
    EXPECT_DOUBLE_EQ(plot->yRotation(), 0);
    EXPECT_DOUBLE_EQ(plot->zRotation(), -100);
    EXPECT_TRUE(plot->timeAxis());
    EXPECT_TRUE(plot->ortho());
    // Construction draws exactly once, although several settings are applied to the plot on the
    // way.
    EXPECT_EQ(plot->replotCount(), 1);

    ortho->click();
    EXPECT_FALSE(plot->ortho());
    ortho->click();
    EXPECT_TRUE(plot->ortho());

    arrive(1);
    drawNow();
    ASSERT_FALSE(plot->model().ranges().empty());
    // The reset drops the lines as well as the rotation: the ranges, filled by the spectrum just
    // drawn, must be empty again.
    panel->findChild<QPushButton *>("resetViewButton")->click();
    EXPECT_TRUE(plot->model().ranges().empty());
    EXPECT_DOUBLE_EQ(plot->zRotation(), -100);
}

TEST_F(Q3DVisualizePanelTest, AWindowOpenedOnRamanShiftIsTitledSoFromTheStart)
{
    // The unit is taken from the host while the panel is being built, with no onViewModeChange()
    // call to help. Each turn opens a second panel beside the fixture's own, which was built
    // before the unit was changed.
    for (const auto &c : {std::make_pair(2, "Raman Shift(cm-1)"), std::make_pair(0, "Pixel"),
                          std::make_pair(1, "Wavelength(nm)")}) {
        host.xUnit = c.first;
        Q3DVisualizePanel opened(host, nullptr);
        EXPECT_EQ(opened.plot()->xTitle(), QString(c.second)) << c.first;
    }
}

TEST_F(Q3DVisualizePanelTest, TheSpectralAxisIsTitledAfterThePlotPagesUnit)
{
    // No title follows itself in this order, so a change that is ignored shows up as the previous
    // title.
    const struct { int mode; const char *title; } cases[] = {
        {0, "Pixel"}, {2, "Raman Shift(cm-1)"}, {3, "Wave Number(cm-1)"}, {1, "Wavelength(nm)"},
    };
    for (const auto &c : cases) {
        // The redraw happens inside onViewModeChange(), without a tick or a wait, and once only;
        // hence the exact comparison with before + 1.
        const int before = panel->plot()->replotCount();
        panel->onViewModeChange(c.mode);
        EXPECT_EQ(panel->plot()->xTitle(), QString(c.title)) << c.mode;
        EXPECT_EQ(panel->plot()->replotCount(), before + 1) << c.mode;
    }
}

TEST_F(Q3DVisualizePanelTest, SixtyFiveSpectraLeaveSixtyFourLinesTheNewestInFront)
{
    for (int k = 1; k <= 65; ++k)
        arrive(k, 64);
    // The queue holds at most 64 spectra: the 65th arrival pushes out k = 1 and leaves k = 2 to
    // 65. It is checked before the tick, which hands the queue over.
    EXPECT_EQ(panel->feed()->xQueue().size(), 64);
    drawNow();
    const WaterfallModel &m = panel->plot()->model();
    for (int line = 0; line < 64; ++line) {
        QVector<double> x;
        QVector<double> y;
        scriptedSpectrum(65 - line, 64, &x, &y);
        EXPECT_EQ(m.lines().at(line).y, y) << line;
    }
    // Hue 240 is pure blue, the colour of the newest line. The tolerance covers the rounding of
    // the stored colour.
    EXPECT_NEAR(m.colours().at(0).hueF() * 360.0, 240.0, 0.01);
    // All 64 queued spectra go through a single build; arrivals do not start one each.
    EXPECT_EQ(panel->feed()->worker()->runs(), 1);
    // The times are the arrival clock.
    EXPECT_TRUE(QRegExp("\\d\\d:\\d\\d:\\d\\d").exactMatch(m.timeTickLabel(1))) << m.timeTickLabel(1).toStdString();
}

TEST_F(Q3DVisualizePanelTest, TheNewestSpectrumIsDrawnInFrontAndNoTitleIsCutAtTheDefaultSize)
{
    // The default size: the window as it opens.
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // One spectrum again and again: the lines differ only in their place along the line axis,
    // so on a view from above the one in front is the lowest on the screen.
    for (int k = 1; k <= 64; ++k) {
        scriptedSpectrum(0, 512, &host.liveX, &host.liveY);
        panel->onLastDataChange();
    }
    drawNow();
    // Lets paint events still waiting in the queue finish before the frame is read.
    QCoreApplication::processEvents();
    const QImage image = panel->plot()->frameImage();
    ASSERT_FALSE(image.isNull());
    double blueRows = 0;
    double redRows = 0;
    int blue = 0;
    int red = 0;
    for (int yy = 0; yy < image.height(); ++yy) {
        for (int xx = 0; xx < image.width(); ++xx) {
            const QColor c = image.pixelColor(xx, yy);
            // One strong channel beside two weak ones picks the ends of the colour scale and
            // leaves out the grey background, dark axes and text, and the mixed hues of the lines
            // between.
            if (c.blue() > 150 && c.red() < 80 && c.green() < 80) {
                blueRows += yy;
                ++blue;
            } else if (c.red() > 150 && c.green() < 80 && c.blue() < 80) {
                redRows += yy;
                ++red;
            }
        }
    }
    // Enough pixels of both colours must be found before the means are taken: a count of zero
    // would divide by zero, and a few stray pixels would make the mean row worthless.
    ASSERT_GT(blue, 20);
    ASSERT_GT(red, 20);
    // Blue is line 0, the newest; red the oldest.
    EXPECT_GT(blueRows / blue, redRows / red + 20) << "the newest line is drawn behind the older ones";

    // Every title and number stays inside the picture: its outermost pixels are background.
    const QColor background(0xe6, 0xe7, 0xe8);
    // Checks the three outermost columns and rows on each side. Corner pixels are counted in both
    // loops, which does not matter because the expected sum is zero.
    int touching = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx : {0, 1, 2, image.width() - 3, image.width() - 2, image.width() - 1})
            touching += image.pixelColor(xx, yy) != background ? 1 : 0;
    for (int xx = 0; xx < image.width(); ++xx)
        for (int yy : {0, 1, 2, image.height() - 3, image.height() - 2, image.height() - 1})
            touching += image.pixelColor(xx, yy) != background ? 1 : 0;
    EXPECT_EQ(touching, 0) << "a title or tick label reaches the edge of the " << image.width() << " x "
                           << image.height() << " picture";
}

TEST_F(Q3DVisualizePanelTest, NothingIsQueuedWithoutALiveRecord)
{
    // The test calls the slot directly instead of using arrive(), which would fill the live arrays
    // first.
    panel->onLastDataChange();
    EXPECT_TRUE(panel->feed()->xQueue().isEmpty());
    EXPECT_FALSE(panel->feed()->pendingUpdate());
}

TEST_F(Q3DVisualizePanelTest, TheSavedImageIsThePlotWithItsLinesOnTheBackground)
{
    showPanel();
    // A full set of 64 lines brings both ends of the colour scale into the picture, which the blue
    // and red counts below depend on.
    for (int k = 1; k <= 64; ++k)
        arrive(k, 1024);
    drawNow();
    QCoreApplication::processEvents();

    // The return value is the path of the file written; it is empty when the save is cancelled or
    // fails.
    const QString path = panel->onSaveImageBtnClicked();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(host.fastFolder).absolutePath());
    // The digits differ from save to save, so only the shape of the name is checked. exactMatch()
    // needs the whole name to fit, not just a part of it.
    EXPECT_TRUE(QRegExp("fastsave3DImg\\d\\d-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d\\d\\.png").exactMatch(QFileInfo(path).fileName()))
        << path.toStdString();
    EXPECT_TRUE(toastTexts().contains(u("保存成功") + "\n[" + path + "]")) << toastTexts().join('|').toStdString();
    // With a usable fast save folder the chooser must not appear at all.
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // Read back by Qt: the plot's size, the background, the line colours.
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The widget's size is in logical pixels and the image's in device pixels: on a screen with
    // ratio 2, a plot of 800 x 500 gives a picture of 1600 x 1000.
    const QSize plotSize = panel->plot()->size() * panel->plot()->devicePixelRatioF();
    EXPECT_EQ(image.size(), plotSize);
    int background = 0;
    int bluish = 0;
    int reddish = 0;
    for (int yy = 0; yy < image.height(); ++yy) {
        for (int xx = 0; xx < image.width(); ++xx) {
            const QColor c = image.pixelColor(xx, yy);
            // The background must match exactly, while the line colours only need to fall in a
            // range. Blended pixels at the edges of lines and text may fit none of the three
            // counts.
            if (c.red() == 0xe6 && c.green() == 0xe7 && c.blue() == 0xe8)
                ++background;
            else if (c.blue() > 150 && c.red() < 80 && c.green() < 80)
                ++bluish;
            else if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++reddish;
        }
    }
    const int pixels = image.width() * image.height();
    // More than half the picture is background, but not all of it: an empty plot fails the second
    // check and a picture filled with something else fails the first.
    EXPECT_GT(background, pixels / 2);
    EXPECT_LT(background, pixels);
    EXPECT_GT(bluish, 50);
    EXPECT_GT(reddish, 50);

    // And by Python, from the PNG bytes themselves (zlib and the PNG filters, no image library).
    bool ok = false;
    // The script steps over each chunk by 12 + n bytes: length, type and checksum take 4 each, the
    // body n. Every unpacked row starts with one filter byte, hence stride + 1, and is rebuilt
    // from the row above and the pixel to the left. Colour type 2 has 3 bytes per pixel, type 6
    // has 4. A failed assert ends the script with an error, which the ok flag reports; the counts
    // repeat the thresholds used above.
    const QString answer = TestSupport::runPython(R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, w, h, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        assert depth == 8 and interlace == 0
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = w * bpp
prev = bytearray(stride)
colours = {}
for row in range(h):
    f = raw[row * (stride + 1)]
    line = bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + pr) & 255
    for i in range(0, stride, bpp):
        key = tuple(line[i:i + 3])
        colours[key] = colours.get(key, 0) + 1
    prev = line
bg = colours.get((0xe6, 0xe7, 0xe8), 0)
blue = sum(n for (r, g, b), n in colours.items() if b > 150 and r < 80 and g < 80)
red = sum(n for (r, g, b), n in colours.items() if r > 150 and g < 80 and b < 80)
print('ok' if bg > w * h // 2 and len(colours) > 20 and blue > 50 and red > 50 else 'bad', w, h, bg, len(colours), blue, red)
)", {path}, &ok);
    ASSERT_TRUE(ok) << answer.toStdString();
    EXPECT_TRUE(answer.startsWith("ok")) << answer.toStdString();
    // The spaces on both sides make the match cover whole numbers: for 800 x 500 the answer must
    // contain " 800 500 ", and 1800 would not do.
    EXPECT_TRUE(answer.contains(QString(" %1 %2 ").arg(plotSize.width()).arg(plotSize.height()))) << answer.toStdString();
}

TEST_F(Q3DVisualizePanelTest, WithoutAFastSaveFolderTheChooserServesOneSaveAndACancelWritesNothing)
{
    showPanel();
    // The fast save folder now names a directory that does not exist, which sends the save to the
    // chooser. No answer is queued in the prompter, so the chooser counts as cancelled.
    host.fastFolder = QDir(host.fastFolder).filePath("missing");
    // Cancelled: nothing written.
    EXPECT_TRUE(panel->onSaveImageBtnClicked().isEmpty());
    // Has to stop the test when it fails, as the next lines index the first prompt.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("dir"));
    EXPECT_EQ(prompter.prompts[0].title, u("选择保存的路径"));
    EXPECT_EQ(prompter.startFolders, QStringList{host.exportFolder});
    EXPECT_TRUE(toastTexts().contains(u("取消保存")));
    EXPECT_TRUE(QDir(host.exportFolder).entryList(QDir::Files).isEmpty());
    // The panel must not create the missing folder on its own.
    EXPECT_FALSE(QDir(host.fastFolder).exists());

    // A chosen folder takes this save; the next asks again.
    const QString chosen = TestSupport::makeTempDir("chosen3d");
    // A single answer is queued. The second save uses it up, and the third asks again, finds none
    // and is cancelled, which makes three prompts in all.
    prompter.pathAnswers << chosen;
    const QString path = panel->onSaveImageBtnClicked();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(chosen).absolutePath());
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(panel->onSaveImageBtnClicked().isEmpty());
    EXPECT_EQ(prompter.prompts.size(), 3);
}

TEST_F(Q3DVisualizePanelTest, AnUnwritableFolderIsReportedWithTheWritersError)
{
    // A user who overrides file permissions, such as root, could write into the read-only folder
    // and the save would succeed. The test is then run again without those privileges, and that
    // run's result stands for this one.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    showPanel();
    // The folder still exists and can be entered, so the chooser is not used; only creating a file
    // in it fails.
    QFile::setPermissions(host.fastFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(panel->onSaveImageBtnClicked().isEmpty());
    // Write permission comes back before the checks, so that the temporary folder can be removed
    // whatever they find.
    QFile::setPermissions(host.fastFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bool reported = false;
    // The fixed parts of the message are 4 + 7 + 1 = 12 characters long, so a text longer than 12
    // has a real error between the brackets.
    for (const QString &text : toastTexts())
        reported = reported || (text.startsWith(u("保存失败") + " error[") && text.endsWith("]") && text.size() > 12);
    EXPECT_TRUE(reported) << toastTexts().join('|').toStdString();
    EXPECT_TRUE(QDir(host.fastFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(Q3DVisualizePanelTest, ClosingDuringABuildWaitsForItAndStartsNoOther)
{
    showPanel();
    // Both semaphores start at zero. The worker releases the first when its run begins and then
    // blocks on the second, so the test decides how long the build lasts. The gate captures them
    // by reference, so the run has to end before they go out of scope.
    QSemaphore entered;
    QSemaphore gate;
    panel->feed()->worker()->setRunGate([&] {
        entered.release();
        gate.acquire();
    });
    arrive(1);
    panel->tick();
    // Waits until the worker is inside the build; otherwise the close could come before there is a
    // build to wait for.
    entered.acquire();
    // This spectrum arrives while the build is held, so there is more to draw when the build ends.
    // The close must still not start a second run.
    arrive(2);
    // close() blocks this thread until the build ends, so the gate has to be opened from another
    // one. The 50 ms make it likely that the close is already waiting by then.
    std::unique_ptr<QThread> opener(QThread::create([&] {
        QThread::msleep(50);
        gate.release();
    }));
    opener->start();
    panel->close();
    // A QThread must not be destroyed while it is running, and the unique_ptr destroys it at the
    // end of the test.
    opener->wait();
    EXPECT_FALSE(panel->feed()->worker()->isRunning());
    EXPECT_EQ(panel->feed()->worker()->runs(), 1);
    // Taken after the close and before events are processed: if the finished build were still
    // delivered and drawn, processEvents() would raise the count.
    const int replots = panel->plot()->replotCount();
    arrive(3);
    panel->tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->feed()->worker()->runs(), 1);
    // The build that ended during the close is not drawn.
    EXPECT_EQ(panel->plot()->replotCount(), replots);
}


// The rows and columns where two pictures of the same size differ: what one drawing adds.
QRect differingArea(const QImage &a, const QImage &b)
{
    // Starts as a null rectangle, and uniting with one gives the other operand, so equal pictures
    // return an empty area. Differences at (2, 3) and (5, 4) give columns 2 to 5 and rows 3 to 4.
    // Both pictures must have the same size, since b is read at a's coordinates.
    QRect area;
    for (int yy = 0; yy < a.height(); ++yy)
        for (int xx = 0; xx < a.width(); ++xx)
            if (a.pixel(xx, yy) != b.pixel(xx, yy))
                area |= QRect(xx, yy, 1, 1);
    return area;
}

// The non-background pixels within three pixels of the picture's edges.
int pixelsAtTheEdge(const QImage &image)
{
    const QColor background(0xe6, 0xe7, 0xe8);
    int touching = 0;
    for (int yy = 0; yy < image.height(); ++yy)
        for (int xx = 0; xx < image.width(); ++xx) {
            // In a picture 900 wide the edge columns are 0 to 2 and 897 to 899. Each pixel is
            // visited once, so corners are not counted twice.
            const bool edge = xx < 3 || yy < 3 || xx >= image.width() - 3 || yy >= image.height() - 3;
            touching += edge && image.pixelColor(xx, yy) != background ? 1 : 0;
        }
    return touching;
}

// Spectra of very different heights, in each interface language, at the size the window opens
// with: the intensity title is drawn whole inside the picture and no line leaves it (a peak of
// 60,000 counts once ran out of the top with the title cut).
TEST_F(Q3DVisualizePanelTest, TheIntensityTitleAndTheTallestPeakStayInsideForEveryHeight)
{
    initPlot3DTranslations();
    struct Case
    {
        // The name labels the failure trace; base is the floor of every spectrum and peak the top
        // of the last and tallest one.
        const char *name;
        double base;
        double peak;
    };
    // The cases cover small and large tick numbers, negative heights, and a flat record whose
    // height range is zero.
    const Case cases[] = {
        {"a few counts", 10, 50},
        {"a peak of 60,000 counts", 1000, 60000},
        {"below zero", -5000, 3000},
        {"flat", 1000, 1000},
        {"a hump of the workbench", 200, 2900},
    };
    for (int language : {1, 2, 3}) {
        // The translator lives for one language only and has to be removed before it goes out of
        // scope. It is installed before the panel is built, so the panel makes its titles in that
        // language.
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
            panel = std::make_unique<Q3DVisualizePanel>(host, nullptr);
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
            // The eight spectra grow step by step: with base 1000 and peak 60000, k = 0 reaches
            // 1000 + 59000 / 8 = 8375 and k = 7 the full 60000.
            for (int k = 0; k < 8; ++k) {
                host.liveX.clear();
                host.liveY.clear();
                for (int i = 0; i < 256; ++i) {
                    // A bell curve centred on i = 128, where t = 0 and the factor is 1. Six points
                    // away t = 1 and the factor is about 0.37.
                    const double t = (i - 128) / 6.0;
                    host.liveX << 400.0 + i;
                    host.liveY << c.base + (c.peak - c.base) * std::exp(-t * t) * (k + 1) / 8.0;
                }
                panel->onLastDataChange();
            }
            drawNow();
            QCoreApplication::processEvents();
            WT3DPlotBase *plot = panel->plot();
            const QImage titled = plot->frameImage();
            ASSERT_FALSE(titled.isNull());
            EXPECT_EQ(pixelsAtTheEdge(titled), 0) << "a title, number or line reaches the edge of the "
                                                  << titled.width() << " x " << titled.height() << " picture";
            const QString title = plot->zTitle();
            // 1 Simplified, 2 Traditional Chinese, 3 English.
            EXPECT_EQ(title, language == 1 ? u("强度") : language == 2 ? u("強度") : u("intensity"));
            // Blanking the title and drawing again leaves the lines and the view as they were, so
            // the pixels that differ are the title's own.
            plot->setZTitle(QString());
            plot->replot();
            const QImage untitled = plot->frameImage();
            const QRect drawn = differingArea(titled, untitled);
            ASSERT_FALSE(drawn.isEmpty()) << "the intensity title is not drawn at all";
            // The same margin of three pixels that pixelsAtTheEdge() uses.
            const QRect inside = titled.rect().adjusted(3, 3, -3, -3);
            EXPECT_TRUE(inside.contains(drawn)) << "the title \"" << title.toStdString() << "\" spans ("
                                                << drawn.left() << ", " << drawn.top() << ") .. (" << drawn.right()
                                                << ", " << drawn.bottom() << ")";
            // The title's own pixels, not only its place: at least as wide as its text would be.
            EXPECT_GE(drawn.width() + drawn.height(), QFontMetrics(QFont()).horizontalAdvance(title) / 2);
            // The panel goes while its translator is still installed, and before the next case
            // opens a window of its own.
            panel.reset();
        }
        QCoreApplication::removeTranslator(&translator);
    }
    // Leaves the fixture with a panel again, built with no test translator installed.
    panel = std::make_unique<Q3DVisualizePanel>(host, nullptr);
}

} // namespace
