// The page "高光谱" over a real record store and a bare plot panel: the form, the build from the
// current scan group, the colour bar, the pick, the exports and the rendering for a controller.
#include "ui/imaging/HyperspectralMapHost.h"
#include "PlotOf.h"
#include "ScanGroupFixture.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/imaging/WidgetGrayPreview.h"
#include "WriterTargetChecks.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include <sys/stat.h>

namespace {

// The window's side for the page: the store, the record tree's current item as plain values, a
// bare plot panel and its plotter. A position picked on the plot rebuilds the map, as the window
// does while a mapping stage is chosen.
class MapTestHost : public HyperspectralMapHost
{
public:
    DataSource *recordStore() override { return &store; }
    int currentItemChildCount() const override { return childCount; }
    QUuid currentItemId() const override { return currentId; }
    VisualizePanel *currentPlotPanel() override { return &panel; }
    SpectrumPlotter *spectrumPlotter() override { return &plotter; }
    void selectPlotPosition(double x) override
    {
        // The position is recorded before the rebuild, so a test can check what the page asked for
        // whether or not the map could be built.
        picked.append(x);
        // The page takes this host in its constructor, so the pointer back stays null until SetUp
        // fills it in; a pick arriving before that is just recorded.
        if (page)
            page->buildGrayImage(x);
    }

    DataSource store;
    VisualizePanel panel;
    // Takes the address of the store, so it has to stay declared after it: members are built in
    // this order and destroyed in reverse.
    SpectrumPlotter plotter{&store, nullptr};
    int childCount = 0;
    QUuid currentId;
    QList<double> picked;
    WidgetGray *page = nullptr;
};

// Each test gets its own settings, prompter, store and shown window. The tests drive the page
// through its child widgets, then read the outcome from the labels, the host's picks and the
// prompter's record.
class WidgetGrayTest : public ::testing::Test
{
protected:
    // The order matters: the sandbox and the prompter are in place before the page is made, and
    // the host exists before the page that keeps a pointer to it.
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("widgetgray");
        sandbox->store()->setXAxisType(1);
        Prompter::setInstance(&prompter);
        host = std::make_unique<MapTestHost>();
        owner = std::make_unique<QMainWindow>();
        page = new WidgetGray(owner.get(), host.get());
        host->page = page;
        // The main window takes ownership of the page here, so the fixture's own pointer must not
        // be deleted.
        owner->setCentralWidget(page);
        owner->resize(520, 900);
        owner->show();
        // Lets the layout run once, so the preview has its real size before a test compares image
        // sizes or aims at a cell.
        QApplication::processEvents();
    }
    // The window goes first because it deletes the page, which still refers to the host. The
    // prompter is a member of the fixture, so the global pointer to it is cleared before the
    // fixture ends.
    void TearDown() override
    {
        owner.reset();
        host.reset();
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }
    // A 3 × 4 scan, level 100 × row + 10 × column (the value at 125 is that + 2), made current.
    ScanGroup scanCurrent()
    {
        // Rows and columns count from 1 here: the first point has level 110 and the last 340,
        // which read 112 and 342 at position 125.
        const ScanGroup g = appendScanGroup(host->store, 3, 4, [](int r, int c) { return 100.0 * r + 10.0 * c; });
        host->currentId = g.id;
        // The count does not have to match the twelve points. Three children are accepted as a
        // scan group, while NoScanGroupKeepsThePreview shows that two are not.
        host->childCount = 2 + 1;
        return g;
    }
    // Finds a widget by its type and object name, so renaming an object in the page shows up here
    // when the tests run, not when they are compiled.
    template <typename T>
    T *child(const char *name) const
    {
        T *w = page->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString edit(const char *name) const { return child<QLineEdit>(name)->text(); }
    // The order is maximum, middle, minimum; the expected lists in the tests rely on it.
    QStringList scaleLabels() const
    {
        return {child<QLabel>("maximumLabel")->text(), child<QLabel>("middleLabel")->text(),
                child<QLabel>("minimumLabel")->text()};
    }
    // A left-button release at a point of the preview, as it reaches the page.
    void releaseOnPreview(double fx, double fy, Qt::MouseButton button = Qt::LeftButton)
    {
        // The event is handed to the page itself, so the preview's rectangle has to be expressed
        // in the page's coordinates.
        const QRect r(page->previewLabel()->mapTo(page, QPoint(0, 0)), page->previewLabel()->size());
        // The arguments are fractions of the preview's width and height. On a preview 400 wide,
        // 0.5 is 200 pixels from its left edge, 1.0 falls just past the last pixel, and 1.2 lies
        // clearly outside.
        const QPointF at(r.x() + fx * r.width(), r.y() + fy * r.height());
        QMouseEvent release(QEvent::MouseButtonRelease, at, button, button, Qt::NoModifier);
        // Calls the handler directly, so the result can be checked on the next line without
        // running the event loop.
        page->mouseReleaseEvent(&release);
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    std::unique_ptr<MapTestHost> host;
    std::unique_ptr<QMainWindow> owner;
    WidgetGray *page = nullptr;
};

} // namespace

TEST_F(WidgetGrayTest, FormAndInitialStates)
{
    EXPECT_TRUE(child<QRadioButton>("peakRadio")->isChecked());
    EXPECT_EQ(child<QRadioButton>("peakRadio")->text(), "峰强");
    EXPECT_EQ(child<QRadioButton>("areaRadio")->text(), "峰面积");
    EXPECT_EQ(child<QGroupBox>("shiftBox")->title(), "按峰强计算");
    EXPECT_EQ(child<QGroupBox>("areaBox")->title(), "按峰面积计算");
    EXPECT_EQ(child<QGroupBox>("unitBox")->title(), "显示计量单位");
    EXPECT_EQ(child<QGroupBox>("modeBox")->title(), "高光谱计算方式");
    // isVisible also depends on the parents, so this check needs the window that SetUp has shown.
    EXPECT_TRUE(child<QGroupBox>("shiftBox")->isVisible());
    EXPECT_FALSE(child<QGroupBox>("areaBox")->isVisible());
    EXPECT_EQ(edit("positionEdit"), "200");
    EXPECT_EQ(edit("valueEdit"), "0");
    EXPECT_EQ(edit("startEdit"), "0");
    EXPECT_EQ(edit("endEdit"), "0");
    EXPECT_FALSE(child<QLineEdit>("startEdit")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("endEdit")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>("autoRadio")->isChecked());
    EXPECT_FALSE(child<QLineEdit>("maximumEdit")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("minimumEdit")->isEnabled());
    EXPECT_EQ(edit("smoothRangeEdit"), "1");
    EXPECT_EQ(edit("smoothLevelEdit"), "1");
    EXPECT_EQ(child<QPushButton>("shiftButton")->text(), "显示灰度图");
    EXPECT_EQ(child<QPushButton>("areaButton")->text(), "显示灰度图");
    EXPECT_EQ(child<QPushButton>("saveButton")->text(), "保存高光谱");
    QComboBox *combo = child<QComboBox>("colourCombo");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"彩色", "红色", "黄色", "蓝色", "黑色"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // The middle is the integer half of the range: 65535 / 2 gives 32767.
    EXPECT_EQ(scaleLabels(), QStringList({"65535", "32767", "0"}));
    EXPECT_GE(page->previewLabel()->minimumWidth(), 180);
    EXPECT_GE(page->previewLabel()->minimumHeight(), 180);
    // Black, kept at the preview's size once it is laid out.
    const QImage black = page->previewLabel()->image();
    EXPECT_EQ(black.size(), page->previewLabel()->size());
    EXPECT_EQ(black.pixel(black.width() / 2, black.height() / 2), qRgb(0, 0, 0));
    EXPECT_EQ(page->colours(), HyperspectralMap::colourTable(0));
    // The bar as made: 373 wide, the top of the multicolour scale on the left.
    const QPixmap bar = child<QLabel>("colourBarLabel")->pixmap(Qt::ReturnByValue);
    EXPECT_EQ(bar.width(), 373);
    EXPECT_EQ(bar.toImage().pixel(0, 0), HyperspectralMap::colourTable(0)[255]);
    EXPECT_EQ(bar.toImage().pixel(372, 0), HyperspectralMap::colourTable(0)[0]);

    // The radio buttons switch the groups and the custom bounds.
    child<QRadioButton>("areaRadio")->click();
    EXPECT_TRUE(child<QLineEdit>("startEdit")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("areaBox")->isVisible());
    EXPECT_FALSE(child<QGroupBox>("shiftBox")->isVisible());
    child<QRadioButton>("customRadio")->click();
    EXPECT_TRUE(child<QLineEdit>("maximumEdit")->isEnabled());
    // Going back to the peak mode and leaving the custom scale must undo both changes made above:
    // the area edits and the bounds are disabled again.
    child<QRadioButton>("peakRadio")->click();
    child<QRadioButton>("maximiseRadio")->click();
    EXPECT_FALSE(child<QLineEdit>("startEdit")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("maximumEdit")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("shiftBox")->isVisible());
}

TEST_F(WidgetGrayTest, BuildShowsTheCurrentScanAtThePreviewSize)
{
    scanCurrent();
    // One pixel per cell, so the cells keep their colours exactly.
    child<QLineEdit>("smoothRangeEdit")->setText("0");
    ASSERT_TRUE(page->buildGrayImage(125));
    EXPECT_EQ(edit("positionEdit"), "125");
    // Four columns over three rows. The ratio is read from the class, not from an object, so it is
    // shared by all previews and follows the map built last.
    EXPECT_DOUBLE_EQ(WidgetGrayPreview::mapAspectRatio(), 4.0 / 3.0);
    WidgetGrayPreview *preview = page->previewLabel();
    EXPECT_EQ(preview->image().size(), preview->size());
    // The height follows from the width, with the fraction cut off: a width of 401 gives 300.75
    // and so 300.
    EXPECT_EQ(preview->height(), int(preview->width() / (4.0 / 3.0)));
    // The automatic scale runs from the smallest to the largest value, 112 to 342, with (112 +
    // 342) / 2 = 227 in the middle.
    EXPECT_EQ(scaleLabels(), QStringList({"342", "227", "112"}));
    // The first member at the top left in the lowest colour, the last at the bottom right.
    const QImage shown = preview->image();
    // Two pixels in from the corner is still inside the first cell, away from the very edge of the
    // scaled image.
    EXPECT_EQ(shown.pixel(2, 2), HyperspectralMap::colourTable(0)[0]);
    EXPECT_EQ(shown.pixel(shown.width() - 3, shown.height() - 3), HyperspectralMap::colourTable(0)[255]);

    // The "显示灰度图" button goes through the plot with the edit's position.
    child<QLineEdit>("positionEdit")->setText("135");
    child<QPushButton>("shiftButton")->click();
    // The button hands the position to the host, which records it and calls buildGrayImage in
    // turn; the labels below come from that second step.
    EXPECT_EQ(host->picked.last(), 135.0);
    // At 135 each point reads its level + 3, so the ends are 113 and 343 and the middle is 228.
    EXPECT_EQ(scaleLabels(), QStringList({"343", "228", "113"}));
}

TEST_F(WidgetGrayTest, NoScanGroupKeepsThePreview)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    const QImage before = page->previewLabel()->image();
    // The current id still names the scan; the child count alone is enough to refuse the build.
    host->childCount = 2;
    EXPECT_FALSE(page->buildGrayImage(125));
    // A refused build must leave the last map on show, not blank it.
    EXPECT_EQ(page->previewLabel()->image(), before);
    // The other way to have no scan: no current item at all, with a null id.
    host->childCount = 0;
    host->currentId = QUuid();
    EXPECT_FALSE(page->buildGrayImage(125));
}

TEST_F(WidgetGrayTest, ScaleButtonsRebuildAndWriteTheLabels)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    child<QRadioButton>("maximiseRadio")->click();
    // Changing the scale sends the position of the last build through the host again, so the user
    // need not pick it a second time.
    EXPECT_EQ(host->picked.last(), 125.0);
    EXPECT_EQ(scaleLabels(), QStringList({"65535", "32767", "0"}));
    // The bounds are filled in before the click, because the click itself triggers the rebuild
    // that reads them. setText works although the edits are still disabled.
    child<QLineEdit>("maximumEdit")->setText("300");
    child<QLineEdit>("minimumEdit")->setText("200");
    child<QRadioButton>("customRadio")->click();
    EXPECT_EQ(scaleLabels(), QStringList({"300", "250", "200"}));
    // Below 200 the first colour, above 300 the last.
    EXPECT_EQ(page->lastMap().indices[0], 0);
    // The cells are stored row by row, so index 11 is row 3, column 4, with the value 342; index 0
    // is 112.
    EXPECT_EQ(page->lastMap().indices[11], 255);
    child<QRadioButton>("autoRadio")->click();
    EXPECT_EQ(scaleLabels(), QStringList({"342", "227", "112"}));
}

TEST_F(WidgetGrayTest, AColourChangeRedrawsTheBarOnly)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    const QImage map = page->previewLabel()->image();
    // Choosing a colour repaints the bar at once, while the map keeps its old colours until the
    // next build, as the last lines of this test show.
    child<QComboBox>("colourCombo")->setCurrentIndex(1);
    QLabel *barLabel = child<QLabel>("colourBarLabel");
    const QImage bar = barLabel->pixmap(Qt::ReturnByValue).toImage();
    // After a redraw the bar is as wide as its label, no longer the fixed width it was made with.
    EXPECT_EQ(bar.width(), barLabel->width());
    EXPECT_EQ(bar.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bar.pixel(bar.width() - 1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(page->previewLabel()->image(), map);
    ASSERT_TRUE(page->buildGrayImage(125));
    // The first cell holds the minimum, and the red scale ends in black at its low end.
    EXPECT_EQ(page->previewLabel()->image().pixel(2, 2), qRgb(0, 0, 0));
}

TEST_F(WidgetGrayTest, SmoothingEnlargesAndTheRangeZeroDoesNot)
{
    scanCurrent();
    child<QLineEdit>("smoothRangeEdit")->setText("0");
    ASSERT_TRUE(page->buildGrayImage(125));
    // QSize is width by height, so 3 rows of 4 columns give 4 by 3, one pixel per cell.
    EXPECT_EQ(page->lastMap().image.size(), QSize(4, 3));
    child<QLineEdit>("smoothRangeEdit")->setText("2");
    child<QLineEdit>("smoothLevelEdit")->setText("2");
    ASSERT_TRUE(page->buildGrayImage(125));
    // Each cell is now 10 pixels on a side. RenderingForAController gets the same size from range
    // 2 with level 1, so the size does not reveal the level.
    EXPECT_EQ(page->lastMap().image.size(), QSize(40, 30));
}

TEST_F(WidgetGrayTest, APickShowsTheValueAndPlotsThatPoint)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    // Row 2, column 3: 100·2 + 10·3 + 2.
    releaseOnPreview((2 + 0.5) / 4, (1 + 0.5) / 3);
    EXPECT_EQ(edit("valueEdit"), "232");
    QCustomPlot *plot = plotOf(host->panel);
    ASSERT_EQ(plot->graphCount(), 1);
    // The name is not the plain pair of row and column counted from 1: row 2, column 3 is X2-Y2,
    // and row 3, column 4 further down is X3-Y3.
    EXPECT_EQ(plot->graph(0)->name(), "DATA-120000-X2-Y2");
    EXPECT_EQ(plot->graph(0)->data()->size(), 5);
    // The third of the five samples is the one the map shows at 125: level 230 + 2.
    EXPECT_EQ(plot->graph(0)->data()->at(2)->value, 232.0);

    // The right and bottom edges pick the last column and row.
    releaseOnPreview(1.0, 1.0);
    EXPECT_EQ(edit("valueEdit"), "342");
    EXPECT_EQ(plot->graph(0)->name(), "DATA-120000-X3-Y3");
    releaseOnPreview(1.0, 0.1);
    // The far right at a tenth of the height is row 1, column 4: 100 + 40 + 2.
    EXPECT_EQ(edit("valueEdit"), "142");

    // Another button, or outside the preview: nothing.
    releaseOnPreview(0.1, 0.1, Qt::RightButton);
    // A left release at this point would have shown 112, so the unchanged 142 proves that the
    // button is checked.
    EXPECT_EQ(edit("valueEdit"), "142");
    releaseOnPreview(1.2, 0.1);
    EXPECT_EQ(edit("valueEdit"), "142");
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(WidgetGrayTest, APickOnAnotherItemSaysItIsNoScan)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    host->childCount = 2;
    releaseOnPreview(0.1, 0.1);
    // The value comes from the map built earlier, so it still appears; it is plotting the point
    // that needs a scan as the current item, and that part ends in the message.
    EXPECT_EQ(edit("valueEdit"), "112");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, "问题");
    EXPECT_EQ(prompter.prompts[0].text, "当前选中的光谱不是高光谱");
}

TEST_F(WidgetGrayTest, APickOnAnEmptyCellShowsNothing)
{
    const QUuid group = appendScanGroupRecord(host->store);
    // Points at (1, 1) and (2, 2) span a 2 × 2 grid, leaving the other two cells without a record.
    appendScanPoint(host->store, group, 1, 1, scanPointArrays(7));
    appendScanPoint(host->store, group, 2, 2, scanPointArrays(9));
    host->currentId = group;
    host->childCount = 3;
    ASSERT_TRUE(page->buildGrayImage(125));
    // Three quarters across and one quarter down is row 1, column 2, one of the empty cells.
    releaseOnPreview(0.75, 0.25);
    EXPECT_EQ(edit("valueEdit"), "0");
    EXPECT_EQ(plotOf(host->panel)->graphCount(), 0);
}

TEST_F(WidgetGrayTest, SaveWritesTheImageAndTheValues)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    const QString dir = TestSupport::makeTempDir("mapsave");
    struct Case
    {
        QString name;
        // The leading bytes of the written file, which tell its real format whatever the name
        // says; the upper-case endings must be understood too.
        QByteArray magic;
    } cases[] = {{"map.png", "\x89PNG"}, {"map.JPG", "\xff\xd8\xff"}, {"shot.PNG", "\x89PNG"}};
    for (const Case &c : cases) {
        // Starts from an empty record, so that the first and last prompts below belong to this
        // save.
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{dir + "/" + c.name};
        child<QPushButton>("saveButton")->click();
        QFile image(dir + "/" + c.name);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly)) << c.name.toStdString();
        EXPECT_TRUE(image.read(c.magic.size()) == c.magic) << c.name.toStdString();
        // The table lies beside the image under the same base name, so map.png and map.JPG share
        // map.csv and the second save replaces it.
        const QString csv = dir + "/" + QFileInfo(c.name).completeBaseName() + ".csv";
        const QList<QStringList> rows = TestSupport::pythonCsvRows(csv);
        // One line per map row, holding the measured values and not the colour indices. The empty
        // last field comes from the separator that ends each line.
        EXPECT_EQ(rows, (QList<QStringList>{{"112", "122", "132", "142", ""},
                                             {"212", "222", "232", "242", ""},
                                             {"312", "322", "332", "342", ""}}));
        ASSERT_FALSE(prompter.prompts.isEmpty());
        EXPECT_EQ(prompter.prompts.last().title, "提示");
        EXPECT_EQ(prompter.prompts.last().text, "保存成功！");
        EXPECT_EQ(prompter.prompts.first().kind, "save");
        EXPECT_EQ(prompter.prompts.first().title, "保存文件");
    }
    // What is saved is the image as shown in the preview, not the smaller map it was scaled from.
    EXPECT_EQ(QImage(dir + "/map.png").size(), page->previewLabel()->size());
}

TEST_F(WidgetGrayTest, ACancelledSaveWritesNothing)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    const QString dir = TestSupport::makeTempDir("mapcancel");
    const QString before = QDir::currentPath();
    // A name built from an empty path would be relative, so the working directory is moved to an
    // empty folder where such a file would be noticed. Hidden files are listed as well, since a
    // bare ending such as .csv starts with a dot.
    QDir::setCurrent(dir);
    // An empty path is how the dialog reports that it was cancelled.
    prompter.pathAnswers = QStringList{QString()};
    child<QPushButton>("saveButton")->click();
    // The working directory belongs to the whole process, so it is restored before the checks.
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(page->previewLabel()->filePath(), QString());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
}

TEST_F(WidgetGrayTest, AFileThatCannotBeWrittenIsSaidSo)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    prompter.pathAnswers = QStringList{TestSupport::makeTempDir("mapfail") + "/no/such/folder/map.png"};
    child<QPushButton>("saveButton")->click();
    // The first prompt is the save dialog, the second the failure message; no success message may
    // follow.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, "提示");
    EXPECT_TRUE(prompter.prompts[1].text.startsWith("保存失败\n")) << prompter.prompts[1].text.toStdString();
}

// The image and its grey-value table as writers of the writer table: a pipe or device as
// target, a full disk and a read-only folder are refused with the cause, the old files kept.
namespace {
// Turns a click on the save button into a plain write function that reports success and a cause,
// as the shared target checks expect. It keeps a reference to the prompter, so it must not outlive
// the fixture.
WriterTargetChecks::WriteFn mapWriter(QPushButton *save, ScriptedPrompter &prompter)
{
    return [save, &prompter](const QString &path, QString *cause) {
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{path};
        save->click();
        const QString text = prompter.prompts.isEmpty() ? QString() : prompter.prompts.last().text;
        // The prefix is four characters and a line break, so cutting five leaves just the cause.
        if (text.startsWith("保存失败\n"))
            *cause = text.mid(5);
        // Only the exact success text counts; a save that ends without any message is a failure
        // too, with the cause left as it was.
        return text == "保存成功！";
    };
}
} // namespace

TEST_F(WidgetGrayTest, TheSavedMapKeepsTheFileRules)
{
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    const auto write = mapWriter(child<QPushButton>("saveButton"), prompter);
    WriterTargetChecks::expectDeviceNodesRefused(write);
    WriterTargetChecks::expectFullDiskKeepsOldFile(write, 16, "kept.png");

    // The table behind a good image: a pipe named like it is refused and stays a pipe.
    const QString dir = TestSupport::makeTempDir("map-table-pipe");
    const QString fifo = dir + "/map.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString cause;
    // The image can be written, yet the save as a whole must fail because its table cannot.
    EXPECT_FALSE(write(dir + "/map.png", &cause));
    EXPECT_TRUE(cause.contains(fifo)) << cause.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The image stays although the table was refused, and no temporary file is left beside it.
    EXPECT_EQ(WriterTargetChecks::folderEntries(dir), (QStringList{"map.csv", "map.png"}));
}

TEST_F(WidgetGrayTest, TheSavedMapInAReadOnlyFolderKeepsTheOldFile)
{
    // A user whose rights override file permissions could write to the folder anyway, so the check
    // would prove nothing. The test is then run again without those rights, and that run decides.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    scanCurrent();
    ASSERT_TRUE(page->buildGrayImage(125));
    WriterTargetChecks::expectReadOnlyFolderRefused(mapWriter(child<QPushButton>("saveButton"), prompter), "kept.png");
}

TEST_F(WidgetGrayTest, RenderingForAController)
{
    MapRenderRequest request;
    // No scan group: the black 5 × 5 image.
    QImage none = page->renderWithSettings(request);
    EXPECT_EQ(none.size(), QSize(5, 5));
    EXPECT_EQ(none.pixel(0, 0), qRgb(0, 0, 0));

    scanCurrent();
    request.calcMode = 0;
    request.startPos = 125;
    // 2 stands for the custom bounds and 1, used further down, for the full range; the radio
    // button and the labels checked afterwards show which was taken.
    request.display = 2;
    request.customMaxColorValue = 300;
    request.customMinColorValue = 200;
    request.smoothRange = 2;
    request.smoothLevel = 1;
    request.colorRange = 3;
    // The request is written into the form before the map is built, so the page afterwards shows
    // the controller's settings and not the user's earlier ones.
    const QImage custom = page->renderWithSettings(request);
    EXPECT_EQ(custom.size(), page->previewLabel()->size());
    EXPECT_TRUE(child<QRadioButton>("customRadio")->isChecked());
    EXPECT_EQ(edit("maximumEdit"), "300");
    EXPECT_EQ(edit("minimumEdit"), "200");
    EXPECT_EQ(edit("smoothRangeEdit"), "2");
    EXPECT_EQ(child<QComboBox>("colourCombo")->currentIndex(), 3);
    EXPECT_EQ(page->lastMap().image.size(), QSize(40, 30));
    EXPECT_EQ(scaleLabels(), QStringList({"300", "250", "200"}));

    // The area mode needs both ends of the range, where the peak mode above used the start alone.
    request.calcMode = 1;
    request.startPos = 105;
    request.endPos = 140;
    request.display = 1;
    request.smoothRange = 0;
    const QImage area = page->renderWithSettings(request);
    EXPECT_EQ(area.size(), page->previewLabel()->size());
    EXPECT_TRUE(child<QRadioButton>("areaRadio")->isChecked());
    EXPECT_EQ(edit("startEdit"), "105");
    EXPECT_EQ(edit("endEdit"), "140");
    EXPECT_EQ(scaleLabels(), QStringList({"65535", "32767", "0"}));
    // Peak area of level l over (105, 140]: 22.5·l + 100, the first point l = 110.
    EXPECT_DOUBLE_EQ(page->lastMap().values[0], 22.5 * 110 + 100);
}
